/*
 * Drives Calculator only through key presses, paste and startWith, then compares the texts of its
 * display and panels. Each table row is a key script and the state it must end in. run splits the
 * script on spaces. It presses the keys named in namedKeys, types any other token digit by digit
 * through typeNumber, and collects the messages of failed named presses, which rows compare joined
 * by ';'. The number formatting and parsing, window placement and button geometry functions are
 * tested directly with fixed numbers. The data-driven tests build a fresh Calculator per row, so
 * no memory, constant or failure carries between rows.
 */
#include "util/calculator.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace tovik;

namespace {

// Key names of the tables; a token that is none of them is a number typed digit by digit.
const QHash<QString, CalculatorKey>& namedKeys() {
    // Digits and the separator are not named, so tokens such as 12, 0.5 or . fall through to
    // typeNumber. The script uses "-" and "*" while the operation panel shows an en dash and "x".
    static const QHash<QString, CalculatorKey> keys = {
        {"+", CalculatorKey::Add},
        {"-", CalculatorKey::Subtract},
        {"*", CalculatorKey::Multiply},
        {"/", CalculatorKey::Divide},
        {"%", CalculatorKey::Percentage},
        {"=", CalculatorKey::Equals},
        {"+/-", CalculatorKey::Sign},
        {"1/x", CalculatorKey::Reciprocal},
        {"sqrt", CalculatorKey::SquareRoot},
        {"CL", CalculatorKey::Clear},
        {"CA", CalculatorKey::ClearAll},
        {"BS", CalculatorKey::Backspace},
        {"MS", CalculatorKey::MemoryStore},
        {"MR", CalculatorKey::MemoryRecall},
        {"MC", CalculatorKey::MemoryClear},
        {"M+", CalculatorKey::MemoryAdd},
        {"M-", CalculatorKey::MemorySubtract},
        {"Mx", CalculatorKey::MemoryMultiply},
        {"M/", CalculatorKey::MemoryDivide},
        {"KS", CalculatorKey::ConstantStore},
        {"KR", CalculatorKey::ConstantRecall},
        {"KC", CalculatorKey::ConstantClear},
        {"K+", CalculatorKey::ConstantAdd},
        {"K-", CalculatorKey::ConstantSubtract},
        {"Kx", CalculatorKey::ConstantMultiply},
        {"K/", CalculatorKey::ConstantDivide},
        {"OWN", CalculatorKey::ToOwnCurrency},
        {"FOREIGN", CalculatorKey::ToForeignCurrency},
    };
    return keys;
}

void typeNumber(Calculator& calculator, const QString& number) {
    for (const QChar c : number) {
        if (c.isDigit()) {
            // The digit key is found by its offset from Digit0, which needs Digit0 to Digit9 in
            // order in the enum. QVERIFY inside this void helper returns from the helper only, so
            // run goes on with the next token after a failed check.
            QVERIFY(calculator.press(static_cast<CalculatorKey>(
                static_cast<int>(CalculatorKey::Digit0) + c.digitValue())));
        } else {
            // Every character that is not a digit must be the calculator's own separator. A script
            // with "1,5" therefore needs a comma calculator, and the failure names the whole
            // number.
            QVERIFY2(c == calculator.separator(), qPrintable(number));
            QVERIFY(calculator.press(CalculatorKey::Separator));
        }
    }
}

// Presses the keys in order; returns the messages of the presses that failed.
QStringList run(Calculator& calculator, const QString& keys) {
    QStringList failures;
    // SkipEmptyParts makes an empty script press nothing and lets spaces repeat.
    for (const QString& token : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto named = namedKeys().constFind(token);
        if (named == namedKeys().constEnd()) {
            typeNumber(calculator, token);
            continue;
        }
        const Result<void> outcome = calculator.press(*named);
        // Only named keys can add a message. Typed numbers are checked by the QVERIFYs in
        // typeNumber instead.
        if (!outcome)
            failures.append(outcome.message());
    }
    return failures;
}

// The operation panel shows subtraction with this en dash, not the script's hyphen.
const QString kEnDash = QStringLiteral("\u2013");

CurrencySettings euroDollar() {
    CurrencySettings settings;
    settings.ownName = QStringLiteral("euro");
    settings.ownSymbol = QStringLiteral("\u20AC");
    settings.foreignName = QStringLiteral("US dollar");
    settings.foreignSymbol = QStringLiteral("$");
    // At 1.25, 100 own units are 125 foreign units, and 125 foreign units are 100 own units.
    settings.rate = 1.25;
    return settings;
}

} // namespace

// Each _data slot fills the table that QTest feeds, row by row, to the slot of the same name
// without the suffix.
class TestCalculator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keySequences_data();
    void keySequences();
    void memoryAndConstant_data();
    void memoryAndConstant();
    void markerHints();
    void currency_data();
    void currency();
    void currencyButtons();
    void exponentResults();
    void paste_data();
    void paste();
    void commaSeparator();
    void startValue_data();
    void startValue();
    void numberTexts_data();
    void numberTexts();
    void placement_data();
    void placement();
    void buttonBesideEdit();
};

