/*
 * Tests the message window TFormAvisos, both built directly from a MessageRequest and reached
 * through Pedir_Confirmacion with WidgetDialogs installed as the DialogService. The request helper
 * fills a request with a notice's defaults, and pressWhenShown answers whatever modal window
 * opens. Beeps are counted by replacing messageDialogSettings().beepAction and resetting the
 * counter before each run. initTestCase must run before any test so that the service exists, and
 * cleanupTestCase removes it again.
 */
#include "errors/form_avisos.h"
#include "errors/widget_dialogs.h"
#include "test_support.h"
#include "util/message_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace tovik;

// These declarations let ButtonSet and MessageKind be stored in QTest data columns, which hold
// their values in QVariant.
Q_DECLARE_METATYPE(tovik::ButtonSet)
Q_DECLARE_METATYPE(tovik::MessageKind)

namespace {

// The defaults describe a plain notice: only the Accept button, the Information kind, and Accept
// as the default button.
MessageRequest request(const QString& text, ButtonSet buttons = ButtonSet::AcceptOnly,
                       MessageKind kind = MessageKind::Information, bool defaultIsOther = false) {
    MessageRequest r;
    // The caption comes from the kind with an empty base text, so the tests expect titles such as
    // "Error" alone.
    r.caption = Titulo_Aviso(QString(), kind);
    r.text = text;
    r.kind = kind;
    r.buttons = buttons;
    // When true, the other button (No or Cancel) becomes the default instead of Accept.
    r.defaultIsOther = defaultIsOther;
    return r;
}

// Presses a key in the modal window once its event loop runs; a second timer closes whatever
// is left so that a fault cannot hang the suite.
void pressWhenShown(int key) {
    // A zero-delay timer fires only once an event loop runs, which during a modal call is the
    // dialog's own loop, so activeModalWidget is the dialog just opened; with no modal window
    // nothing is pressed.
    QTimer::singleShot(0, [key] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, static_cast<Qt::Key>(key));
    });
    // The fallback closes any modal still open after 5000 ms.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

// Looks a child up by object name and gives nullptr when there is none, so tests check the pointer
// before using it where the name might not exist.
template <class T>
T* part(const QWidget& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

} // namespace

class TestFormAvisos : public QObject {
    Q_OBJECT

private:
    WidgetDialogs m_dialogs;
    // Incremented by the replaced beep action; tests compare it to the beeps a kind should make.
    int m_beeps = 0;

private Q_SLOTS:
    void initTestCase() {
        Service<DialogService>::install(&m_dialogs);
        // The replacement counts instead of sounding, so beepsPerKind can check how many beeps a
        // window made.
        messageDialogSettings().beepAction = [this] { ++m_beeps; };
    }

    void cleanupTestCase() { Service<DialogService>::install(nullptr); }

    // Runs before every test function and data row, so m_beeps only counts the current row's
    // beeps.
    void init() { m_beeps = 0; }

    void keysAnswer_data() {
        QTest::addColumn<ButtonSet>("buttons");
        QTest::addColumn<bool>("defaultIsOther");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("expected");

        // Escape answers false when there is a second button, but in a notice the only possible
        // answer is Accept, so it gives true.
        QTest::newRow("Esc answers No")
            << ButtonSet::YesNo << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc answers Cancel")
            << ButtonSet::AcceptCancel << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc in a notice answers Accept")
            << ButtonSet::AcceptOnly << false << int(Qt::Key_Escape) << true;
        QTest::newRow("Return takes the default Yes")
            << ButtonSet::YesNo << false << int(Qt::Key_Return) << true;
        // Return presses the default button: with defaultIsOther in Yes/No that is No, giving
        // false; in a notice the flag has no other button to pick, so Return still accepts.
        QTest::newRow("Return takes the default No")
            << ButtonSet::YesNo << true << int(Qt::Key_Return) << false;
        QTest::newRow("Return in a notice")
            << ButtonSet::AcceptOnly << true << int(Qt::Key_Return) << true;
    }

    // Through the real entry point: the service shows TFormAvisos modally.
    void keysAnswer() {
        QFETCH(ButtonSet, buttons);
        QFETCH(bool, defaultIsOther);
        QFETCH(int, key);
        QFETCH(bool, expected);

        pressWhenShown(key);
        // The key is already queued by pressWhenShown, so this modal call returns as soon as the
        // key is handled.
        const bool answer = Pedir_Confirmacion(QString(), QStringLiteral("Delete the record?"),
                                               defaultIsOther, 0, buttons);
        QCOMPARE(answer, expected);
    }

    void clickingTheButtons_data() {
        QTest::addColumn<ButtonSet>("buttons");
        QTest::addColumn<QString>("acceptCaption");
        QTest::addColumn<QString>("otherCaption");
        QTest::addColumn<bool>("otherVisible");

        // Yes and No captions begin with a space; the Cancel caption is set even in a notice,
        // where the button is hidden.
        QTest::newRow("yes/no") << ButtonSet::YesNo << " &Yes"
                                << " &No" << true;
        QTest::newRow("accept/cancel") << ButtonSet::AcceptCancel << "&Accept"
                                       << "&Cancel" << true;
        QTest::newRow("accept only") << ButtonSet::AcceptOnly << "&Accept"
                                     << "&Cancel" << false;
    }

