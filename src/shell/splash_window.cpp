/*
 * Shows a borderless, always-on-top start window with navy text on white that closes itself a
 * fixed time after it first appears. showEvent centres the window on each show but starts the
 * closing timer only once. waitUntilClosed lets the start code wait for it by running short event
 * loops until the window is gone, then hides it if it is still up.
 */
#include "shell/splash_window.h"

#include "options/translation.h"
#include "security/builtin_values.h"

#include <QDate>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tovik {

namespace {

const QColor kNavy(0x00, 0x00, 0x80);

} // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashWindow"));
    // Keeping the widget when closed lets the timer's close() only hide it, so the owner can still
    // call isVisible() and delete it itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(Titulo_Programa());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, kNavy);
    setPalette(colours);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(10);
    // The title and the year come from the program itself, not from the language table.
    addLabel(QStringLiteral("LblTitle"), Titulo_Programa(), 15, true)
        ->setProperty(kDynamicTextProperty, true);
    addLabel(QStringLiteral("LblRights"), rightsNotice(QDate::currentDate().year()), 9, false)
        ->setProperty(kDynamicTextProperty, true);
    layout->addSpacing(16);
    addLabel(QStringLiteral("LblMaker"), vendorName(), 13, true);
    addLabel(QStringLiteral("LblWeb"), webAddress(), 12, false);
    // The window is at least 420 by 220 and grows to whatever its labels need.
    setFixedSize(sizeHint().expandedTo(QSize(420, 220)));
}

// Fills the year first, then the maker's name.
QString SplashWindow::rightsNotice(int year) {
    return QStringLiteral("Copyright \u00a9 2004-%1 %2. All rights reserved.")
        .arg(year)
        .arg(vendorName());
}

QLabel* SplashWindow::addLabel(const QString& name, const QString& text, int pointSize, bool bold) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    QFont font(QStringLiteral("Verdana"), pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Each label takes the window's palette, so it shows navy on white.
    label->setPalette(palette());
    layout()->addWidget(label);
    return label;
}

// Without a primary screen the window stays where it is.
void SplashWindow::centreOnPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = geometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    centreOnPrimaryScreen();
    // Later shows only re-centre; the timer from the first show still closes the window.
    if (m_timerStarted)
        return;
    m_timerStarted = true;
    QTimer::singleShot(kShowMs, this, &QWidget::close);
}

void SplashWindow::waitUntilClosed() {
    // With kShowMs 3000 and rounds of 250 ms this runs at most 12 rounds, and stops early once the
    // window has closed.
    for (int round = 0; round < kShowMs / kWaitRoundMs && isVisible(); ++round) {
        QEventLoop loop;
        QTimer::singleShot(kWaitRoundMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (isVisible())
        hide();
}

} // namespace tovik
