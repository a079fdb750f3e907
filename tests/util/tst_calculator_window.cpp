/*
 * Qt Test suite that drives the calculator dialog and its button from outside, finding their
 * widgets and actions by object name. Before each test, init gives the program a fresh temporary
 * data folder, resets the options and installs m_dialogs as the dialog service, so warnings and
 * errors are recorded instead of shown. Opening from a button blocks until the dialog closes, so
 * whenCalculatorShows must be armed before openCalculator to act on the modal window. Calculators
 * opened in Use::Free stay as top-level windows after a test, so cleanup deletes them before the
 * dialog scope and options are dropped.
 */
#include "options/options_store.h"
#include "options/window_positions.h"
#include "shell/form_base.h"
#include "test_support.h"
#include "util/calculator_button.h"
#include "util/calculator_window.h"
#include "util/help.h"
#include "util/program_folders.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace tovik;
using namespace tovik::test;

namespace {

// findChild searches recursively and returns null when no child has that name and type; callers
// dereference the result directly, so every name used here must exist in the window.
template <class T>
T* part(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// An empty result means the display label shows nothing, which several rows expect after zero,
// clearing or an error.
QString displayOf(const QWidget& window) {
    return part<QLabel>(window, "PnlDisplay")->text();
}

// Runs the step on the calculator once it shows modally; closes it if the step did not.
void whenCalculatorShows(std::function<void(TFmCalculadora&)> step) {
    // The timer has no parent because this function returns long before the dialog appears; it
    // removes itself with deleteLater once the step has run.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        // Polls every 5 ms until a calculator is both the active modal widget and visible, so the
        // step never runs on a window that is not shown yet.
        auto* window = qobject_cast<TFmCalculadora*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        // Stopping before the step keeps a later tick from running the same step a second time.
        poll->stop();
        poll->deleteLater();
        step(*window);
        // If the step only read values and left the dialog open, reject closes it without sending,
        // which lets the blocking openCalculator call return; rows that expect the edit unchanged
        // rely on this.
        if (window->isVisible())
            window->reject();
    });
    poll->start();
}

// Only calculators whose use() is Use::Free are collected, so modal ones opened from a button are
// not counted; tests use this both to reach the window showProgramCalculator opened and to count
// how many exist.
QList<TFmCalculadora*> freeCalculators() {
    QList<TFmCalculadora*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* calculator = qobject_cast<TFmCalculadora*>(window);
        if (calculator && calculator->use() == TFmCalculadora::Use::Free)
            found.append(calculator);
    }
    return found;
}

// An edit with its calculator button, the button where it places itself.
struct EditWithButton {
    // Declared first so it is built before edit and button, which take it as their parent in their
    // initializers and die with it.
    QWidget form;
    QLineEdit* edit = new QLineEdit(&form);
    tBotonCalculadora* button = new tBotonCalculadora(edit, &form);

    EditWithButton() {
        form.resize(300, 80);
        // The edit ends at x = 10 + 120 = 130, and the tests expect the button at (132, 20), two
        // pixels to its right and level with its top.
        edit->setGeometry(10, 20, 120, 25);
    }
};

} // namespace

// Each slot pair ending in _data feeds rows to the slot of the same name; init and cleanup run
// around every row.
class TestCalculatorWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void buttonStartsFromTheEdit_data();
    void buttonStartsFromTheEdit();
    void sendPutsTheValueIntoTheEdit_data();
    void sendPutsTheValueIntoTheEdit();
    void valueGoesToTheReceiver();
    void calculatorOpensAtTheButton();
    void buttonFollowsTheEdit();
    void buttonPlacesItselfBesideTheEdit();
    void divisionByZeroIsShownAsAnError();
    void keysOfTheKeyboard_data();
    void keysOfTheKeyboard();
    void copyAndPaste();
    void panelsShowTheState();
    void longNumbersFitTheDisplay();
    void freeWindowIsOneWindowOnTop();
    void freeWindowKeepsItsPosition();
    void freeWindowGoesWithItsOwner();

private:
    // Records the text and kind of each message the code under test raises; tests compare texts()
    // and last().kind.
    ScriptedDialogs m_dialogs;
    // While this object lives, m_dialogs serves as the DialogService; resetting it in cleanup ends
    // that.
    std::unique_ptr<ScopedService<DialogService>> m_dialogScope;
    // Recreated per test so saved options and window positions cannot carry over from one test to
    // the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCalculatorWindow::initTestCase() {
    // Forces '.' as decimal separator, so expected strings such as "12.5" and "0.125" hold on any
    // machine.
    QLocale::setDefault(QLocale::c());
}

