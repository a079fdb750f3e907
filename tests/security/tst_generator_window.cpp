/*
 * Drives the password generator window through its widgets, found by object name, and checks three
 * things: what it generates, the settings block it leaves in the options record, and what reaches
 * the clipboard. Every test starts and ends with a reset options store, and a do-nothing help
 * viewer is installed as the HelpViewer service for its duration. Checkboxes are toggled by mouse
 * clicks and the length is typed as raw text, so the window's own handlers settle both. Tests that
 * go through Generar_Password, which shows the window modally, first arm a polling timer so that a
 * step can act on the window once it appears.
 */
#include "options/options_store.h"
#include "options/record_bytes.h"
#include "security/form_generador_passwords.h"
#include "security/generator_settings.h"
#include "test_support.h"
#include "util/help.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tovik;

namespace {

// Installed as the HelpViewer service in init, so any help request from the window ends in these
// empty methods.
class NoHelp final : public HelpViewer {
public:
    void showTopic(int) override {}
    void showContents() override {}
    void showIndex() override {}
};

// Looks the child up by type and object name and returns null when none matches; the callers
// dereference the result without checking.
template <class T>
T* part(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// Brings the four class boxes to the wanted states and clicks only the boxes that differ, because
// a click on a box that is already right would toggle it back. A mouse click rather than
// setChecked makes the window react as it would to the user.
void setBoxes(const QWidget& window, bool first, bool letters, bool digits, bool special) {
    const std::pair<const char*, bool> boxes[] = {{"chbLetraInicial", first},
                                                  {"chbAlfabeticos", letters},
                                                  {"chbNumericos", digits},
                                                  {"chbEspeciales", special}};
    for (const auto& [name, checked] : boxes) {
        auto* box = part<QCheckBox>(window, name);
        if (box->isChecked() != checked)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    }
}

// What the user typed into the length box, as typed (it is settled when generating).
void typeLength(const QWidget& window, const QString& text) {
    // Edits the spin box's inner line edit directly, so the value stays as raw text until the
    // window reads it. Selecting all and deleting first leaves the field truly empty for the
    // empty-length row.
    auto* edit = part<QSpinBox>(window, "seNumCar")->findChild<QLineEdit*>();
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// Runs the step on the generator window once it is shown modally; closes it if the step did not.
void whenGeneratorShows(std::function<void(TFormGeneradorPasswords&)> step) {
    // Has no parent and deletes itself through deleteLater once it has found the window. It polls
    // because the modal call blocks the test's own code, and its ticks are still delivered inside
    // the dialog's nested event loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        // Ticks that fire before the dialog is up find no active modal widget, or one that is not
        // yet visible, and simply wait for the next tick.
        auto* window = qobject_cast<TFormGeneradorPasswords*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        // Stops before the step runs, so that a tick arriving while the step's clicks spin the
        // event loop cannot run the step a second time.
        poll->stop();
        poll->deleteLater();
        step(*window);
        // Rejects any window the step left open, which ends the modal call so the test cannot
        // hang.
        if (window->isVisible())
            window->reject();
    });
    poll->start();
}

} // namespace

class TestGeneratorWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void generatesByTheBoxes_data();
    void generatesByTheBoxes();
    void settingsBlockLayout();
    void settingsBlockReadsDamagedValues_data();
    void settingsBlockReadsDamagedValues();
    void rememberedSettingsShownAgain_data();
    void rememberedSettingsShownAgain();
    void copyGoesToClipboardAsSecret();
    void cancelCopiesNothing();

private:
    // The viewer the scoped service refers to; it outlives the scope, which is dropped in cleanup.
    NoHelp m_help;
    // Held through a pointer so that each test gets a fresh scope, created in init and released in
    // cleanup.
    std::unique_ptr<ScopedService<HelpViewer>> m_helpScope;
};

void TestGeneratorWindow::init() {
    // Settings that one test's windows save must not leak into the next test.
    optionsStore().reset();
    m_helpScope = std::make_unique<ScopedService<HelpViewer>>(m_help);
}

void TestGeneratorWindow::cleanup() {
    m_helpScope.reset();
    optionsStore().reset();
}