// What the display and the panels show after a sequence of keys, and what failed.
void TestCalculator::keySequences_data() {
    // Display, operand1, operation, operand2 and newOperation are the texts of the panels. An
    // empty failure means no named key failed.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("operand1");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("operand2");
    QTest::addColumn<QString>("newOperation");
    QTest::addColumn<QString>("failure");

    // Operations and chains.
    QTest::newRow("7 + 3 =") << "7 + 3 ="
                             << "10"
                             << "7"
                             << "+"
                             << "3"
                             << ""
                             << "";
    // The operator moves 7 to the first operand and empties the display for the second number.
    QTest::newRow("operator empties the display") << "7 +"
                                                  << ""
                                                  << "7"
                                                  << "+"
                                                  << ""
                                                  << ""
                                                  << "";
    // The second + works out 7 + 3, shows 10 with its operands, and puts + in newOperation as the
    // operator waiting for a number.
    QTest::newRow("7 + 3 + shows 10 and waits") << "7 + 3 +"
                                                << "10"
                                                << "7"
                                                << "+"
                                                << "3"
                                                << "+"
                                                << "";
    // Typing 5 makes 10 the first operand of the waiting +, and the second operand panel empties
    // until = or another operator.
    QTest::newRow("chain goes on with the next number") << "7 + 3 + 5"
                                                        << "5"
                                                        << "10"
                                                        << "+"
                                                        << ""
                                                        << ""
                                                        << "";
    QTest::newRow("chain finished") << "7 + 3 + 5 ="
                                    << "15"
                                    << "10"
                                    << "+"
                                    << "5"
                                    << ""
                                    << "";
    // A "-" straight after "+" replaces the waiting operator, so the chain is 10 - 4 = 6, shown
    // with an en dash.
    QTest::newRow("operator just chosen is replaced") << "7 + 3 + - 4 ="
                                                      << "6"
                                                      << "10" << kEnDash << "4"
                                                      << ""
                                                      << "";
    // = while an operator waits for its number changes nothing.
    QTest::newRow("= waits while an operator was just chosen") << "7 + 3 + ="
                                                               << "10"
                                                               << "7"
                                                               << "+"
                                                               << "3"
                                                               << "+"
                                                               << "";
    // Before any second number is typed, * replaces + on the 7, and the panel shows "x".
    QTest::newRow("operator replaced before the second number") << "7 + *"
                                                                << ""
                                                                << "7"
                                                                << "x"
                                                                << ""
                                                                << ""
                                                                << "";
    // The percentage is of the first operand: 200 x 15 / 100 = 30.
    QTest::newRow("200 % 15 = is 30") << "200 % 15 ="
                                      << "30"
                                      << "200"
                                      << "%"
                                      << "15"
                                      << ""
                                      << "";
    QTest::newRow("division") << "1 / 4 ="
                              << "0.25"
                              << "1"
                              << "/"
                              << "4"
                              << ""
                              << "";
    // The result 10 becomes the first operand of the next operator: 10 x 2 = 20.
    QTest::newRow("result goes on as the first operand") << "7 + 3 = * 2 ="
                                                         << "20"
                                                         << "10"
                                                         << "x"
                                                         << "2"
                                                         << ""
                                                         << "";
    // A digit after a finished = starts a new calculation and clears every panel.
    QTest::newRow("digit after = clears the operands") << "7 + 3 = 4"
                                                       << "4"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "";
    QTest::newRow("= without an operation") << "5 ="
                                            << "5"
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "";
    // With no second number, = computes nothing, and the display stays empty with 7 + still shown.
    QTest::newRow("= without a second number") << "7 + ="
                                               << ""
                                               << "7"
                                               << "+"
                                               << ""
                                               << ""
                                               << "";
    // An operator with nothing to work on is ignored without a failure.
    QTest::newRow("operator on an empty display") << "+"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "";
    // In doubles 0.1 + 0.2 is 0.30000000000000004. Rounding to 15 significant digits and dropping
    // the trailing zeros gives 0.3.
    QTest::newRow("no noise of binary fractions") << "0.1 + 0.2 ="
                                                  << "0.3"
                                                  << "0.1"
                                                  << "+"
                                                  << "0.2"
                                                  << ""
                                                  << "";
    QTest::newRow("fifteen significant digits") << "2 / 3 ="
                                                << "0.666666666666667"
                                                << "2"
                                                << "/"
                                                << "3"
                                                << ""
                                                << "";
    // 99999999999 squared is 9999999999800000000001. At 15 significant digits that is
    // 9.99999999998000E+21, and with the zeros dropped it is 9.9999999998E+21. It takes an
    // exponent because 1E+21 and above do, as numberTexts shows.
    QTest::newRow("too long for plain digits") << "99999999999 * 99999999999 ="
                                               << "9.9999999998E+21"
                                               << "99999999999"
                                               << "x"
                                               << "99999999999"
                                               << ""
                                               << "";

    // Division by zero clears everything.
    QTest::newRow("5 / 0 =") << "5 / 0 ="
                             << ""
                             << ""
                             << ""
                             << ""
                             << ""
                             << "Division by zero";
    // The division also fails when a chained operator, not =, makes it run.
    QTest::newRow("division by zero in a chain") << "5 / 0 +"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "Division by zero";
    // The earlier message is still in the list, yet the calculator works normally afterwards: 2 +
    // 2 = 4.
    QTest::newRow("after the failure it calculates again") << "5 / 0 = 2 + 2 ="
                                                           << "4"
                                                           << "2"
                                                           << "+"
                                                           << "2"
                                                           << ""
                                                           << "Division by zero";

    // Typing numbers.
    QTest::newRow("a 24th digit is refused") << "123456789012345678901234"
                                             << "12345678901234567890123"
                                             << ""
                                             << ""
                                             << ""
                                             << ""
                                             << "";
    // Only the first separator counts; the second press is ignored, so 1.2.3 reads 1.23.
    QTest::newRow("one separator") << "1.2.3"
                                   << "1.23"
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "";
    // A separator on an empty display starts with 0, so the 5 gives 0.5.
    QTest::newRow("separator starts 0.") << ". 5"
                                         << "0.5"
                                         << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "";
    // Each zero typed on an empty display is dropped, so 0 0 7 shows only 7.
    QTest::newRow("no leading zeros") << "0 0 7"
                                      << "7"
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "";

    // Sign, reciprocal and root.
    QTest::newRow("sign") << "5 +/-"
                          << "-5"
                          << ""
                          << ""
                          << ""
                          << ""
                          << "";
    QTest::newRow("sign twice") << "5 +/- +/-"
                                << "5"
                                << ""
                                << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("negative number in an operation") << "5 +/- + 2 ="
                                                     << "-3"
                                                     << "-5"
                                                     << "+"
                                                     << "2"
                                                     << ""
                                                     << "";
    // A minus in front of 23 digits would make 24 characters, so the sign key is ignored.
    QTest::newRow("sign refused at 23 characters") << "12345678901234567890123 +/-"
                                                   << "12345678901234567890123"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "";
    // With + waiting, the sign key negates the chain's result, so -10 becomes the first operand
    // and 4 gives -10 + 4 = -6.
    QTest::newRow("sign of the chain's result is its first operand") << "7 + 3 + +/- 4 ="
                                                                     << "-6"
                                                                     << "-10"
                                                                     << "+"
                                                                     << "4"
                                                                     << ""
                                                                     << "";
    // The unary operation shows at once, with 4 as its operand, 1/x as its operation and 0.25 as
    // the result.
    QTest::newRow("reciprocal") << "4 1/x"
                                << "0.25"
                                << "4"
                                << "1/x"
                                << ""
                                << ""
                                << "";
    // 1/0 fails like a division by zero and clears everything.
    QTest::newRow("reciprocal of 0") << "0 1/x"
                                     << ""
                                     << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "Division by zero";
    QTest::newRow("root") << "9 sqrt"
                          << "3"
                          << "9"
                          << "\u221A"
                          << ""
                          << ""
                          << "";
    // The root of -4 fails with its own message and clears everything.
    QTest::newRow("root of a negative number") << "4 +/- sqrt"
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << "A negative number has no square root";
    // The root applies to the 9 shown. The panels then show the root of 9 in place of the waiting
    // +.
    QTest::newRow("root of the first operand of a shown operation") << "9 + sqrt"
                                                                    << "3"
                                                                    << "9"
                                                                    << "\u221A"
                                                                    << ""
                                                                    << ""
                                                                    << "";
    // The root of the typed second operand shows on its own, and 10 + leaves the panels for now.
    QTest::newRow("root of the second operand") << "10 + 9 sqrt"
                                                << "3"
                                                << "9"
                                                << "\u221A"
                                                << ""
                                                << ""
                                                << "";
    // = brings back 10 + and uses the root as its second operand: 10 + 3 = 13.
    QTest::newRow("the second operand's root goes into the operation") << "10 + 9 sqrt ="
                                                                       << "13"
                                                                       << "10"
                                                                       << "+"
                                                                       << "3"
                                                                       << ""
                                                                       << "";
    // Typing a new number after the root brings back 10 + with an empty second operand.
    QTest::newRow("a new second operand brings the operation back") << "10 + 9 sqrt 2"
                                                                    << "2"
                                                                    << "10"
                                                                    << "+"
                                                                    << ""
                                                                    << ""
                                                                    << "";

    // Backspace.
    QTest::newRow("backspace") << "123 BS"
                               << "12"
                               << ""
                               << ""
                               << ""
                               << ""
                               << "";
    // Taking the 5 from -5 leaves a lone minus, which is cleared to an empty display.
    QTest::newRow("backspace to a lone minus") << "5 +/- BS"
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << "";
    QTest::newRow("backspace then typing goes on") << "123 BS 4"
                                                   << "124"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "";
    // A result whose operands are still shown cannot be edited, so backspace leaves 10.
    QTest::newRow("no backspace into a result with its operands shown") << "7 + 3 = BS"
                                                                        << "10"
                                                                        << "7"
                                                                        << "+"
                                                                        << "3"
                                                                        << ""
                                                                        << "";
    // Backspace is also ignored while an operator waits for its number.
    QTest::newRow("no backspace after an operator was just chosen") << "7 + 3 + BS"
                                                                    << "10"
                                                                    << "7"
                                                                    << "+"
                                                                    << "3"
                                                                    << "+"
                                                                    << "";

    // CL and CA.
    QTest::newRow("CL clears the display") << "7 + 3 CL"
                                           << ""
                                           << "7"
                                           << "+"
                                           << ""
                                           << ""
                                           << "";
    // The 4 typed after CL replaces the cleared 3: 7 + 4 = 11.
    QTest::newRow("CL then a new second number") << "7 + 3 CL 4 ="
                                                 << "11"
                                                 << "7"
                                                 << "+"
                                                 << "4"
                                                 << ""
                                                 << "";
    // With no second number typed, CL takes back the operator and returns 7 to the display.
    QTest::newRow("CL puts the first operand back") << "7 + CL"
                                                    << "7"
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "";
    // The returned 7 can take a new operator: 7 + 2 = 9.
    QTest::newRow("the operand put back starts again") << "7 + CL + 2 ="
                                                       << "9"
                                                       << "7"
                                                       << "+"
                                                       << "2"
                                                       << ""
                                                       << "";
    // CL drops the waiting + but keeps the result 10 and its operands.
    QTest::newRow("CL clears the operator just chosen") << "7 + 3 + CL"
                                                        << "10"
                                                        << "7"
                                                        << "+"
                                                        << "3"
                                                        << ""
                                                        << "";
    // Once the waiting operator is gone, a digit starts afresh as after =.
    QTest::newRow("after CL of the chosen operator a digit starts afresh") << "7 + 3 + CL 5"
                                                                           << "5"
                                                                           << ""
                                                                           << ""
                                                                           << ""
                                                                           << ""
                                                                           << "";
    QTest::newRow("CA") << "7 + 3 CA"
                        << ""
                        << ""
                        << ""
                        << ""
                        << ""
                        << "";
    // After CA nothing of 7 + 3 is left: 2 x 3 = 6 is worked out alone.
    QTest::newRow("CA then a fresh calculation") << "7 + 3 CA 2 * 3 ="
                                                 << "6"
                                                 << "2"
                                                 << "x"
                                                 << "3"
                                                 << ""
                                                 << "";
}