// m_dialogs is cleared before it is installed, so texts() holds only the messages of the current
// test.
void TestCalculatorWindow::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    setDirectorioDatosPrograma(m_dir->path());
    optionsStore().reset();
    setWindowPositionsSaved(true);
    m_dialogs.clear();
    m_dialogScope = std::make_unique<ScopedService<DialogService>>(m_dialogs);
}

void TestCalculatorWindow::cleanup() {
    // freeWindowIsOneWindowOnTop expects exactly one free calculator, so any left from an earlier
    // test must be gone first.
    qDeleteAll(freeCalculators());
    m_dialogScope.reset();
    optionsStore().reset();
}

// The display starts with the edit's number; text that is no number is refused with a warning.
void TestCalculatorWindow::buttonStartsFromTheEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("display");

    QTest::newRow("text") << "abc" << true << "\"abc\" is not a valid number"
                          << "";
    QTest::newRow("a number") << "12.5" << true << ""
                              << "12.5";
    QTest::newRow("blanks around a number") << " 7 " << true << ""
                                            << "7";
    // A zero in the edit opens the calculator with an empty display rather than "0".
    QTest::newRow("zero starts empty") << "0" << true << ""
                                       << "";
    QTest::newRow("empty allowed") << "" << true << ""
                                   << "";
    QTest::newRow("empty not allowed") << "" << false << "\"\" is not a valid number"
                                       << "";
}

// The "not shown" start value tells a calculator that never appeared apart from one with an empty
// display; sendEnabled must be true in every row, so the calculator still opens after a refused
// text.
void TestCalculatorWindow::buttonStartsFromTheEdit() {
    QFETCH(QString, text);
    QFETCH(bool, allowEmpty);
    QFETCH(QString, warning);
    QFETCH(QString, display);

    EditWithButton form;
    form.edit->setText(text);
    form.button->setAllowEmpty(allowEmpty);
    QString shown = QStringLiteral("not shown");
    bool sendEnabled = false;
    whenCalculatorShows([&](TFmCalculadora& window) {
        shown = displayOf(window);
        sendEnabled = part<QPushButton>(window, "BtnEnviar")->isEnabled();
    });
    form.button->openCalculator();

    QCOMPARE(shown, display);
    QVERIFY(sendEnabled);
    // Exactly one warning text when the row has one, none otherwise.
    QCOMPARE(m_dialogs.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
    if (!warning.isEmpty())
        QCOMPARE(m_dialogs.last().kind, MessageKind::Warning);
    // The step only reads, so whenCalculatorShows cancels the dialog and the edit must keep its
    // original text.
    QCOMPARE(form.edit->text(), text); // closed without sending
}

void TestCalculatorWindow::sendPutsTheValueIntoTheEdit_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("send");
    QTest::addColumn<QString>("result");

    QTest::newRow("sent") << "12"
                          << "+3=" << true << "15";
    // With an empty start, 1/8= gives 0.125, shown with the C locale separator.
    QTest::newRow("a fraction") << ""
                                << "1/8=" << true << "0.125";
    QTest::newRow("cancelled") << "12"
                               << "+3=" << false << "12";
    // Backspace removes the only digit of "4", and sending that empty display writes "0" into the
    // edit.
    QTest::newRow("empty display sends 0") << "4"
                                           << "\b" << true << "0";
}

void TestCalculatorWindow::sendPutsTheValueIntoTheEdit() {
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(bool, send);
    QFETCH(QString, result);

    EditWithButton form;
    form.edit->setText(start);
    whenCalculatorShows([&](TFmCalculadora& window) {
        // Backspace is sent as its key; every other character is typed as text.
        for (const QChar c : typed) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(&window, Qt::Key_Backspace);
            else
                QTest::keyClicks(&window, QString(c));
        }
        // Send or cancel is chosen by clicking the named button; cancelling leaves "12" even
        // though 12+3= was computed.
        QTest::mouseClick(part<QPushButton>(window, send ? "BtnEnviar" : "BtnCancelar"),
                          Qt::LeftButton);
    });
    form.button->openCalculator();
    QCOMPARE(form.edit->text(), result);
}

