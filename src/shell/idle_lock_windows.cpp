#include "shell/idle_lock_windows.h"

#include "security/builtin_values.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovik {

namespace {

constexpr int kPadlockSize = 64;
const QColor kPadlockColour(96, 96, 96);
constexpr QSize kLockWindowSize(380, 250);

// A padlock drawn rather than taken from an icon theme, so that it looks the same everywhere.
class Padlock final : public QWidget {
public:
    explicit Padlock(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("ImgPadlock"));
        setAccessibleName(lockedText());
        setFixedSize(kPadlockSize, kPadlockSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal w = width();
        const qreal h = height();
        QPen shackle(kPadlockColour, w * 0.11);
        shackle.setCapStyle(Qt::FlatCap);
        painter.setPen(shackle);
        painter.setBrush(Qt::NoBrush);
        const QRectF arc(w * 0.28, h * 0.08, w * 0.44, h * 0.5);
        painter.drawArc(arc, 0, 180 * 16);
        painter.drawLine(QPointF(arc.left(), arc.center().y()), QPointF(arc.left(), h * 0.45));
        painter.drawLine(QPointF(arc.right(), arc.center().y()), QPointF(arc.right(), h * 0.45));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kPadlockColour);
        painter.drawRoundedRect(QRectF(w * 0.16, h * 0.42, w * 0.68, h * 0.52), w * 0.08, w * 0.08);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(w * 0.5, h * 0.62), w * 0.07, w * 0.07);
        painter.drawRect(QRectF(w * 0.47, h * 0.62, w * 0.06, h * 0.17));
    }
};

// The padlock, the text and the button, centred on a gradient panel that fills the owner.
QPushButton* buildLockedPanel(QWidget* owner) {
    GradientPanel* panel = gradientPanel(owner);
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    auto* padlock = new Padlock(panel);
    auto* text = new QLabel(lockedText(), panel);
    text->setObjectName(QStringLiteral("LblLocked"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    applyMessageStyle(text);
    auto* hint = new QLabel(QStringLiteral("Give the program password to go on."), panel);
    hint->setObjectName(QStringLiteral("LblUnlockHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignCenter);
    QPushButton* unlock =
        dialogButton(QStringLiteral("BtnUnlock"), QStringLiteral("&Unlock..."), panel);
    unlock->setDefault(true);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(padlock, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(unlock, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return unlock;
}

} // namespace

QString lockedText() {
    return QStringLiteral("%1 is locked").arg(Nombre_Programa());
}

namespace {

// A screen reader meets the cover as the window it stands for, under the text it shows; a plain
// widget would be read out as a nameless filler.
QAccessibleInterface* coverInterface(const QString& className, QObject* object) {
    if (className != QLatin1String(IdleLockCover::staticMetaObject.className()) || !object ||
        !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

} // namespace

IdleLockCover::IdleLockCover(QWidget* window)
    : QWidget(window) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(coverInterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("IdleLockCover"));
    setAccessibleName(lockedText());
    setAttribute(Qt::WA_NoMousePropagation);
    setAutoFillBackground(true);
    m_unlock = buildLockedPanel(this);
    connect(m_unlock, &QPushButton::clicked, this, &IdleLockCover::unlockRequested);
    setGeometry(window->rect());
    window->installEventFilter(this);
    show();
    raise();
    m_unlock->setFocus();
}

IdleLockCover::~IdleLockCover() {
    if (parent())
        parent()->removeEventFilter(this);
}

bool IdleLockCover::eventFilter(QObject* watched, QEvent* event) {
    // A child added to the window later, or a new size, must not peek out from under the cover.
    if (watched == parent() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded ||
         event->type() == QEvent::LayoutRequest)) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

// Keys the button leaves (Escape, Tab ...) stop here: passed on, Escape would reject the dialog
// underneath and lose what it holds.
void IdleLockCover::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void IdleLockCover::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

void IdleLockCover::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void IdleLockCover::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void IdleLockCover::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void IdleLockCover::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void IdleLockCover::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

// Focus stays on the button: Tab would otherwise move it to a field under the cover.
bool IdleLockCover::focusNextPrevChild(bool) {
    m_unlock->setFocus(Qt::TabFocusReason);
    return true;
}

IdleLockWindow::IdleLockWindow(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("IdleLockWindow"));
    setWindowTitle(lockedText());
    // It must never keep the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_unlock = buildLockedPanel(this);
    m_unlock->setFocus();
    connect(m_unlock, &QPushButton::clicked, this, &IdleLockWindow::unlockRequested);
    setMinimumSize(kLockWindowSize);
    centreOnScreen(this);
}

// Closed by the person, it would leave nothing to unlock from: the close button asks for the
// password instead. The program itself may still close it (the session ends).
void IdleLockWindow::closeEvent(QCloseEvent* event) {
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    QMetaObject::invokeMethod(this, &IdleLockWindow::unlockRequested, Qt::QueuedConnection);
}

} // namespace tovik
