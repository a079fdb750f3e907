// A program that only holds the single-instance guard, for the tests that need several processes:
// single_instance_child <folder> <name> [<notice ms>]. It prints "first", "second" or "failed",
// and "activated" each time a later copy asks it to come forward. A first copy ends when its
// input closes. With a notice time, a second copy shows the program's notice in its message
// window as the desktop program does, with that time-out, and prints "ended" once it is past.
#include "errors/widget_dialogs.h"
#include "shell/single_instance.h"

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace tovik;

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    SingleInstance instance(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]));
    const Result<SingleInstance::Role> role = instance.start();
    if (!role) {
        say("failed");
        return 3;
    }
    if (*role == SingleInstance::Role::Second) {
        say("second");
        if (argc == 4) {
            WidgetDialogs dialogs;
            const ScopedService<DialogService> scope(dialogs);
            announceSecondCopy(instance, std::chrono::milliseconds(std::atoi(argv[3])));
            say("ended");
            return 0;
        }
        return instance.activatePrevious() ? 0 : 4;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, [] { say("activated"); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    say("first");
    return QCoreApplication::exec();
}