void TestCalculator::keySequences() {
    QFETCH(QString, keys);
    QFETCH(QString, display);
    QFETCH(QString, operand1);
    QFETCH(QString, operation);
    QFETCH(QString, operand2);
    QFETCH(QString, newOperation);
    QFETCH(QString, failure);

    Calculator calculator;
    // Messages are joined with ';', so a row with two failures would list both in order.
    QCOMPARE(run(calculator, keys).join(QLatin1Char(';')), failure);

    const CalculatorPanels& panels = calculator.panels();
    QCOMPARE(panels.display, display);
    QCOMPARE(panels.operand1, operand1);
    QCOMPARE(panels.operation, operation);
    QCOMPARE(panels.operand2, operand2);
    QCOMPARE(panels.newOperation, newOperation);
    // Every row also checks that the display stays within its length.
    QVERIFY(panels.display.size() <= kCalculatorDisplayLength);
}

// The memory and the constant, and that a failure leaves both alone.
void TestCalculator::memoryAndConstant_data() {
    // The markers are the texts of the memory and constant panels. They are empty while nothing is
    // held.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("memoryMarker");
    QTest::addColumn<QString>("constantMarker");
    QTest::addColumn<QString>("failure");

    QTest::newRow("MS") << "5 MS"
                        << "5"
                        << "M"
                        << ""
                        << "";
    // Storing zero still lights the marker, so an empty memory and a memory of 0 are different
    // states.
    QTest::newRow("MS of zero holds a value") << "0 MS"
                                              << "0"
                                              << "M"
                                              << ""
                                              << "";
    // MR replaces the typed 3 with the stored 5.
    QTest::newRow("MR as a new number") << "5 MS 3 MR"
                                        << "5"
                                        << "M"
                                        << ""
                                        << "";
    // A digit after MR starts a new number rather than appending to the recalled 5.
    QTest::newRow("MR then a digit replaces it") << "5 MS MR 2"
                                                 << "2"
                                                 << "M"
                                                 << ""
                                                 << "";
    QTest::newRow("M+") << "5 MS 3 M+ MR"
                        << "8"
                        << "M"
                        << ""
                        << "";
    // An empty memory counts as 0 for M+, so it ends up holding 3.
    QTest::newRow("M+ on an empty memory") << "3 M+ MR"
                                           << "3"
                                           << "M"
                                           << ""
                                           << "";
    QTest::newRow("M-") << "5 MS 2 M- MR"
                        << "3"
                        << "M"
                        << ""
                        << "";
    QTest::newRow("Mx") << "5 MS 2 Mx MR"
                        << "10"
                        << "M"
                        << ""
                        << "";
    // M/ divides the display by the memory, 2 / 4 = 0.5, and stores the quotient.
    QTest::newRow("M/ is display over memory") << "4 MS 2 M/ MR"
                                               << "0.5"
                                               << "M"
                                               << ""
                                               << "";
    // An empty memory divides as 0. The failure clears the display and the memory stays empty.
    QTest::newRow("M/ with an empty memory") << "2 M/"
                                             << ""
                                             << ""
                                             << ""
                                             << "Division by zero";
    // A memory of 0 fails the same way, but the memory keeps its 0 and its marker.
    QTest::newRow("M/ with a memory of 0") << "0 MS 2 M/"
                                           << ""
                                           << "M"
                                           << ""
                                           << "Division by zero";
    // MC empties the memory but leaves the displayed 5.
    QTest::newRow("MC") << "5 MS MC"
                        << "5"
                        << ""
                        << ""
                        << "";
    // MR of an empty memory does nothing, so 7 stays.
    QTest::newRow("MR of an empty memory") << "5 MS MC 7 MR"
                                           << "7"
                                           << ""
                                           << ""
                                           << "";
    // MR fills the second operand: 7 + 5 = 12.
    QTest::newRow("MR as the second operand") << "5 MS CA 7 + MR ="
                                              << "12"
                                              << "M"
                                              << ""
                                              << "";
    // MR also fills a chain's waiting operator: the second + shows 10, and MR gives 10 + 5 = 15.
    QTest::newRow("MR after a chain step") << "5 MS CA 7 + 3 + MR ="
                                           << "15"
                                           << "M"
                                           << ""
                                           << "";
    // The division by zero clears the calculation but neither the stored 9 nor the constant 2.
    QTest::newRow("division by zero keeps memory and constant") << "9 MS 2 KS 5 / 0 ="
                                                                << ""
                                                                << "M"
                                                                << "K"
                                                                << "Division by zero";
    QTest::newRow("KS") << "3 KS"
                        << "3"
                        << ""
                        << "K"
                        << "";
    // The constant keys apply the constant to the display at once: 10 + 3 = 13. The next rows give
    // 10 - 3 = 7 and 10 x 3 = 30.
    QTest::newRow("K+") << "3 KS 10 K+"
                        << "13"
                        << ""
                        << "K"
                        << "";
    QTest::newRow("K-") << "3 KS 10 K-"
                        << "7"
                        << ""
                        << "K"
                        << "";
    QTest::newRow("Kx") << "3 KS 10 Kx"
                        << "30"
                        << ""
                        << "K"
                        << "";
    // Like M/, the display is divided by the constant: 10 / 4 = 2.5.
    QTest::newRow("K/") << "4 KS 10 K/"
                        << "2.5"
                        << ""
                        << "K"
                        << "";
    // The constant stays after use, so each K+ adds it again: 1 + 2 + 2 + 2 = 7.
    QTest::newRow("K applies again and again") << "2 KS 1 K+ K+ K+"
                                               << "7"
                                               << ""
                                               << "K"
                                               << "";
    QTest::newRow("K/ with a constant of 0") << "0 KS 10 K/"
                                             << ""
                                             << ""
                                             << "K"
                                             << "Division by zero";
    // With no constant, K+ leaves 10 unchanged and reports nothing.
    QTest::newRow("K+ without a constant") << "10 K+"
                                           << "10"
                                           << ""
                                           << ""
                                           << "";
    // After 7 + the display is empty, so K+ has nothing to work on and does nothing.
    QTest::newRow("K+ without a number") << "3 KS 7 + K+"
                                         << ""
                                         << ""
                                         << "K"
                                         << "";
    // With + waiting, K+ is ignored and the result 10 stays.
    QTest::newRow("K+ not while an operator was just chosen") << "3 KS CA 7 + 3 + K+"
                                                              << "10"
                                                              << ""
                                                              << "K"
                                                              << "";
    // KR fills the second operand with the constant: 4 x 3 = 12.
    QTest::newRow("KR") << "3 KS CA 4 * KR ="
                        << "12"
                        << ""
                        << "K"
                        << "";
    // After KC, KR does nothing and 5 stays.
    QTest::newRow("KC") << "3 KS KC 5 KR"
                        << "5"
                        << ""
                        << ""
                        << "";
}

