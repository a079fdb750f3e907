// Shows the Protected Sites Navigator over a temporary copy of the initial database (which holds
// records with sites), to look at it. Not installed; nothing is opened or copied for real.
//   navigator_demo [--two-rows] [--no-text] [--no-title] [--menu]
#include "data_folder_fixture.h"
#include "options/options_store.h"
#include "security/form_passwords.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

using namespace tovik;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    test::DataFolderFixture fixture;
    test::FakeClipboard clipboard;
    test::RecordingShellOpener opener;
    if (!fixture.openModule())
        return 1;
    TFormPasswords window(*fixture.module());
    window.Mostrar_Navegador(-1, false);
    const auto choose = [&window](const char* name) {
        if (QAction* choice = window.action(name))
            choice->trigger();
    };
    if (args.contains(QStringLiteral("--two-rows")))
        choose("OpcDosFilas");
    if (args.contains(QStringLiteral("--no-text")))
        choose("OpcSinTexto");
    if (args.contains(QStringLiteral("--no-title")))
        choose("OpcSinTitulo");
    window.findChild<QComboBox*>(QStringLiteral("cbNombre"))->setCurrentIndex(0);
    if (args.contains(QStringLiteral("--menu"))) {
        QTimer::singleShot(500, &window,
                           [&window] { window.popupMenu()->popup(window.geometry().center()); });
    }
    return QApplication::exec();
}
