/*
 * Implements the screenless calculator. press() sends each key to a handler that edits the display
 * text and the operand panels and moves the pending-operation state. Numbers pass between text and
 * double only through formatCalculatorNumber and parseCalculatorNumber with the chosen separator,
 * so the panels show rounded text of at most 15 significant digits. A chain such as 2 + 3 x works
 * by folding each step into m_first when the next operator arrives, and flags decide what the next
 * digit clears or restores. Every arithmetic failure goes through failed(), which resets
 * everything except the memory and the constant.
 */
#include "util/calculator.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tovik {

namespace {

// The source used when none is installed: it never has settings, so the conversion buttons get no
// caption.
class NoCurrency final : public CalculatorCurrency {
public:
    std::optional<CurrencySettings> settings() const override { return std::nullopt; }
};

const QString kDivisionByZero = QStringLiteral("Division by zero");
const QString kTooLarge = QStringLiteral("The result is too large");
const QString kNegativeRoot = QStringLiteral("A negative number has no square root");

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives 0.30000000000000004,
// which formats as 0.3.
constexpr int kSignificantDigits = 15;
// Plain digits are used for exponents in this range (as far as the display allows).
constexpr int kSmallestPlainExponent = -7;
constexpr int kLargestPlainExponent = 20;
constexpr int kButtonGap = 2;
constexpr int kNarrowestButton = 24;

const QString kMinus = QStringLiteral("-");

// A finite result, or the failure of a number that no longer fits a double.
Result<double> finite(double value) {
    // Overflow to infinity, or a NaN, becomes the "too large" failure instead of a shown value.
    if (!std::isfinite(value))
        return fail(kTooLarge);
    return value;
}

// The digits of a plainly written number: the digits without trailing zeros, the exponent of
// the first one, put together with the separator.
QString plainDigits(const QString& digits, int exponent, QChar separator) {
    const int count = static_cast<int>(digits.size());
    // The exponent is at or past the last digit, so zeros are padded: digits "15" with exponent 3
    // give "1500".
    if (exponent >= count - 1)
        return digits + QString(exponent - (count - 1), QLatin1Char('0'));
    // The separator falls inside the digits: "12345" with exponent 1 gives "12.345".
    if (exponent >= 0)
        return digits.left(exponent + 1) + separator + digits.mid(exponent + 1);
    // A negative exponent puts zeros after "0" and the separator: "25" with exponent -3 gives
    // "0.0025".
    return QLatin1Char('0') + QString(separator) + QString(-exponent - 1, QLatin1Char('0')) +
           digits;
}

QString scientificDigits(const QString& digits, int exponent, QChar separator) {
    // A single digit gets no separator: "1" with exponent -8 gives "1E-8", and "15" with exponent
    // 30 gives "1.5E+30".
    QString text = digits.left(1);
    if (digits.size() > 1)
        text += separator + digits.mid(1);
    text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    return text + QString::number(std::abs(exponent));
}

bool isDigitKey(CalculatorKey key) {
    // This relies on Digit0 through Digit9 being consecutive in the enum, which press() also
    // relies on to build the digit character.
    return key >= CalculatorKey::Digit0 && key <= CalculatorKey::Digit9;
}

} // namespace

CalculatorCurrency& CalculatorCurrency::fallback() {
    static NoCurrency none;
    return none;
}

QString formatCalculatorNumber(double value, QChar separator) {
    // Infinity and NaN format as empty text.
    if (!std::isfinite(value))
        return {};
    // Minus zero compares equal to 0 here, so it reads "0".
    if (value == 0)
        return QStringLiteral("0");
    // "d.dddddddddddddde+XX": the value rounded to 15 significant digits.
    const QString rounded = QString::number(std::abs(value), 'e', kSignificantDigits - 1);
    const qsizetype e = rounded.indexOf(QLatin1Char('e'));
    // For example, 1234.5 gives "1.23450000000000e+03": the exponent is 3, and the digits
    // "123450000000000" are chopped to "12345", which plainDigits writes as "1234.5".
    const int exponent = rounded.mid(e + 1).toInt();
    QString digits = rounded.left(e).remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const QString sign = value < 0 ? kMinus : QString();
    // Between -7 and 20 the plain form is tried, but it is used only when it fits the 23-character
    // display. For example, -1.23456789012345e-7 written plainly needs 24 characters, so the
    // exponent form is used.
    if (exponent >= kSmallestPlainExponent && exponent <= kLargestPlainExponent) {
        const QString plain = sign + plainDigits(digits, exponent, separator);
        if (plain.size() <= kCalculatorDisplayLength)
            return plain;
    }
    return sign + scientificDigits(digits, exponent, separator);
}