void TestCalculator::memoryAndConstant() {
    QFETCH(QString, keys);
    QFETCH(QString, display);
    QFETCH(QString, memoryMarker);
    QFETCH(QString, constantMarker);
    QFETCH(QString, failure);

    Calculator calculator;
    QCOMPARE(run(calculator, keys).join(QLatin1Char(';')), failure);
    QCOMPARE(calculator.display(), display);
    QCOMPARE(calculator.panels().memory, memoryMarker);
    QCOMPARE(calculator.panels().constant, constantMarker);
}

// Each hint has a value and a sentence split by '|'. The value reads Empty when nothing is held.
void TestCalculator::markerHints() {
    Calculator calculator;
    QCOMPARE(calculator.panels().memoryHint,
             QStringLiteral("Empty|The calculator memory is empty"));
    QCOMPARE(calculator.panels().constantHint,
             QStringLiteral("Empty|The calculator constant is empty"));
    // The 0.2 K+ at the end must not change the constant, so its hint still shows 0.1.
    run(calculator, QStringLiteral("12.5 MS 0.1 KS 0.2 K+"));
    QCOMPARE(calculator.panels().memoryHint,
             QStringLiteral("12.5|The value of the memory is 12.5"));
    QCOMPARE(calculator.panels().constantHint,
             QStringLiteral("0.1|The value of the constant is 0.1"));
    run(calculator, QStringLiteral("MC KC"));
    QCOMPARE(calculator.panels().memoryHint,
             QStringLiteral("Empty|The calculator memory is empty"));
    QCOMPARE(calculator.panels().constantHint,
             QStringLiteral("Empty|The calculator constant is empty"));
}

