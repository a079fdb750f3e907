// Opens the search dialog, or the locate dialog, over a temporary copy of the initial database,
// to look at them. Not installed.
//   search_demo [--locate] [--text TEXT]
#include "data/catalogue.h"
#include "data_folder_fixture.h"
#include "options/options_store.h"
#include "records/form_buscar_texto.h"
#include "records/form_localizar_registro.h"
#include "records/record_search.h"
#include "util/program_folders.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

using namespace tovik;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dialog-password")));
    const QStringList args = QApplication::arguments();
    test::DataFolderFixture fixture;
    // Points the program data folder at the fixture's temporary folder.
    setDirectorioDatosPrograma(fixture.path());
    if (!fixture.openModule())
        return 1;
    bool upgraded = false;
    bool obsolete = false;
    if (!Leer_Opciones(upgraded, obsolete))
        return 1;
    TFormModuloDatos& module = *fixture.module();
    // QryPpal is opened only if the module left it closed.
    if (!module.QryPpal.isOpen() && !module.QryPpal.open())
        return 1;
    const int at = args.indexOf(QStringLiteral("--text"));
    // --text without a value gives an empty text, and then nothing is typed.
    const QString text = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();

    // --locate builds the request for the main table, searching its sNombre field.
    if (args.contains(QStringLiteral("--locate"))) {
        LocateRequest request;
        request.pluralName = functionName(FunctionMain, true);
        request.tableName = kBdPpal;
        request.nameField = QStringLiteral("sNombre");
        request.nameLabel = QStringLiteral("Name");
        TFormLocalizarRegistro dialog(module.DbBds, request);
        if (!text.isEmpty()) {
            dialog.findChild<QLineEdit*>(QStringLiteral("edTexto"))->setText(text);
            // TimerTimer is called directly, so the search runs at once instead of waiting for the
            // dialog's timer.
            dialog.TimerTimer();
        }
        dialog.exec();
        return 0;
    }
    TFormBuscarTexto dialog;
    if (!text.isEmpty()) {
        // A zero timer fires only when an event loop runs. No app.exec() follows, so the search
        // box is filled only if Buscar_Texto runs one for its dialog.
        QTimer::singleShot(0, &dialog, [&dialog, text] {
            dialog.findChild<QComboBox*>(QStringLiteral("cbTextoBuscado"))->setEditText(text);
        });
    }
    dialog.Buscar_Texto(module.QryPpal, false, nullptr, QString(),
                        functionName(FunctionMain, true));
    return 0;
}
