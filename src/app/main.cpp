#include "backup/form_hacer_backup.h"
#include "data/form_estructura_bd.h"
#include "data/form_progreso.h"
#include "data/form_reindexar_bd.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "data/table_rewrite.h"
#include "errors/error_reporter.h"
#include "errors/form_aviso_opcional.h"
#include "errors/widget_dialogs.h"
#include "grids/grid_services_state.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "options/options_store.h"
#include "records/form_bd_ppal.h"
#include "records/lookup_modules.h"
#include "records/record_search.h"
#include "records/record_viewers.h"
#include "security/builtin_values.h"
#include "security/form_palabra_acceso.h"
#include "security/form_password.h"
#include "shell/active_module.h"
#include "shell/application.h"
#include "shell/autostart.h"
#include "shell/database_folder.h"
#include "shell/form_comun.h"
#include "shell/form_principal.h"
#include "shell/help_window.h"
#include "shell/session_end_run.h"
#include "shell/single_instance.h"
#include "shell/splash_window.h"
#include "shell/startup.h"
#include "shell/table_translator.h"
#include "shell/window_messages.h"
#include "util/application_cursor_display.h"
#include "util/busy_cursor.h"
#include "util/date_formats.h"
#include "util/desktop_clipboard.h"
#include "util/desktop_shell_opener.h"
#include "util/message_dialogs.h"
#include "util/private_data_folder.h"
#include "util/private_files.h"
#include "util/process_hardening.h"
#include "util/program_folders.h"

#include <QDir>
#include <QIcon>
#include <optional>

using namespace tovik;

namespace {

QIcon programIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tovik-passwords-256.png"));
    icon.addFile(QStringLiteral(":/icons/tovik-passwords-48.png"));
    return icon;
}

// The services that every layer reaches through Service<>, in place for the whole run.
struct DesktopServices {
    BuiltinProgramIdentity identity;
    ScopedService<ProgramIdentity> identityScope{identity};
    WidgetDialogs dialogs;
    ScopedService<DialogService> dialogScope{dialogs};
    ApplicationCursorDisplay cursor;
    ScopedService<CursorDisplay> cursorScope{cursor};
    DesktopShellOpener opener;
    ScopedService<ShellOpener> openerScope{opener};
    WidgetPasswordEntry passwordEntry;
    ScopedService<PasswordEntry> passwordScope{passwordEntry};
    WidgetNewPasswordEntry newPasswordEntry;
    ScopedService<NewPasswordEntry> newPasswordScope{newPasswordEntry};
    WidgetOptionalWarnings optionalWarnings;
    ScopedService<OptionalWarningService> warningScope{optionalWarnings};
    DesktopClipboard clipboard;
    ScopedService<ClipboardAccess> clipboardScope{clipboard};
    // Declared after the clipboard: on the way out it clears a secret still on the clipboard.
    SecretClipboard secrets;
    ScopedService<SecretClipboard> secretsScope{secrets};
};

// True when another copy of the program runs for this user: it has been told to come forward.
// A guard that cannot be set up is reported, and this copy goes on without it.
bool anotherCopyRuns(SingleInstance& instance) {
    const Result<SingleInstance::Role> role = instance.start();
    if (!role) {
        reportFailure(role.failure());
        return false;
    }
    if (*role == SingleInstance::Role::First)
        return false;
    announceSecondCopy(instance);
    return true;
}

// The program data folder chosen, made private and current; false when it is not the user's
// own (reported).
bool enterDataFolder() {
    const QString dataFolder = Elegir_Directorio_Datos(Application::arguments().mid(1));
    setDirectorioDatosPrograma(dataFolder);
    if (auto own = checkDataFolderIsOwn(); !own) {
        reportFailure(own.failure());
        return false;
    }
    if (auto made = makePrivateFolder(dataFolder); !made)
        reportFailure(made.failure(), QStringLiteral("The program data folder could not be made."));
    // Folders and files left readable by others (by an older release, a copy, a wide umask).
    if (auto tightened = makeDataFolderPrivate(); !tightened)
        reportFailure(tightened.failure(),
                      QStringLiteral("The data folder could not be made private."));
    QDir::setCurrent(dataFolder);
    return true;
}

// Reads the options; the two flags say whether they come from an older or a later release.
void readOptions(bool& upgraded, bool& obsolete) {
    if (auto read = Leer_Opciones(upgraded, obsolete); !read)
        reportFailure(read.failure(), QStringLiteral("The program options could not be saved."));
}

// The start is good when the options are not a later release's, the database folder holds
// tables (copied from the initial database on a first start) and the main table opens.
bool startIsGood(bool obsolete, TFormModuloDatos& module) {
    if (obsolete)
        return false;
    if (!Preparar_Bases_Datos([&module] { return module.Conectar_Base_Datos(); }))
        return false;
    return openCheck(module);
}

// The format upgrade of the tables, a backup offered first; nullopt when it failed (the start
// ends as when the open check fails).
std::optional<bool> upgradeTableFormats(TFormPrincipal& window, TFormModuloDatos& module) {
    const Result<bool> upgraded = Actualizar_Version_Bases_Datos(
        Directorio_Bases_Datos(), true, [&] { Hacer_Backup(&window, &module); });
    if (!upgraded) {
        reportFailure(upgraded.failure(), QStringLiteral("The databases could not be upgraded."));
        return std::nullopt;
    }
    return *upgraded;
}