void TestCalculator::currency_data() {
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("newOperation");
    QTest::addColumn<QString>("failure");

    const QString euro = QStringLiteral("\u20AC");
    // 100 x 1.25 = 125. The operation panel shows the symbol converted from, and newOperation the
    // symbol converted to.
    QTest::newRow("to foreign") << true << 1.25 << "100 FOREIGN"
                                << "125" << euro << "$"
                                << "";
    // To own currency divides by the rate: 125 / 1.25 = 100.
    QTest::newRow("to own") << true << 1.25 << "125 OWN"
                            << "100"
                            << "$" << euro << "";
    // Conversion drops the waiting 7 +, so the following = leaves 125 as it is.
    QTest::newRow("conversion ends the pending operation") << true << 1.25 << "7 + 100 FOREIGN ="
                                                           << "125" << euro << "$"
                                                           << "";
    // The converted 125 becomes the first operand: 125 + 5 = 130.
    QTest::newRow("the converted amount goes on") << true << 1.25 << "100 FOREIGN + 5 ="
                                                  << "130"
                                                  << "+"
                                                  << ""
                                                  << "";
    // Converting to own currency divides by the rate, so a rate of 0 fails as a division by zero.
    QTest::newRow("rate 0") << true << 0.0 << "100 OWN"
                            << ""
                            << ""
                            << ""
                            << "Division by zero";
    // Without settings both directions fail as a division by zero, even though the foreign
    // direction multiplies when a rate is set.
    QTest::newRow("no settings, to own") << false << 0.0 << "100 OWN"
                                         << ""
                                         << ""
                                         << ""
                                         << "Division by zero";
    QTest::newRow("no settings, to foreign") << false << 0.0 << "100 FOREIGN"
                                             << ""
                                             << ""
                                             << ""
                                             << "Division by zero";
    // An empty display gives nothing to convert and no failure.
    QTest::newRow("nothing to convert") << true << 1.25 << "FOREIGN"
                                        << ""
                                        << ""
                                        << ""
                                        << "";
}

