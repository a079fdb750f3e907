/*
 * Runs every event through QApplication::notify and hands any exception it throws to
 * Tratar_Excepcion, then reports the event as unhandled.
 */
#include "shell/application.h"

#include "errors/error_reporter.h"

namespace tovik {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Tratar_Excepcion(std::current_exception());
    }
    return false;
}

} // namespace tovik
