// Shows the calculator to look at it without the main window. Not installed.
//   calculator_demo [--no-currency]   the free window beside a form with a calculator button
//   calculator_demo --button          the form's button opened on its edit
#include "util/calculator_button.h"
#include "util/calculator_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace tovik;

namespace {

// Supplies a fixed euro-to-dollar setting at a rate of 1.08. Each call returns a filled value and
// never an empty optional, so the calculator always has currency buttons to show while this
// currency is held by the scope in main.
class DemoCurrency final : public CalculatorCurrency {
public:
    std::optional<CurrencySettings> settings() const override {
        CurrencySettings settings;
        settings.ownName = QStringLiteral("euro");
        settings.ownSymbol = QStringLiteral("\u20AC");
        settings.foreignName = QStringLiteral("US dollar");
        settings.foreignSymbol = QStringLiteral("$");
        settings.rate = 1.08;
        return settings;
    }
};

// Returns the first top-level widget that is a TFmCalculadora, or null when none is open.
// showProgramCalculator returns nothing to move or press, so main finds the window this way.
TFmCalculadora* freeWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* calculator = qobject_cast<TFmCalculadora*>(window))
            return calculator;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    DemoCurrency currency;
    // Kept in an optional so the scope is made only without --no-currency. It is declared after
    // currency, so it is destroyed first and never outlives the object it holds.
    std::optional<ScopedService<CalculatorCurrency>> currencyScope;
    if (!args.contains(QStringLiteral("--no-currency")))
        currencyScope.emplace(currency);

    QWidget form;
    form.setWindowTitle(QStringLiteral("Payment"));
    auto* layout = new QFormLayout(&form);
    layout->setContentsMargins(16, 16, 48, 16);
    layout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* amount = new QLineEdit(QStringLiteral("249.90"), &form);
    amount->setObjectName(QStringLiteral("AmountEdit"));
    amount->setFixedWidth(140);
    layout->addRow(QStringLiteral("&Amount:"), amount);
    auto* fee = new QLineEdit(QStringLiteral("3.5"), &form);
    fee->setFixedWidth(140);
    fee->setReadOnly(true);
    layout->addRow(QStringLiteral("Fee (read-only):"), fee);
    auto* amountButton = new tBotonCalculadora(amount, &form);
    amountButton->setTitle(QStringLiteral("Calculator - Amount"));
    // Not kept in a variable. The form is its parent and deletes it, so the read-only edit can be
    // tried by hand.
    new tBotonCalculadora(fee, &form);
    form.resize(340, 100);
    form.move(40, 40);
    form.show();

    if (args.contains(QStringLiteral("--button"))) {
        // The 300 ms delay opens the calculator after the form has had time to show. With
        // amountButton as the context object, the call is dropped if the button is deleted first.
        QTimer::singleShot(300, amountButton, [amountButton] { amountButton->openCalculator(); });
        return QApplication::exec();
    }

    // Opens the free window. Without a currency scope its currency buttons come up without
    // settings.
    showProgramCalculator(&form);
    if (TFmCalculadora* calculator = freeWindow()) {
        calculator->move(420, 40);
        // Types 125, stores it in memory and then presses 3 and +. As the key-sequence tests show,
        // the chained + computes 125 x 3, so the window opens on 375 with the memory marker lit
        // and + waiting.
        for (const CalculatorKey key :
             {CalculatorKey::Digit1, CalculatorKey::Digit2, CalculatorKey::Digit5,
              CalculatorKey::MemoryStore, CalculatorKey::Multiply, CalculatorKey::Digit3,
              CalculatorKey::Add})
            calculator->press(key);
    }
    return QApplication::exec();
}
