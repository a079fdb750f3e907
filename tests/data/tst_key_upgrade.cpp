#include "data/catalogue.h"
#include "data/key_upgrade.h"
#include "data/table_rewrite.h"
#include "data_folder_fixture.h"
#include "engine/raw_key.h"
#include "engine/table_maintenance.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "table_keys_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace tovik;

// Tables of an older release, keyed with the passwords themselves, are rewritten under raw keys:
// the program password's derived with Argon2id, the built-in one's hash. All of them, and the key
// derivation, as one step.
class TestKeyUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void olderTablesTakeRawKeys_data();
    void olderTablesTakeRawKeys();
    void upgradeStoppedAtEveryStep();
};

namespace {

const QString kPassword = QStringLiteral("Old1234");

QByteArray tableForm(const QString& password) {
    return passwordTableForm(password)->view().toByteArray();
}

bool isProtected(const QString& table) {
    return table == kBdPpal || table == kBdBlobs;
}

// The initial tables re-keyed as an older release kept them: the protected ones under the
// password's table form (or the built-in password), the others under the built-in password.
bool makeOlderFolder(const test::DataFolderFixture& data, bool withPassword) {
    if (!data.createInitialTables())
        return false;
    for (const QString& table : programTables()) {
        const QByteArray key =
            withPassword && isProtected(table) ? tableForm(kPassword) : Password_Tablas();
        if (!engine::changeTableKey(data.folder(), table, builtinTableKey(), key))
            return false;
    }
    Establecer_Password(withPassword ? tableForm(kPassword) : QByteArray());
    return true;
}

QMap<QString, qint64> rowsUnder(const QString& folder, bool withPassword) {
    QMap<QString, qint64> rows;
    for (const QString& table : programTables())
        rows[table] = test::rowsUnder(folder, table,
                                      withPassword && isProtected(table) ? kPassword : QString());
    return rows;
}

// The files of a folder, not its hidden lock folder.
bool copyFiles(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    const QStringList names = QDir(from).entryList(QDir::Files);
    return std::all_of(names.begin(), names.end(), [&](const QString& name) {
        return QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
    });
}

// Whether only the given key, of the older password and the raw key, opens the table.
bool opensOnlyWith(const QString& folder, const QString& table, QByteArrayView key,
                   QByteArrayView other) {
    return engine::readTableFacts(folder, table, {key}).ok() &&
           !engine::readTableFacts(folder, table, {other}).ok();
}

} // namespace

void TestKeyUpgrade::olderTablesTakeRawKeys_data() {
    QTest::addColumn<bool>("withPassword");
    QTest::newRow("under a program password") << true;
    QTest::newRow("without one") << false;
}

void TestKeyUpgrade::olderTablesTakeRawKeys() {
    QFETCH(bool, withPassword);
    test::DataFolderFixture data;
    QVERIFY(makeOlderFolder(data, withPassword));
    const QString folder = data.folder();
    const auto before = rowsUnder(folder, withPassword);
    QVERIFY(before.value(kBdPpal) > 0);
    QVERIFY(!QFile::exists(keyDerivationPath(folder)));

    const Result<int> upgraded = upgradeTableKeys(folder, data.optionsPath());
    QVERIFY2(upgraded.ok(), qPrintable(upgraded.message()));
    QCOMPARE(*upgraded, int(programTables().size()));

    // A derivation is made only for tables under a program password.
    QCOMPARE(QFile::exists(keyDerivationPath(folder)), withPassword);
    SecretBytes derived;
    if (withPassword)
        derived = ProgramPassword::instance().tableKey(**readKeyDerivation(folder)).value();
    for (const QString& table : programTables()) {
        const bool underPassword = withPassword && isProtected(table);
        const SecretBytes raw = underPassword ? derived.clone() : builtinTableKey();
        QVERIFY(engine::isRawKey(raw));
        const QByteArray older = underPassword ? tableForm(kPassword) : Password_Tablas();
        QVERIFY2(opensOnlyWith(folder, table, raw, older), qPrintable(table));
    }
    QCOMPARE(rowsUnder(folder, withPassword), before);
    QVERIFY(QDir(folder)
                .entryList({"*.new", "*.tmp", ".rewrite-journal*"}, QDir::Files | QDir::Hidden)
                .isEmpty());

    // Nothing is left to upgrade.
    QCOMPARE(upgradeTableKeys(folder, data.optionsPath()).value(), 0);
}

void TestKeyUpgrade::upgradeStoppedAtEveryStep() {
    // The older folder, made once and copied for every stop.
    QTemporaryDir start;
    QMap<QString, qint64> before;
    {
        test::DataFolderFixture data;
        QVERIFY(makeOlderFolder(data, true));
        before = rowsUnder(data.folder(), true);
        QVERIFY(copyFiles(data.folder(), start.path()));
    }
    int stopped = 0;
    for (int stopAt = 0;; ++stopAt) {
        test::DataFolderFixture data;
        QVERIFY(copyFiles(start.path(), data.folder()));
        Establecer_Password(tableForm(kPassword)); // as the start-up has it once unlocked
        const QString folder = data.folder();
        int steps = 0;
        const Result<int> upgraded =
            upgradeTableKeys(folder, data.optionsPath(), [&] { return steps++ != stopAt; });
        if (steps <= stopAt) {
            QVERIFY2(upgraded.ok(), qPrintable(upgraded.message()));
            break;
        }
        QVERIFY(!upgraded.ok());
        ++stopped;

        // The next start finishes or undoes it: every table under its older key, or every one
        // under its raw key, with every row; never a mix.
        QVERIFY(recoverInterruptedRewrite(folder, data.optionsPath()).ok());
        const bool done = QFile::exists(keyDerivationPath(folder));
        for (const QString& table : programTables()) {
            const QByteArray older = isProtected(table) ? tableForm(kPassword) : Password_Tablas();
            const auto facts = engine::readTableFacts(folder, table, {older});
            QVERIFY2(
                facts.ok() == !done,
                qPrintable(QStringLiteral("%1 after a stop at step %2").arg(table).arg(stopAt)));
            if (facts)
                QCOMPARE(facts->rows, before.value(table));
        }
        // And the upgrade can still be made, with every row.
        QVERIFY(upgradeTableKeys(folder, data.optionsPath()).ok());
        QCOMPARE(rowsUnder(folder, true), before);
    }
    QVERIFY(stopped > int(programTables().size()));
}

QTEST_GUILESS_MAIN(TestKeyUpgrade)
#include "tst_key_upgrade.moc"
