// Shows the groups or countries window, the group editor over it, or the password generator, over a
// temporary copy of the initial database, to look at them. Not installed.
//   lookups_demo [--groups | --group-editor | --countries | --country-cards | --generator]
#include "data/catalogue.h"
#include "data_folder_fixture.h"
#include "grids/grid_widget.h"
#include "options/options_store.h"
#include "records/form_editar_grupo.h"
#include "records/form_grupos.h"
#include "records/form_paises.h"
#include "security/form_generador_passwords.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace tovik;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dialog-password")));
    const QStringList args = QApplication::arguments();
    test::DataFolderFixture fixture;
    // Exits with 1 if the data module cannot be opened on the temporary data folder, or if the
    // options cannot be read.
    if (!fixture.openModule())
        return 1;
    bool upgraded = false;
    bool obsolete = false;
    if (!Leer_Opciones(upgraded, obsolete))
        return 1;

    // --generator shows only the generator and presses its BtnGenerador button 300 ms later, so a
    // generated password is on show.
    if (args.contains(QStringLiteral("--generator"))) {
        TFormGeneradorPasswords generator;
        generator.show();
        QTimer::singleShot(300, &generator, [&generator] {
            generator.findChild<QPushButton*>(QStringLiteral("BtnGenerador"))->click();
        });
        return QApplication::exec();
    }

    // Both windows are LookupModuleWindow, so the code below works the same on groups and
    // countries.
    std::unique_ptr<LookupModuleWindow> window;
    if (args.contains(QStringLiteral("--countries")) ||
        args.contains(QStringLiteral("--country-cards")))
        window = std::make_unique<TFormPaises>(*fixture.module(), nullptr);
    else
        window = std::make_unique<TFormGrupos>(*fixture.module(), nullptr);
    window->show();
    // --country-cards switches the grid to its level 1.
    if (args.contains(QStringLiteral("--country-cards")))
        window->grid()->setActiveLevel(1);
    if (args.contains(QStringLiteral("--group-editor"))) {
        // After 300 ms the Banks row is located and the editor is opened on it.
        QTimer::singleShot(300, window.get(), [&window] {
            window->Tabla->locate(QStringLiteral("sNombre"), {QStringLiteral("Banks")});
            // This is queued before Editar(1). If that call shows a modal LookupEditor, this finds
            // it as the active modal widget and renames the group in its name field.
            QTimer::singleShot(300, [] {
                if (auto* editor = qobject_cast<LookupEditor*>(QApplication::activeModalWidget()))
                    editor->nameEdit()->setText(QStringLiteral("Banks and brokers"));
            });
            window->editor()->Editar(1);
        });
    }
    return QApplication::exec();
}
