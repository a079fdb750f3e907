/*
 * Drives the two password windows as a user would, with QTest key and mouse events: the one-field
 * prompt TFormPassword and the new-password form TFormPalabraAcceso. initTestCase installs
 * scripted dialogs, a no-wait PasswordDelay and the widget-based PasswordEntry as services, so
 * warnings are recorded instead of shown. cleanupTestCase uninstalls them, and init clears the
 * recorded dialogs before each test. Tests that go through a blocking call (ask, Pedir_Password,
 * askNewPassword) answer the window through a ModalDriver. The other tests build and show a form
 * themselves and inspect its child widgets by object name.
 */
#include "security/form_palabra_acceso.h"
#include "security/form_password.h"
#include "security/program_password.h"
#include "test_support.h"
#include "util/message_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace tovik;

namespace {

// Finds a child widget of type T by object name, searching the whole tree. Yields null when there
// is none, which is why the tests check the parts for null before dereferencing them.
template <class T>
T* part(const QWidget& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

// The captions of the buttons a person sees, left to right.
QStringList buttonCaptions(const QWidget& form) {
    // Hidden buttons are left out, so the list holds only what is on screen.
    QList<QPushButton*> shown;
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->isVisible())
            shown.append(button);
    }
    // Compares the left edge of each button mapped into its window, so buttons in different
    // layouts share one coordinate space. std::sort is not stable, so two buttons at the same x
    // have no fixed order.
    std::sort(shown.begin(), shown.end(), [](const QPushButton* a, const QPushButton* b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    QStringList captions;
    for (const QPushButton* button : shown)
        captions.append(button->text());
    return captions;
}

// Acts on every modal window of type W as soon as it shows, for as long as the scope lives;
// anything still open after five seconds is closed so that a fault cannot hang the suite.
template <class W>
class ModalDriver {
public:
    // The action runs once per timer tick for as long as a visible W is the active modal window. A
    // window the action leaves open is acted on again on the next tick.
    explicit ModalDriver(std::function<void(W&)> act)
        : m_act(std::move(act)) {
        // The timer fires only while an event loop runs. During a blocking call such as ask, that
        // is the modal window's own loop, so the action answers the window from inside the call.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* form = qobject_cast<W*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            ++m_seen;
            m_act(*form);
        });
        m_timer.start(10);
        // Not tied to the driver's lifetime: this fires once, five seconds after construction, and
        // closes whatever modal widget is active at that moment.
        QTimer::singleShot(5000, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
    }
    // How many times the action ran, which is one per tick that found a visible window.
    int seen() const { return m_seen; }

private:
    std::function<void(W&)> m_act;
    // Held by value, so polling stops when the driver leaves the test's scope.
    QTimer m_timer;
    int m_seen = 0;
};

} // namespace

class TestPasswordWindows : public QObject {
    Q_OBJECT

private:
    // Records each message the forms raise, with its kind and text, instead of showing it. Tests
    // read count(), last() and texts().
    test::ScriptedDialogs m_dialogs;
    test::NoDelay m_delay;
    // The widget-based entry: entryAnswers calls it directly, and it is also installed as the
    // PasswordEntry service.
    WidgetPasswordEntry m_entry;

private Q_SLOTS:
    // Installed once for the whole case. The members belong to the test object, so they outlive
    // every test function.
    void initTestCase() {
        Service<DialogService>::install(&m_dialogs);
        Service<PasswordDelay>::install(&m_delay);
        Service<PasswordEntry>::install(&m_entry);
    }
    // Installing nullptr leaves no service pointing into this object once it is destroyed.
    void cleanupTestCase() {
        Service<DialogService>::install(nullptr);
        Service<PasswordDelay>::install(nullptr);
        Service<PasswordEntry>::install(nullptr);
    }
    // Cleared before each test function, so count() and last() see only that test's messages.
    void init() { m_dialogs.clear(); }

