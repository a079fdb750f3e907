/*
 * The calculator dialog is built around a Calculator model. Both the on-screen keys and the typed
 * characters end up in press(), which hands a CalculatorKey to the model and shows any failure;
 * refresh() then copies the model's panel texts into the labels and shrinks the display face to
 * fit. The window has two uses. In the modal use, Send accepts the dialog so the caller can read
 * the value. In the free use, one window is found again by scanning the top-level widgets, and
 * Send is disabled. Aplicar_Apariencia sets the large display face that fitDisplay starts from
 * each time, and showEvent moves the window next to the button that opened it.
 */
#include "util/calculator_window.h"

#include "options/translation.h"
#include "shell/dialog_look.h"
#include "util/clipboard.h"
#include "util/help.h"
#include "util/message_dialogs.h"
#include "util/program_identity.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace tovik {

namespace {

constexpr int kHelpContext = 450;
// Minimum key size; the memory and constant rows replace it with a zero width and kSmallKeyHeight.
constexpr int kKeyWidth = 56;
constexpr int kKeyHeight = 36;
constexpr int kSmallKeyHeight = 28;
constexpr int kSpacing = 6;
// The display face is the window font plus this many points; for example, a 9 point window font
// gives an 18 point display.
constexpr int kDisplayPointGrowth = 9;
// This is the floor below which fitDisplay never shrinks the display, even when the window font is
// smaller.
constexpr qreal kSmallestDisplayPoints = 7;
// A dynamic property the style sheet selects keys by; the values used here are digit, operator,
// equals, clear, memory, constant and currency.
constexpr char kRoleProperty[] = "calculatorRole";

// The look of a desk calculator: a pale display window, white digits, tinted function keys.
const char kStyle[] = R"(
QFrame#DisplayFrame {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8ee, stop:1 #dfe7d3);
    border: 1px solid #8c9a7e; border-radius: 5px;
}
QFrame#DisplayFrame QLabel { color: #1f2a16; background: transparent; }
QLabel#PnlMemoria, QLabel#PnlConstante { color: #3b5d8f; font-weight: bold; }
QPushButton[calculatorRole] {
    border: 1px solid #a9afb8; border-radius: 4px; padding: 2px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #eceef1);
    color: #1d232b;
}
QPushButton[calculatorRole]:hover { border-color: #5b87c5; }
QPushButton[calculatorRole]:pressed { background: #cfd9e6; }
QPushButton[calculatorRole]:focus { border: 2px solid #3d73c0; }
QPushButton[calculatorRole="digit"] { font-weight: bold; }
QPushButton[calculatorRole="operator"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eef4fc, stop:1 #d6e3f4);
    font-weight: bold;
}
QPushButton[calculatorRole="equals"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b93dc, stop:1 #3c70b8);
    border-color: #2f5c99; color: white; font-weight: bold;
}
QPushButton[calculatorRole="equals"]:pressed { background: #2f5c99; }
QPushButton[calculatorRole="clear"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fcefe9, stop:1 #f1d5c9);
    color: #7a2e12; font-weight: bold;
}
QPushButton[calculatorRole="memory"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f5f2fa, stop:1 #e3ddef);
    color: #3f2d6b;
}
QPushButton[calculatorRole="constant"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f1f8f1, stop:1 #d9ead9);
    color: #24522a;
}
QPushButton[calculatorRole="currency"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fcf8ea, stop:1 #eee3bd);
    color: #5c4a0c; font-weight: bold;
}
)";

// "short|long": the tool tip and the status text; without a bar both are the whole text.
void setHint(QWidget* widget, const QString& hint) {
    // Only the first bar splits the text: "Add|Adds the display" gives the tool tip "Add" and the
    // status "Adds the display", and any later bar stays in the status text.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QLabel* panel(const char* name, const QString& spokenName, Qt::Alignment alignment,
              QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(spokenName);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Plain text, so a panel's number or symbol is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setProperty(kDynamicTextProperty, true);
    return label;
}

QChar localeSeparator() {
    // The decimal point of the default locale, with '.' used when the locale gives none.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

struct TypedKey {
    QChar text;
    CalculatorKey key;
};

// Keys typed as characters.
constexpr TypedKey kTypedKeys[] = {
    {u'+', CalculatorKey::Add},        {u'-', CalculatorKey::Subtract},
    {u'*', CalculatorKey::Multiply},   {u'x', CalculatorKey::Multiply},
    {u'X', CalculatorKey::Multiply},   {u'/', CalculatorKey::Divide},
    {u'%', CalculatorKey::Percentage}, {u'=', CalculatorKey::Equals},
    {u'.', CalculatorKey::Separator},  {u',', CalculatorKey::Separator},
    {u' ', CalculatorKey::Sign},
};

// Digits map by their offset from Digit0, so '7' becomes Digit0 + 7; this relies on Digit0 to
// Digit9 being consecutive in the enum.
std::optional<CalculatorKey> typedKey(QChar character, QChar separator) {
    if (character >= u'0' && character <= u'9')
        return static_cast<CalculatorKey>(static_cast<int>(CalculatorKey::Digit0) +
                                          (character.unicode() - u'0'));
    // The locale separator is checked before the table, so it works even when it is neither '.'
    // nor ','; both of those map to Separator through the table anyway.
    if (character == separator)
        return CalculatorKey::Separator;
    for (const TypedKey& typed : kTypedKeys) {
        if (typed.text == character)
            return typed.key;
    }
    return std::nullopt;
}

// Modal calculators are skipped, and the first free one found is returned, which lets the
// program's command reuse its window.
TFmCalculadora* freeCalculator() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* calculator = qobject_cast<TFmCalculadora*>(window);
        if (calculator && calculator->use() == TFmCalculadora::Use::Free)
            return calculator;
    }
    return nullptr;
}

} // namespace

TFmCalculadora::TFmCalculadora(QWidget* parent, Use use, std::optional<CurrencySettings> currency)
    : QDialog(parent)
    , tFormBase(this)
    , m_calculator(localeSeparator(), std::move(currency))
    , m_use(use) {
    setObjectName(QStringLiteral("FmCalculadora"));
    setProperty(kHelpContextProperty, kHelpContext);
    setWindowTitle(tr("Calculator"));
    setProperty(kDynamicTextProperty, true); // the caption follows the use
    // A style sheet set on the dialog reaches every child, so the role property on each key picks
    // that key's look.
    setStyleSheet(QString::fromLatin1(kStyle));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("DisplayFrame"));
    buildPanels(frame);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(frame);
    layout->addWidget(buildMemoryKeys());
    layout->addWidget(buildKeypad());
    layout->addWidget(buildBottomRow());
    // A fixed-size constraint sizes the window to its layout and keeps users from resizing it; a
    // long number shrinks the display face instead.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The menu must exist before refresh, which enables m_copy; m_send, used just below, already
    // exists from buildBottomRow.
    buildClipboardMenu();

    if (m_use == Use::Free) {
        // One free window for the whole program, above the others, that never keeps the
        // program running on its own.
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                       Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_QuitOnClose, false);
        setWindowTitle(tr("Calculator - %1").arg(programIdentity().name()));
        // A free window has nothing to send to, so Send stays disabled and Enter then works as
        // "=".
        m_send->setEnabled(false);
    } else {
        setModal(true);
    }
    // This fills the panels now; fitDisplay does nothing yet because the window is still hidden,
    // and showEvent fits the display later.
    refresh();
}

