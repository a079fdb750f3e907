// The main window's toolbar, status bar and tray icon, and the options that shape them.
#include "options/options_store.h"
#include "options/translation.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "shell/control_helpers.h"
#include "shell/form_principal.h"
#include "shell/skins.h"
#include "shell/tray_icon.h"
#include "util/date_formats.h"
#include "util/dates.h"
#include "util/system_services.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace tovik {

namespace {

// In milliseconds: the clock labels and keepOnMonitor run every five seconds, so the time shown
// can lag by up to that long.
constexpr int kClockInterval = 5000;
// Screens at least this many pixels wide get the long date; narrower ones get the short date.
constexpr int kWideMonitor = 1024;
const QColor kHintBackground(0xFF, 0xFF, 0xE3); // pale yellow

// A label of the status bar; its text is only rewritten when it changes.
void setStatusText(QLabel* label, const QString& text) {
    // Returning early skips setting the text and measuring the width again at every clock tick.
    if (label->text() == text)
        return;
    label->setText(text);
    // Room for the text and two more characters.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text + QStringLiteral("00")));
}

QLabel* statusLabel(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(accessibleName);
    return label;
}

// Eats every tooltip of the application while hints are switched off.
class NoTooltips final : public QObject {
public:
    using QObject::QObject;
    // Returns true only for tooltip events, which stops them; every other event passes on.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

} // namespace

// Needs the actions from createActions. The buttons share those QAction objects with the menus.
void TFormPrincipal::createToolBar() {
    m_toolBar = new QToolBar(tr("Main toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("dxBarPrincipal"));
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const char* name : {"AccBdPpal", "AccPasswordsMinimizar", "AccPasswords"})
        m_toolBar->addAction(action(name));
    m_toolBar->addAction(action("AccBdAux"));
    // widgetForAction gives the button Qt made for the action. InstantPopup opens the submenu on
    // any click, since the action itself has no handler.
    if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action("AccBdAux")))) {
        button->setObjectName(QStringLiteral("BtnBdsAux"));
        button->setPopupMode(QToolButton::InstantPopup);
    }
    m_toolBar->addSeparator();
    m_toolBar->addAction(action("AccOpciones"));
    m_toolBar->addAction(action("AccSalir"));
    nameToolBarButtons(m_toolBar);
    m_toolBar->toggleViewAction()->setProperty(kDynamicTextProperty, true);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // The toolbar gets its own bars menu. The main window's context menu is switched off, so only
    // these custom menus appear.
    m_toolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* barsMenu = createBarsMenu(this, QStringLiteral("MenuBarras"));
    connect(m_toolBar, &QWidget::customContextMenuRequested, this,
            [this, barsMenu](const QPoint& at) { barsMenu->popup(m_toolBar->mapToGlobal(at)); });
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TFormPrincipal::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("dxBarEstado"));
    bar->setSizeGripEnabled(true);
    m_hint = statusLabel("dxBarHint", tr("Hint"), bar);
    m_hint->setMinimumWidth(0);
    // An Ignored horizontal policy with stretch 1 lets the hint take the free space without a long
    // hint widening the window.
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_hint, 1);

    const QString user = Service<HostInfo>::get().userName();
    m_user = statusLabel("dxBarUsuario", tr("User"), bar);
    setStatusText(m_user, user);
    m_user->setProperty(kDynamicTextProperty, true); // the user's name
    m_user->setToolTip(tr("Current Windows user: \"%1\"").arg(user));
    bar->addPermanentWidget(m_user);

    m_lock = new QToolButton(bar);
    m_lock->setObjectName(QStringLiteral("dxBarButtonImgCandado"));
    m_lock->setAutoRaise(true);
    m_lock->setAccessibleName(tr("Data protection"));
    // Before start-up ends, showOptions ignores this click.
    connect(m_lock, &QToolButton::clicked, this, [this] { showOptions(OptionsPage::Security); });
    bar->addPermanentWidget(m_lock);

    m_date = statusLabel("dxBarFecha", tr("Current date"), bar);
    m_date->setToolTip(tr("Current date"));
    bar->addPermanentWidget(m_date);
    m_time = statusLabel("dxBarHora", tr("Current time"), bar);
    m_time->setToolTip(tr("Current time"));
    bar->addPermanentWidget(m_time);

    auto* toTray = new QToolButton(bar);
    toTray->setObjectName(QStringLiteral("dxBarButtonIconizar"));
    // Sharing the action gives the button the same enabled state, icon and handler as the menu
    // command.
    toTray->setDefaultAction(action("AccBarraTareas"));
    toTray->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toTray->setAutoRaise(true);
    toTray->setAccessibleName(tr("Minimise to the tray"));
    bar->addPermanentWidget(toTray);

    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* barsMenu = createBarsMenu(bar, QStringLiteral("MenuBarrasEstado"));
    connect(bar, &QWidget::customContextMenuRequested, this,
            [bar, barsMenu](const QPoint& at) { barsMenu->popup(bar->mapToGlobal(at)); });

    // One timer drives both refreshClock and keepOnMonitor.
    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("TimerHora"));
    m_clock->setInterval(kClockInterval);
    connect(m_clock, &QTimer::timeout, this, &TFormPrincipal::refreshClock);
    connect(m_clock, &QTimer::timeout, this, &TFormPrincipal::keepOnMonitor);
    m_clock->start();
}