// The boxes decide what can be generated and from what; the length box is settled first.
void TestGeneratorWindow::generatesByTheBoxes_data() {
    // The pattern is anchored when it is matched, so it must describe the whole password. Rows
    // that cannot generate return early and never use their empty pattern.
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<bool>("special");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("canGenerate");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("pattern"); // the whole password must match

    // Checking first capital alone leaves Generate disabled.
    QTest::newRow("no class, first capital asked")
        << true << false << false << false << "10" << false << 10 << "";
    QTest::newRow("digits only, 6")
        << false << false << true << false << "6" << true << 6 << "[0-9]{6}";
    // The first character comes from the capitals, Ñ included, and the other 11 from the digits,
    // making 12 in all.
    QTest::newRow("capital then digits")
        << true << false << true << false << "12" << true << 12 << "[A-ZÑ][0-9]{11}";
    // Lengths below the minimum are raised: typing 3 yields a 6-character password and a spin box
    // value of 6.
    QTest::newRow("typed 3 taken as 6")
        << false << true << true << true << "3" << true << 6 << ".{6}";
    // An empty length box yields 15 characters.
    QTest::newRow("empty length becomes 15")
        << false << true << false << false << "" << true << 15 << "[a-zA-ZñÑ]{15}";
    // 99 is kept as typed; as the row name says, no longer length is allowed.
    QTest::newRow("99 at most") << false << false << true << true << "99" << true << 99 << ".{99}";
}

void TestGeneratorWindow::generatesByTheBoxes() {
    QFETCH(bool, first);
    QFETCH(bool, letters);
    QFETCH(bool, digits);
    QFETCH(bool, special);
    QFETCH(QString, typed);
    QFETCH(bool, canGenerate);
    QFETCH(int, length);
    QFETCH(QString, pattern);

    TFormGeneradorPasswords window;
    window.show();
    auto* generate = part<QPushButton>(window, "BtnGenerador");
    auto* copy = part<QPushButton>(window, "BtnAceptar");
    auto* password = part<QLineEdit>(window, "edPassword");
    QVERIFY(password->isReadOnly());
    // Copy must start disabled, and the password field must stay read-only.
    QVERIFY(!copy->isEnabled()); // nothing generated yet

    setBoxes(window, first, letters, digits, special);
    // First capital alone is not enough to enable Generate, as the first row shows; each of the
    // other rows has letters, digits or special checked.
    QCOMPARE(generate->isEnabled(), canGenerate);
    if (!canGenerate) {
        QVERIFY(!copy->isEnabled());
        return;
    }
    // The length is typed after the boxes are set. The click on Generate is what turns the typed
    // text into the spin box value checked next.
    typeLength(window, typed);
    QTest::mouseClick(generate, Qt::LeftButton);
    QCOMPARE(part<QSpinBox>(window, "seNumCar")->value(), length);
    const QString result = password->text();
    QCOMPARE(result.size(), length);
    QVERIFY2(
        QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(result).hasMatch(),
        qPrintable(result));
    // No character may repeat the one right before it.
    for (qsizetype i = 1; i < result.size(); ++i)
        QVERIFY2(result.at(i) != result.at(i - 1), qPrintable(result));
    QVERIFY(copy->isEnabled());

    // Unchecking the last class takes both buttons away again.
    setBoxes(window, first, false, false, false);
    // Generate and Copy are both disabled again, even though a password is still shown.
    QVERIFY(!generate->isEnabled());
    QVERIFY(!copy->isEnabled());
}

