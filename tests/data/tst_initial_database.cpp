/*
 * Tests the shipped initial data folder. Every program table must have its .dat file, and no lock
 * folder may be left behind. No file may be a plain SQLite file or contain any text from the JSON
 * source rows. The sample records must open with the built-in table key at the current structure
 * version, and must not open without that key.
 */
#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/query.h"
#include "security/builtin_values.h"
#include "security/table_keys.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tovik;

namespace {

// Every text of the sources that is long enough to be recognised inside a file.
QStringList sourceTexts() {
    QStringList texts;
    const QDir sources(QStringLiteral(TOVIK_INITIAL_SOURCES));
    for (const QFileInfo& file : sources.entryInfoList({"*.json"}, QDir::Files)) {
        QFile f(file.filePath());
        // An unreadable file or non-array JSON gives an empty array and adds no texts; the size
        // check in noRecordTextInTheFiles catches a folder that yields too few.
        f.open(QIODevice::ReadOnly);
        for (const QJsonValue& row : QJsonDocument::fromJson(f.readAll()).array()) {
            const QJsonObject object = row.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                QStringList values;
                // Array fields contribute each element, and non-string values become empty strings
                // that the length filter then drops.
                if (it->isArray())
                    for (const QJsonValue& v : it->toArray())
                        values.append(v.toString());
                else
                    values.append(it->toString());
                for (const QString& v : values)
                    if (v.size() >= 6 && !v.startsWith(QLatin1String("20")))
                        texts.append(v.left(12));
            }
        }
    }
    return texts;
}

} // namespace

class TestInitialDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTableIsThere();
    void noRecordTextInTheFiles();
    void sampleRecordsOpenWithTheBuiltInPassword();
};

void TestInitialDatabase::everyTableIsThere() {
    const QDir folder(QStringLiteral(TOVIK_INITIAL_DATA));
    for (const QString& table : programTables())
        QVERIFY2(folder.exists(table + ".dat"), qPrintable(table));
    QVERIFY(!folder.exists(".locks"));
}

void TestInitialDatabase::noRecordTextInTheFiles() {
    const QStringList texts = sourceTexts();
    QVERIFY(texts.size() > 20);
    const QDir folder(QStringLiteral(TOVIK_INITIAL_DATA));
    for (const QFileInfo& file : folder.entryInfoList({"*.dat"}, QDir::Files)) {
        QFile f(file.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // A table stored without encryption would begin with this header.
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        for (const QString& text : texts) {
            // Each text is searched as raw UTF-8 bytes, and the failure message names both the
            // file and the text.
            QVERIFY2(!bytes.contains(text.toUtf8()),
                     qPrintable(QStringLiteral("%1 holds \"%2\"").arg(file.fileName(), text)));
        }
    }
}

void TestInitialDatabase::sampleRecordsOpenWithTheBuiltInPassword() {
    engine::Session session;
    session.addPassword(builtinTableKey());
    engine::Database db(session, kDatabaseName, QStringLiteral(TOVIK_INITIAL_DATA));
    engine::Query records(db);
    records.setSql("select * from BdPpal where fPrueba = True");
    QVERIFY(records.open().ok());
    // The filter on fPrueba must give at least three rows, one of them named "Example Bank", whose
    // mPasswords contains a carriage return.
    QVERIFY(records.recordCount() >= 3);
    QVERIFY(records.locate("sNombre", {"Example Bank"}));
    QVERIFY(records.value(u"mPasswords").toString().contains(QStringLiteral("\r")));
    // Built at the current structure, so that the first start has nothing to upgrade.
    for (const QString& table : programTables()) {
        QVERIFY(db.attach(table).ok());
        QCOMPARE(session.tableInfo(table)->userMajor, kTableStructureVersion);
    }

    engine::Session stranger; // without the password nothing opens
    engine::Database other(stranger, kDatabaseName, QStringLiteral(TOVIK_INITIAL_DATA));
    engine::Query refused(other);
    refused.setSql("select * from BdPpal");
    QVERIFY(!refused.open().ok());
}

QTEST_GUILESS_MAIN(TestInitialDatabase)
#include "tst_initial_database.moc"
