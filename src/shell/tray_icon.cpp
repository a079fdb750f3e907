/*
 * Wraps a QSystemTrayIcon and its context menu, and turns menu choices and clicks on the icon into
 * the aboutRequested, restoreRequested and closeRequested signals. A lock count shuts both off:
 * lock detaches the menu and activated ignores clicks while the count is above zero, and unlock
 * resets the count and attaches the menu again. The menu has no Qt parent, so this object deletes
 * it.
 */
#include "shell/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tovik {

TrayIcon::TrayIcon(const QString& tip, const QIcon& icon, const QString& title,
                   const QList<QAction*>& commands, QObject* parent)
    : QObject(parent)
    , m_tray(new QSystemTrayIcon(icon, this))
    , m_menu(new QMenu()) {
    m_tray->setObjectName(QStringLiteral("NotifyIcon"));
    m_tray->setToolTip(tip);
    m_menu->setObjectName(QStringLiteral("MenuBandeja"));
    // The title entry is shown bold and emits aboutRequested.
    QAction* about = m_menu->addAction(title, this, &TrayIcon::aboutRequested);
    about->setObjectName(QStringLiteral("trayAbout"));
    QFont bold = about->font();
    bold.setBold(true);
    about->setFont(bold);
    m_menu->addSeparator();
    // The given actions are added without taking ownership; they stay with their owner.
    for (QAction* command : commands)
        m_menu->addAction(command);
    m_menu->addSeparator();
    QAction* restore = m_menu->addAction(QIcon::fromTheme(QStringLiteral("window-restore")),
                                         tr("Restore"), this, &TrayIcon::restoreRequested);
    restore->setObjectName(QStringLiteral("trayRestore"));
    QAction* close = m_menu->addAction(QIcon::fromTheme(QStringLiteral("application-exit")),
                                       tr("Close"), this, &TrayIcon::closeRequested);
    close->setObjectName(QStringLiteral("trayClose"));
    // The activation reason is passed as an int to the private handler.
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
    // The menu is attached at once, so a new icon starts unlocked.
    m_tray->setContextMenu(m_menu);
}

TrayIcon::~TrayIcon() {
    // Hidden before its menu is deleted.
    m_tray->hide();
    delete m_menu; // a context menu is not owned by the tray icon
}

bool TrayIcon::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show() {
    m_tray->show();
}

void TrayIcon::hide() {
    m_tray->hide();
}

bool TrayIcon::isShown() const {
    return m_tray->isVisible();
}

void TrayIcon::activated(int reason) {
    if (m_locks > 0)
        return;
    // Only a single or double click restores; other activation reasons are ignored.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        Q_EMIT restoreRequested();
}

void TrayIcon::lock() {
    // Two locks give a count of 2, and one unlock brings it back to 0.
    ++m_locks;
    m_tray->setContextMenu(nullptr);
}

void TrayIcon::unlock() {
    m_locks = 0;
    m_tray->setContextMenu(m_menu);
}

} // namespace tovik
