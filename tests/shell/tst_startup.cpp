/*
 * Tests three start-up steps against a data folder: resetting the grid layouts on the first start,
 * the warning for an obsolete version, and the repair offer for a damaged main table. Two helpers
 * run SQL through engine::Query: exec runs a statement and logs its message on failure, and
 * layoutNames lists the BdConfig rows as "user name" strings in a fixed order. The fixture's
 * dialogs object records each message the code asks for and supplies scripted answers.
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "options/options_store.h"
#include "shell/startup.h"
#include "util/program_folders.h"

#include <QTest>

using namespace tovik;

class TstStartup : public QObject {
    Q_OBJECT

private:
    // Returns whether the statement succeeded; on failure the message goes to qWarning so the
    // failing SQL can be traced.
    static bool exec(engine::Database& database, const QString& sql) {
        engine::Query query(database);
        query.setSql(sql);
        const Result<int> done = query.execSql();
        if (!done)
            qWarning() << done.message();
        return done.ok();
    }

    // Ordered by user, then Id, so within each user the names come in insertion order. An
    // unreadable table gives a single entry that no expected list holds.
    static QStringList layoutNames(engine::Database& database) {
        engine::Query query(database);
        query.setSql(
            QStringLiteral("select pUsuario, sNombre from BdConfig order by pUsuario, Id"));
        QStringList names;
        if (!query.open())
            return {QStringLiteral("not readable")};
        for (int r = 0; r < query.recordCount(); ++r)
            names.append(QStringLiteral("%1 %2")
                             .arg(query.valueAt(r, 0).toInt())
                             .arg(query.valueAt(r, 1).toString()));
        return names;
    }

private Q_SLOTS:
    // On the first start only each user's own named layout survives, for both users; on a later
    // start all six rows stay.
    void firstStartResetsTheAutomaticLayoutsOfEveryUser_data() {
        QTest::addColumn<int>("starts");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first start")
            << 1 << QStringList{QStringLiteral("1 Mine"), QStringLiteral("2 Mine")};
        QTest::newRow("later start")
            << 2 << QStringList{QStringLiteral("1 Defecto"), QStringLiteral("1 Ultima"),
                                QStringLiteral("1 Mine"),    QStringLiteral("2 Defecto"),
                                QStringLiteral("2 Ultima"),  QStringLiteral("2 Mine")};
    }
    void firstStartResetsTheAutomaticLayoutsOfEveryUser() {
        QFETCH(int, starts);
        QFETCH(QStringList, left);
        test::DataFolderFixture data;
        QVERIFY(data.openModule());
        engine::Database& database = data.module()->DbBds;
        // Empties the table so only the six rows inserted below are present.
        QVERIFY(exec(database, QStringLiteral("delete from BdConfig")));
        for (int user = 1; user <= 2; ++user) {
            for (const char* name : {"Defecto", "Ultima", "Mine"}) {
                // Only "Mine" gets fUsuario = 1; "Defecto" and "Ultima" get 0, and those are the
                // rows removed on a first start.
                const bool named = QByteArray(name) == "Mine";
                QVERIFY(exec(database,
                             QStringLiteral("insert into BdConfig (pUsuario, sForm, sComponente, "
                                            "fUsuario, fBorrar, sNombre) values (%1, 'FormX', "
                                            "'TableView', %2, 0, '%3')")
                                 .arg(user)
                                 .arg(named ? 1 : 0)
                                 .arg(QLatin1String(name))));
            }
        }
        // isFirstStart takes the start count from the options record, as the next check confirms.
        optionsRecord().set(opt::iNumArranques, starts);
        QCOMPARE(isFirstStart(), starts == 1);

        resetGridLayoutsOnFirstStart(database);

        QCOMPARE(layoutNames(database), left);
        // The reset shows no dialog.
        QCOMPARE(data.dialogs.count(), 0);
    }

    void obsoleteWarningNamesTheVersionKey() {
        test::DataFolderFixture data;
        showObsoleteVersionWarning();
        QCOMPARE(data.dialogs.count(), 1);
        QCOMPARE(data.dialogs.last().kind, MessageKind::Warning);
        QVERIFY(data.dialogs.last().text.contains(QStringLiteral("run version 1.60 or later.")));
    }

    void damagedMainTableOffersTheRepair_data() {
        QTest::addColumn<bool>("repair");
        QTest::newRow("declined") << false;
        QTest::newRow("repair fails") << true;
    }
    void damagedMainTableOffersTheRepair() {
        QFETCH(bool, repair);
        test::DataFolderFixture data;
        QVERIFY(data.createInitialTables());
        // 8192 zero bytes in place of the main table, so opening it fails.
        QVERIFY(test::writeFile(QDir(data.folder()).filePath(QStringLiteral("BdPpal.dat")),
                                QByteArray(8192, '\0')));
        TFormModuloDatos module;
        int repairs = 0;
        // Counts calls and reports failure, so openCheck returns false in both rows.
        module.repairDatabases = [&repairs] {
            ++repairs;
            return false;
        };
        // The scripted answer to the repair question: false declines it, true accepts and reaches
        // the failing repair.
        data.dialogs.answer(repair);

        QVERIFY(!openCheck(module));

        QCOMPARE(repairs, repair ? 1 : 0);
        QVERIFY(!data.dialogs.texts().isEmpty());
        // The first dialog asked ends with the repair question.
        QVERIFY(data.dialogs.requests().first().text.endsWith(
            QStringLiteral("Do you want to repair the databases now?")));
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