void TFmCalculadora::buildPanels(QWidget* frame) {
    m_memory = panel("PnlMemoria", tr("Memory"), Qt::AlignCenter, frame);
    m_constant = panel("PnlConstante", tr("Constant"), Qt::AlignCenter, frame);
    m_operand1 = panel("PnlOperando1", tr("First operand"), Qt::AlignRight, frame);
    m_operation = panel("PnlOperacion", tr("Operation"), Qt::AlignCenter, frame);
    m_operand2 = panel("PnlOperando2", tr("Second operand"), Qt::AlignRight, frame);
    m_newOperation = panel("PnlOperacionNueva", tr("Next operation"), Qt::AlignCenter, frame);
    m_display = panel("PnlDisplay", tr("Display"), Qt::AlignRight, frame);
    // The display is the only strong-focus widget. Because the label has no text interaction,
    // typed keys pass up to the dialog's keyPressEvent.
    m_display->setFocusPolicy(Qt::StrongFocus);
    // An ignored horizontal policy means a long number never asks the fixed-size window for more
    // width.
    m_display->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_display->setTextInteractionFlags(Qt::NoTextInteraction);
    // The markers keep 20 pixels even when empty, so the operands do not shift as markers appear
    // and disappear.
    for (QLabel* marker : {m_memory, m_constant, m_operation, m_newOperation})
        marker->setMinimumWidth(20);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_memory);
    top->addWidget(m_constant);
    // The stretch keeps the memory and constant markers on the left and pushes the operation line
    // to the right.
    top->addStretch(1);
    top->addWidget(m_operand1);
    top->addWidget(m_operation);
    top->addWidget(m_operand2);
    top->addWidget(m_newOperation);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 6, 10, 8);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(m_display);
}

