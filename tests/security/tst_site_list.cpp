/*
 * Checks the stored text of the site list, where values end in CR and rows hold five values per
 * site. siteEntries reads that text into rows, siteListText writes rows back,
 * Texto_Passwords_Visible masks it for display, and Leer_Sitio picks out one site. Each data row
 * gives an input and the expected output, and each test function compares them directly.
 */
#include "security/site_list.h"

#include <QTest>

using namespace tovik;

class TestSiteList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void visibleForm_data();
    void visibleForm();
    void entries_data();
    void entries();
    void storedText_data();
    void storedText();
    void readOneSite_data();
    void readOneSite();
};

void TestSiteList::visibleForm_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("visible");
    QTest::newRow("empty") << ""
                           << "";
    // Every value that is set shows the same mask, so the lengths of secrets stay unknown; an
    // empty one stays empty.
    QTest::newRow("one site") << "Mail\rhttps://m.example\rana123\rpassword\r\r"
                              << "Mail - https://m.example - ******** - ******** - ";
    QTest::newRow("crlf reads the same")
        << "Mail\r\nhttps://m.example\r\nana123\r\npassword\r\n\r\n"
        << "Mail - https://m.example - ******** - ******** - ";
    // The first two values show as they are; any value after them that is set shows as eight
    // asterisks whatever its length, and an empty one stays empty.
    QTest::newRow("a PIN and a long passphrase look alike")
        << "Bank\rb.example\rx\r1234\r" + QString(40, 'p') + "\r"
        << "Bank - b.example - ******** - ******** - ********";
    // Sites are joined with CR in the visible form, and the lone eleventh value makes no third
    // site.
    QTest::newRow("eleven lines show two sites")
        << "a\rb\rc\rd\re\rf\rg\rh\ri\rj\rk\r"
        << "a - b - ******** - ******** - ********\rf - g - ******** - ******** - ********";
}

void TestSiteList::visibleForm() {
    QFETCH(QString, stored);
    QFETCH(QString, visible);
    QCOMPARE(Texto_Passwords_Visible(stored), visible);
}

void TestSiteList::entries_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::newRow("empty") << "" << QList<QStringList>{};
    QTest::newRow("seven lines make two rows")
        << "n1\ra1\ru1\rp1\rq1\rn2\ra2\r"
        << QList<QStringList>{{"n1", "a1", "u1", "p1", "q1"}, {"n2", "a2", "", "", ""}};
    QTest::newRow("long value is cut")
        << QString(300, 'x') + "\r" << QList<QStringList>{{QString(250, 'x'), "", "", "", ""}};
}

void TestSiteList::entries() {
    QFETCH(QString, stored);
    QFETCH(QList<QStringList>, expected);
    QCOMPARE(siteEntries(stored), expected);
}

void TestSiteList::storedText_data() {
    QTest::addColumn<QList<QStringList>>("entries");
    QTest::addColumn<QString>("stored");
    QTest::newRow("none") << QList<QStringList>{} << "";
    QTest::newRow("two sites, one blank") << QList<QStringList>{{"n1", "a1", "u1", "p1", ""},
                                                                {"  ", " ", "", "", ""},
                                                                {"n2", "", "", "", ""}}
                                          << "n1\ra1\ru1\rp1\r\rn2\r\r\r\r\r";
    QTest::newRow("line breaks are kept out")
        << QList<QStringList>{{"a\r\nb", "c", "d", "e", "f"}} << "a b\rc\rd\re\rf\r";
}

void TestSiteList::storedText() {
    QFETCH(QList<QStringList>, entries);
    QFETCH(QString, stored);
    QCOMPARE(siteListText(entries), stored);
    // Read back, the entries are what was stored.
    QCOMPARE(siteListText(siteEntries(stored)), stored);
}

void TestSiteList::readOneSite_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("first") << 1 << QStringList{"n1", "a1", "u1", "p1", "q1"};
    QTest::newRow("ends early") << 2 << QStringList{"n2", "a2"};
    QTest::newRow("beyond the end") << 3 << QStringList{};
    QTest::newRow("zero") << 0 << QStringList{};
}

void TestSiteList::readOneSite() {
    QFETCH(int, entry);
    QFETCH(QStringList, values);
    // entry counts from 1. A short site returns only the values it has, and 0 or a site past the
    // end returns an empty list.
    QCOMPARE(Leer_Sitio("n1\ra1\ru1\rp1\rq1\rn2\ra2\r", kValuesPerSite, entry), values);
}

QTEST_GUILESS_MAIN(TestSiteList)
#include "tst_site_list.moc"