// The block's bytes at their offsets, written whichever way the window closes.
void TestGeneratorWindow::settingsBlockLayout() {
    {
        // Living in its own scope, the window is closed with Escape rather than a button, and it
        // must still have written its settings block.
        TFormGeneradorPasswords window;
        window.show();
        setBoxes(window, false, true, false, true);
        typeLength(window, QStringLiteral("42"));
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
    const auto block = optionsRecord().bytes(opt::passwordGenerator);
    using recordbytes::readInt32;
    // Byte 0 is 255 once the block has been written. The 32-bit values sit at these offsets: 5 for
    // first capital, 9 for letters, 13 for digits, 17 for special and 21 for the length, so the
    // boxes set above give 0, 1, 0, 1 and 42.
    QCOMPARE(int(block[0]), 255);
    QCOMPARE(readInt32(block, 5), 0);
    QCOMPARE(readInt32(block, 9), 1);
    QCOMPARE(readInt32(block, 13), 0);
    QCOMPARE(readInt32(block, 17), 1);
    QCOMPARE(readInt32(block, 21), 42);
    // The block's place in the options record is checked as a fixed value too.
    QCOMPARE(opt::passwordGenerator.offset, 10033);
}

void TestGeneratorWindow::settingsBlockReadsDamagedValues_data() {
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("storedLength");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("length");

    // Any marker other than 255 means nothing was saved: reading gives no settings, and the window
    // shows the default length of 15.
    QTest::newRow("never saved") << 0 << 20 << false << 15;
    QTest::newRow("saved") << 255 << 20 << true << 20;
    // On reading, stored lengths are clamped into the range: 5000 becomes 99 and -7 becomes 6.
    QTest::newRow("too long") << 255 << 5000 << true << 99;
    QTest::newRow("negative") << 255 << -7 << true << 6;
}

void TestGeneratorWindow::settingsBlockReadsDamagedValues() {
    QFETCH(int, marker);
    QFETCH(int, storedLength);
    QFETCH(bool, saved);
    QFETCH(int, length);

    // A zeroed block with only the marker, the letters flag at offset 9 and the length at offset
    // 21 filled in, so digits must read back as off.
    std::array<std::uint8_t, 595> block{};
    block[0] = static_cast<std::uint8_t>(marker);
    recordbytes::writeInt32(block, 9, 1);
    recordbytes::writeInt32(block, 21, storedLength);
    const std::optional<GeneratorSettings> read = readGeneratorSettings(block);
    QCOMPARE(read.has_value(), saved);
    if (read) {
        QCOMPARE(read->length, length);
        QVERIFY(read->letters);
        QVERIFY(!read->digits);
    }
    // The same bytes stored in the options record must give the window the same length, including
    // 15 when the block was never saved.
    optionsRecord().set(opt::passwordGenerator,
                        QByteArrayView(block.data(), qsizetype(block.size())));
    QCOMPARE(generatorSettingsToShow(optionsRecord()).length, length);
}

// With the option to remember the windows' parameters on, the last boxes and length come back;
// with it off, the defaults (all boxes, 15).
void TestGeneratorWindow::rememberedSettingsShownAgain_data() {
    QTest::addColumn<bool>("remember");
    QTest::newRow("remembered") << true;
    QTest::newRow("not remembered") << false;
}

void TestGeneratorWindow::rememberedSettingsShownAgain() {
    QFETCH(bool, remember);
    // This option decides whether the window loads its last boxes and length when it opens.
    optionsRecord().set(opt::fParamVentanas, remember);
    {
        TFormGeneradorPasswords window;
        window.show();
        setBoxes(window, false, false, true, false);
        typeLength(window, QStringLiteral("8"));
        QTest::mouseClick(part<QPushButton>(window, "BtnGenerador"), Qt::LeftButton);
        // Cancelling after a generate still lets the boxes and length come back when remembering
        // is on.
        window.reject();
    }
    TFormGeneradorPasswords again;
    again.show();
    const GeneratorSettings shown = again.settings();
    if (remember) {
        QCOMPARE(shown.length, 8);
        QVERIFY(!shown.firstCapital && !shown.letters && shown.digits && !shown.special);
    } else {
        QCOMPARE(shown.length, 15);
        QVERIFY(shown.firstCapital && shown.letters && shown.digits && shown.special);
    }
    // A reopened window never shows the previous password.
    QVERIFY(part<QLineEdit>(again, "edPassword")->text().isEmpty());
}

// The password copied is on the clipboard marked secret, and is what the window returns.
void TestGeneratorWindow::copyGoesToClipboardAsSecret() {
    // Records what is put on the clipboard and whether it was marked secret.
    test::FakeClipboard clipboard;
    QString shown;
    // Generar_Password shows the window modally, so the checks and clicks are queued to run once
    // it appears.
    whenGeneratorShows([&](TFormGeneradorPasswords& window) {
        QCOMPARE(window.windowTitle(), QStringLiteral("Password generator"));
        // The window carries its help context number as a property.
        QCOMPARE(window.property(kHelpContextProperty).toInt(), 435);
        QTest::mouseClick(part<QPushButton>(window, "BtnGenerador"), Qt::LeftButton);
        shown = part<QLineEdit>(window, "edPassword")->text();
        QTest::mouseClick(part<QPushButton>(window, "BtnAceptar"), Qt::LeftButton);
    });
    // Returns the copied password, or nothing when the window is cancelled.
    const std::optional<QString> copied = Generar_Password(nullptr);
    QVERIFY(copied.has_value());
    QCOMPARE(copied->size(), 15);
    QCOMPARE(*copied, shown);
    QCOMPARE(clipboard.current, shown);
    QVERIFY(clipboard.secret);
    // Clearing the fallback secret clipboard at once empties the clipboard without waiting for its
    // delay.
    SecretClipboard::fallback().clearNow();
    QVERIFY(clipboard.current.isEmpty());
}

void TestGeneratorWindow::cancelCopiesNothing() {
    test::FakeClipboard clipboard;
    // Text already on the clipboard must survive a cancel, even after a password was generated.
    clipboard.current = QStringLiteral("someone else's");
    whenGeneratorShows([&](TFormGeneradorPasswords& window) {
        QTest::mouseClick(part<QPushButton>(window, "BtnGenerador"), Qt::LeftButton);
        QTest::mouseClick(part<QPushButton>(window, "BtnCancelar"), Qt::LeftButton);
    });
    QVERIFY(!Generar_Password(nullptr).has_value());
    QCOMPARE(clipboard.current, QStringLiteral("someone else's"));
}

QTEST_MAIN(TestGeneratorWindow)
#include "tst_generator_window.moc"
