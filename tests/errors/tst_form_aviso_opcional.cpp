#include "errors/form_aviso_opcional.h"
#include "errors/optional_warning.h"
#include "security/builtin_values.h"
#include "security/security_warnings.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tovik;

namespace {

template <class T>
T* part(const QWidget& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

OptionalWarning fieldsWarning() {
    OptionalWarning warning;
    warning.caption = QStringLiteral("Security alert");
    warning.captionSuffix = QStringLiteral("Tovik Passwords");
    warning.groupTitle = QStringLiteral("Confidential fields not protected");
    warning.message = QStringLiteral("A confidential field is going to be edited.\r\rSet a "
                                     "password to control the access.");
    warning.acceptCaption = QStringLiteral("&Edit the field");
    warning.cancelCaption = QStringLiteral("&Do not edit the field");
    warning.cancelIsDefault = true;
    return warning;
}

// Acts on the optional warning once its modal loop runs; closes anything left after five
// seconds so that a fault cannot hang the suite.
void whenShown(std::function<void(TFormAvisoOpcional&)> act) {
    QTimer::singleShot(0, [act] {
        if (auto* form = qobject_cast<TFormAvisoOpcional*>(QApplication::activeModalWidget()))
            act(*form);
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

} // namespace

class TestFormAvisoOpcional : public QObject {
    Q_OBJECT

private:
    WidgetOptionalWarnings m_warnings;

private Q_SLOTS:
    void initTestCase() { Service<OptionalWarningService>::install(&m_warnings); }
    void cleanupTestCase() { Service<OptionalWarningService>::install(nullptr); }

    void windowShowsTheWarning_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("offerDontShow");

        QTest::newRow("with suffix and check box") << "Tovik Passwords"
                                                   << "Security alert - Tovik Passwords" << true;
        QTest::newRow("without suffix nor check box") << ""
                                                      << "Security alert" << false;
    }

    void windowShowsTheWarning() {
        QFETCH(QString, suffix);
        QFETCH(QString, caption);
        QFETCH(bool, offerDontShow);

        OptionalWarning warning = fieldsWarning();
        warning.captionSuffix = suffix;
        warning.offerDontShow = offerDontShow;
        TFormAvisoOpcional form(warning);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), caption);
        QCOMPARE(part<QGroupBox>(form, "GroupBox")->title(),
                 QStringLiteral(" Confidential fields not protected "));
        QCOMPARE(part<QLabel>(form, "LblMensaje")->text(),
                 QStringLiteral("A confidential field is going to be edited.\n\nSet a password "
                                "to control the access."));
        QCOMPARE(part<QPushButton>(form, "BtnAceptar")->text(), QStringLiteral("&Edit the field"));
        QCOMPARE(part<QPushButton>(form, "BtnCancelar")->text(),
                 QStringLiteral("&Do not edit the field"));
        auto* check = part<QCheckBox>(form, "chbNoMostrarMensaje");
        QCOMPARE(check->text(), QStringLiteral("No &volver a mostrar este mensaje"));
        QCOMPARE(check->isVisible(), offerDontShow);
        QVERIFY(!check->isChecked());
    }

    void defaultButtonTakesTheFocus_data() {
        QTest::addColumn<bool>("cancelIsDefault");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("returnAccepts");

        QTest::newRow("cancel is default") << true << "BtnCancelar" << false;
        QTest::newRow("accept is default") << false << "BtnAceptar" << true;
    }

    void defaultButtonTakesTheFocus() {
        QFETCH(bool, cancelIsDefault);
        QFETCH(QString, button);
        QFETCH(bool, returnAccepts);

        OptionalWarning warning = fieldsWarning();
        warning.cancelIsDefault = cancelIsDefault;
        TFormAvisoOpcional form(warning);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.defaultChoiceButton()->objectName(), button);
        QVERIFY(form.defaultChoiceButton()->hasFocus());

        whenShown([](TFormAvisoOpcional& shown) { QTest::keyClick(&shown, Qt::Key_Return); });
        bool keepShowing = true;
        QCOMPARE(Aviso_Opcional(warning, &keepShowing), returnAccepts);
        QVERIFY(keepShowing);
    }

    void answersThroughTheService_data() {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("ticked and accepted") << true << "BtnAceptar" << true;
        QTest::newRow("ticked and cancelled") << true << "BtnCancelar" << false;
        QTest::newRow("unticked and accepted") << false << "BtnAceptar" << true;
    }

    // The setting becomes the opposite of the check box whichever button closes the window.
    void answersThroughTheService() {
        QFETCH(bool, tick);
        QFETCH(QString, button);
        QFETCH(bool, accepted);

        whenShown([&](TFormAvisoOpcional& form) {
            if (tick) {
                auto* check = part<QCheckBox>(form, "chbNoMostrarMensaje");
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
            }
            QTest::mouseClick(part<QPushButton>(form, button.toLatin1().constData()),
                              Qt::LeftButton);
        });
        bool keepShowing = true;
        QCOMPARE(Aviso_Opcional(fieldsWarning(), &keepShowing), accepted);
        QCOMPARE(keepShowing, !tick);
    }

    void unprotectedDataWarning() {
        const OptionalWarning warning = unprotectedDataNotice();
        TFormAvisoOpcional form(warning);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Security warning - ") + Nombre_Programa());
        QCOMPARE(part<QGroupBox>(form, "GroupBox")->title(),
                 QStringLiteral(" Program data security "));
        QCOMPARE(part<QPushButton>(form, "BtnAceptar")->text(),
                 QStringLiteral("&Enter a password"));
        QCOMPARE(part<QPushButton>(form, "BtnCancelar")->text(),
                 QStringLiteral("&Close this dialog"));
        QVERIFY(part<QPushButton>(form, "BtnAceptar")->hasFocus());
        auto* check = part<QCheckBox>(form, "chbNoMostrarMensaje");
        QVERIFY(check->isVisible());
        QCOMPARE(check->text(), QStringLiteral("&No volver a mostrar este mensaje"));
        QVERIFY(part<QLabel>(form, "LblMensaje")
                    ->text()
                    .startsWith(
                        QStringLiteral("Currently, program data is not protected by a password.")));

        // Nothing of the text may be cut off: the label is as tall as its wrapped text needs.
        auto* message = part<QLabel>(form, "LblMensaje");
        QVERIFY(message->height() >= message->heightForWidth(message->width()));
        QVERIFY(
            form.grab().save(test::outputPath(QStringLiteral("form_aviso_opcional.png")), "PNG"));
    }
};

QTEST_MAIN(TestFormAvisoOpcional)
#include "tst_form_aviso_opcional.moc"