std::optional<double> parseCalculatorNumber(const QString& text, QChar separator) {
    QString plain = text.trimmed();
    if (plain.isEmpty())
        return std::nullopt;
    // With another separator, a "." is refused outright, and the separator is then turned into "."
    // so the C locale can read it.
    if (separator != QLatin1Char('.')) {
        if (plain.contains(QLatin1Char('.')))
            return std::nullopt;
        plain.replace(separator, QLatin1Char('.'));
    }
    // A number typed up to its separator ("12.") is still a number.
    if (plain.endsWith(QLatin1Char('.')))
        plain += QLatin1Char('0');
    // With the C locale and group separators rejected, "1,000" fails under a "." separator instead
    // of reading as 1000.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(plain, &ok);
    // Text that does not give a finite double, such as an overflowing exponent, is refused.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

Calculator::Calculator(QChar separator, std::optional<CurrencySettings> currency)
    : m_separator(separator)
    , m_currency(std::move(currency)) {
    // The markers are filled at once, so the hints read "Empty" before any memory or constant key
    // is pressed.
    updateMarkers();
}

double Calculator::displayValue() const {
    // An empty or unreadable display counts as 0.
    return parseCalculatorNumber(m_panels.display, m_separator).value_or(0);
}

void Calculator::startWith(double value) {
    clearAll();
    // Zero or a non-finite start leaves the display empty after clearAll. m_newNumber stays true,
    // so the first digit replaces whatever is shown.
    if (value != 0 && std::isfinite(value))
        m_panels.display = text(value);
}

Result<void> Calculator::press(CalculatorKey key) {
    if (isDigitKey(key)) {
        // The digit's offset from Digit0 gives the character: Digit7 gives '7'.
        typeDigit(QChar(u'0' + (static_cast<int>(key) - static_cast<int>(CalculatorKey::Digit0))));
        return {};
    }
    switch (key) {
    case CalculatorKey::Separator:
        typeSeparator();
        return {};
    case CalculatorKey::Add:
    case CalculatorKey::Subtract:
    case CalculatorKey::Multiply:
    case CalculatorKey::Divide:
    case CalculatorKey::Percentage:
        return chooseOperator(operationOf(key));
    case CalculatorKey::Equals:
        return equals();
    case CalculatorKey::Sign:
        toggleSign();
        return {};
    case CalculatorKey::Reciprocal:
    case CalculatorKey::SquareRoot:
        return applyUnary(key);
    case CalculatorKey::Clear:
        clearEntry();
        return {};
    case CalculatorKey::ClearAll:
        clearAll();
        return {};
    case CalculatorKey::Backspace:
        backspace();
        return {};
    case CalculatorKey::MemoryStore:
    case CalculatorKey::MemoryRecall:
    case CalculatorKey::MemoryClear:
    case CalculatorKey::MemoryAdd:
    case CalculatorKey::MemorySubtract:
    case CalculatorKey::MemoryMultiply:
    case CalculatorKey::MemoryDivide:
        return memoryKey(key);
    case CalculatorKey::ConstantStore:
    case CalculatorKey::ConstantRecall:
    case CalculatorKey::ConstantClear:
    case CalculatorKey::ConstantAdd:
    case CalculatorKey::ConstantSubtract:
    case CalculatorKey::ConstantMultiply:
    case CalculatorKey::ConstantDivide:
        return constantKey(key);
    case CalculatorKey::ToOwnCurrency:
        return convert(false);
    case CalculatorKey::ToForeignCurrency:
        return convert(true);
    default:
        return {};
    }
}

// Keys that are not binary operators map to None.
Calculator::Operation Calculator::operationOf(CalculatorKey key) {
    switch (key) {
    case CalculatorKey::Add:
        return Operation::Add;
    case CalculatorKey::Subtract:
        return Operation::Subtract;
    case CalculatorKey::Multiply:
        return Operation::Multiply;
    case CalculatorKey::Divide:
        return Operation::Divide;
    case CalculatorKey::Percentage:
        return Operation::Percentage;
    default:
        return Operation::None;
    }
}

QString Calculator::symbolOf(Operation operation) {
    switch (operation) {
    case Operation::Add:
        return QStringLiteral("+");
    case Operation::Subtract:
        // Subtraction shows an en dash, which differs from the hyphen kMinus used as a number's
        // sign.
        return QStringLiteral("\u2013");
    case Operation::Multiply:
        return QStringLiteral("x");
    case Operation::Divide:
        return QStringLiteral("/");
    case Operation::Percentage:
        return QStringLiteral("%");
    case Operation::None:
        break;
    }
    return {};
}

Result<double> Calculator::apply(Operation operation, double first, double second) {
    switch (operation) {
    case Operation::Add:
        return finite(first + second);
    case Operation::Subtract:
        return finite(first - second);
    case Operation::Multiply:
        return finite(first * second);
    case Operation::Divide:
        if (second == 0)
            return fail(kDivisionByZero);
        return finite(first / second);
    case Operation::Percentage:
        // Percentage takes the second operand as a percentage of the first: 200 % 15 gives 30.
        return finite(first * second / 100);
    case Operation::None:
        break;
    }
    // None returns the second operand unchanged.
    return second;
}

void Calculator::beginEntry() {
    // After "=", a unary key or a conversion, the finished operation leaves the panels.
    if (m_clearOperands) {
        m_panels.operand1.clear();
        m_panels.operand2.clear();
        m_panels.operation.clear();
        m_panels.newOperation.clear();
        m_clearOperands = false;
    }
    // After a chain step, the pending operation (m_first and its operator) comes back into view
    // while the new second operand is entered.
    if (m_showPending) {
        m_panels.operand1 = text(m_first);
        m_panels.operation = symbolOf(m_pending);
        m_panels.operand2.clear();
        m_panels.newOperation.clear();
        m_showPending = false;
        // Clearing this makes the next operator key compute with the new number instead of only
        // replacing the operator.
        m_operatorJustChosen = false;
    }
}

void Calculator::showNewNumber(double value) {
    m_panels.display = text(value);
    m_newNumber = true;
}

void Calculator::typeDigit(QChar digit) {
    beginEntry();
    QString& display = m_panels.display;
    // A lone zero is replaced, so that numbers never start with "0" followed by a digit.
    const bool loneZero = display == QStringLiteral("0") || display == QStringLiteral("-0");
    // After an operator, "=" or a recall, the digit starts a new number.
    if (m_newNumber || display.isEmpty()) {
        display = digit;
        m_newNumber = false;
        return;
    }
    if (loneZero) {
        // Chopping only the zero keeps the sign: "-0" followed by 5 gives "-5".
        display.chop(1);
        display += digit;
        return;
    }
    // Past 23 characters, digits are dropped without notice.
    if (display.size() < kCalculatorDisplayLength)
        display += digit;
}

void Calculator::typeSeparator() {
    beginEntry();
    QString& display = m_panels.display;
    if (m_newNumber || display.isEmpty()) {
        // A new number that starts with the separator gets a leading zero, for example "0.".
        display = QStringLiteral("0") + m_separator;
        m_newNumber = false;
        return;
    }
    // A number takes one separator, and none is added to the exponent form such as "1E+30".
    if (display.contains(m_separator) || display.contains(QLatin1Char('E')))
        return;
    if (display.size() < kCalculatorDisplayLength)
        display += m_separator;
}

Result<void> Calculator::chooseOperator(Operation operation) {
    const bool hasNumber = !m_panels.display.isEmpty();
    // The first operator moves the display's number into m_first and operand1, then empties the
    // display for the second operand.
    if (m_pending == Operation::None) {
        if (!hasNumber)
            return {};
        m_first = displayValue();
        m_panels.operand1 = text(m_first);
        m_panels.operation = symbolOf(operation);
        m_panels.operand2.clear();
        m_panels.newOperation.clear();
        m_panels.display.clear();
        m_clearOperands = false;
    } else if (m_operatorJustChosen) {
        // Operators pressed in a row keep the computed result and only change which operator comes
        // next.
        m_panels.newOperation = symbolOf(operation);
    } else if (hasNumber) {
        // For example, in 2 + 3 x the x computes 2 + 3. The panels then show 2 + 3 with x next,
        // the display shows 5, and m_first becomes 5.
        m_second = displayValue();
        const Result<double> result = apply(m_pending, m_first, m_second);
        if (!result)
            return failed(result.failure());
        m_panels.operand1 = text(m_first);
        m_panels.operand2 = text(m_second);
        m_panels.operation = symbolOf(m_pending);
        m_panels.newOperation = symbolOf(operation);
        m_first = *result;
        m_panels.display = text(m_first);
        m_operatorJustChosen = true;
        // The next digit will bring "5 x" into view as the operation in progress.
        m_showPending = true;
    } else {
        // With no number typed after the operator, the pending operator is replaced.
        m_panels.operation = symbolOf(operation);
    }
    m_pending = operation;
    // The next digit starts a new number instead of appending to the shown one.
    m_newNumber = true;
    return {};
}

Result<void> Calculator::equals() {
    // "=" does nothing without a pending operator, straight after an operator (no second operand
    // yet), or with an empty display.
    if (m_pending == Operation::None || m_operatorJustChosen || m_panels.display.isEmpty())
        return {};
    m_second = displayValue();
    const Result<double> result = apply(m_pending, m_first, m_second);
    if (!result)
        return failed(result.failure());
    m_panels.operand1 = text(m_first);
    m_panels.operand2 = text(m_second);
    m_panels.operation = symbolOf(m_pending);
    m_panels.newOperation.clear();
    m_pending = Operation::None;
    m_first = 0;
    m_second = 0;
    m_showPending = false;
    showNewNumber(*result);
    // The next digit clears the finished operation from the panels; showNewNumber already made it
    // replace the result.
    m_clearOperands = true;
    return {};
}

void Calculator::toggleSign() {
    QString& display = m_panels.display;
    if (display.isEmpty())
        return;
    // A sign can always be removed, but adding one needs room in the display.
    if (display.startsWith(kMinus))
        display.remove(0, 1);
    else if (display.size() < kCalculatorDisplayLength)
        display.prepend(kMinus);
    // During a chain the display shows the first operand itself.
    if (m_operatorJustChosen)
        m_first = displayValue();
}

Result<void> Calculator::applyUnary(CalculatorKey key) {
    // The key works on a second operand only when one has been typed after the pending operator.
    const bool secondOperand =
        m_pending != Operation::None && !m_operatorJustChosen && !m_panels.display.isEmpty();
    // With an empty display during an operation, the first operand is used; with neither, the key
    // does nothing.
    double value = 0;
    if (!m_panels.display.isEmpty())
        value = displayValue();
    else if (m_pending != Operation::None)
        value = m_first;
    else
        return {};

    Result<double> result = 0.0;
    if (key == CalculatorKey::Reciprocal) {
        // 1/x of 0 and the root of a negative number both fail, and failed() then clears
        // everything.
        result = value == 0 ? Result<double>(fail(kDivisionByZero)) : finite(1 / value);
    } else {
        result = value < 0 ? Result<double>(fail(kNegativeRoot)) : finite(std::sqrt(value));
    }
    if (!result)
        return failed(result.failure());

    // The panels show the input and the function, for example √ 16 with 4 in the display.
    m_panels.operand1 = text(value);
    m_panels.operation =
        key == CalculatorKey::Reciprocal ? QStringLiteral("1/x") : QStringLiteral("\u221A");
    m_panels.operand2.clear();
    m_panels.newOperation.clear();
    showNewNumber(*result);
    if (secondOperand) {
        // The result is the second operand of the operation still waiting; typing a new one
        // brings that operation back into view.
        m_showPending = true;
        m_clearOperands = false;
        return {};
    }
    // Otherwise the result ends any pending operation, as "=" does. For example, 2 + √ with an
    // empty display takes the root of 2 and drops the +.
    m_pending = Operation::None;
    m_first = 0;
    m_second = 0;
    m_operatorJustChosen = false;
    m_showPending = false;
    m_clearOperands = true;
    return {};
}

void Calculator::backspace() {
    QString& display = m_panels.display;
    // Nothing is taken back while the display shows a chain step's result or the panels show a
    // finished operation (operand2 set).
    if (m_operatorJustChosen || !m_panels.operand2.isEmpty() || display.isEmpty())
        return;
    // An exponent cannot be taken apart digit by digit.
    if (display.contains(QLatin1Char('E')))
        display.clear();
    else
        display.chop(1);
    // A lone sign left behind counts as empty.
    if (display == kMinus)
        display.clear();
    // An emptied display lets the next digit start fresh.
    m_newNumber = display.isEmpty();
}

void Calculator::clearEntry() {
    // CL works in stages. Right after an operator it abandons the pending step; otherwise it
    // empties the display; on an empty display with an operation pending it drops the operation
    // and shows its first operand.
    if (m_operatorJustChosen) {
        // The step's result stays, as after "=".
        m_panels.newOperation.clear();
        m_pending = Operation::None;
        m_first = 0;
        m_operatorJustChosen = false;
        m_showPending = false;
        m_clearOperands = true;
        m_newNumber = true;
        return;
    }
    if (!m_panels.display.isEmpty()) {
        m_panels.display.clear();
        m_newNumber = true;
        return;
    }
    if (m_pending == Operation::None)
        return;
    // m_first is copied before clearAll, because clearAll zeroes it.
    const double first = m_first;
    clearAll();
    showNewNumber(first);
}

void Calculator::clearAll() {
    // The memory, the constant and their markers are left alone, so CA and failures keep them.
    m_panels.display.clear();
    m_panels.operand1.clear();
    m_panels.operand2.clear();
    m_panels.operation.clear();
    m_panels.newOperation.clear();
    m_first = 0;
    m_second = 0;
    m_pending = Operation::None;
    m_newNumber = true;
    m_clearOperands = false;
    m_showPending = false;
    m_operatorJustChosen = false;
}

Result<void> Calculator::memoryKey(CalculatorKey key) {
    if (key == CalculatorKey::MemoryClear) {
        m_memory.reset();
        updateMarkers();
        return {};
    }
    if (key == CalculatorKey::MemoryRecall) {
        if (!m_memory)
            return {};
        beginEntry();
        showNewNumber(*m_memory);
        return {};
    }
    // The arithmetic keys need a number in the display. An empty memory counts as 0, so M+ on an
    // empty memory stores the display.
    if (m_panels.display.isEmpty())
        return {};
    const double value = displayValue();
    const double memory = m_memory.value_or(0);
    // Starting from the display value lets MemoryStore, which takes the default branch, store the
    // display as it is.
    Result<double> result = value;
    switch (key) {
    case CalculatorKey::MemoryAdd:
        result = apply(Operation::Add, memory, value);
        break;
    case CalculatorKey::MemorySubtract:
        result = apply(Operation::Subtract, memory, value);
        break;
    case CalculatorKey::MemoryMultiply:
        result = apply(Operation::Multiply, memory, value);
        break;
    case CalculatorKey::MemoryDivide:
        // MemoryDivide divides the display by the memory: display 10 with memory 4 stores 2.5. A
        // memory of 0, or an empty one, fails.
        result = apply(Operation::Divide, value, memory);
        break;
    default:
        break;
    }
    if (!result)
        return failed(result.failure());
    m_memory = *result;
    // The display keeps its number, but the next digit replaces it.
    m_newNumber = true;
    updateMarkers();
    return {};
}

Result<void> Calculator::constantKey(CalculatorKey key) {
    if (key == CalculatorKey::ConstantClear) {
        m_constant.reset();
        updateMarkers();
        return {};
    }
    if (key == CalculatorKey::ConstantRecall) {
        if (!m_constant)
            return {};
        beginEntry();
        showNewNumber(*m_constant);
        return {};
    }
    if (m_panels.display.isEmpty())
        return {};
    const double value = displayValue();
    if (key == CalculatorKey::ConstantStore) {
        m_constant = value;
        m_newNumber = true;
        updateMarkers();
        return {};
    }
    // Constant arithmetic needs a stored constant and is skipped while the display shows a chain
    // step's result.
    if (!m_constant || m_operatorJustChosen)
        return {};
    Operation operation = Operation::Add;
    if (key == CalculatorKey::ConstantSubtract)
        operation = Operation::Subtract;
    else if (key == CalculatorKey::ConstantMultiply)
        operation = Operation::Multiply;
    else if (key == CalculatorKey::ConstantDivide)
        operation = Operation::Divide;
    // The display is combined with the constant, which itself stays unchanged: display 8 with
    // constant 2 and K/ shows 4.
    const Result<double> result = apply(operation, value, *m_constant);
    if (!result)
        return failed(result.failure());
    showNewNumber(*result);
    return {};
}

Result<void> Calculator::convert(bool toForeign) {
    if (m_panels.display.isEmpty())
        return {};
    const double rate = m_currency ? m_currency->rate : 0;
    // No rate is as good as a rate of 0: nothing to convert with.
    if (rate == 0)
        return failed(fail(kDivisionByZero));
    const double value = displayValue();
    // Foreign is the display times the rate, and own is the display divided by it. With a rate of
    // 1.1, 100 own units give 110 foreign units.
    const Result<double> result =
        apply(toForeign ? Operation::Multiply : Operation::Divide, value, rate);
    if (!result)
        return failed(result.failure());
    // m_currency is present here, because without it the rate is 0 and the method has already
    // returned.
    const QString own = m_currency->ownSymbol;
    const QString foreign = m_currency->foreignSymbol;
    clearAll();
    m_panels.operand1 = text(value);
    // The panels read value, from-symbol, to-symbol, and the converted result goes to the display.
    m_panels.operation = toForeign ? own : foreign;
    m_panels.newOperation = toForeign ? foreign : own;
    showNewNumber(*result);
    m_clearOperands = true;
    return {};
}

bool Calculator::paste(const QString& text) {
    // Parsing uses the calculator's own separator, so text with "." is refused when the separator
    // is a comma.
    const std::optional<double> number = parseCalculatorNumber(text, m_separator);
    if (!number)
        return false;
    beginEntry();
    showNewNumber(*number);
    return true;
}

Result<void> Calculator::failed(const Failure& failure) {
    clearAll();
    return failure;
}

// Called after every change to the memory or the constant. Values are formatted with the
// separator: memory 2.5 gives "2.5|The value of the memory is 2.5".
void Calculator::updateMarkers() {
    if (m_memory) {
        const QString value = text(*m_memory);
        m_panels.memory = QStringLiteral("M");
        m_panels.memoryHint = QStringLiteral("%1|The value of the memory is %1").arg(value);
    } else {
        m_panels.memory.clear();
        m_panels.memoryHint = QStringLiteral("Empty|The calculator memory is empty");
    }
    if (m_constant) {
        const QString value = text(*m_constant);
        m_panels.constant = QStringLiteral("K");
        m_panels.constantHint = QStringLiteral("%1|The value of the constant is %1").arg(value);
    } else {
        m_panels.constant.clear();
        m_panels.constantHint = QStringLiteral("Empty|The calculator constant is empty");
    }
}

CurrencyButtonText Calculator::toOwnCurrencyButton() const {
    // Without settings, the button has no caption and a generic hint.
    if (!m_currency)
        return {QString(), QStringLiteral("Convert to %1").arg(QStringLiteral("local currency"))};
    return {m_currency->ownSymbol, QStringLiteral("Convert to %1").arg(m_currency->ownName)};
}

CurrencyButtonText Calculator::toForeignCurrencyButton() const {
    if (!m_currency)
        return {QString(), QStringLiteral("Convert to %1").arg(QStringLiteral("foreign currency"))};
    return {m_currency->foreignSymbol,
            QStringLiteral("Convert to %1").arg(m_currency->foreignName)};
}

QPoint calculatorPlacement(const QRect& button, const QSize& window, const QRect& screen) {
    int left = button.left();
    int top = button.bottom() + 1;
    // A QRect's right() is one less than its edge, hence the +1. For example, a 300-wide window at
    // left 1800 on a 1920-wide screen moves to 1620.
    if (left + window.width() > screen.right() + 1)
        left = screen.right() + 1 - window.width();
    // The screen's left edge wins when the window is wider than the screen.
    left = std::max(left, screen.left());
    if (top + window.height() > screen.bottom() + 1)
        top = button.top() - window.height();
    // Clamping to the screen's top can overlap the button when there is no room above either.
    top = std::max(top, screen.top());
    return {left, top};
}

QRect calculatorButtonGeometry(const QRect& edit, int width) {
    // The button starts 2 pixels past the edit's edge (edit right 99 gives left 102), and a width
    // under 24, such as 16, becomes 24.
    return {edit.right() + 1 + kButtonGap, edit.top(), std::max(width, kNarrowestButton),
            edit.height()};
}

} // namespace tovik
