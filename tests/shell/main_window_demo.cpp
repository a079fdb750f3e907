// Opens the main window over a temporary copy of the initial database, to look at it (and at the
// About box or the tray menu) without the program's start-up. Not installed.
//   main_window_demo [--about | --tray-menu | --help-window]
#include "data_folder_fixture.h"
#include "options/options_store.h"
#include "shell/form_acercade.h"
#include "shell/form_principal.h"
#include "shell/help_window.h"
#include "shell/tray_icon.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

using namespace tovik;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dialog-password")));
    const QStringList args = QApplication::arguments();
    test::DataFolderFixture fixture;
    test::ScriptedWarning warning;
    const ScopedService<OptionalWarningService> warningScope(warning);
    if (!fixture.openModule())
        return 1;
    bool upgraded = false;
    bool obsolete = false;
    if (!Leer_Opciones(upgraded, obsolete))
        return 1;
    // With the help window, this first start opens the quick guide in it.
    std::unique_ptr<HelpInstallation> help;
    if (args.contains(QStringLiteral("--help-window")))
        help = installHelp();
    TFormPrincipal window(*fixture.module());
    window.show();
    if (args.contains(QStringLiteral("--about"))) {
        QTimer::singleShot(500, &window, [&window] {
            auto* about = new TFormAcercade(&window);
            about->setAttribute(Qt::WA_DeleteOnClose);
            about->show();
        });
    }
    if (args.contains(QStringLiteral("--tray-menu"))) {
        QTimer::singleShot(500, &window, [&window] {
            window.trayIcon().menu()->popup(window.geometry().center());
        });
    }
    return QApplication::exec();
}
