/*
 * The button is tied to one line edit and watches it through an event filter, so it can follow the
 * edit's enabled and read-only state, plus an optional owner rule, and follow the edit's moves and
 * resizes. It places itself beside the edit at its first paint, unless a layout holds it, and
 * keeps that place afterwards. A click opens a modal calculator seeded with the edit's number.
 * When the dialog is accepted, the result goes to the receiver callback if one is set, or else
 * back into the edit as formatted text.
 */
#include "util/calculator_button.h"

#include "util/calculator.h"
#include "util/calculator_window.h"
#include "util/message_dialogs.h"

#include <QEvent>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace tovik {

namespace {

// The glyph is a square of this many pixels, and every drawing coordinate below is laid out for
// that size.
constexpr int kGlyphSize = 16;

// A small desk calculator: a body, its display and three rows of keys.
QIcon calculatorGlyph() {
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Antialiasing is off so the outlines and keys of such a tiny picture stay on whole pixels
    // instead of blurring.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0x33, 0x3d, 0x4a));
    painter.setBrush(QColor(0xe9, 0xec, 0xf0));
    painter.drawRect(2, 0, 11, 15);
    painter.setBrush(QColor(0xcf, 0xe3, 0xc1));
    painter.drawRect(4, 2, 7, 3);
    // The keys are filled without an outline, so each one is exactly its 2 by 2 pixel square.
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Only the bottom-right key of the 3 by 3 grid takes the accent colour.
            const bool equals = row == 2 && column == 2;
            painter.setBrush(equals ? QColor(0x3c, 0x70, 0xb8) : QColor(0x4a, 0x55, 0x63));
            // Keys are 3 pixels apart across; down, row 0 starts at y 7, row 1 at 7+2+0 = 9 and
            // row 2 at 7+4+1 = 12, so the last row sits one pixel lower than the others.
            painter.drawRect(4 + column * 3, 7 + row * 2 + row / 2, 2, 2);
        }
    }
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

// The result is true only when the parent has a layout and that layout actually manages this
// widget; indexOf gives -1 otherwise.
bool inLayout(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(&widget) >= 0;
}

} // namespace

tBotonCalculadora::tBotonCalculadora(QLineEdit* edit, QWidget* parent)
    : QToolButton(parent)
    , m_edit(edit) {
    setObjectName(QStringLiteral("CalculatorButton"));
    setIcon(calculatorGlyph());
    setToolTip(tr("Open the calculator"));
    setAccessibleName(tr("Open the calculator"));
    // With tab-only focus, a mouse click does not take the focus away from the edit.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this, [this] { openCalculator(); });
    if (m_edit)
        m_edit->installEventFilter(this);
    // This sets the starting state; later changes arrive through the event filter or through a
    // caller invoking refreshEnabled.
    refreshEnabled();
}

tBotonCalculadora::~tBotonCalculadora() {
    // m_edit is a QPointer, so it is null once the edit has been destroyed, and the filter is
    // removed only from a living edit.
    if (m_edit)
        m_edit->removeEventFilter(this);
}

void tBotonCalculadora::setEditAllowed(std::function<bool()> allowed) {
    m_editAllowed = std::move(allowed);
    // The new rule is applied at once. Afterwards, the rule's answer is asked again only when the
    // edit's state changes or refreshEnabled is called.
    refreshEnabled();
}

void tBotonCalculadora::refreshEnabled() {
    const bool editable = m_edit && m_edit->isEnabled() && !m_edit->isReadOnly() &&
                          (!m_editAllowed || m_editAllowed());
    setEnabled(editable);
}

bool tBotonCalculadora::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other watched object pass through untouched.
    if (watched != m_edit)
        return false;
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::ReadOnlyChange:
        refreshEnabled();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Before the first paint the button has not placed itself yet, so moves of the edit are
        // ignored until then.
        if (m_placed)
            placeBesideEdit();
        break;
    default:
        break;
    }
    // The filter always returns false, so the edit still handles every event itself.
    return false;
}

void tBotonCalculadora::paintEvent(QPaintEvent* event) {
    // The first placement waits until the button is painted, and m_placed then lets the edit's
    // moves and resizes keep it in place.
    if (!m_placed) {
        m_placed = true;
        placeBesideEdit();
    }
    QToolButton::paintEvent(event);
}

// A button that a layout holds is left where the layout puts it.
void tBotonCalculadora::placeBesideEdit() {
    // Without an edit or a parent there is nothing to place against, and a button inside a layout
    // is left alone.
    if (!m_edit || !parentWidget() || inLayout(*this))
        return;
    // Going through global coordinates gives the edit's corner in the parent's coordinates even
    // when the edit is not a direct child of that parent.
    const QPoint topLeft = parentWidget()->mapFromGlobal(m_edit->mapToGlobal(QPoint(0, 0)));
    const QRect edit(topLeft, m_edit->size());
    // Until someone sized the button, its own size hint is its width.
    const int wanted = testAttribute(Qt::WA_Resized) ? width() : sizeHint().width();
    // The helper derives the button's rectangle from the edit's rectangle and the wanted width.
    const QRect placed = calculatorButtonGeometry(edit, wanted);
    // Geometry is set only on a real change, which avoids needless move and resize work on every
    // event of the edit.
    if (placed != geometry())
        setGeometry(placed);
}

void tBotonCalculadora::openCalculator() {
    if (!m_edit)
        return;
    m_edit->setFocus(Qt::OtherFocusReason);
    // A stack dialog parented to the whole top window; it is destroyed when this method returns.
    TFmCalculadora calculator(window(), TFmCalculadora::Use::Modal);
    calculator.setWindowTitle(m_title.isEmpty() ? tr("Calculator") : m_title);
    // The button's rectangle in screen coordinates, which the dialog uses to place itself when
    // shown.
    calculator.placeAtButton(QRect(mapToGlobal(QPoint(0, 0)), size()));

    const QString text = m_edit->text();
    const std::optional<double> number =
        parseCalculatorNumber(text, calculator.calculator().separator());
    if (number) {
        calculator.calculator().startWith(*number);
    } else if (!(text.trimmed().isEmpty() && m_allowEmpty)) {
        Mostrar_Aviso(QString(), tr("\"%1\" is not a valid number").arg(text),
                      MessageKind::Warning);
    }
    calculator.refresh();

    // The edit may have been destroyed while the modal loop ran, and the QPointer is null in that
    // case.
    if (calculator.exec() != QDialog::Accepted || !m_edit)
        return;
    const double value = calculator.calculator().displayValue();
    // A receiver takes the value instead of the edit, and the edit's text is then left unchanged.
    if (m_receiver) {
        m_receiver(value);
        return;
    }
    // The value is formatted with the same separator it was parsed with, so the edit keeps one
    // decimal convention.
    m_edit->setText(formatCalculatorNumber(value, calculator.calculator().separator()));
}

} // namespace tovik