// An edit whose value belongs to a record: the owner takes the number, the text stays.
void TestCalculatorWindow::valueGoesToTheReceiver() {
    EditWithButton form;
    form.edit->setText(QStringLiteral("2"));
    std::optional<double> received;
    // With a receiver set, the sent value reaches the callback as a double, here 2*21 = 42, while
    // the edit keeps "2".
    form.button->setValueReceiver([&](double value) { received = value; });
    whenCalculatorShows([](TFmCalculadora& window) {
        QTest::keyClicks(&window, QStringLiteral("*21"));
        // Enter completes the operation first, then sends.
        QTest::keyClick(&window, Qt::Key_Return);
        // After the first Return the window is still open and shows the result, so that Return did
        // not send.
        QVERIFY(window.isVisible());
        QCOMPARE(displayOf(window), QStringLiteral("42"));
        QTest::keyClick(&window, Qt::Key_Return);
    });
    form.button->openCalculator();
    QCOMPARE(received, std::optional<double>(42));
    QCOMPARE(form.edit->text(), QStringLiteral("2"));
}

void TestCalculatorWindow::calculatorOpensAtTheButton() {
    EditWithButton form;
    // The form is moved to (30, 10) so the button has a known place on screen, away from the
    // screen corner.
    form.form.move(30, 10);
    form.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.form));
    // QTRY_COMPARE waits because the button takes its place beside the edit only after the form is
    // shown.
    QTRY_COMPARE(form.button->geometry().topLeft(), QPoint(132, 20));
    // The button rectangle is mapped to global coordinates so it can be compared with
    // frameGeometry, which is global too.
    const QRect button(form.button->mapToGlobal(QPoint(0, 0)), form.button->size());
    QRect frame;
    QRect screen;
    whenCalculatorShows([&](TFmCalculadora& window) {
        frame = window.frameGeometry();
        screen = window.screen()->availableGeometry();
    });
    form.button->openCalculator();
    // At the button's left edge, just below it or, without room there, just above it.
    QCOMPARE(frame.left(), button.left());
    // QRect::bottom() is top + height - 1, so bottom + 1 is the first row under the button and top
    // - 1 the last row above it.
    QVERIFY2(frame.top() == button.bottom() + 1 || frame.bottom() == button.top() - 1,
             qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                            .arg(frame.left())
                            .arg(frame.top())
                            .arg(frame.width())
                            .arg(frame.height())));
    QVERIFY(screen.contains(frame));
}

// The button's enabled state follows the edit's read-only and enabled flags, each change checked
// both ways.
void TestCalculatorWindow::buttonFollowsTheEdit() {
    EditWithButton form;
    QVERIFY(form.button->isEnabled());
    QCOMPARE(form.button->toolTip(), QStringLiteral("Open the calculator"));
    form.edit->setReadOnly(true);
    QVERIFY(!form.button->isEnabled());
    form.edit->setReadOnly(false);
    QVERIFY(form.button->isEnabled());
    form.edit->setEnabled(false);
    QVERIFY(!form.button->isEnabled());
    form.edit->setEnabled(true);
    QVERIFY(form.button->isEnabled());

    bool editing = false;
    // The predicate is consulted at once when set, so the button turns disabled immediately; a
    // later change of its answer shows only after refreshEnabled.
    form.button->setEditAllowed([&] { return editing; });
    QVERIFY(!form.button->isEnabled());
    editing = true;
    form.button->refreshEnabled();
    QVERIFY(form.button->isEnabled());
}

void TestCalculatorWindow::buttonPlacesItselfBesideTheEdit() {
    EditWithButton form;
    form.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.form));
    QTRY_COMPARE(form.button->geometry().topLeft(), QPoint(132, 20));
    // The height matches the edit's 25 and the width is at least 24.
    QCOMPARE(form.button->height(), 25);
    QVERIFY(form.button->width() >= 24);
    // It keeps beside the edit when the edit moves.
    form.edit->setGeometry(40, 30, 100, 21);
    // Moving the edit to (40, 30) with width 100 puts the button at 40 + 100 + 2 = 142, and its
    // height follows the new 21.
    QCOMPARE(form.button->geometry().topLeft(), QPoint(142, 30));
    QCOMPARE(form.button->height(), 21);
}

void TestCalculatorWindow::divisionByZeroIsShownAsAnError() {
    TFmCalculadora window(nullptr, TFmCalculadora::Use::Free);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(part<QPushButton>(window, "BtnNum9"), Qt::LeftButton);
    // Clicking 9 then MS stores 9 in memory before the failing division.
    QTest::mouseClick(part<QPushButton>(window, "BtnMS"), Qt::LeftButton);
    QTest::keyClicks(&window, QStringLiteral("5/0="));
    QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("Division by zero")});
    QCOMPARE(m_dialogs.last().kind, MessageKind::Error);
    QCOMPARE(displayOf(window), QString());
    QCOMPARE(part<QLabel>(window, "PnlOperando1")->text(), QString());
    // The error clears the display and the first operand panel, but the memory indicator still
    // shows "M".
    QCOMPARE(part<QLabel>(window, "PnlMemoria")->text(), QStringLiteral("M"));
}

