#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's notification area and its menu. While locked (the
// start-up prompts, a password question) it offers no menu and asks for no restore.
namespace tovik {

class TrayIcon final : public QObject {
    Q_OBJECT
public:
    // The menu: the program's title (the About box), the actions given, "Restore" and "Close".
    TrayIcon(const QString& tip, const QIcon& icon, const QString& title,
             const QList<QAction*>& commands, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a notification area at all; without one the program minimises
    // instead of hiding, so that its window is never lost.
    static bool available();

    void show();
    void hide();
    bool isShown() const;

    // Each lock counts; one unlock ends them all (the program is ready).
    void lock();
    void unlock();
    int lockCount() const { return m_locks; }

    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void aboutRequested();
    void restoreRequested();
    void closeRequested();

private:
    void activated(int reason);

    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
    int m_locks = 0;
};

} // namespace tovik