void TestCalculator::currency() {
    QFETCH(bool, withSettings);
    QFETCH(double, rate);
    QFETCH(QString, keys);
    QFETCH(QString, display);
    QFETCH(QString, operation);
    QFETCH(QString, newOperation);
    QFETCH(QString, failure);

    std::optional<CurrencySettings> settings;
    if (withSettings) {
        settings = euroDollar();
        // The row's rate replaces the 1.25 of euroDollar, which lets the rate 0 row fail.
        settings->rate = rate;
    }
    // The separator and the optional settings are fixed when the calculator is built.
    Calculator calculator(QLatin1Char('.'), settings);
    QCOMPARE(run(calculator, keys).join(QLatin1Char(';')), failure);
    QCOMPARE(calculator.display(), display);
    QCOMPARE(calculator.panels().operation, operation);
    QCOMPARE(calculator.panels().newOperation, newOperation);
}

// Without settings the buttons have no caption and generic hints. With settings the captions are
// the symbols and the hints name each currency.
void TestCalculator::currencyButtons() {
    const Calculator without;
    QCOMPARE(without.toOwnCurrencyButton().caption, QString());
    QCOMPARE(without.toOwnCurrencyButton().hint, QStringLiteral("Convert to local currency"));
    QCOMPARE(without.toForeignCurrencyButton().caption, QString());
    QCOMPARE(without.toForeignCurrencyButton().hint, QStringLiteral("Convert to foreign currency"));

    const Calculator with(QLatin1Char('.'), euroDollar());
    QCOMPARE(with.toOwnCurrencyButton().caption, QStringLiteral("\u20AC"));
    QCOMPARE(with.toOwnCurrencyButton().hint, QStringLiteral("Convert to euro"));
    QCOMPARE(with.toForeignCurrencyButton().caption, QStringLiteral("$"));
    QCOMPARE(with.toForeignCurrencyButton().hint, QStringLiteral("Convert to US dollar"));
}