void TestCalculatorWindow::keysOfTheKeyboard_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("display");

    QTest::newRow("digits and separator") << "12.5"
                                          << "12.5";
    QTest::newRow("comma as separator") << "0,5"
                                        << "0.5";
    QTest::newRow("operators") << "2*3="
                               << "6";
    QTest::newRow("x multiplies") << "2x4="
                                  << "8";
    // 200%15= gives 30, fifteen percent of 200.
    QTest::newRow("percentage") << "200%15="
                                << "30";
    QTest::newRow("space changes the sign") << "5 "
                                            << "-5";
    // 7-9 followed by Enter shows -2 and the window stays open, which keysOfTheKeyboard checks
    // after typing.
    QTest::newRow("Enter completes in the free window") << "7-9\n"
                                                        << "-2";
    QTest::newRow("backspace") << "123\b"
                               << "12";
    // Delete after 7+3 leaves the display empty.
    QTest::newRow("delete clears the entry") << "7+3\x7f"
                                             << "";
}

void TestCalculatorWindow::keysOfTheKeyboard() {
    QFETCH(QString, typed);
    QFETCH(QString, display);

    TFmCalculadora window(nullptr, TFmCalculadora::Use::Free);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Newline, backspace, 0x7f and space are sent as their named keys; other characters are typed
    // as text.
    for (const QChar c : typed) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(&window, Qt::Key_Enter);
        else if (c == QLatin1Char('\b'))
            QTest::keyClick(&window, Qt::Key_Backspace);
        else if (c == QChar(0x7f))
            QTest::keyClick(&window, Qt::Key_Delete);
        else if (c == QLatin1Char(' '))
            QTest::keyClick(&window, Qt::Key_Space, Qt::NoModifier);
        else
            QTest::keyClicks(&window, QString(c));
    }
    QCOMPARE(displayOf(window), display);
    QVERIFY(window.isVisible());
    // Escape hides the free window.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// Copy is plain text, not a secret, and only with a number; paste takes numbers only.
void TestCalculatorWindow::copyAndPaste() {
    // The window's copy and paste go through this object, whose current and secret fields the test
    // reads and sets.
    FakeClipboard clipboard;
    TFmCalculadora window(nullptr, TFmCalculadora::Use::Free);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* copy = part<QAction>(window, "OpcCopiar");
    auto* paste = part<QAction>(window, "PasteAction");
    QCOMPARE(copy->text(), QStringLiteral("&Copy"));
    QCOMPARE(paste->text(), QStringLiteral("&Paste"));
    // Copy starts disabled because the display is empty.
    QVERIFY(!copy->isEnabled());

    QTest::keyClicks(&window, QStringLiteral("1/4="));
    QVERIFY(copy->isEnabled());
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard.current, QStringLiteral("0.25"));
    QVERIFY(!clipboard.secret);

    clipboard.current = QStringLiteral("not a number");
    // Pasting text that is no number leaves the display at "0.25"; pasting "-3.5" through the
    // action replaces it.
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(displayOf(window), QStringLiteral("0.25"));
    clipboard.current = QStringLiteral("-3.5");
    paste->trigger();
    QCOMPARE(displayOf(window), QStringLiteral("-3.5"));
}

void TestCalculatorWindow::panelsShowTheState() {
    TFmCalculadora window(nullptr, TFmCalculadora::Use::Free);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(part<QLabel>(window, "PnlMemoria")->toolTip(), QStringLiteral("Empty"));
    QCOMPARE(part<QLabel>(window, "PnlMemoria")->statusTip(),
             QStringLiteral("The calculator memory is empty"));
    // The second + completes 7+3, so the display shows 10 while the panels keep 7, +, 3 and the
    // new +.
    QTest::keyClicks(&window, QStringLiteral("7+3+"));
    QCOMPARE(part<QLabel>(window, "PnlOperando1")->text(), QStringLiteral("7"));
    QCOMPARE(part<QLabel>(window, "PnlOperacion")->text(), QStringLiteral("+"));
    QCOMPARE(part<QLabel>(window, "PnlOperando2")->text(), QStringLiteral("3"));
    QCOMPARE(part<QLabel>(window, "PnlOperacionNueva")->text(), QStringLiteral("+"));
    QCOMPARE(displayOf(window), QStringLiteral("10"));
    // BtnKS takes the displayed 10 as the constant, which the K panel's status tip then reports.
    QTest::mouseClick(part<QPushButton>(window, "BtnKS"), Qt::LeftButton);
    QCOMPARE(part<QLabel>(window, "PnlConstante")->text(), QStringLiteral("K"));
    QCOMPARE(part<QLabel>(window, "PnlConstante")->statusTip(),
             QStringLiteral("The value of the constant is 10"));
    // Without currency settings the conversion buttons are blank and say what they do.
    auto* toOwn = part<QPushButton>(window, "BtnConvMonedaPropia");
    QCOMPARE(toOwn->text(), QString());
    QCOMPARE(toOwn->toolTip(), QStringLiteral("Convert to local currency"));
}