    void clickingTheButtons() {
        QFETCH(ButtonSet, buttons);
        QFETCH(QString, acceptCaption);
        QFETCH(QString, otherCaption);
        QFETCH(bool, otherVisible);

        TFormAvisos form(request(QStringLiteral("Text"), buttons));
        form.show();
        auto* accept = part<QPushButton>(form, "BtnAceptar");
        auto* other = part<QPushButton>(form, "BtnCancelar");
        QVERIFY(accept && other);
        QCOMPARE(accept->text(), acceptCaption);
        QCOMPARE(other->text(), otherCaption);
        QCOMPARE(other->isVisible(), otherVisible);
        // Every button keeps a fixed size of 100 by 30 regardless of its caption.
        QCOMPARE(accept->size(), QSize(100, 30));
        QTest::mouseClick(accept, Qt::LeftButton);
        QVERIFY(form.wasAccepted());

        // A notice's other button is hidden, so only two-button sets go on to check that the
        // second button rejects.
        if (!otherVisible)
            return;
        // A fresh window is used because the first one has already been answered by Accept.
        TFormAvisos again(request(QStringLiteral("Text"), buttons));
        again.show();
        QTest::mouseClick(part<QPushButton>(again, "BtnCancelar"), Qt::LeftButton);
        QVERIFY(!again.wasAccepted());
    }

    void beepsPerKind_data() {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("caption");

        // Error and Warning beep once; Information and Confirmation make no sound.
        QTest::newRow("error") << MessageKind::Error << 1 << "Error";
        QTest::newRow("information") << MessageKind::Information << 0 << "Information";
        QTest::newRow("warning") << MessageKind::Warning << 1 << "Warning";
        QTest::newRow("confirmation") << MessageKind::Confirmation << 0 << "Confirmation";
    }

    void beepsPerKind() {
        QFETCH(MessageKind, kind);
        QFETCH(int, beeps);
        QFETCH(QString, caption);

        TFormAvisos form(request(QStringLiteral("Text"), ButtonSet::AcceptOnly, kind));
        // The title is set when the window is built, before it is ever shown.
        QCOMPARE(form.windowTitle(), caption);
        pressWhenShown(Qt::Key_Escape);
        // Escape in a notice answers Accept, so runModal returns true, as in keysAnswer.
        QVERIFY(form.runModal());
        QCOMPARE(m_beeps, beeps);
    }

    void windowAppliesItsLayout() {
        const QString longText = QStringLiteral(
            "The backup could not be written because the destination folder is full. Free some "
            "space on the drive or choose another folder, then run the backup again.");
        TFormAvisos form(request(longText, ButtonSet::YesNo, MessageKind::Warning));
        form.show();
        const MessageLayout& layout = form.messageLayout();
        auto* label = part<QLabel>(form, "LblMensaje");
        auto* icon = part<QLabel>(form, "ImgIcono");
        QVERIFY(label && icon);
        QVERIFY(layout.wordWrap);
        // Long text is wrapped at a width of 500, and a height above one line of the label's font
        // proves it took several lines.
        QCOMPARE(label->width(), 500);
        QVERIFY(label->wordWrap());
        QVERIFY(label->height() > label->fontMetrics().height()); // wrapped to several lines
        // The window and icon must match the computed messageLayout exactly, so the layout
        // reported is the one applied.
        QCOMPARE(form.size(), layout.window);
        QCOMPARE(icon->geometry(), layout.icon);
        QCOMPARE(icon->size(), QSize(38, 38));
        QCOMPARE(part<QWidget>(form, "PnlBotones")->height(), 48);
        QVERIFY(part<QWidget>(form, "PanelDatos"));
        QVERIFY(part<QWidget>(form, "Shader"));
        QVERIFY(label->font().bold());
        // The message is drawn in bold with a navy text colour.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        // Warning with Yes/No and defaultIsOther false makes Accept (Yes) the default.
        QCOMPARE(form.defaultChoiceButton()->objectName(), QStringLiteral("BtnAceptar"));
    }

    void shortTextsFollowTheirAlignment() {
        TFormAvisos oneLine(request(QStringLiteral("Saved.")));
        TFormAvisos twoLines(request(QStringLiteral("Saved.\rAll done.")));
        auto* first = part<QLabel>(oneLine, "LblMensaje");
        auto* second = part<QLabel>(twoLines, "LblMensaje");
        // A single line is centred, while text with line breaks is aligned left.
        QVERIFY(first->alignment() & Qt::AlignHCenter);
        QVERIFY(second->alignment() & Qt::AlignLeft);
        QCOMPARE(second->text(), QStringLiteral("Saved.\nAll done.")); // "\r" shown as a break
        // The one-line window gets a fixed height of 150 and a width of 38 + 260.
        QCOMPARE(oneLine.height(), 150);
        QCOMPARE(oneLine.width(), 38 + 260);
    }