// Results beyond the display's digits: an exponent, which backspace clears whole, and a
// result beyond a double, which fails like a division by zero.
void TestCalculator::exponentResults() {
    Calculator calculator;
    // Paste takes the exponent form, whose value is 1e21.
    QVERIFY(calculator.paste(QStringLiteral("1E+21")));
    QCOMPARE(calculator.display(), QStringLiteral("1E+21"));
    QCOMPARE(calculator.displayValue(), 1e21);
    // An exponent text is not edited digit by digit; backspace clears all of it.
    QCOMPARE(run(calculator, QStringLiteral("BS")), QStringList());
    QCOMPARE(calculator.display(), QString());

    // The memory is filled first so that the check below shows the overflow leaves it alone.
    run(calculator, QStringLiteral("9 MS"));
    QVERIFY(calculator.paste(QStringLiteral("1E+300")));
    QVERIFY(calculator.press(CalculatorKey::Multiply));
    QVERIFY(calculator.paste(QStringLiteral("1E+300")));
    // 1e300 x 1e300 = 1e600, beyond the largest double of about 1.8e308, so = fails and clears the
    // calculation.
    const Result<void> outcome = calculator.press(CalculatorKey::Equals);
    QVERIFY(!outcome);
    QCOMPARE(outcome.message(), QStringLiteral("The result is too large"));
    QCOMPARE(calculator.display(), QString());
    QCOMPARE(calculator.panels().operand1, QString());
    QCOMPARE(calculator.memory(), std::optional<double>(9));
}

void TestCalculator::paste_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("taken");
    // Before is a key script run before the paste; taken is what paste returns.
    QTest::addColumn<QString>("after"); // the display after the paste and the keys

    QTest::newRow("a number") << ""
                              << "42.5" << true << "42.5";
    // Blanks and the newline around the number are trimmed, and the display shows the number
    // written again: "12.50" becomes 12.5 in the next row.
    QTest::newRow("blanks around it") << ""
                                      << " -7 \n"
                                      << true << "-7";
    QTest::newRow("written long") << ""
                                  << "12.50" << true << "12.5";
    // A refused paste leaves the 9 typed before in place. Text after the number, group separators,
    // infinity and values beyond a double are all refused.
    QTest::newRow("text is ignored") << "9"
                                     << "abc" << false << "9";
    QTest::newRow("a number with text after it") << "9"
                                                 << "12 apples" << false << "9";
    QTest::newRow("empty") << "9"
                           << "" << false << "9";
    QTest::newRow("group separators") << "9"
                                      << "1,234.5" << false << "9";
    QTest::newRow("not a finite number") << "9"
                                         << "inf" << false << "9";
    QTest::newRow("too large for a double") << "9"
                                            << "1e400" << false << "9";
    // Pasting after an operator fills the second operand.
    QTest::newRow("as the second operand") << "7 +"
                                           << "3" << true << "3";
    QTest::newRow("a new number: digits replace it") << ""
                                                     << "42" << true << "42";
}

void TestCalculator::paste() {
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(bool, taken);
    QFETCH(QString, after);

    Calculator calculator;
    run(calculator, before);
    QCOMPARE(calculator.paste(clipboard), taken);
    QCOMPARE(calculator.display(), after);
    if (taken) {
        // A pasted number is a whole number: the next digit starts another.
        run(calculator, QStringLiteral("5"));
        QCOMPARE(calculator.display(), QStringLiteral("5"));
    }
}

// With a comma for the separator the display, typing and paste all use it.
void TestCalculator::commaSeparator() {
    Calculator calculator(QLatin1Char(','));
    // With a comma separator, 1,5 + 1 = 2,5, while displayValue still reads the double 2.5.
    run(calculator, QStringLiteral("1,5 + 1 ="));
    QCOMPARE(calculator.display(), QStringLiteral("2,5"));
    QCOMPARE(calculator.displayValue(), 2.5);
    // The dot is not this calculator's separator, so "1.5" is refused.
    QVERIFY(!calculator.paste(QStringLiteral("1.5")));
    QVERIFY(calculator.paste(QStringLiteral("0,25")));
    QCOMPARE(calculator.display(), QStringLiteral("0,25"));
    // The pasted number is whole, so a separator starts a new number at "0,".
    QVERIFY(calculator.press(CalculatorKey::Separator));
    QCOMPARE(calculator.display(), QStringLiteral("0,"));
}