void TFormPrincipal::createTray() {
    // The tray's menu holds the same records and Navigator actions, so the m_ready guard in
    // addAction covers them there too.
    m_tray = new TrayIcon(Nombre_Programa(), QApplication::windowIcon(), Titulo_Programa(),
                          {action("AccBdPpal"), action("AccPasswords")}, this);
    // No menu and no restore until the start-up prompts are over.
    m_tray->lock();
    connect(m_tray, &TrayIcon::aboutRequested, this, [this] {
        if (m_ready)
            showAbout();
    });
    connect(m_tray, &TrayIcon::restoreRequested, this, &TFormPrincipal::restoreFromTray);
    // restoreFromTray can refuse to bring the window back; the program closes only when it is out
    // of the tray.
    connect(m_tray, &TrayIcon::closeRequested, this, [this] {
        restoreFromTray();
        if (!m_inTray)
            close();
    });
}

void TFormPrincipal::refreshClock() {
    const QDateTime now = currentDateTime();
    // With no screen the short date is used.
    const bool wide = screen() && screen()->geometry().width() >= kWideMonitor;
    setStatusText(m_date, wide ? Fecha_Larga_Dia(now.date()) : Fecha_Corta_Dia(now.date()));
    setStatusText(m_time, longTimeText(now.time()));
}

void TFormPrincipal::showHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // The status bar shows only the long part after '|', as setHint does for status tips. Example:
    // "Find text|Find a text in the records" shows "Find a text in the records".
    m_hint->setText(bar < 0 ? hint : hint.mid(bar + 1));
}

void TFormPrincipal::applyLockIcon() {
    const bool protectedData = Hay_Password_Programa();
    const QString hint =
        protectedData ? tr("Program Data protected by password") : tr("Program Data unprotected");
    const QString icon =
        protectedData ? QStringLiteral("changes-prevent") : QStringLiteral("changes-allow");
    const QStyle::StandardPixmap fallback =
        protectedData ? QStyle::SP_DialogYesButton : QStyle::SP_MessageBoxWarning;
    m_lock->setIcon(QIcon::fromTheme(icon, style()->standardIcon(fallback)));
    m_lock->setToolTip(hint);
    m_lock->setStatusTip(hint);
    m_lock->setAccessibleName(hint);
    // Hidden only when there is no program password and fEmpaquetarDatos is on.
    m_lock->setVisible(protectedData || !optionsRecord().get(opt::fEmpaquetarDatos));
}

