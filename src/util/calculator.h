#pragma once

#include "util/result.h"
#include "util/service.h"

#include <QChar>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

// The desk calculator without a screen: it takes key presses and keeps what its panels show.
// The window turns buttons and keys into presses and shows the panels; every rule is here.
namespace tovik {

// The longest text the display holds.
inline constexpr int kCalculatorDisplayLength = 23;

enum class CalculatorKey {
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Separator,
    Add,
    Subtract,
    Multiply,
    Divide,
    Percentage,
    Equals,
    Sign,
    Reciprocal,
    SquareRoot,
    Clear,    // CL
    ClearAll, // CA
    Backspace,
    MemoryStore,
    MemoryRecall,
    MemoryClear,
    MemoryAdd,
    MemorySubtract,
    MemoryMultiply,
    MemoryDivide,
    ConstantStore,
    ConstantRecall,
    ConstantClear,
    ConstantAdd,
    ConstantSubtract,
    ConstantMultiply,
    ConstantDivide,
    ToOwnCurrency,     // display / rate
    ToForeignCurrency, // display x rate
};

// The user's own currency and a foreign one; the rate is foreign units per own unit.
struct CurrencySettings {
    QString ownName;
    QString ownSymbol;
    QString foreignName;
    QString foreignSymbol;
    double rate = 0;
};

// Where the currency settings come from. The program installs its source at start; without one
// there are none, and the conversion buttons are blank.
class CalculatorCurrency {
public:
    virtual ~CalculatorCurrency() = default;
    virtual std::optional<CurrencySettings> settings() const = 0;
    static CalculatorCurrency& fallback();
};

// Everything the window shows besides the buttons.
struct CalculatorPanels {
    QString display;
    QString operand1;
    QString operand2;
    QString operation;    // the operator of the operation shown
    QString newOperation; // an operator chosen for the next step of a chain
    QString memory;       // "M" while the memory holds a value
    QString constant;     // "K" while the constant holds a value
    QString memoryHint;   // "short|long"
    QString constantHint; // "short|long"
    bool operator==(const CalculatorPanels&) const = default;
};

// Caption and hint ("short|long") of a currency button.
struct CurrencyButtonText {
    QString caption;
    QString hint;
};

// Number texts as the calculator shows them: the given decimal separator, at most 15
// significant digits (so 0.1 + 0.2 reads 0.3), plain digits while they fit the display and an
// exponent ("1.5E+30") beyond that. Minus zero reads 0.
QString formatCalculatorNumber(double value, QChar separator);

// A whole text that is a finite number written with the given separator (an optional sign,
// digits, one separator, an optional exponent; blanks around it are allowed). A "." is not
// taken for the separator when the separator is something else.
std::optional<double> parseCalculatorNumber(const QString& text, QChar separator);

class Calculator {
public:
    explicit Calculator(QChar separator = QLatin1Char('.'),
                        std::optional<CurrencySettings> currency = std::nullopt);

    // Carries out a key. A failure ("Division by zero" and the like) has already cleared
    // everything but the memory and the constant; the caller shows its message. A key that
    // does not apply now (a 24th digit, an operator without a number) changes nothing.
    Result<void> press(CalculatorKey key);

    // Clipboard text that is a valid number comes in as a new number; anything else is
    // ignored. True when it was taken.
    bool paste(const QString& text);
    bool canCopy() const { return !m_panels.display.isEmpty(); }
    QString copyText() const { return m_panels.display; }

    // The number the display starts with: an empty display for 0.
    void startWith(double value);

    const CalculatorPanels& panels() const { return m_panels; }
    const QString& display() const { return m_panels.display; }
    // The display's number; 0 when it is empty.
    double displayValue() const;
    QChar separator() const { return m_separator; }
    // An operation waits for its second operand or for "=".
    bool operationPending() const { return m_pending != Operation::None; }

    std::optional<double> memory() const { return m_memory; }
    std::optional<double> constant() const { return m_constant; }

    CurrencyButtonText toOwnCurrencyButton() const;
    CurrencyButtonText toForeignCurrencyButton() const;

private:
    enum class Operation { None, Add, Subtract, Multiply, Divide, Percentage };

    // A binary operation on the pending operator; Multiply, Divide ... from a key.
    static Operation operationOf(CalculatorKey key);
    static QString symbolOf(Operation operation);
    static Result<double> apply(Operation operation, double first, double second);

    QString text(double value) const { return formatCalculatorNumber(value, m_separator); }

    void typeDigit(QChar digit);
    void typeSeparator();
    // What happens before anything is typed or recalled into the display.
    void beginEntry();
    // Shows a number that the user did not type: the next digit replaces it.
    void showNewNumber(double value);

    Result<void> chooseOperator(Operation operation);
    Result<void> equals();
    void toggleSign();
    Result<void> applyUnary(CalculatorKey key);
    void backspace();
    void clearEntry();
    void clearAll();
    Result<void> memoryKey(CalculatorKey key);
    Result<void> constantKey(CalculatorKey key);
    Result<void> convert(bool toForeign);

    // A failed step: everything but memory and constant is cleared, and the failure passed on.
    Result<void> failed(const Failure& failure);
    void updateMarkers();

    QChar m_separator;
    std::optional<CurrencySettings> m_currency;
    CalculatorPanels m_panels;

    std::optional<double> m_memory;
    std::optional<double> m_constant;
    double m_first = 0;
    double m_second = 0;
    Operation m_pending = Operation::None;
    bool m_newNumber = true;           // the next digit replaces the display
    bool m_clearOperands = false;      // the next digit clears the operand panels
    bool m_showPending = false;        // the next digit shows the pending operation
    bool m_operatorJustChosen = false; // during a chain: the display shows the step's result
};

// Where a calculator opened by a button goes (frame rectangles in screen coordinates): at the
// button's left, below it; moved left to stay on the screen, and above the button when there is
// no room below.
QPoint calculatorPlacement(const QRect& button, const QSize& window, const QRect& screen);

// The calculator button beside its edit (both in the same coordinates): 2 pixels right of the
// edit, as tall as it and at least 24 pixels wide.
QRect calculatorButtonGeometry(const QRect& edit, int width);

} // namespace tovik