    void passwordWindowOpens() {
        TFormPassword form(QStringLiteral("Access to program options"));
        form.show();
        // Waits for activation so the focus check below means something.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* edit = part<QLineEdit>(form, "EditPassword");
        auto* accept = part<QPushButton>(form, "BtnAceptar");
        QVERIFY(edit && accept && part<QPushButton>(form, "BtnCancelar"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Access to program options"));
        QCOMPARE(part<QLabel>(form, "LblTexto")->text(),
                 QStringLiteral("&Introduzca la clave de acceso"));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QVERIFY(edit->hasFocus());
        // Accept is enabled only while the edit holds text: off at the start, on after one
        // character, off again once Backspace empties it.
        QVERIFY(!accept->isEnabled());
        QTest::keyClicks(edit, QStringLiteral("a"));
        QVERIFY(accept->isEnabled());
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(!accept->isEnabled());
        // Eighteen characters are typed but only the first fifteen are kept, because the edit's
        // length limit drops the rest.
        QTest::keyClicks(edit, QStringLiteral("0123456789abcdefgh"));
        QCOMPARE(edit->text(), QStringLiteral("0123456789abcde")); // 15 at most
    }

    void entryAnswers_data() {
        QTest::addColumn<QString>("typed");
        // Holds a Qt::Key stored as int; answered says whether ask must return a value.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answered");

        QTest::newRow("Return accepts") << "Clave1" << int(Qt::Key_Return) << true;
        QTest::newRow("Esc cancels") << "Clave1" << int(Qt::Key_Escape) << false;
        // With nothing typed, Return does not close the window, because accept is disabled. The
        // driver's follow-up Escape then closes it and ask returns no value.
        QTest::newRow("Return on an empty edit does nothing, Esc then cancels")
            << "" << int(Qt::Key_Return) << false;
    }

    // Through the service, as Pedir_Password and the start-up unlock use it.
    void entryAnswers() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, answered);

        // Types the row's text, presses its key, and presses Escape only if the window is still
        // open, so every row ends with the window closed.
        ModalDriver<TFormPassword> driver([&](TFormPassword& form) {
            auto* edit = part<QLineEdit>(form, "EditPassword");
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, static_cast<Qt::Key>(key));
            if (form.isVisible())
                QTest::keyClick(edit, Qt::Key_Escape);
        });
        // Blocks until the driver closes the window.
        const std::optional<SecretBytes> answer = m_entry.ask(QStringLiteral("Restore"));
        QCOMPARE(answer.has_value(), answered);
        // An answer must be exactly the UTF-8 bytes of the typed text.
        if (answered)
            QCOMPARE(answer->view().toByteArray(), typed.toUtf8());
    }

    // The window only asks; the attempts and the warning come from Pedir_Password.
    void wrongThenRightThroughPasswordRequest() {
        // One text per window shown: takeFirst hands them out in order, so the first window gets
        // "wrong" and the second "Right1".
        QStringList typedTexts{QStringLiteral("wrong"), QStringLiteral("Right1")};
        ModalDriver<TFormPassword> driver([&](TFormPassword& form) {
            auto* edit = part<QLineEdit>(form, "EditPassword");
            QTest::keyClicks(edit, typedTexts.takeFirst());
            QTest::mouseClick(part<QPushButton>(form, "BtnAceptar"), Qt::LeftButton);
        });
        // "Right1" is the expected form and 2 the attempts; the wrong text on the first window
        // leads to a second window, where the right one succeeds.
        const std::optional<SecretBytes> accepted = Pedir_Password(
            QStringLiteral("Access to Protected Sites"), QByteArrayLiteral("Right1"), 2, {});
        QVERIFY(accepted);
        QCOMPARE(accepted->view().toByteArray(), QByteArray("Right1"));
        // Two windows were shown, and exactly one warning came between them.
        QCOMPARE(driver.seen(), 2);
        QCOMPARE(m_dialogs.texts(), QStringList{QStringLiteral("The password is not valid")});
    }

    void editsKeepOffTheSelection_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("new password") << "EditPassword";
        QTest::newRow("confirmation") << "EditConfirmar";
    }

    // Unmasked, the new password shows in clear; selecting it all still leaves nothing of it on
    // the X PRIMARY selection, while another program's selection is left alone.
    void editsKeepOffTheSelection() {
        QFETCH(QString, edit);
        // The test writes the selection text and its ownership flag on this object and reads back
        // what the form left there.
        test::FakeClipboard clipboard;
        TFormPalabraAcceso form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Unmasking first puts the edit in Normal echo mode, where selected text would be visible.
        part<QCheckBox>(form, "chbEnmascarar")->setChecked(false);
        auto* typed = part<QLineEdit>(form, qPrintable(edit));
        QCOMPARE(typed->echoMode(), QLineEdit::Normal);
        typed->setFocus();
        QTest::keyClicks(typed, QStringLiteral("Nueva1"));
        // What the toolkit puts on the selection of a shown text when it is selected.
        clipboard.selection = QStringLiteral("Nueva1");
        clipboard.ownSelection = true;
        // Ctrl+A selects everything. With this program owning a selection that holds the text, the
        // form must empty it and give up ownership.
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(typed->selectedText(), QStringLiteral("Nueva1"));
        QVERIFY(clipboard.selection.isEmpty());
        QVERIFY(!clipboard.ownSelection);

        // The same check for a mouse selection: press, select all, release.
        clipboard.selection = QStringLiteral("Nueva1");
        clipboard.ownSelection = true;
        QTest::mouseClick(typed, Qt::LeftButton);
        typed->selectAll();
        QTest::mouseRelease(typed, Qt::LeftButton);
        QVERIFY(clipboard.selection.isEmpty());

        clipboard.selection = QStringLiteral("Nueva1");
        clipboard.ownSelection = false; // another program's
        // When another program owns the selection, its text must stay as it was.
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(clipboard.selection, QStringLiteral("Nueva1"));
    }

    void newPasswordWindowOpens() {
        TFormPalabraAcceso form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* password = part<QLineEdit>(form, "EditPassword");
        auto* confirm = part<QLineEdit>(form, "EditConfirmar");
        auto* mask = part<QCheckBox>(form, "chbEnmascarar");
        QVERIFY(password && confirm && mask && part<QLabel>(form, "LblInfo"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Clave de acceso al programa"));
        QVERIFY(password->text().isEmpty() && confirm->text().isEmpty());
        QCOMPARE(password->maxLength(), 15);
        QCOMPARE(confirm->maxLength(), 15);
        // What the user types at once goes into the password.
        QVERIFY(password->hasFocus());
        // Typing into whatever holds focus proves the first keystrokes land in the password edit.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nueva1"));
        QCOMPARE(password->text(), QStringLiteral("Nueva1"));
        // Emptied so that the length check at the end starts from nothing.
        password->clear();

        // Masked on opening; unchecking shows both texts, checking hides them again.
        QVERIFY(mask->isChecked());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(confirm->echoMode(), QLineEdit::Password);
        // Space toggles the checkbox, and each toggle switches both edits together.
        QTest::keyClick(mask, Qt::Key_Space);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(confirm->echoMode(), QLineEdit::Normal);
        QTest::keyClick(mask, Qt::Key_Space);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(confirm->echoMode(), QLineEdit::Password);

        // Typed while masked again: the limit of 15 still cuts 18 characters to "0123456789abcde".
        QTest::keyClicks(password, QStringLiteral("0123456789abcdefgh"));
        QCOMPARE(password->text(), QStringLiteral("0123456789abcde"));
    }

    void acceptNeedsBothEdits_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("enabled");

        QTest::newRow("both empty") << ""
                                    << "" << false;
        QTest::newRow("only the password") << "abcd"
                                           << "" << false;
        QTest::newRow("only the confirmation") << ""
                                               << "abcd" << false;
        // Enabling looks only at both edits being non-empty; length and matching are checked when
        // accept is clicked.
        QTest::newRow("both typed, even if short and different") << "a"
                                                                 << "b" << true;
    }

    void acceptNeedsBothEdits() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, enabled);

        // The form is never shown, so setText alone must update the button.
        TFormPalabraAcceso form;
        part<QLineEdit>(form, "EditPassword")->setText(password);
        part<QLineEdit>(form, "EditConfirmar")->setText(confirmation);
        QCOMPARE(part<QPushButton>(form, "BtnAceptar")->isEnabled(), enabled);
    }

    void acceptChecksTheRules_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("warning");
        // Object name of the edit expected to hold focus, with all its text selected, after a
        // warning; empty for rows that are accepted.
        QTest::addColumn<QString>("focused");

        QTest::newRow("three characters") << "abc"
                                          << "abc"
                                          << "The password must have at least 4 characters"
                                          << "EditPassword";
        QTest::newRow("differ in the case of one letter") << "Clave"
                                                          << "clave"
                                                          << "The passwords do not match"
                                                          << "EditConfirmar";
        // Omega cannot be kept in the tables' form, so a warning is expected. "*" means any
        // warning text is accepted.
        QTest::newRow("a character the tables cannot keep")
            << QStringLiteral("Clave\u03A9") << QStringLiteral("Clave\u03A9") << "*"
            << "EditPassword";
        // An empty warning means the dialog must close as accepted with no message raised.
        QTest::newRow("four characters") << "abcd"
                                         << "abcd"
                                         << ""
                                         << "";
        QTest::newRow("fifteen characters") << "0123456789abcde"
                                            << "0123456789abcde"
                                            << ""
                                            << "";
    }

    void acceptChecksTheRules() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, warning);
        QFETCH(QString, focused);

        TFormPalabraAcceso form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Inserted rather than typed: the test keyboard has no keys for every character.
        part<QLineEdit>(form, "EditPassword")->insert(password);
        part<QLineEdit>(form, "EditConfirmar")->insert(confirmation);
        QTest::mouseClick(part<QPushButton>(form, "BtnAceptar"), Qt::LeftButton);

        if (warning.isEmpty()) {
            QCOMPARE(m_dialogs.count(), 0);
            // An accepted form is hidden with result Accepted, and Password() returns the text as
            // given.
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(!form.isVisible());
            QCOMPARE(form.Password(), password);
            return;
        }
        QCOMPARE(m_dialogs.count(), 1);
        QCOMPARE(m_dialogs.last().kind, MessageKind::Warning);
        // "*" skips the text comparison but still requires exactly one Warning.
        if (warning != QLatin1String("*"))
            QCOMPARE(m_dialogs.last().text, warning);
        QVERIFY(form.isVisible());
        // After a warning the window stays open, and the named edit gets focus with its whole text
        // selected, ready to retype.
        auto* edit = part<QLineEdit>(form, focused.toLatin1().constData());
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), edit->text());
    }

    void newPasswordDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }

    void newPasswordDialog() {
        QFETCH(bool, accept);

        // Fills both edits with the same text, then clicks accept or cancel depending on the row.
        ModalDriver<TFormPalabraAcceso> driver([&](TFormPalabraAcceso& form) {
            QTest::keyClicks(part<QLineEdit>(form, "EditPassword"), QStringLiteral("Nueva1"));
            QTest::keyClicks(part<QLineEdit>(form, "EditConfirmar"), QStringLiteral("Nueva1"));
            const char* button = accept ? "BtnAceptar" : "BtnCancelar";
            QTest::mouseClick(part<QPushButton>(form, button), Qt::LeftButton);
        });
        // With no parent, the form runs modally; it returns the bytes on accept and no value on
        // cancel.
        const std::optional<SecretBytes> chosen = TFormPalabraAcceso::askNewPassword(nullptr);
        QCOMPARE(chosen.has_value(), accept);
        if (accept)
            QCOMPARE(chosen->view().toByteArray(), QByteArray("Nueva1"));
    }

    // What a person sees in the two password windows: the captions and texts, the buttons and
    // which one Return presses, where the typing goes and that it is masked. The pictures are
    // kept to look at.
    void pictures() {
        TFormPassword prompt(QStringLiteral("Access to \"Tovik Passwords\""));
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Access to \"Tovik Passwords\""));
        auto* typed = part<QLineEdit>(prompt, "EditPassword");
        QCOMPARE(part<QLabel>(prompt, "LblTexto")->text(),
                 QStringLiteral("&Introduzca la clave de acceso"));
        QCOMPARE(part<QLabel>(prompt, "LblTexto")->buddy(), typed);
        // Checks the left-to-right order of the buttons, not only that they are there.
        QCOMPARE(buttonCaptions(prompt), (QStringList{"&Aceptar", "&Cancelar"}));
        auto* accept = part<QPushButton>(prompt, "BtnAceptar");
        // Accept is the default button, so Return presses it; cancel must not be.
        QVERIFY(accept->isDefault());
        QVERIFY(!part<QPushButton>(prompt, "BtnCancelar")->isDefault());
        QVERIFY(!accept->isEnabled()); // nothing typed yet
        QCOMPARE(prompt.focusWidget(), typed);
        QTest::keyClicks(typed, QStringLiteral("secret"));
        QVERIFY(accept->isEnabled());
        QCOMPARE(typed->echoMode(), QLineEdit::Password);
        // displayText is what gets drawn, and it must not contain the typed text.
        QVERIFY(!typed->displayText().contains(QStringLiteral("secret")));
        // Written under the test output path; the test fails if the PNG cannot be saved.
        QVERIFY(prompt.grab().save(test::outputPath(QStringLiteral("form_password.png")), "PNG"));

        TFormPalabraAcceso choose;
        choose.show();
        QVERIFY(QTest::qWaitForWindowExposed(&choose));
        QCOMPARE(choose.windowTitle(), QStringLiteral("Clave de acceso al programa"));
        QVERIFY(part<QLabel>(choose, "LblInfo")
                    ->text()
                    .startsWith(QStringLiteral("Enter the password that will allow you to access "
                                               "program and data.")));
        auto* password = part<QLineEdit>(choose, "EditPassword");
        auto* confirmation = part<QLineEdit>(choose, "EditConfirmar");
        QCOMPARE(part<QLabel>(choose, "LblPassword")->text(), QStringLiteral("C&lave de acceso:"));
        QCOMPARE(part<QLabel>(choose, "LblPassword")->buddy(), password);
        QCOMPARE(part<QLabel>(choose, "LblConfirmar")->text(),
                 QStringLiteral("Con&firmar la clave:"));
        QCOMPARE(part<QLabel>(choose, "LblConfirmar")->buddy(), confirmation);
        auto* mask = part<QCheckBox>(choose, "chbEnmascarar");
        QCOMPARE(mask->text(), QStringLiteral("&Enmascarar la clave de acceso"));
        QVERIFY(mask->isChecked());
        QCOMPARE(choose.focusWidget(), password);
        QCOMPARE(buttonCaptions(choose), (QStringList{"&Aceptar", "&Cancelar"}));
        auto* chooseAccept = part<QPushButton>(choose, "BtnAceptar");
        QVERIFY(chooseAccept->isDefault());
        QTest::keyClicks(password, QStringLiteral("Nueva1"));
        // Accept stays off until both edits have text.
        QVERIFY(!chooseAccept->isEnabled()); // the confirmation is still empty
        QTest::keyClicks(confirmation, QStringLiteral("Nueva1"));
        QVERIFY(chooseAccept->isEnabled());
        // Both edits are masked, and neither draws the typed text.
        for (const QLineEdit* edit : {password, confirmation}) {
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QVERIFY(!edit->displayText().contains(QStringLiteral("Nueva1")));
        }
        QVERIFY(
            choose.grab().save(test::outputPath(QStringLiteral("form_palabra_acceso.png")), "PNG"));
    }
};

QTEST_MAIN(TestPasswordWindows)
#include "tst_password_windows.moc"