void TFormPrincipal::Aplicar_Opciones_Principal() {
    // Guards against re-entry: a call made while options are being applied, from signals or from
    // Aplicar_Apariencia, returns at once. The flag is cleared at the end.
    if (m_applyingOptions)
        return;
    m_applyingOptions = true;
    OptionsRecord& o = optionsRecord();
    Aplicar_Apariencia();
    // applyAutostart is a callable that may be empty, in which case start-up with the system is
    // left as it is.
    if (applyAutostart)
        applyAutostart(o.get(opt::iInicioProg));
    QPalette hintColours = QToolTip::palette();
    hintColours.setColor(QPalette::ToolTipBase, kHintBackground);
    hintColours.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(hintColours);
    const bool hints = o.get(opt::fShowHint);
    // The filter is created only when hints go off and deleted when they come back on. Deleting
    // the filter object also removes it from the application.
    if (hints && m_noTooltips) {
        delete m_noTooltips;
        m_noTooltips = nullptr;
    } else if (!hints && !m_noTooltips) {
        m_noTooltips = new NoTooltips(this);
        qApp->installEventFilter(m_noTooltips);
    }
    updateTitle();

    // When window settings are not kept and start-up has not finished, the toolbar, status bar and
    // captions are forced on and stored.
    if (!o.get(opt::fParamVentanas) && !m_started) {
        o.set(opt::fBotonera, true);
        o.set(opt::fBarraEstado, true);
        o.set(opt::fNombresBotones, true);
    }
    const bool toolBar = o.get(opt::fBotonera);
    const bool status = o.get(opt::fBarraEstado);
    const bool captions = o.get(opt::fNombresBotones);
    const bool moduleBar = o.get(opt::fBarraModulosAbiertos);
    m_toolBar->setVisible(toolBar);
    statusBar()->setVisible(status);
    m_toolBar->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // The tab bar of open modules shows only when its option is on and it has at least one tab.
    m_moduleTabs->setVisible(moduleBar && m_moduleTabs->count() > 0);
    struct Check {
        const char* name;
        bool on;
    };
    for (const Check& check :
         {Check{"actionViewToolBar", toolBar}, Check{"actionViewModuleBar", moduleBar},
          Check{"actionViewStatusBar", status}, Check{"actionViewCaptions", captions}}) {
        QAction* item = action(check.name);
        // QSignalBlocker keeps setChecked from firing toggled, which would store the option and
        // call this method again.
        const QSignalBlocker quiet(item);
        item->setChecked(check.on);
    }
    applyLockIcon();
    // The tray icon is hidden when its option is off, unless the window is in the tray now.
    if (!o.get(opt::fBarraTareas) && !m_inTray)
        m_tray->hide();
    // The other windows of the program take the fonts and look of the options as well.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only other visible windows derived from tFormBase are updated.
        auto* base = dynamic_cast<tFormBase*>(window);
        if (base && window != this && window->isVisible())
            base->Aplicar_Apariencia();
    }
    // Runs last, so the enabled state reflects the options just applied.
    updateActions();
    m_applyingOptions = false;
}

void TFormPrincipal::toggleToolBar(bool on) {
    // Each toggle stores its option, then applies it. Example: unchecking "Status bar" stores
    // fBarraEstado as false, and the status bar is hidden.
    optionsRecord().set(opt::fBotonera, on);
    Aplicar_Opciones_Principal();
}

void TFormPrincipal::toggleModuleBar(bool on) {
    optionsRecord().set(opt::fBarraModulosAbiertos, on);
    Aplicar_Opciones_Principal();
}

void TFormPrincipal::toggleStatusBar(bool on) {
    optionsRecord().set(opt::fBarraEstado, on);
    Aplicar_Opciones_Principal();
}

void TFormPrincipal::toggleCaptions(bool on) {
    optionsRecord().set(opt::fNombresBotones, on);
    Aplicar_Opciones_Principal();
}

} // namespace tovik