void TestCalculator::startValue_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("display");
    // Zero starts an empty display that still reads as 0, and canCopy is true only when the
    // display shows text.
    QTest::newRow("zero starts empty") << 0.0 << "";
    QTest::newRow("a number") << 12.75 << "12.75";
    QTest::newRow("negative") << -3.0 << "-3";
}

void TestCalculator::startValue() {
    QFETCH(double, value);
    QFETCH(QString, display);
    Calculator calculator;
    calculator.startWith(value);
    QCOMPARE(calculator.display(), display);
    QCOMPARE(calculator.canCopy(), !display.isEmpty());
    QCOMPARE(calculator.displayValue(), value);
}

void TestCalculator::numberTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withComma");

    QTest::newRow("zero") << 0.0 << "0"
                          << "0";
    // Minus zero is shown as plain 0, without a sign.
    QTest::newRow("minus zero") << -0.0 << "0"
                                << "0";
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << "0.3"
                               << "0,3";
    QTest::newRow("a third") << (1.0 / 3) << "0.333333333333333"
                             << "0,333333333333333";
    QTest::newRow("negative") << -2.5 << "-2.5"
                              << "-2,5";
    // 123456789012345678 rounds to 15 significant digits, 123456789012346, which is then padded
    // with zeros back to 18 digits.
    QTest::newRow("rounded to 15 digits") << 123456789012345678.0 << "123456789012346000"
                                          << "123456789012346000";
    // 1e20 is the largest power of ten shown in plain digits (21 characters); 1e21 takes an
    // exponent. At the small end 1.5e-7 is plain and 1.5e-8 is not.
    QTest::newRow("largest plain") << 1e20 << "100000000000000000000"
                                   << "100000000000000000000";
    QTest::newRow("exponent above") << 1e21 << "1E+21"
                                    << "1E+21";
    QTest::newRow("small plain") << 1.5e-7 << "0.00000015"
                                 << "0,00000015";
    QTest::newRow("exponent below") << 1.5e-8 << "1.5E-8"
                                    << "1,5E-8";
    // The longest text, with a sign, 15 digits and a three-digit exponent, is 22 characters.
    QTest::newRow("longest") << -1.23456789012345e-100 << "-1.23456789012345E-100"
                             << "-1,23456789012345E-100";
    // An infinite value gives an empty text, so the read-back check is skipped.
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << ""
                                << "";
}

void TestCalculator::numberTexts() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QString, withComma);
    QCOMPARE(formatCalculatorNumber(value, QLatin1Char('.')), text);
    QCOMPARE(formatCalculatorNumber(value, QLatin1Char(',')), withComma);
    QVERIFY(text.size() <= kCalculatorDisplayLength);
    if (text.isEmpty())
        return;
    // Every text reads back as the number it shows.
    const std::optional<double> back = parseCalculatorNumber(withComma, QLatin1Char(','));
    QVERIFY(back.has_value());
    QCOMPARE(*back, text.toDouble());
}

void TestCalculator::placement_data() {
    QTest::addColumn<QRect>("button");
    QTest::addColumn<QPoint>("topLeft");

    // With a 300 x 400 window on a 1000 x 800 screen, the window goes below the button at its left
    // edge. When 900 + 300 would pass 1000, x becomes 700; when 520 + 400 would pass 800, y
    // becomes 500 - 400 = 100.
    const QRect screen(0, 0, 1000, 800); // the window is 300 x 400
    QTest::newRow("below the button") << QRect(100, 100, 24, 20) << QPoint(100, 120);
    QTest::newRow("moved left to stay on screen") << QRect(900, 100, 24, 20) << QPoint(700, 120);
    QTest::newRow("above when no room below") << QRect(100, 500, 24, 20) << QPoint(100, 100);
    // The button's bottom is at 400, and 400 + 400 = 800 just fits, so the window stays below.
    QTest::newRow("exactly fits below") << QRect(100, 380, 24, 20) << QPoint(100, 400);
    // Both rules at once: x = 1000 - 300 = 700 and y = 780 - 400 = 380.
    QTest::newRow("bottom right corner") << QRect(980, 780, 20, 20) << QPoint(700, 380);
}

void TestCalculator::placement() {
    QFETCH(QRect, button);
    QFETCH(QPoint, topLeft);
    QCOMPARE(calculatorPlacement(button, QSize(300, 400), QRect(0, 0, 1000, 800)), topLeft);
}

void TestCalculator::buttonBesideEdit() {
    const QRect edit(10, 20, 100, 23);
    // The button starts two pixels after the edit's end at 10 + 100 = 110, with the edit's top and
    // height. It is at least 24 wide: 10 gives 24, and 30 is kept.
    QCOMPARE(calculatorButtonGeometry(edit, 10), QRect(112, 20, 24, 23));
    QCOMPARE(calculatorButtonGeometry(edit, 30), QRect(112, 20, 30, 23));
}

QTEST_GUILESS_MAIN(TestCalculator)
#include "tst_calculator.moc"
