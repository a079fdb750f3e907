#include "shell/placeholder_window.h"

#include "backup/form_hacer_backup.h"
#include "backup/form_restaurar_backup.h"
#include "data/form_reindexar_bd.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "data/password_offer.h"
#include "errors/error_log.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "shell/autostart.h"
#include "shell/window_messages.h"
#include "shell/working_folders.h"
#include "util/program_folders.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace tovik {

PlaceholderWindow::PlaceholderWindow(TFormModuloDatos& module, QWidget* parent)
    : QMainWindow(parent)
    , tFormBase(this)
    , m_module(module) {
    setObjectName(QStringLiteral("FormPrincipal"));
    setWindowTitle(Titulo_Programa());
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelCentral"));
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(Titulo_Programa(), central);
    title->setObjectName(QStringLiteral("LblTitulo"));
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 8);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    auto* note = new QLabel(tr("The records windows are on their way.\n"
                               "Backup, restore and the care of the databases are in the Database "
                               "menu;\nthe command line lists, edits and backs up records: "
                               "tovik-cli --help"),
                            central);
    note->setObjectName(QStringLiteral("LblNota"));
    note->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addStretch();
    setCentralWidget(central);
    resize(640, 420);
    addDatabaseMenu();
    // Working tables of this run start from an empty folder.
    if (auto prepared = prepareTemporaryDataFolder(); !prepared)
        reportFailure(prepared.failure());
}

PlaceholderWindow::~PlaceholderWindow() {
    if (auto removed = removeTemporaryDataFolder(); !removed)
        reportFailure(removed.failure());
}

void PlaceholderWindow::markStartFailed() {
    m_startFailed = true;
    fSinPosicion = true; // the window is never really seen: its place is not worth keeping
    setEnabled(false);
}

void PlaceholderWindow::activateInstance() {
    if (isMinimized())
        showNormal();
    else if (isHidden())
        show();
    raise();
    activateWindow();
}

void PlaceholderWindow::endSession() {
    // Asked to start only this once more: back with the next session.
    if (optionsRecord().get(opt::iInicioProg) == 2) {
        // Logged only: a question now would hold up the end of the session.
        if (auto registered = registerRunOnce(); !registered)
            (void)appendToErrorLog(errorLogPath(),
                                   errorLogBytes(errorLogEntry(QString(), registered.message(),
                                                               registered.failure().code)));
    }
    close();
    // A dialog open in its own event loop would keep the program up past the session's end: every
    // loop ends now, and a dialog opened afterwards returns at once.
    QCoreApplication::exit(0);
}

// The database commands: backup, restore, compress and repair.
void PlaceholderWindow::addDatabaseMenu() {
    QMenu* menu = menuBar()->addMenu(tr("&Database"));
    menu->setObjectName(QStringLiteral("MnuBasesDatos"));
    QAction* backup =
        menu->addAction(tr("&Backup..."), this, [this] { Hacer_Backup(this, &m_module); });
    backup->setObjectName(QStringLiteral("AccBackup"));
    backup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    QAction* restore = menu->addAction(tr("&Restore a backup..."), this,
                                       [this] { runRestoreDialog(this, &m_module); });
    restore->setObjectName(QStringLiteral("AccRestore"));
    menu->addSeparator();
    QAction* compress = menu->addAction(tr("&Compress databases..."), this, [this] {
        runMaintenanceDialog(this, m_module, MaintenanceMode::Compress);
    });
    compress->setObjectName(QStringLiteral("AccCompactar"));
    QAction* repair = menu->addAction(tr("R&epair databases..."), this, [this] {
        runMaintenanceDialog(this, m_module, MaintenanceMode::Repair);
    });
    repair->setObjectName(QStringLiteral("AccReparar"));
    menu->addSeparator();
    QAction* quit = menu->addAction(tr("E&xit"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("AccSalir"));
    quit->setShortcut(QKeySequence::Quit);
}

bool PlaceholderWindow::event(QEvent* event) {
    if (event->type() == static_cast<QEvent::Type>(msg::kActivateInstance)) {
        activateInstance();
        return true;
    }
    if (event->type() == static_cast<QEvent::Type>(msg::kStartupDone)) {
        runStartupPrompts();
        return true;
    }
    return QMainWindow::event(event);
}

void PlaceholderWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_startFailed) {
        hide();
        quitWithFailure();
        return;
    }
    if (m_presented)
        return;
    m_presented = true;
    completeStart();
}

// The first show: the structure of the tables brought up to date (a backup offered first unless
// the start-up already offered one), the tables opened, the start with the session as the options
// say, then the prompts once the window is up.
void PlaceholderWindow::completeStart() {
    Actualizar_Estructura_Bases_Datos(Directorio_Bases_Datos(), !fTablasActualizadas, true,
                                      [this] { Hacer_Backup(this, &m_module); });
    if (!m_module.Abrir_Bases_Datos_Permanentes(true)) {
        m_startFailed = true;
        hide();
        quitWithFailure();
        return;
    }
    if (auto applied = applyAutostartSetting(optionsRecord().get(opt::iInicioProg)); !applied)
        reportFailure(applied.failure());
    postWindowMessage(this, msg::kStartupDone);
}

void PlaceholderWindow::runStartupPrompts() {
    if (m_startFailed)
        return;
    offerPasswordAtStart(m_module);
}

void PlaceholderWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (!event->isAccepted() || m_closed)
        return;
    m_closed = true;
    m_module.Cerrar_Bases_Datos_Permanentes();
    if (auto removed = removeTemporaryFolder(); !removed)
        reportFailure(removed.failure());
}

void PlaceholderWindow::quitWithFailure() {
    // Queued: the first show runs before the event loop, which would miss a direct exit.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

} // namespace tovik