QPushButton* TFmCalculadora::key(const char* name, const QString& caption, const QString& hint,
                                 const QString& spokenName, CalculatorKey pressed,
                                 const char* role) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty(kRoleProperty, QString::fromLatin1(role));
    // Without auto-default, a focused key never turns Return into its own click, so Return always
    // reaches keyPressEvent.
    button->setAutoDefault(false);
    // The keys are typed; clicking a button must not take the focus away from them.
    button->setFocusPolicy(Qt::TabFocus);
    button->setMinimumSize(kKeyWidth, kKeyHeight);
    if (!hint.isEmpty())
        setHint(button, hint);
    if (!spokenName.isEmpty())
        button->setAccessibleName(spokenName);
    // A click goes through press() exactly as a typed key does, so the failure message and the
    // refresh are shared.
    connect(button, &QPushButton::clicked, this, [this, pressed] { press(pressed); });
    return button;
}

QWidget* TFmCalculadora::buildMemoryKeys() {
    struct StoreButton {
        const char* name;
        const char* caption;
        const char* hint;
        CalculatorKey key;
    };
    // The hints are marked with QT_TR_NOOP and translated with tr when used, and the same text
    // serves as both tool tip and accessible name.
    const StoreButton memory[] = {
        {"BtnMC", "MC", QT_TR_NOOP("Clear the memory"), CalculatorKey::MemoryClear},
        {"BtnMR", "MR", QT_TR_NOOP("Recall the memory"), CalculatorKey::MemoryRecall},
        {"BtnMS", "MS", QT_TR_NOOP("Store the display in the memory"), CalculatorKey::MemoryStore},
        {"BtnMSumar", "M+", QT_TR_NOOP("Add the display to the memory"), CalculatorKey::MemoryAdd},
        {"BtnMRestar", "M\u2013", QT_TR_NOOP("Subtract the display from the memory"),
         CalculatorKey::MemorySubtract},
        {"BtnMMultiplicar", "Mx", QT_TR_NOOP("Multiply the memory by the display"),
         CalculatorKey::MemoryMultiply},
        {"BtnMDividir", "M/", QT_TR_NOOP("Divide the display by the memory"),
         CalculatorKey::MemoryDivide},
    };
    const StoreButton constant[] = {
        {"BtnKC", "KC", QT_TR_NOOP("Clear the constant"), CalculatorKey::ConstantClear},
        {"BtnKR", "KR", QT_TR_NOOP("Recall the constant"), CalculatorKey::ConstantRecall},
        {"BtnKS", "KS", QT_TR_NOOP("Store the display as the constant"),
         CalculatorKey::ConstantStore},
        {"BtnKSumar", "K+", QT_TR_NOOP("Add the constant to the display"),
         CalculatorKey::ConstantAdd},
        {"BtnKRestar", "K\u2013", QT_TR_NOOP("Subtract the constant from the display"),
         CalculatorKey::ConstantSubtract},
        {"BtnKMultiplicar", "Kx", QT_TR_NOOP("Multiply the display by the constant"),
         CalculatorKey::ConstantMultiply},
        {"BtnKDividir", "K/", QT_TR_NOOP("Divide the display by the constant"),
         CalculatorKey::ConstantDivide},
    };
    auto* keys = new QWidget(this);
    keys->setObjectName(QStringLiteral("MemoryKeys"));
    auto* grid = new QGridLayout(keys);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    int column = 0;
    for (const StoreButton& entry : memory) {
        QPushButton* button = key(entry.name, QString::fromUtf8(entry.caption), tr(entry.hint),
                                  tr(entry.hint), entry.key, "memory");
        // A zero minimum width lets seven small keys share a row no wider than the keypad; the
        // same applies to the constant row.
        button->setMinimumSize(0, kSmallKeyHeight);
        grid->addWidget(button, 0, column++);
    }
    // The column restarts at 0 because the constant keys fill row 1 under the memory keys of row
    // 0.
    column = 0;
    for (const StoreButton& entry : constant) {
        QPushButton* button = key(entry.name, QString::fromUtf8(entry.caption), tr(entry.hint),
                                  tr(entry.hint), entry.key, "constant");
        button->setMinimumSize(0, kSmallKeyHeight);
        grid->addWidget(button, 1, column++);
    }
    return keys;
}

