/*
 * Runs the Protected Sites Navigator, a small always-on-top window for reaching a record's sites
 * and copying their user and passwords. Mostrar_Navegador reopens the query, fills the record list
 * with names carrying record Ids, and restores the previous choice. Changing the record fills the
 * site list from that row's stored passwords text. Changing the site recomputes m_site, which
 * enables the four commands and supplies the copied values. The command actions own the enabled
 * state and the buttons mirror it, while m_layout, driven by the context menu, decides the title
 * bar, button texts and one-row or two-row form. Closing clears the secret clipboard, closes the
 * query and saves the layout and bounds.
 */
#include "security/form_passwords.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "errors/error_reporter.h"
#include "options/options_record.h"
#include "options/options_store.h"
#include "shell/window_messages.h"
#include "util/clipboard.h"
#include "util/shell_open.h"
#include "util/system_services.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QWindow>

namespace tovik {

namespace {

// Used both as the layout spacing and in the minimum-width sum in layOut, so the two stay in step.
constexpr int kListSpacing = 10;
// How long the copied notice from showCopied stays up.
constexpr int kCopiedNoticeMs = 3000;

// Hints keep "\r" as their line break; a tooltip shows it as a new line.
QString shownText(QString text) {
    // For example, "a\rb" shows on two lines.
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QIcon commandIcon(const QString& themeName, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(themeName, QApplication::style()->standardIcon(fallback));
}

// Where the desktop's theme has no picture for a copy command, a badge with its letter keeps the
// three copy buttons apart when they show no text.
QIcon badgeIcon(const QString& themeName, const QString& letter) {
    // A theme picture wins when there is one. An empty name skips the lookup, so the two password
    // buttons always get a badge.
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    // A 32x32 transparent square holding a blue rounded square inset by 2 pixels, with the letter
    // in bold white 20-pixel text centred on it.
    QPixmap badge(32, 32);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2e, 0x6d, 0xb4));
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 7, 7);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge.rect(), Qt::AlignCenter, letter);
    return QIcon(badge);
}

QString withoutMnemonic(QString caption) {
    // "&Link" becomes "Link" for the accessible name.
    return caption.remove(QLatin1Char('&'));
}

} // namespace

void NavigatorList::showPopup() {
    // The flag lets hidePopup tell a popup the user opened from a call made with none open, such
    // as the calls in closeEvent.
    m_popupShown = true;
    QComboBox::showPopup();
}

void NavigatorList::hidePopup() {
    QComboBox::hidePopup();
    if (!m_popupShown)
        return;
    m_popupShown = false;
    // A popup closed with nothing selected emits nothing. Choosing the row already current still
    // emits chosen, so autoVisit runs again.
    if (currentIndex() >= 0)
        Q_EMIT chosen();
}

