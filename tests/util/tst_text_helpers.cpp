/*
 * Tests the letter case and list helpers with data-driven rows. Mayusculas and Minusculas must map
 * ASCII and the Spanish accented letters in both directions, while other accented letters pass
 * through unchanged. Separar_Lista is checked both in its returning form and in the form that
 * fills a given list, and Contar_Caracter counts single characters.
 */
#include "util/text_case.h"
#include "util/text_lists.h"

#include <QTest>

using namespace tovik;

class TstTextHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void letterCase_data() {
        QTest::addColumn<QString>("small");
        QTest::addColumn<QString>("capital");
        QTest::newRow("ascii") << "abc xyz 123"
                               << "ABC XYZ 123";
        QTest::newRow("spanish letters") << QStringLiteral("áéíñóú") << QStringLiteral("ÁÉÍÑÓÚ");
        QTest::newRow("word") << QStringLiteral("año acción") << QStringLiteral("AÑO ACCIÓN");
    }
    void letterCase() {
        QFETCH(QString, small);
        QFETCH(QString, capital);
        QCOMPARE(Mayusculas(small), capital);
        QCOMPARE(Minusculas(capital), small);
    }

    // Letters outside the Spanish set, such as ü or à, are left alone by both conversions, so each
    // row must come back identical.
    void otherAccentedLettersStay_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("diaeresis") << QStringLiteral("ü");
        QTest::newRow("grave and circumflex") << QStringLiteral("àèâç");
        QTest::newRow("capital diaeresis") << QStringLiteral("Ü");
    }
    void otherAccentedLettersStay() {
        QFETCH(QString, text);
        QCOMPARE(Mayusculas(text), text);
        QCOMPARE(Minusculas(text), text);
    }

    // Capitalizar raises only the first letter, ñ included, and an empty string comes back empty.
    void capitalise() {
        QCOMPARE(Capitalizar(QStringLiteral("ñandú")), QStringLiteral("Ñandú"));
        QCOMPARE(Capitalizar(QString()), QString());
    }

    // Separar_Lista splits on ';' and keeps empty and blank-padded pieces, but a final separator
    // adds no empty piece, so ";" yields one empty string and "a;b;" yields two pieces.
    void splitList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one") << "a" << QStringList{"a"};
        QTest::newRow("two") << "a;b" << QStringList{"a", "b"};
        QTest::newRow("empty piece kept") << "a;;b" << QStringList{"a", "", "b"};
        QTest::newRow("trailing separator adds nothing") << "a;b;" << QStringList{"a", "b"};
        QTest::newRow("leading separator") << ";a" << QStringList{"", "a"};
        QTest::newRow("only a separator") << ";" << QStringList{""};
        QTest::newRow("blanks kept") << " *.tmp ;x" << QStringList{" *.tmp ", "x"};
    }
    void splitList() {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(Separar_Lista(text), pieces);
        // The list starts with a stale entry, which shows that the filling overload replaces the
        // list rather than appending to it.
        QStringList list{"old"};
        Separar_Lista(text, list);
        QCOMPARE(list, pieces);
    }

    void countCharacter() {
        // Every occurrence is counted, adjacent ones included, and the match is case sensitive: Ñ
        // is not counted as ñ.
        QCOMPARE(Contar_Caracter(u"a;b;;c", QLatin1Char(';')), 3);
        QCOMPARE(Contar_Caracter(u"", QLatin1Char(';')), 0);
        QCOMPARE(Contar_Caracter(u"ñÑñ", QChar(u'ñ')), 2);
    }
};

QTEST_GUILESS_MAIN(TstTextHelpers)
#include "tst_text_helpers.moc"
