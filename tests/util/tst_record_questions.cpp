/*
 * Tests the record confirmation and warning helpers against scripted dialogs, which stand in as
 * the DialogService and record every request. Each confirmation helper asks a Yes/No question
 * whose default is the second button, No, and returns the answer given. The table pins the caption
 * and text each helper builds. Hay_Registros asks nothing for a positive count and shows a warning
 * for zero.
 */
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/record_questions.h"

#include <QTest>
#include <functional>

using namespace tovik;

using Question = std::function<bool()>;
// Registering std::function<bool()> lets each row carry the helper call as a lambda.
Q_DECLARE_METATYPE(Question)

class TstRecordQuestions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void questions_data() {
        QTest::addColumn<Question>("ask");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancel changes")
            << Question([] { return Confirmar_Cancelar_Cambios(); }) << "Cancel modifications"
            << "Do you want to CANCEL the modifications made to this record?";
        QTest::newRow("delete without a name")
            << Question([] { return Confirmar_Borrar_Registro(QString()); }) << "Delete record"
            << "Do you want to DELETE this record?";
        QTest::newRow("delete with a name")
            << Question([] { return Confirmar_Borrar_Registro(QStringLiteral("My bank")); })
            << "Delete record"
            << "Do you want to DELETE this record?\r\r\"My bank\"";
        QTest::newRow("print something")
            << Question([] { return Confirmar_Imprimir(QStringLiteral("the record card")); })
            << "Print"
            << "Do you want to print the record card?";
        // An empty subject falls back to "the report".
        QTest::newRow("print the report")
            << Question([] { return Confirmar_Imprimir(QString()); }) << "Print"
            << "Do you want to print the report?";
    }
    void questions() {
        QFETCH(Question, ask);
        test::ScriptedDialogs dialogs;
        ScopedService<DialogService> installed(dialogs);
        // Answers are used in order: Yes, then No. The third question has none left and gets the
        // default.
        dialogs.answer({true, false});
        QVERIFY(ask());
        QVERIFY(!ask());
        QVERIFY(!ask()); // no scripted answer: the default button, "No"
        // All three calls reached the scripted service; the checks below look only at the last
        // request.
        QCOMPARE(dialogs.count(), 3);
        const MessageRequest& asked = dialogs.last();
        QTEST(asked.caption, "caption");
        QTEST(asked.text, "text");
        QCOMPARE(asked.kind, MessageKind::Confirmation);
        QCOMPARE(asked.buttons, ButtonSet::YesNo);
        // The default is the other button, No, matching the unanswered third call returning false.
        QVERIFY(asked.defaultIsOther);
    }

    void recordsAvailable() {
        test::ScriptedDialogs dialogs;
        ScopedService<DialogService> installed(dialogs);
        // A positive count returns true without showing anything.
        QVERIFY(Hay_Registros(3));
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(!Hay_Registros(0));
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().text, QStringLiteral("The database has not available records"));
        QCOMPARE(dialogs.last().kind, MessageKind::Warning);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Warning"));
    }
};

QTEST_GUILESS_MAIN(TstRecordQuestions)
#include "tst_record_questions.moc"