// From the splash to the end of the run: the windows and data modules, the checks of the data,
// then the main window until it closes.
int startAndRun(SingleInstance& instance, bool optionsUpgraded, bool obsolete) {
    SplashWindow splash;
    splash.show();
    std::optional<BusyCursor> busy(std::in_place);
    TFormModuloDatos module;
    TFormPrincipal window(module);
    window.optionsUpgraded = optionsUpgraded;
    window.applyAutostart = [](int setting) {
        if (auto applied = applyAutostartSetting(setting); !applied)
            reportFailure(applied.failure());
    };
    window.startOnceAtNextLogin = [] {
        if (auto registered = registerRunOnce(); !registered)
            reportFailure(registered.failure());
    };
    // The grid services rebuild the main query from the grid of the module window in front.
    grids::Iniciar_UtilDevExpress(
        module,
        []() -> std::optional<GridQuery> {
            QWidget* active = Modulo_Activo();
            const grids::tInfocxGrid* info = grids::infoOf(
                active ? active->findChild<grids::GridWidget*>(QStringLiteral("cxGrid")) : nullptr);
            return info ? info->gridQuery() : std::nullopt;
        },
        [] { return optionsRecord().get(opt::fExpandirGrupos); },
        [] { return optionsRecord().get(opt::fParamVentanas); });
    window.setModuleFactories(
        {[&module](QWidget* owner) -> QWidget* { return new TFormBdPpal(module, owner); },
         [&module](QWidget* owner) { openGroupsModule(module, owner); },
         [&module](QWidget* owner) { openCountriesModule(module, owner); }});
    // The actions every module window shares, addressed to the active module.
    TFormComun common;
    common.setMainWindow(&window);
    common.setDataModule(&module);
    // Search, locate and the viewers of the record windows.
    RecordSearch search;
    ScopedService<ModuleSearch> searchScope(search);
    RecordViewers viewers;
    ScopedService<MemoViewer> memoViewerScope(viewers);
    ScopedService<ImageViewerAccess> imageViewerScope(viewers);
    WidgetProgress progress(&window);
    ScopedService<ProgressReporter> progressScope(progress);
    WidgetUpgradeProgress upgradeProgress;
    ScopedService<UpgradeProgress> upgradeScope(upgradeProgress);
    // The main window's repair command: the repair dialog.
    module.repairDatabases = [&module, &window] {
        return runMaintenanceDialog(&window, module, MaintenanceMode::Repair);
    };
    busy.reset();

    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     [&window] { postWindowMessage(&window, msg::kActivateInstance); });
    SessionEndRun sessionEnd(window);

    splash.waitUntilClosed();
    if (obsolete)
        showObsoleteVersionWarning();

    std::optional<bool> tablesUpgraded;
    if (startIsGood(obsolete, module)) {
        resetGridLayoutsOnFirstStart(module.DbBds);
        tablesUpgraded = upgradeTableFormats(window, module);
    }
    if (!tablesUpgraded) {
        // The main window's first show ends the program at once.
        window.markStartFailed();
        window.show();
        return Application::exec();
    }
    window.fTablasActualizadas = *tablesUpgraded;
    splash.repaint();
    window.setWindowTitle(Titulo_Programa());
    // Tables that a newer release ships are added before anything uses them.
    if (!Mismo_Numero_Bases() && !Copiar_Datos_Iniciales(false))
        return 1;
    // The session ended while the program was starting: nothing is left to show.
    if (sessionEnd.ended())
        return 0;
    window.show();
    // The main window stores the options when it closes, also when the session ends.
    return sessionEnd.run();
}

} // namespace

int main(int argc, char** argv) {
    const Result<void> hardened = preventCoreDumps();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("tovik-passwords"));
    Application::setApplicationDisplayName(Nombre_Programa());
    Application::setApplicationVersion(Version_Programa());
    Application::setWindowIcon(programIcon());

    DesktopServices services;
    const std::unique_ptr<HelpInstallation> help = installHelp();
    Configurar_Excepciones(true);
    Normalizar_Formato_Fecha();
    // The desktop's formats may have changed while another program had the focus.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app,
                     [](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             Normalizar_Formato_Fecha();
                     });
    if (!hardened)
        reportFailure(hardened.failure(), QStringLiteral("Core files could not be turned off."));

    // One copy per user: a second start brings the first one forward and ends, before it has
    // touched any data.
    SingleInstance instance;
    if (anotherCopyRuns(instance))
        return 0;

    if (!enterDataFolder())
        return 1;
    // A one-time start with the session has been used by this start.
    if (auto removed = removeRunOnceEntry(); !removed)
        reportFailure(removed.failure());
    // A change of the data that ended half-way is completed or undone before the options and
    // the tables are read.
    if (auto recovered = recoverInterruptedRewrite(Directorio_Bases_Datos(), Ruta_Opciones());
        !recovered) {
        reportFailure(recovered.failure());
        return 1;
    }
    bool optionsUpgraded = false;
    bool obsolete = false;
    readOptions(optionsUpgraded, obsolete);
    // Every window from here on is translated from the language table beside the executable.
    const InterfaceTranslation translation;

    return startAndRun(instance, optionsUpgraded, obsolete);
}