    // With systemBox set, the request is shown in a QMessageBox instead of TFormAvisos.
    void systemBoxAsksWithYesAndNo() {
        MessageRequest asked =
            request(QStringLiteral("Retry?"), ButtonSet::YesNo, MessageKind::Confirmation);
        asked.systemBox = true;
        QString seenText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no QMessageBox is the active modal, nothing is pressed and seenText stays empty,
            // so the comparison below fails.
            if (!box)
                return;
            seenText = box->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // Escape in a Yes/No system box answers No, so show returns false.
        QVERIFY(!m_dialogs.show(asked));
        QCOMPARE(seenText, QStringLiteral("Retry?"));
    }

    void pictures_data() {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<ButtonSet>("buttons");
        QTest::addColumn<bool>("defaultIsOther");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("captions"); // the buttons shown, left to right
        QTest::addColumn<QString>("focused");      // the default button, which has the focus
        QTest::addColumn<int>("icon");

        // The "\r\r" in the error text must appear in the label as two newlines, leaving a blank
        // line.
        QTest::newRow("error") << MessageKind::Error << ButtonSet::AcceptOnly << false
                               << "An error occurred editing a record.\r\rThere is another "
                                  "record with the same key values"
                               << "Error" << QStringList{"&Accept"} << "&Accept"
                               << int(QStyle::SP_MessageBoxCritical);
        // With only Accept present, defaultIsOther true still leaves Accept focused.
        QTest::newRow("information") << MessageKind::Information << ButtonSet::AcceptOnly << true
                                     << "The backup has been made."
                                     << "Information" << QStringList{"&Accept"} << "&Accept"
                                     << int(QStyle::SP_MessageBoxInformation);
        // For Yes/No with defaultIsOther, No is the default and must hold the focus.
        QTest::newRow("warning") << MessageKind::Warning << ButtonSet::YesNo << true
                                 << "Do you want to discard the changes?"
                                 << "Warning" << QStringList{" &Yes", " &No"} << " &No"
                                 << int(QStyle::SP_MessageBoxWarning);
        QTest::newRow("confirmation") << MessageKind::Confirmation << ButtonSet::AcceptCancel
                                      << false << "Do you want to exit the program?"
                                      << "Confirmation" << QStringList{"&Accept", "&Cancel"}
                                      << "&Accept" << int(QStyle::SP_MessageBoxQuestion);
    }

    // What a person sees in each kind of window: the caption, the text with its line breaks, the
    // buttons and which one Return presses, and the kind's icon. The picture is kept to look at.
    void pictures() {
        QFETCH(MessageKind, kind);
        QFETCH(ButtonSet, buttons);
        QFETCH(bool, defaultIsOther);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(QStringList, captions);
        QFETCH(QString, focused);
        QFETCH(int, icon);

        TFormAvisos form(request(text, buttons, kind, defaultIsOther));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), caption);
        QCOMPARE(part<QLabel>(form, "LblMensaje")->text(), QString(text).replace('\r', '\n'));

        // Only visible buttons count, which leaves out the hidden Cancel of a notice; sorting by x
        // gives their order from left to right.
        QList<QPushButton*> shown;
        for (QPushButton* button : form.findChildren<QPushButton*>()) {
            if (button->isVisible())
                shown.append(button);
        }
        std::sort(shown.begin(), shown.end(),
                  [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
        QStringList shownCaptions;
        for (const QPushButton* button : shown)
            shownCaptions.append(button->text());
        QCOMPARE(shownCaptions, captions);
        QCOMPARE(form.defaultChoiceButton()->text(), focused);
        // The default button must be both marked default for Return and the widget with keyboard
        // focus.
        QVERIFY(form.defaultChoiceButton()->isDefault());
        QVERIFY(form.focusWidget());
        QCOMPARE(form.focusWidget(), form.defaultChoiceButton());

        // The icon is compared pixel by pixel with the style's standard icon for the kind at 38 by
        // 38, and must differ from the other three kinds' icons, so a style whose icons coincide
        // would fail here.
        const QImage seen = part<QLabel>(form, "ImgIcono")->pixmap().toImage();
        QVERIFY(!seen.isNull());
        const auto iconImage = [&form](int which) {
            return form.style()
                ->standardIcon(static_cast<QStyle::StandardPixmap>(which))
                .pixmap(38, 38)
                .toImage();
        };
        QCOMPARE(seen, iconImage(icon));
        for (const int other : {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation,
                                QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxQuestion}) {
            if (other != icon)
                QVERIFY(seen != iconImage(other));
        }

        // Each row saves its own picture, named after the data tag, for example
        // form_avisos_warning.png, in the folder test::outputPath chooses.
        const QString path = test::outputPath(
            QStringLiteral("form_avisos_%1.png").arg(QLatin1String(QTest::currentDataTag())));
        QVERIFY(form.grab().save(path, "PNG"));
    }
};

// QTEST_MAIN creates the application object and runs every slot; the .moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFormAvisos)
#include "tst_form_avisos.moc"
