#include "backup/form_hacer_backup.h"
#include "backup/form_restaurar_backup.h"
#include "data/database_unlock.h"
#include "data/form_estructura_bd.h"
#include "data/form_progreso.h"
#include "data/form_reindexar_bd.h"
#include "data/key_upgrade.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "data/password_offer.h"
#include "data/table_rewrite.h"
#include "engine/engine_codes.h"
#include "errors/error_reporter.h"
#include "errors/form_aviso_opcional.h"
#include "errors/widget_dialogs.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/form_palabra_acceso.h"
#include "security/form_password.h"
#include "shell/application.h"
#include "shell/database_folder.h"
#include "shell/placeholder_window.h"
#include "util/application_cursor_display.h"
#include "util/date_formats.h"
#include "util/desktop_shell_opener.h"
#include "util/message_dialogs.h"
#include "util/private_data_folder.h"
#include "util/private_files.h"
#include "util/process_hardening.h"
#include "util/program_folders.h"

#include <QDir>
#include <QMenuBar>
#include <QTimer>

using namespace tovik;

namespace {

// Reads the options; false when they come from a newer version of the program, whose data this
// one must not touch.
bool readOptions() {
    bool upgraded = false;
    bool obsolete = false;
    if (auto read = Leer_Opciones(upgraded, obsolete); !read)
        reportFailure(read.failure(), QStringLiteral("The program options could not be saved."));
    if (!obsolete)
        return true;
    Mostrar_Aviso(Titulo_Programa(),
                  QStringLiteral("Warning: you are running an obsolete version of the program."
                                 "\r\rTo maintain the data integrity you must run version %1 or "
                                 "later.")
                      .arg(Version_Programa().left(4)),
                  MessageKind::Warning);
    return false;
}

// The database commands of the main window: backup, restore, compress and repair.
void addDatabaseMenu(PlaceholderWindow& window, TFormModuloDatos& module) {
    QMenu* menu = window.menuBar()->addMenu(QObject::tr("&Database"));
    menu->setObjectName(QStringLiteral("MnuBasesDatos"));
    QAction* backup =
        menu->addAction(QObject::tr("&Backup..."), [&] { Hacer_Backup(&window, &module); });
    backup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    menu->addAction(QObject::tr("&Restore a backup..."),
                    [&] { runRestoreDialog(&window, &module); });
    menu->addSeparator();
    menu->addAction(QObject::tr("&Compress databases..."),
                    [&] { runMaintenanceDialog(&window, module, MaintenanceMode::Compress); });
    menu->addAction(QObject::tr("R&epair databases..."),
                    [&] { runMaintenanceDialog(&window, module, MaintenanceMode::Repair); });
    menu->addSeparator();
    QAction* quit = menu->addAction(QObject::tr("E&xit"), &window, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
}

} // namespace

int main(int argc, char** argv) {
    const Result<void> hardened = preventCoreDumps();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("tovik-passwords"));
    Application::setApplicationDisplayName(Nombre_Programa());
    Application::setApplicationVersion(Version_Programa());

    BuiltinProgramIdentity identity;
    ScopedService<ProgramIdentity> identityScope(identity);
    WidgetDialogs dialogs;
    ScopedService<DialogService> dialogScope(dialogs);
    ApplicationCursorDisplay cursor;
    ScopedService<CursorDisplay> cursorScope(cursor);
    DesktopShellOpener opener;
    ScopedService<ShellOpener> openerScope(opener);
    WidgetPasswordEntry passwordEntry;
    ScopedService<PasswordEntry> passwordScope(passwordEntry);
    WidgetNewPasswordEntry newPasswordEntry;
    ScopedService<NewPasswordEntry> newPasswordScope(newPasswordEntry);
    WidgetOptionalWarnings optionalWarnings;
    ScopedService<OptionalWarningService> warningScope(optionalWarnings);
    Configurar_Excepciones(true);
    Normalizar_Formato_Fecha();
    if (!hardened)
        reportFailure(hardened.failure(), QStringLiteral("Core files could not be turned off."));

    const QString dataFolder = Elegir_Directorio_Datos(Application::arguments().mid(1));
    if (auto made = makePrivateFolder(dataFolder); !made)
        reportFailure(made.failure(), QStringLiteral("The program data folder could not be made."));
    setDirectorioDatosPrograma(dataFolder);
    // Folders and files left readable by others (by an older release, a copy, a wide umask).
    if (auto tightened = makeDataFolderPrivate(); !tightened)
        reportFailure(tightened.failure(),
                      QStringLiteral("The data folder could not be made private."));
    QDir::setCurrent(dataFolder);

    // A change of the data that ended half-way is completed or undone before the options and
    // the tables are read.
    if (auto recovered = recoverInterruptedRewrite(Directorio_Bases_Datos(), Ruta_Opciones());
        !recovered) {
        reportFailure(recovered.failure());
        return 1;
    }
    if (!readOptions())
        return 1;

    PlaceholderWindow window;
    WidgetProgress progress(&window);
    ScopedService<ProgressReporter> progressScope(progress);
    WidgetUpgradeProgress upgradeProgress;
    ScopedService<UpgradeProgress> upgradeScope(upgradeProgress);

    // The data: prepared from the initial database on a first start, unlocked with the program
    // password when one is set (two attempts), brought to the current structure, opened.
    if (!Preparar_Bases_Datos())
        return 1;
    TFormModuloDatos module;
    // The main window's repair command: the repair dialog.
    module.repairDatabases = [&module, &window] {
        return runMaintenanceDialog(&window, module, MaintenanceMode::Repair);
    };
    Result<void> unlocked = unlockDatabases(module);
    // A damaged main table is not a question of passwords: the repair is offered at once; a
    // repair that fails has told why.
    if (!unlocked && unlocked.failure().code == engine::kDamagedTable) {
        QString damage = unlocked.message();
        if (!damage.endsWith(QLatin1Char('.')))
            damage += QLatin1Char('.');
        const bool repair = Pedir_Confirmacion(
            QString(), damage + QStringLiteral("\r\rDo you want to repair the databases now?"),
            false, 0, ButtonSet::YesNo, MessageKind::Error);
        if (!repair || !module.repairDatabases())
            return 1;
        unlocked = unlockDatabases(module);
    }
    if (!unlocked) {
        if (unlocked.failure().code != engine::kWrongPassword)
            reportFailure(unlocked.failure(), QStringLiteral("The databases could not be opened."));
        return 1;
    }
    // Tables of an older release are still keyed with the passwords themselves.
    if (auto upgraded = upgradeDatabaseKeys(module); !upgraded)
        reportFailure(upgraded.failure(),
                      QStringLiteral("The keys of the tables could not be upgraded."));
    // Before the structure changes, the user may save the data (the tables are not open yet).
    Actualizar_Estructura_Bases_Datos(Directorio_Bases_Datos(), true, true,
                                      [&] { Hacer_Backup(&window, &module); });
    if (!module.Abrir_Bases_Datos_Permanentes(true))
        return 1;
    addDatabaseMenu(window, module);
    window.show();
    // Once the window is up: the offer to protect the data with a password.
    QTimer::singleShot(0, &window, [&module] { offerPasswordAtStart(module); });
    const int code = Application::exec();
    if (auto saved = Grabar_Opciones(); !saved)
        reportFailure(saved.failure(), QStringLiteral("The program options could not be saved."));
    return code;
}