QWidget* TFmCalculadora::buildKeypad() {
    auto* keys = new QWidget(this);
    keys->setObjectName(QStringLiteral("Keypad"));
    auto* grid = new QGridLayout(keys);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kSpacing);
    // A digit key is named like "BtnNum7", shows its number and has no hint or spoken name.
    const auto digit = [this](int number) {
        const QString text = QString::number(number);
        const QByteArray name = "BtnNum" + text.toLatin1();
        return key(name.constData(), text, QString(), QString(),
                   static_cast<CalculatorKey>(static_cast<int>(CalculatorKey::Digit0) + number),
                   "digit");
    };
    grid->addWidget(key("BtnRetroceso", QStringLiteral("\u2190"), tr("Delete the last digit"),
                        tr("Backspace"), CalculatorKey::Backspace, "clear"),
                    0, 0);
    grid->addWidget(key("BtnBorrar", QStringLiteral("CL"), tr("Clear the last entry"),
                        tr("Clear the last entry"), CalculatorKey::Clear, "clear"),
                    0, 1);
    grid->addWidget(key("BtnBorrarTodo", QStringLiteral("CA"), tr("Clear all"), tr("Clear all"),
                        CalculatorKey::ClearAll, "clear"),
                    0, 2);
    grid->addWidget(key("BtnSigno", QStringLiteral("\u00B1"), tr("Change the sign"),
                        tr("Change the sign"), CalculatorKey::Sign, "operator"),
                    0, 3);
    grid->addWidget(key("BtnRaizCuadrada", QStringLiteral("\u221A"), tr("Square root"),
                        tr("Square root"), CalculatorKey::SquareRoot, "operator"),
                    0, 4);
    // Digits 7-8-9 fill grid row 1, 4-5-6 row 2 and 1-2-3 row 3, in columns 0 to 2; row 0 holds
    // the clearing keys.
    const int rows[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            grid->addWidget(digit(rows[row][column]), row + 1, column);
    }
    grid->addWidget(key("BtnDividir", QStringLiteral("/"), tr("Divide"), tr("Divide"),
                        CalculatorKey::Divide, "operator"),
                    1, 3);
    grid->addWidget(key("BtnPorcentaje", QStringLiteral("%"), tr("Percentage"), tr("Percentage"),
                        CalculatorKey::Percentage, "operator"),
                    1, 4);
    grid->addWidget(key("BtnMultiplicar", QStringLiteral("x"), tr("Multiply"), tr("Multiply"),
                        CalculatorKey::Multiply, "operator"),
                    2, 3);
    grid->addWidget(key("BtnInverso", QStringLiteral("1/x"), tr("Reciprocal"), tr("Reciprocal"),
                        CalculatorKey::Reciprocal, "operator"),
                    2, 4);
    grid->addWidget(key("BtnRestar", QStringLiteral("\u2013"), tr("Subtract"), tr("Subtract"),
                        CalculatorKey::Subtract, "operator"),
                    3, 3);
    QPushButton* equals = key("BtnIgual", QStringLiteral("="), tr("Result"), tr("Equals"),
                              CalculatorKey::Equals, "equals");
    // A vertically expanding policy lets "=" fill both rows it spans.
    equals->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // "=" spans rows 3 and 4 in column 4.
    grid->addWidget(equals, 3, 4, 2, 1);
    // "0" spans columns 0 and 1 of the last row.
    grid->addWidget(digit(0), 4, 0, 1, 2);
    // The separator key shows the calculator's own separator, so it matches what typing and
    // parsing accept.
    grid->addWidget(key("BtnPunto", QString(m_calculator.separator()), tr("Decimal separator"),
                        tr("Decimal separator"), CalculatorKey::Separator, "digit"),
                    4, 2);
    grid->addWidget(
        key("BtnSumar", QStringLiteral("+"), tr("Add"), tr("Add"), CalculatorKey::Add, "operator"),
        4, 3);
    return keys;
}