void NavigatorList::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter without modifiers is taken as a choice and accepted, so it goes no further as an
    // ordinary key press.
    if (enter && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT chosen();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// A parentless top-level window, and the query runs over the data module's DbBds connection.
TFormPasswords::TFormPasswords(TFormModuloDatos& data, QWidget* mainWindow)
    : QFrame(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
    , tFormBase(this)
    , m_data(data)
    , m_mainWindow(mainWindow)
    , m_query(data.DbBds) {
    setObjectName(QStringLiteral("FormPasswords"));
    setWindowTitle(QStringLiteral("Protected Sites Navigator"));
    // Closing only hides the window, and Mostrar_Navegador reuses the same object on the next
    // showing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    fSinPosicion = true; // the Navigator keeps its bounds in its own settings
    // Actions come first because buildControls finds them by name for its buttons, and the menu
    // must exist before layOut sets its checks.
    buildActions();
    buildControls();
    buildMenu();
    layOut();
}

TFormPasswords::~TFormPasswords() {
    // Whatever the Navigator copied does not outlive it.
    if (!m_closing)
        Service<SecretClipboard>::get().clearNow();
}

QAction* TFormPasswords::addCommand(const char* name, const QString& caption,
                                    const QString& iconName, const QKeySequence& shortcut,
                                    void (TFormPasswords::*slot)()) {
    auto* command = new QAction(caption, this);
    command->setObjectName(QString::fromLatin1(name));
    command->setShortcut(shortcut);
    // Shortcuts act only while this window is active.
    command->setShortcutContext(Qt::WindowShortcut);
    // The arrow is only a default, and callers that need another picture set it afterwards.
    command->setIcon(commandIcon(iconName, QStyle::SP_ArrowRight));
    connect(command, &QAction::triggered, this, slot);
    return command;
}

void TFormPasswords::buildActions() {
    addCommand("AccEnlace", QStringLiteral("&Link"), QStringLiteral("internet-web-browser"), {},
               &TFormPasswords::visitSite)
        ->setIcon(commandIcon(QStringLiteral("internet-web-browser"), QStyle::SP_DirLinkIcon));
    QAction* user =
        addCommand("AccUsuario", QStringLiteral("&User"), QString(), {}, &TFormPasswords::copyUser);
    user->setToolTip(QStringLiteral("Copy the user name to the clipboard"));
    // Uses the theme's avatar picture when it has one, otherwise a "U" badge.
    user->setIcon(badgeIcon(QStringLiteral("avatar-default"), QStringLiteral("U")));
    QAction* first = addCommand("AccClave1", QStringLiteral("Password &1"), QString(), {},
                                &TFormPasswords::copyPassword1);
    first->setToolTip(QStringLiteral("Copy password 1 to the clipboard"));
    first->setIcon(badgeIcon(QString(), QStringLiteral("1")));
    QAction* second = addCommand("AccClave2", QStringLiteral("Password &2"), QString(), {},
                                 &TFormPasswords::copyPassword2);
    second->setToolTip(QStringLiteral("Copy password 2 to the clipboard"));
    second->setIcon(badgeIcon(QString(), QStringLiteral("2")));
    QAction* close =
        addCommand("AccCerrar", QStringLiteral("&Close"), QStringLiteral("window-close"),
                   QKeySequence(Qt::Key_Escape), &TFormPasswords::closeWindow);
    close->setIcon(commandIcon(QStringLiteral("window-close"), QStyle::SP_DialogCloseButton));
    close->setToolTip(QStringLiteral("Close the Navigator (Esc)"));
    // Esc closes the window whichever control has the focus.
    addAction(close);
}

QPushButton* TFormPasswords::addButton(const char* name, QAction* command) {
    auto* button = new QPushButton(command->icon(), command->text(), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(withoutMnemonic(command->text()));
    button->setToolTip(command->toolTip());
    button->setEnabled(command->isEnabled());
    button->setAutoDefault(false);
    // The button only triggers the action, and the action's enabled state is pushed to the button.
    // That is why siteChanged only has to touch the actions.
    connect(button, &QPushButton::clicked, command, &QAction::trigger);
    connect(command, &QAction::enabledChanged, button, &QWidget::setEnabled);
    // m_buttons keeps creation order, which is the order used by the layout, by showButtonTexts
    // and by the width sum.
    m_buttons.append({button, command});
    return button;
}

void TFormPasswords::buildControls() {
    cbNombre = new NavigatorList(this);
    cbNombre->setObjectName(QStringLiteral("cbNombre"));
    cbNombre->setAccessibleName(QStringLiteral("Record"));
    cbNombre->setPlaceholderText(QStringLiteral("Choose a record"));
    cbNombre->setMinimumContentsLength(12);
    cbNombre->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbEnlace = new NavigatorList(this);
    cbEnlace->setObjectName(QStringLiteral("cbEnlace"));
    cbEnlace->setAccessibleName(QStringLiteral("Site"));
    cbEnlace->setPlaceholderText(QStringLiteral("Choose a site"));
    cbEnlace->setMinimumContentsLength(12);
    cbEnlace->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Index changes refresh the dependent list, while chosen, from the popup or Enter, may visit
    // the site.
    connect(cbNombre, &QComboBox::currentIndexChanged, this, &TFormPasswords::nameChanged);
    connect(cbEnlace, &QComboBox::currentIndexChanged, this, &TFormPasswords::siteChanged);
    connect(cbNombre, &NavigatorList::chosen, this, &TFormPasswords::autoVisit);
    connect(cbEnlace, &NavigatorList::chosen, this, &TFormPasswords::autoVisit);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(kListSpacing);
    lists->addWidget(cbNombre, 1);
    lists->addWidget(cbEnlace, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    addButton("BtnEnlace", action("AccEnlace"));
    addButton("BtnUsuario", action("AccUsuario"));
    addButton("BtnClave1", action("AccClave1"));
    addButton("BtnClave2", action("AccClave2"));
    addButton("BtnCerrar", action("AccCerrar"));
    for (const auto& [button, command] : m_buttons)
        buttons->addWidget(button);
    // layOut switches this layout's direction between one row and a stacked form.
    m_bars = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_bars->setContentsMargins(6, 4, 6, 4);
    m_bars->setSpacing(kListSpacing);
    m_bars->addLayout(lists, 1);
    m_bars->addLayout(buttons);
    setFocusProxy(cbNombre);
    // With the site list empty this disables all four commands. Both lists stay disabled until
    // Mostrar_Navegador fills them.
    siteChanged();
    cbNombre->setEnabled(false);
    cbEnlace->setEnabled(false);
}

void TFormPasswords::buildMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("dxPopupMenu"));
    // Takes the second ';'-separated field. With fewer fields value gives an empty string.
    const QString records = functionNamesPlural().split(QLatin1Char(';')).value(1);
    QAction* openMain = m_menu->addAction(QStringLiteral("Open \"%1\"").arg(records), this,
                                          &TFormPasswords::openMainWindow);
    openMain->setObjectName(QStringLiteral("OpcAbrirPrincipal"));
    openMain->setIcon(commandIcon(QStringLiteral("folder-open"), QStyle::SP_DirOpenIcon));
    m_menu->addSeparator();
    // Each pair shares an exclusive group, so chooseLayout only needs to read the first item of
    // each pair.
    const auto addChoice = [this](QActionGroup* group, const char* name, const QString& caption) {
        QAction* choice = m_menu->addAction(caption);
        choice->setObjectName(QString::fromLatin1(name));
        choice->setCheckable(true);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, &TFormPasswords::chooseLayout);
    };
    // In each tuple the first action is the "with" choice read by chooseLayout, and the second is
    // its opposite.
    const std::tuple<const char*, QString, const char*, QString> pairs[] = {
        {"OpcConTitulo", QStringLiteral("Window &with title bar"), "OpcSinTitulo",
         QStringLiteral("Window with&out title bar")},
        {"OpcConTexto", QStringLiteral("Buttons with &text"), "OpcSinTexto",
         QStringLiteral("Buttons without te&xt")},
        {"OpcUnaFila", QStringLiteral("Controls in &one row"), "OpcDosFilas",
         QStringLiteral("Controls in t&wo rows")}};
    for (const auto& [first, firstCaption, second, secondCaption] : pairs) {
        auto* group = new QActionGroup(m_menu);
        addChoice(group, first, firstCaption);
        addChoice(group, second, secondCaption);
        m_menu->addSeparator();
    }
    for (const auto& [name, caption] :
         {std::pair{"OpcVisitarWeb", QStringLiteral("&Visit the link automatically")},
          std::pair{"OpcCopiarUsuario", QStringLiteral("&Copy the user when visiting the link")}}) {
        QAction* toggle = m_menu->addAction(caption);
        toggle->setObjectName(QString::fromLatin1(name));
        toggle->setCheckable(true);
        // Both toggles share this lambda, which picks the field by object name. When layOut sets
        // these checks it writes back the value it just read, so nothing changes.
        connect(toggle, &QAction::toggled, this, [this, toggle](bool on) {
            if (toggle->objectName() == QLatin1String("OpcVisitarWeb"))
                m_layout.visitAutomatically = on;
            else
                m_layout.copyUserOnVisit = on;
        });
    }
    m_menu->addSeparator();
    QAction* defaults = m_menu->addAction(QStringLiteral("&Restore default values"), this,
                                          &TFormPasswords::restoreDefaults);
    defaults->setObjectName(QStringLiteral("Restaurarvalorespordefecto1"));
}

QAction* TFormPasswords::action(const char* name) const {
    // Searches children recursively, so the menu's actions, children of m_menu, are found too. An
    // unknown name gives null.
    return findChild<QAction*>(QString::fromLatin1(name));
}

bool TFormPasswords::rebuildQuery() {
    // Closed first so the new SQL applies. After a failure the list shows no rows, because the
    // caller counts zero.
    m_query.close();
    m_query.setSql(navigatorQuerySql());
    const Result<void> opened = m_query.open();
    if (!opened) {
        reportFailure(opened.failure());
        return false;
    }
    return true;
}

void TFormPasswords::Mostrar_Navegador(qint64 recordId, bool relayout) {
    m_closing = false;
    qint64 selectId = recordId;
    QString selectSite;
    // A negative Id means keep the current choice, remembered by record Id and site text. For
    // example, Id 42 with site "Mail" reselects the row whose data is 42 and then looks up "Mail".
    if (recordId < 0 && cbNombre->currentIndex() >= 0) {
        selectId = cbNombre->currentData().toLongLong();
        selectSite = cbEnlace->currentText();
    }
    const bool opened = rebuildQuery();
    const int count = opened ? m_query.recordCount() : 0;
    cbNombre->setToolTip(shownText(
        countHint(windowTitle(), QStringLiteral("Number of Protected Sites: %1"), count)));
    // Set only when a showing starts, so it dates the opening that navigatorCopyAllowed judges
    // copies against.
    if (!isVisible())
        m_lastAccess = currentDateTime();
    {
        // Blocked so nameChanged does not run once per added row. It runs once below.
        const QSignalBlocker blocker(cbNombre);
        cbNombre->clear();
        for (int row = 0; row < count; ++row) {
            m_query.moveTo(row);
            cbNombre->addItem(m_query.value(u"sNombre").toString(),
                              m_query.value(u"Id").toLongLong());
        }
        cbNombre->setCurrentIndex(-1);
    }
    cbNombre->setEnabled(true);
    // Clears the sites for the empty choice. Selecting a row below runs nameChanged again for that
    // row.
    nameChanged();
    if (selectId >= 0) {
        const int row = cbNombre->findData(selectId);
        if (row >= 0) {
            cbNombre->setCurrentIndex(row);
            const int site = selectSite.isEmpty() ? -1 : cbEnlace->findText(selectSite);
            if (site >= 0)
                cbEnlace->setCurrentIndex(site);
        }
    }
    if (!isVisible()) {
        // Settings are applied before show so the window appears at its saved bounds.
        applyStart();
        show();
    } else if (relayout) {
        layOut();
    }
    // Called for one record, the window picks its first site and lets autoVisit open it or copy
    // the user.
    if (recordId >= 0 && cbEnlace->isEnabled()) {
        cbEnlace->setCurrentIndex(0);
        autoVisit();
    }
}

void TFormPasswords::nameChanged() {
    {
        const QSignalBlocker blocker(cbEnlace);
        cbEnlace->clear();
        m_stored.clear();
        // The list's rows are the query's rows in the same order, so a name shared by two
        // records still finds its own record.
        const int row = cbNombre->currentIndex();
        if (row >= 0 && m_query.isOpen() && m_query.moveTo(row))
            m_stored = m_query.value(u"mPasswords").toString();
        // Each site's entry number is kept as item data, which siteChanged reads back with toInt.
        for (const SiteItem& item : siteItems(m_stored))
            cbEnlace->addItem(item.text, item.entry);
        // Still under the blocker, so siteChanged does not fire here. It is called once at the
        // end.
        cbEnlace->setEnabled(cbEnlace->count() > 0);
        cbEnlace->setCurrentIndex(cbEnlace->count() > 0 ? 0 : -1);
    }
    cbEnlace->setToolTip(shownText(
        countHint(windowTitle(), QStringLiteral("Number of links: %1"), cbEnlace->count())));
    siteChanged();
}

void TFormPasswords::siteChanged() {
    // The values of the chosen entry within the stored text, or empty values when no site is
    // chosen.
    m_site = cbEnlace->currentIndex() >= 0
                 ? SiteValues::ofEntry(m_stored, cbEnlace->currentData().toInt())
                 : SiteValues{};
    action("AccEnlace")->setEnabled(m_site.canVisit());
    action("AccUsuario")->setEnabled(m_site.canCopyUser());
    action("AccClave1")->setEnabled(m_site.canCopyPassword1());
    action("AccClave2")->setEnabled(m_site.canCopyPassword2());
    const QString hint = shownText(visitHint(m_site.address));
    action("AccEnlace")->setToolTip(hint);
    // Set on the button as well, because addButton copied the tooltip only once, at creation.
    findChild<QPushButton*>(QStringLiteral("BtnEnlace"))->setToolTip(hint);
}

void TFormPasswords::autoVisit() {
    // The hidePopup calls in closeEvent can emit chosen, and this guard keeps that from visiting
    // or copying.
    if (m_closing)
        return;
    // The decision rests on the two menu options, the address, the last address opened since the
    // window was shown, and whether there is a user to copy.
    const AutoVisit step = autoVisitStep({m_layout.visitAutomatically, m_layout.copyUserOnVisit,
                                          m_site.address, m_lastOpened, m_site.canCopyUser()});
    if (step == AutoVisit::OpenAddress) {
        visitSite();
    } else if (step == AutoVisit::CopyUser) {
        copyUser();
        // After copying, the focus returns to the site list for the next choice.
        cbEnlace->setFocus();
    }
}

void TFormPasswords::visitSite() {
    if (!m_site.canVisit())
        return;
    // Recorded before opening, so autoVisit sees this address as already opened.
    m_lastOpened = m_site.address;
    // The address goes to the desktop as the user typed it; local files and programs ask first.
    Abrir_Documento(m_site.address);
    // The user is copied after the address is opened.
    if (m_layout.copyUserOnVisit && m_site.canCopyUser())
        copyUser();
    if (cbEnlace->isEnabled())
        cbEnlace->setFocus();
}

void TFormPasswords::copyUser() {
    copyValue(m_site.user, CopiedValue::User);
}

void TFormPasswords::copyPassword1() {
    copyValue(m_site.password1, CopiedValue::Password1);
}

void TFormPasswords::copyPassword2() {
    copyValue(m_site.password2, CopiedValue::Password2);
}

void TFormPasswords::copyValue(const QString& value, CopiedValue what) {
    // An empty value copies nothing and shows no notice. A copy also depends on the time of this
    // showing.
    if (value.isEmpty() || !navigatorCopyAllowed(m_lastAccess))
        return;
    Service<SecretClipboard>::get().copy(value);
    // lowerMainWindow is called only when it is set and the main window is visible. The Navigator
    // is then raised so it stays in front for pasting.
    if (m_mainWindow && m_mainWindow->isVisible() && lowerMainWindow)
        lowerMainWindow();
    raise();
    showCopied(what);
}

// A short note under the button that copied, so that the user knows the copy took place; the
// window has no status bar and the value itself is never shown.
void TFormPasswords::showCopied(CopiedValue what) {
    // Indexed by the CopiedValue's integer value, so this order must match the enum's order of
    // User, Password1 and Password2.
    const char* names[] = {"BtnUsuario", "BtnClave1", "BtnClave2"};
    auto* button = findChild<QPushButton*>(QLatin1String(names[static_cast<int>(what)]));
    // A hidden button falls back to the window itself as the anchor.
    QWidget* anchor = button && button->isVisible() ? static_cast<QWidget*>(button) : this;
    // The notice appears at the anchor's bottom-left corner and disappears after kCopiedNoticeMs.
    QToolTip::showText(anchor->mapToGlobal(QPoint(0, anchor->height())), copiedNotice(what), anchor,
                       {}, kCopiedNoticeMs);
}

void TFormPasswords::closeWindow() {
    close();
}

void TFormPasswords::openMainWindow() {
    // Posted, so the main window handles it from its own event loop.
    if (m_mainWindow)
        postWindowMessage(m_mainWindow, msg::kShowMainWindow);
}

void TFormPasswords::chooseLayout() {
    // Each pair is exclusive, so the "with" action's check alone gives each setting.
    m_layout.withTitle = action("OpcConTitulo")->isChecked();
    m_layout.buttonsWithText = action("OpcConTexto")->isChecked();
    m_layout.oneRow = action("OpcUnaFila")->isChecked();
    layOut();
}

void TFormPasswords::restoreDefaults() {
    // Defaults depend on the monitor width. layOut runs before the bounds so height() is already
    // the fixed height.
    m_layout = defaultNavigatorLayout(monitor().width());
    layOut();
    setGeometry(defaultNavigatorBounds(monitor(), height()));
}

QRect TFormPasswords::monitor() const {
    // Uses the main window's screen, otherwise the primary one, with a 1024x768 rectangle when
    // there is no screen at all.
    const QScreen* screen = m_mainWindow && m_mainWindow->screen()
                                ? m_mainWindow->screen()
                                : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

void TFormPasswords::applyStart() {
    const OptionsRecord& options = optionsRecord();
    const QRect screen = monitor();
    const NavigatorStart start =
        navigatorStart(NavigatorSettings::read(options.bytes(opt::navigator)),
                       {false, options.get(opt::fParamVentanas),
                        options.get(opt::fPosicionVentanas), screen.width()});
    m_layout = start.layout;
    layOut();
    QRect bounds = defaultNavigatorBounds(screen, height());
    if (start.savedSize)
        bounds.setWidth(std::min(start.savedSize->width(), screen.width()));
    if (start.savedPosition)
        bounds.moveTopLeft(*start.savedPosition);
    setGeometry(bounds);
    setWindowState(start.maximised ? Qt::WindowMaximized : Qt::WindowNoState);
}

void TFormPasswords::showButtonTexts() {
    for (const auto& [button, command] : m_buttons) {
        // In the no-text mode the captions are cleared from the buttons but stay on the actions.
        button->setText(m_layout.buttonsWithText ? command->text() : QString());
        // Without its caption the button keeps its accelerator.
        if (!m_layout.buttonsWithText && command->shortcut().isEmpty())
            button->setShortcut(QKeySequence::mnemonic(command->text()));
    }
}

void TFormPasswords::layOut() {
    const bool wasVisible = isVisible();
    m_bars->setDirection(m_layout.oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    showButtonTexts();
    Qt::WindowFlags flags = Qt::Window | Qt::WindowStaysOnTopHint;
    if (!m_layout.withTitle)
        flags |= Qt::FramelessWindowHint;
    // setWindowFlags hides the window, so it is shown again only when it was visible before.
    if (windowFlags() != flags) {
        setWindowFlags(flags); // hides a shown window
        if (wasVisible)
            show();
    }
    // Without a title bar a thin frame still marks the window's edge.
    setFrameStyle(m_layout.withTitle ? QFrame::NoFrame : (QFrame::Box | QFrame::Plain));
    setLineWidth(1);
    action("OpcConTitulo")->setChecked(m_layout.withTitle);
    action("OpcSinTitulo")->setChecked(!m_layout.withTitle);
    action("OpcConTexto")->setChecked(m_layout.buttonsWithText);
    action("OpcSinTexto")->setChecked(!m_layout.buttonsWithText);
    action("OpcUnaFila")->setChecked(m_layout.oneRow);
    action("OpcDosFilas")->setChecked(!m_layout.oneRow);
    action("OpcVisitarWeb")->setChecked(m_layout.visitAutomatically);
    action("OpcCopiarUsuario")->setChecked(m_layout.copyUserOnVisit);
    m_bars->activate();
    // Each button adds its hint width plus one spacing.
    int buttonsWidth = 0;
    for (const auto& [button, command] : m_buttons)
        buttonsWidth += button->sizeHint().width() + m_bars->spacing();
    const int listsWidth =
        cbNombre->minimumSizeHint().width() + cbEnlace->minimumSizeHint().width() + kListSpacing;
    // With lists at 300 and buttons at 250, one row needs 560 and two rows need 310.
    const int minimum =
        m_layout.oneRow ? listsWidth + buttonsWidth + 10 : std::max(listsWidth, buttonsWidth) + 10;
    // Never wider than the monitor, even when the controls would need more.
    setMinimumWidth(std::min(minimum, monitor().width()));
    setMaximumWidth(monitor().width());
    // The height is fixed to the layout's hint, so the window only resizes horizontally.
    const int height = sizeHint().height();
    setMinimumHeight(height);
    setMaximumHeight(height);
    raise();
}

void TFormPasswords::saveSettings() {
    NavigatorWindowState state = NavigatorWindowState::Normal;
    if (isMaximized())
        state = NavigatorWindowState::Maximised;
    else if (isMinimized())
        state = NavigatorWindowState::Minimised;
    OptionsRecord& options = optionsRecord();
    // The fPosicionVentanas option is passed so the writer can decide whether the position is
    // kept.
    NavigatorSettings::write(options.bytes(opt::navigator), m_layout, state, geometry(),
                             options.get(opt::fPosicionVentanas));
}

void TFormPasswords::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Cleared on each showing, so autoVisit treats every address as unopened again.
    m_lastOpened.clear();
    cbNombre->setFocus();
}

void TFormPasswords::closeEvent(QCloseEvent* event) {
    // m_closing is set first so the chosen signals from the hidePopup calls are ignored. The query
    // is closed so the next activation reloads.
    m_closing = true;
    Service<SecretClipboard>::get().clearNow();
    cbNombre->hidePopup();
    cbEnlace->hidePopup();
    m_query.close();
    saveSettings();
    QFrame::closeEvent(event);
}

void TFormPasswords::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Activation reloads the lists, keeping the current choice, whenever the query is not open and
    // the window is not closing, for instance after a failed open.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_query.isOpen() &&
        !m_closing)
        Mostrar_Navegador(-1, false);
}

void TFormPasswords::contextMenuEvent(QContextMenuEvent* event) {
    m_menu->popup(event->globalPos());
}

void TFormPasswords::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a move, and other buttons take the default handling.
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    // The background moves the window, so it can be moved without a title bar.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Where the platform cannot move the window itself, the cursor's offset from the frame corner
    // is kept for a manual drag.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFormPasswords::mouseMoveEvent(QMouseEvent* event) {
    // Moves only while an offset is stored and the left button is held.
    if (!m_dragOffset || !(event->buttons() & Qt::LeftButton))
        return QFrame::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - *m_dragOffset);
}

void TFormPasswords::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing any button ends a manual drag.
    m_dragOffset.reset();
    QFrame::mouseReleaseEvent(event);
}

} // namespace tovik