// 23 digits are shown whole, in a smaller face, without the window growing.
void TestCalculatorWindow::longNumbersFitTheDisplay() {
    TFmCalculadora window(nullptr, TFmCalculadora::Use::Free);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* display = part<QLabel>(window, "PnlDisplay");
    const QSize size = window.size();
    const qreal large = display->font().pointSizeF();
    // Twenty-five eights are typed, but the display holds only kCalculatorDisplayLength
    // characters.
    QTest::keyClicks(&window, QStringLiteral("8888888888888888888888888"));
    QCOMPARE(display->text().size(), kCalculatorDisplayLength);
    QCOMPARE(window.size(), size);
    // The text measured in the display's current font must fit its contents width.
    QVERIFY(display->fontMetrics().horizontalAdvance(display->text()) <=
            display->contentsRect().width());
    QTest::mouseClick(part<QPushButton>(window, "BtnBorrarTodo"), Qt::LeftButton);
    QTest::keyClicks(&window, QStringLiteral("8"));
    // After clearing, a single digit brings the font back to its starting size.
    QCOMPARE(display->font().pointSizeF(), large);
}

void TestCalculatorWindow::freeWindowIsOneWindowOnTop() {
    QWidget owner;
    // showProgramCalculator opens a free calculator that stays on top, is not modal and has send
    // disabled.
    showProgramCalculator(&owner);
    QCOMPARE(freeCalculators().size(), 1);
    TFmCalculadora* window = freeCalculators().first();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Calculator - Tovik Passwords"));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!window->isModal());
    QVERIFY(!part<QPushButton>(*window, "BtnEnviar")->isEnabled());
    QCOMPARE(window->property(kHelpContextProperty).toInt(), 450);

    // Closed and called again: the same window, with what it held.
    QTest::keyClicks(window, QStringLiteral("42"));
    // Closing hides the window; the second call shows the same pointer again, still holding "42".
    window->close();
    QVERIFY(!window->isVisible());
    showProgramCalculator(&owner);
    QCOMPARE(freeCalculators(), QList<TFmCalculadora*>{window});
    QVERIFY(window->isVisible());
    QCOMPARE(displayOf(*window), QStringLiteral("42"));
}

void TestCalculatorWindow::freeWindowKeepsItsPosition() {
    // The option is turned on so closing the calculator saves its position.
    optionsRecord().set(opt::fPosicionVentanas, true);
    QRect bounds;
    {
        QWidget owner;
        showProgramCalculator(&owner);
        TFmCalculadora* window = freeCalculators().first();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->move(140, 120);
        bounds = window->geometry();
        window->close();
    }
    const std::optional<SavedPosition> stored = restorePosition(QStringLiteral("FmCalculadora"));
    QVERIFY(stored.has_value());
    QCOMPARE(stored->bounds.topLeft(), bounds.topLeft());

    QWidget owner;
    showProgramCalculator(&owner);
    TFmCalculadora* window = freeCalculators().first();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The new calculator opens at the top-left stored from (140, 120).
    QCOMPARE(window->geometry().topLeft(), bounds.topLeft());
}

void TestCalculatorWindow::freeWindowGoesWithItsOwner() {
    auto owner = std::make_unique<QWidget>();
    showProgramCalculator(owner.get());
    QCOMPARE(freeCalculators().size(), 1);
    // WA_QuitOnClose is off, so closing the calculator alone does not end the application.
    QVERIFY(!freeCalculators().first()->testAttribute(Qt::WA_QuitOnClose));
    owner.reset();
    // Destroying the owner deletes its free calculator.
    QVERIFY(freeCalculators().isEmpty());
}

// QTEST_MAIN creates the QApplication and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCalculatorWindow)
#include "tst_calculator_window.moc"
