/*
 * Checks documentPlainText against a data table, where each row gives the stored text and the
 * plain text expected. Text that is not an RTF document passes through unchanged. RTF documents
 * lose their control words, hidden groups and field instructions, while escapes and paragraph
 * breaks become characters.
 */
#include "records/document_preview.h"

#include <QTest>

using namespace tovik;

class DocumentPreviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plainText_data();
    void plainText();
};

void DocumentPreviewTest::plainText_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("not a document") << QStringLiteral("plain notes\nsecond line")
                                    << QStringLiteral("plain notes\nsecond line");
    QTest::newRow("paragraphs")
        << QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 First\\par Second\\par}")
        << QStringLiteral("First\nSecond");
    QTest::newRow("hidden groups")
        << QStringLiteral("{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Writer;}"
                          "{\\info{\\title T}}Body}")
        << QStringLiteral("Body");
    QTest::newRow("code page and escapes")
        << QStringLiteral("{\\rtf1 Espa\\'f1a \\{x\\} a\\\\b}") << QStringLiteral("España {x} a\\b");
    QTest::newRow("unicode with stand-in")
        << QStringLiteral("{\\rtf1\\uc1 caf\\u233?s \\u8364\\'80}") << QStringLiteral("cafés €");
    QTest::newRow("field result kept, instruction hidden")
        << QStringLiteral("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Bank}}}")
        << QStringLiteral("Bank");
    // The raw CR LF in the source vanishes, while \tab gives a tab.
    QTest::newRow("line ends in the source are not text")
        << QStringLiteral("{\\rtf1 one\r\ntwo\\tab three}") << QStringLiteral("onetwo\tthree");
    // Surplus closing braces and a trailing open brace are ignored.
    QTest::newRow("unbalanced") << QStringLiteral("{\\rtf1 text}}}{") << QStringLiteral("text");
}

void DocumentPreviewTest::plainText() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(documentPlainText(stored), expected);
}

QTEST_GUILESS_MAIN(DocumentPreviewTest)
#include "tst_document_preview.moc"