QWidget* TFmCalculadora::buildBottomRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("BottomRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(kSpacing);

    // The currency captions and hints come from the model, which makes them depend on the currency
    // settings the dialog was created with.
    const CurrencyButtonText own = m_calculator.toOwnCurrencyButton();
    const CurrencyButtonText foreign = m_calculator.toForeignCurrencyButton();
    m_toOwn = key("BtnConvMonedaPropia", own.caption, own.hint, own.hint,
                  CalculatorKey::ToOwnCurrency, "currency");
    m_toForeign = key("BtnConvMonedaDivisa", foreign.caption, foreign.hint, foreign.hint,
                      CalculatorKey::ToForeignCurrency, "currency");
    for (QPushButton* button : {m_toOwn, m_toForeign}) {
        button->setProperty(kDynamicTextProperty, true);
        button->setMinimumSize(44, 30);
        layout->addWidget(button);
    }
    layout->addStretch(1);

    m_send = dialogButton(QStringLiteral("BtnEnviar"), tr("&Send"), row);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"),
                            m_use == Use::Free ? tr("&Close") : tr("&Cancel"), row);
    m_cancel->setProperty(kDynamicTextProperty, true); // the caption follows the use
    for (QPushButton* button : {m_send, m_cancel}) {
        button->setAutoDefault(false);
        button->setMinimumSize(90, 30);
        layout->addWidget(button);
    }
    setHint(m_send, tr("Close the calculator and send its value"));
    // Send accepts the dialog, which makes exec return Accepted for a button's caller; Cancel or
    // Close rejects it.
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void TFmCalculadora::buildClipboardMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("CalculatorMenu"));
    m_copy = new QAction(tr("&Copy"), this);
    m_copy->setObjectName(QStringLiteral("OpcCopiar"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_paste = new QAction(tr("&Paste"), this);
    m_paste->setObjectName(QStringLiteral("PasteAction"));
    m_paste->setShortcut(QKeySequence::Paste);
    connect(m_copy, &QAction::triggered, this, [this] { copyDisplay(); });
    connect(m_paste, &QAction::triggered, this, [this] { pasteNumber(); });
    m_menu->addAction(m_copy);
    m_menu->addAction(m_paste);
    // Adding the actions to the dialog as well keeps Ctrl+C and Ctrl+V working while the menu is
    // closed.
    addAction(m_copy);
    addAction(m_paste);
}

void TFmCalculadora::press(CalculatorKey pressed) {
    // A failed Result carries the message to show. The panels are refreshed either way, so they
    // always show the model's state after the key.
    const Result<void> outcome = m_calculator.press(pressed);
    if (!outcome)
        Mostrar_Aviso(QString(), outcome.message(), MessageKind::Error);
    refresh();
}

void TFmCalculadora::copyDisplay() {
    // Nothing is copied when the model says there is nothing to copy.
    if (!m_calculator.canCopy())
        return;
    // A number of the user's own, not a secret: plain text.
    Service<ClipboardAccess>::get().setText(m_calculator.copyText(), false);
}

void TFmCalculadora::pasteNumber() {
    // The panels are refreshed only when the model accepted the pasted text.
    if (m_calculator.paste(Service<ClipboardAccess>::get().text()))
        refresh();
}

void TFmCalculadora::refresh() {
    const CalculatorPanels& panels = m_calculator.panels();
    m_display->setText(panels.display);
    m_operand1->setText(panels.operand1);
    m_operand2->setText(panels.operand2);
    m_operation->setText(panels.operation);
    m_newOperation->setText(panels.newOperation);
    m_memory->setText(panels.memory);
    m_constant->setText(panels.constant);
    setHint(m_memory, panels.memoryHint);
    setHint(m_constant, panels.constantHint);
    // Copy is enabled only while the model has something to copy.
    m_copy->setEnabled(m_calculator.canCopy());
    // Fitting comes last because it measures the new display text.
    fitDisplay();
}

void TFmCalculadora::fitDisplay() {
    // A hidden window has no real widths to measure; showEvent fits the display once the window is
    // shown.
    if (!isVisible())
        return;
    // Starting each time from the full display face lets the text grow back after a long number is
    // replaced by a short one.
    QFont face = m_displayFont;
    const int room = m_display->contentsRect().width();
    const QString& text = m_display->text();
    // Never below the window's own size, nor below a size that still reads.
    const qreal smallest = std::max<qreal>(font().pointSizeF(), kSmallestDisplayPoints);
    // The face shrinks one point at a time, and only while the smaller size would still be at
    // least the floor and the text is wider than the label.
    while (face.pointSizeF() - 1 >= smallest && QFontMetrics(face).horizontalAdvance(text) > room)
        face.setPointSizeF(face.pointSizeF() - 1);
    m_display->setFont(face);
}

void TFmCalculadora::enterPressed() {
    // The free window has Send disabled, so there Enter always acts as "="; in the modal use it
    // acts as "=" while an operation waits, and as Send otherwise.
    if (m_calculator.operationPending() || !m_send->isEnabled()) {
        press(CalculatorKey::Equals);
        return;
    }
    m_send->click();
}

void TFmCalculadora::keyPressEvent(QKeyEvent* event) {
    // Keypad and Shift are ignored, so numpad digits and shifted characters such as '+' or '*'
    // count as plain keys.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier) {
        // Ctrl, Alt or Meta combinations get the dialog's default handling.
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enterPressed();
        return;
    case Qt::Key_Backspace:
        press(CalculatorKey::Backspace);
        return;
    // Delete clears only the last entry, like the CL key; only the CA button clears everything.
    case Qt::Key_Delete:
        press(CalculatorKey::Clear);
        return;
    default:
        break;
    }
    // Single characters are mapped; Escape and every other key fall through to QDialog, where
    // Escape rejects the dialog.
    const QString text = event->text();
    if (text.size() == 1) {
        if (const std::optional<CalculatorKey> typed =
                typedKey(text.at(0), m_calculator.separator())) {
            press(*typed);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TFmCalculadora::contextMenuEvent(QContextMenuEvent* event) {
    // The menu opens at the pointer's position on screen.
    m_menu->exec(event->globalPos());
}

void TFmCalculadora::showEvent(QShowEvent* event) {
    // The base handling runs first, so the frame geometry used below is that of the shown window.
    QDialog::showEvent(event);
    if (m_button) {
        // The screen is the one under the button's centre, falling back to the primary screen;
        // with neither, the window stays where it is.
        QScreen* screen = QGuiApplication::screenAt(m_button->center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            move(calculatorPlacement(*m_button, frameGeometry().size(),
                                     screen->availableGeometry()));
    }
    // Focus goes to the display so that typed keys reach the dialog and not a button.
    m_display->setFocus(Qt::OtherFocusReason);
    // The window is visible now, so the display can be measured and fitted.
    fitDisplay();
}

// The display in a large face, whatever fonts the options give the window.
void TFmCalculadora::Aplicar_Apariencia() {
    // The base class applies the options first, and the display face is then derived from the
    // window font that results.
    tFormBase::Aplicar_Apariencia();
    // This full-size face is what fitDisplay shrinks from on every refresh.
    m_displayFont = font();
    m_displayFont.setPointSizeF(font().pointSizeF() + kDisplayPointGrowth);
    m_displayFont.setBold(true);
    m_display->setFont(m_displayFont);
    // The minimum height comes from the full face plus 6 pixels, so a shrunken face never makes
    // the window shorter.
    m_display->setMinimumHeight(m_display->fontMetrics().height() + 6);
}

void showProgramCalculator(QWidget* owner) {
    // Showing the calculator again reuses the free window that already exists.
    TFmCalculadora* calculator = freeCalculator();
    if (!calculator) {
        // Without a parent the calculator is its own top-level window; only a newly created one is
        // tied to the owner.
        calculator = new TFmCalculadora(nullptr, TFmCalculadora::Use::Free);
        if (owner) {
            QObject::connect(
                owner, &QObject::destroyed,
                [window = QPointer<TFmCalculadora>(calculator)] { delete window.data(); });
        }
    }
    // Only the minimized bit is cleared, so a maximized state is kept.
    calculator->setWindowState(calculator->windowState() & ~Qt::WindowMinimized);
    calculator->show();
    // Raising and activating bring an already open window to the front as well.
    calculator->raise();
    calculator->activateWindow();
}

} // namespace tovik
