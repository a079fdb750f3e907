// The desktop program's start as far as the tests of the end of the session need it: the main
// window over the data folder given, with the real dialogs, and the session-end handling of the
// program. It prints "modal <name>" when a modal dialog shows, so that a test can end the session
// while that dialog waits in its loop. With "question", a question of the dialog service is asked
// once the program is ready (the warning offering a password is switched off).
//   session_end_child <data folder> [question]
#include "data/modulo_datos.h"
#include "errors/form_aviso_opcional.h"
#include "errors/widget_dialogs.h"
#include "options/options_store.h"
#include "security/form_palabra_acceso.h"
#include "security/form_password.h"
#include "shell/application.h"
#include "shell/form_principal.h"
#include "shell/session_end_run.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

using namespace tovik;

namespace {

class ModalReporter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->isModal()) {
            std::printf("modal %s\n", qPrintable(widget->objectName()));
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    if (argc < 2)
        return 2;
    const bool question = argc > 2 && QByteArray(argv[2]) == "question";
    WidgetDialogs dialogs;
    const ScopedService<DialogService> dialogScope(dialogs);
    WidgetOptionalWarnings warnings;
    const ScopedService<OptionalWarningService> warningScope(warnings);
    WidgetPasswordEntry entry;
    const ScopedService<PasswordEntry> entryScope(entry);
    WidgetNewPasswordEntry newEntry;
    const ScopedService<NewPasswordEntry> newEntryScope(newEntry);

    setDirectorioDatosPrograma(QString::fromLocal8Bit(argv[1]));
    QDir::setCurrent(Directorio_Datos_Programa());
    bool upgraded = false;
    bool obsolete = false;
    if (!Leer_Opciones(upgraded, obsolete))
        return 3;
    if (question)
        optionsRecord().set(opt::fAvisoDatosInseguros, false);
    TFormModuloDatos module;
    if (!module.Comprobar_Acceso_Bases_Datos())
        return 4;
    TFormPrincipal window(module);
    SessionEndRun sessionEnd(window);
    ModalReporter reporter;
    app.installEventFilter(&reporter);
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, &window, [&] {
        if (!window.isReady())
            return;
        ready.stop();
        if (question)
            Pedir_Confirmacion(QStringLiteral("Question"), QStringLiteral("Go on?"), true);
    });
    ready.start(10);
    window.show();
    return sessionEnd.run();
}
