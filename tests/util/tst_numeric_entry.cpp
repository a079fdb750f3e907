/*
 * Table-driven Qt tests for the numeric entry helpers, all using ',' as the decimal separator.
 * filterNumericKey takes the current text, caret position, a tag built by numericTag from the
 * decimals and sign flags, and the typed key. It returns a decision plus an optional replacement
 * character. checkNumericText classifies a whole text as Clear, Store or Refuse, with a message
 * and the parsed value. The last test checks that the last validation result reverts to true once
 * it has been read.
 */
#include "util/numeric_entry.h"

#include <QTest>

using namespace tovik;

// Registering KeyDecision as a metatype lets it be a QTest column and a QFETCH type.
Q_DECLARE_METATYPE(KeyDecision)

class TstNumericEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("decimals");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<KeyDecision>("decision");
        QTest::addColumn<QChar>("inserted");
        // A default QChar is the null character; every row that expects no replacement compares
        // against it.
        const QChar none;
        const auto A = KeyDecision::Accept;
        const auto R = KeyDecision::Refuse;
        // A control character, here backspace at caret 1, is accepted even with decimals and sign
        // both disallowed.
        QTest::newRow("control key") << "12" << 1 << false << false << QChar(8) << A << none;
        QTest::newRow("digit") << "12" << 2 << false << false << QChar('3') << A << none;
        // A letter is refused even when decimals and sign are both allowed.
        QTest::newRow("letter") << "12" << 2 << true << true << QChar('e') << R << none;
        // A minus is accepted only at caret 0, and only when the text has no sign yet (rows
        // below).
        QTest::newRow("minus at the start") << "12" << 0 << true << true << QChar('-') << A << none;
        QTest::newRow("minus inside") << "12" << 1 << true << true << QChar('-') << R << none;
        QTest::newRow("second minus") << "-12" << 0 << true << true << QChar('-') << R << none;
        // With a minus already present, a plus at the start is refused too, so only one sign can
        // exist.
        QTest::newRow("plus after a minus")
            << "-12" << 0 << true << true << QChar('+') << R << none;
        // The sign flag alone decides this: the same key and caret as "minus at the start" is
        // refused when sign is false.
        QTest::newRow("sign not allowed") << "12" << 0 << true << false << QChar('-') << R << none;
        // A typed '.' is not inserted as is: the filter answers Replace and hands back the
        // configured separator, ','.
        QTest::newRow("point becomes the comma")
            << "12" << 2 << true << true << QChar('.') << KeyDecision::Replace << QChar(',');
        QTest::newRow("comma itself") << "12" << 2 << true << true << QChar(',') << A << none;
        // Both '.' and ',' count as the separator, so a second one is refused whichever key is
        // used.
        QTest::newRow("second separator") << "1,2" << 3 << true << true << QChar('.') << R << none;
        QTest::newRow("separator without decimals")
            << "12" << 2 << false << true << QChar(',') << R << none;
        // Caret 0 in "-12" is in front of the sign; no separator or digit may go there, while
        // caret 1 (last row) may take digits.
        QTest::newRow("separator before the sign")
            << "-12" << 0 << true << true << QChar(',') << R << none;
        QTest::newRow("digit before the sign")
            << "-12" << 0 << true << true << QChar('5') << R << none;
        QTest::newRow("digit after the sign")
            << "-12" << 1 << true << true << QChar('5') << A << none;
    }
    void keyFilter() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, decimals);
        QFETCH(bool, sign);
        QFETCH(QChar, key);
        QFETCH(KeyDecision, decision);
        QFETCH(QChar, inserted);
        const KeyFilterResult result =
            filterNumericKey(text, caret, numericTag(decimals, sign), QChar(','), key);
        QCOMPARE(result.decision, decision);
        QCOMPARE(result.replacement, inserted);
    }

    void validation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decimals");
        // The kind column is stored as int and compared through int(check.kind), so NumericCheck's
        // enum needs no metatype.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Empty text is not an error: it yields Clear with no message.
        QTest::newRow("empty clears") << "" << false << int(NumericCheck::Clear) << "";
        QTest::newRow("integer") << "-42" << false << int(NumericCheck::Store) << "";
        QTest::newRow("integer with a letter") << "4a2" << false << int(NumericCheck::Refuse)
                                               << "\"4a2\" is not a valid integer value";
        QTest::newRow("decimal with the separator")
            << "-1,5" << true << int(NumericCheck::Store) << "";
        // With ',' configured, "1.5" is refused, so a point is not read as the separator during
        // validation. The message quotes the text and names the expected type.
        QTest::newRow("decimal with a point") << "1.5" << true << int(NumericCheck::Refuse)
                                              << "\"1.5\" is not a valid floating point value";
        QTest::newRow("decimal with a letter") << "1,5x" << true << int(NumericCheck::Refuse)
                                               << "\"1,5x\" is not a valid floating point value";
    }
    void validation() {
        QFETCH(QString, text);
        QFETCH(bool, decimals);
        const NumericCheck check = checkNumericText(text, decimals, QChar(','));
        QTEST(int(check.kind), "kind");
        QTEST(check.message, "message");
    }

    void storedValues() {
        // The number field holds the parsed decimal. The second call shows that the separator
        // argument, not a fixed character, decides what parses.
        QCOMPARE(checkNumericText(QStringLiteral("-1,5"), true, QChar(',')).number, -1.5);
        QCOMPARE(checkNumericText(QStringLiteral("2.25"), true, QChar('.')).number, 2.25);
        // Integer texts fill the integer field as qint64 rather than the number field.
        QCOMPARE(checkNumericText(QStringLiteral("-42"), false, QChar(',')).integer, qint64(-42));
    }

    void lastValidationResetsWhenRead() {
        // Reading Validacion_Correcta resets it: it is true at first, false exactly once after
        // recordValidation(false), then true again.
        QVERIFY(Validacion_Correcta());
        recordValidation(false);
        QVERIFY(!Validacion_Correcta());
        QVERIFY(Validacion_Correcta());
    }
};

// GUI-less main: these helpers need no widgets. The .moc include is required because the Q_OBJECT
// class lives in this .cpp.
QTEST_GUILESS_MAIN(TstNumericEntry)
#include "tst_numeric_entry.moc"
