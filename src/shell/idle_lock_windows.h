#pragma once

#include <QWidget>

class QPushButton;

// What a person sees of a locked program: an opaque cover over a window that cannot be hidden
// (a dialog waiting in its modal loop), and a small window to unlock from where the desktop has
// no notification area. Both offer the same "Unlock..." button.
namespace tovik {

// Lies over the whole client area of its window, follows its size and keeps every key, click and
// focus move to itself, so nothing under it can be seen, typed into or triggered.
class IdleLockCover final : public QWidget {
    Q_OBJECT
public:
    explicit IdleLockCover(QWidget* window);
    ~IdleLockCover() override;

    QPushButton* unlockButton() const { return m_unlock; }

Q_SIGNALS:
    void unlockRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPushButton* m_unlock = nullptr;
};

// The program's one visible trace while locked when it cannot go to the tray.
class IdleLockWindow final : public QWidget {
    Q_OBJECT
public:
    explicit IdleLockWindow(QWidget* parent = nullptr);

    QPushButton* unlockButton() const { return m_unlock; }

Q_SIGNALS:
    void unlockRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* m_unlock = nullptr;
};

// The text both show, with the program's name.
QString lockedText();

} // namespace tovik
