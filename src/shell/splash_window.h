#pragma once

#include <QWidget>

class QLabel;

// The window shown while the program starts: its title, the maker's rights notice, name and web
// address, on a borderless window that stays on top, centred on the primary screen. It closes
// itself a fixed time after it is shown.
namespace tovik {

class SplashWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 3000;
    static constexpr int kWaitRoundMs = 250;

    explicit SplashWindow(QWidget* parent = nullptr);

    // "Copyright © 2003-<year> Tovik", ending in the given year.
    static QString rightsNotice(int year);

    // Lets the start wait for the splash: while it is visible, at most kShowMs / kWaitRoundMs
    // rounds of handling events for kWaitRoundMs; then it is hidden if it is still up.
    void waitUntilClosed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* addLabel(const QString& name, const QString& text, int pointSize, bool bold);
    void centreOnPrimaryScreen();

    bool m_timerStarted = false;
};

} // namespace tovik
