// Opens the records window on its own over a temporary copy of the initial database, to look at
// it without the main window. Not installed.
//   records_window_demo [--filters] [--page N]
#include "data_folder_fixture.h"
#include "grids/grid_services_state.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "options/options_store.h"
#include "records/form_bd_ppal.h"
#include "util/program_folders.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

using namespace tovik;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("dialog-password")));
    const QStringList args = QApplication::arguments();
    test::DataFolderFixture fixture;
    test::ScriptedWarning warning;
    // Optional warnings go to the scripted service for as long as main runs.
    const ScopedService<OptionalWarningService> warningScope(warning);
    if (!fixture.openModule())
        return 1;
    bool upgraded = false;
    bool obsolete = false;
    if (!Leer_Opciones(upgraded, obsolete))
        return 1;
    // A QPointer, because the window deletes itself on close; the callback below then sees null
    // instead of a dangling pointer.
    QPointer<TFormBdPpal> window;
    // Registered before the window exists. The callback returns the query of the window's grid
    // named cxGrid, or nothing while there is no window or no grid info.
    grids::Iniciar_UtilDevExpress(
        *fixture.module(),
        [&window]() -> std::optional<GridQuery> {
            const auto* info =
                window
                    ? grids::infoOf(window->findChild<grids::GridWidget*>(QStringLiteral("cxGrid")))
                    : nullptr;
            return info ? info->gridQuery() : std::nullopt;
        },
        {}, {});
    window = new TFormBdPpal(*fixture.module(), nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(1100, 720);
    window->show();
    // --filters shows the filter bar and types e into the field filter.
    if (args.contains(QStringLiteral("--filters"))) {
        window->findChild<QAction*>(QStringLiteral("AccVerBarraFiltros"))->trigger();
        window->findChild<QLineEdit*>(QStringLiteral("edFiltroCampo"))
            ->setText(QStringLiteral("e"));
    }
    // --page N selects information page N; a missing number leaves the page as it is.
    if (const int at = args.indexOf(QStringLiteral("--page")); at >= 0 && at + 1 < args.size())
        window->Seleccionar_Pagina_Info(args.at(at + 1).toInt());
    return QApplication::exec();
}
