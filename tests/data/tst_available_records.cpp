/*
 * Checks Borrar_Registros_Disponibles, which deletes the records a grid shows once two questions
 * are answered yes. Each test starts from a fresh DataFolderFixture with its module open and gives
 * records 1 to 5 a blob row each, so the deletion is visible in BdBlobs too. Scripted dialog
 * answers decide how far the call gets. A CountingProgress, registered as the ProgressReporter
 * through m_progressScope for as long as the test object lives, records the caption, maximum and
 * steps that the deletion reports.
 */
#include "data/available_records.h"
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data/progress.h"
#include "data_fixture.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "options/options_store.h"
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QTest>

using namespace tovik;

namespace {

// Counts the steps, so that the deletion is seen to report one step a record.
class CountingProgress final : public ProgressReporter {
public:
    int steps = 0;
    QString caption;
    int maximum = -1;
    // Keeps the caption and maximum of the latest start and always lets it go on.
    bool start(const ProgressRequest& request) override {
        caption = request.caption;
        maximum = request.maximum;
        return true;
    }
    // Adds count, so a step that covers several records counts each of them.
    bool step(const QString&, int count) override {
        steps += count;
        return true;
    }
    void setRange(int, int) override {}
    void setPosition(int) override {}
    bool cancelled() const override { return false; }
    void finish() override {}
};

// The first column of the first row, or -1 when the query does not open.
int count(TFormModuloDatos& module, const QString& sql) {
    engine::Query query(module.DbBds);
    query.setSql(sql);
    return query.open() ? query.valueAt(0, 0).toInt() : -1;
}

} // namespace

// Deleting the records a grid shows: two questions, then a live query of its own that must find
// exactly the records shown.
class TestAvailableRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_data = std::make_unique<test::DataFolderFixture>();
        // Reassigned instead of replaced, so m_progressScope still refers to the same object while
        // its counts go back to zero.
        m_progress = CountingProgress();
        QVERIFY(m_data->openModule());
        m_module = m_data->module();
        // Every record of the main table gets a blob row, so that their deletion shows.
        for (int id = 1; id <= 5; ++id) {
            engine::Query insert(m_module->DbBds);
            insert.setSql(QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, "
                                         "sNombre) values (1, 1, %1, 'sheet')")
                              .arg(id));
            QVERIFY(insert.execSql().ok());
        }
    }
    void cleanup() { m_data.reset(); }

    void deletesWhatTheGridShows_data() {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("viewWhere");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no at the first question")
            << QList<bool>{false} << "pGrupo <= 2" << 2 << false << 5 << "";
        QTest::newRow("no at the second question")
            << QList<bool>{true, false} << "pGrupo <= 2" << 2 << false << 5 << "";
        QTest::newRow("the two shown records")
            << QList<bool>{true, true} << "pGrupo <= 2" << 2 << true << 3 << "";
        // An empty where clause means the view shows all five records.
        QTest::newRow("every record") << QList<bool>{true, true} << "" << 5 << true << 0 << "";
        // The grid claims 3 records while pGrupo <= 2 finds 2, so nothing is deleted even though
        // both answers are yes, and a warning names the table.
        QTest::newRow("the grid shows another count")
            << QList<bool>{true, true} << "pGrupo <= 2" << 3 << true << 5
            << "The following database cannot be modified: BdPpal";
    }

    void deletesWhatTheGridShows() {
        QFETCH(QList<bool>, answers);
        QFETCH(QString, viewWhere);
        QFETCH(int, shown);
        QFETCH(bool, confirmed);
        QFETCH(int, left);
        QFETCH(QString, warning);
        for (bool answer : answers)
            m_data->dialogs.answer(answer);
        int afterDeleteCalls = 0;
        // Counts how often the event fires during the call.
        m_module->QryPpal.afterDelete = [&](engine::DataSet&) { ++afterDeleteCalls; };

        QCOMPARE(Borrar_Registros_Disponibles(*m_module, FunctionMain, {shown, viewWhere}),
                 confirmed);
        QCOMPARE(m_data->dialogs.requests().first().caption,
                 QStringLiteral("Delete available records"));
        QVERIFY(m_data->dialogs.requests().first().defaultIsOther);
        QCOMPARE(count(*m_module, "select count(*) from BdPpal"), left);
        // The blob rows follow their records; the others stay.
        QCOMPARE(count(*m_module, "select count(*) from BdBlobs where pFuncion = 1"), left);
        if (!warning.isEmpty())
            QCOMPARE(m_data->dialogs.last().text, warning);
        if (confirmed) {
            QCOMPARE(m_progress.caption, QStringLiteral("Deleting available records"));
            QCOMPARE(m_progress.maximum, shown);
            // One step for each deleted record: with 3 left of 5, two steps.
            QCOMPARE(m_progress.steps, 5 - left);
            // The event is suspended while rows go, and fired once afterwards.
            QCOMPARE(afterDeleteCalls, 1);
            QVERIFY(m_module->QryPpal.afterDelete);
        }
    }

private:
    std::unique_ptr<test::DataFolderFixture> m_data;
    TFormModuloDatos* m_module = nullptr;
    CountingProgress m_progress;
    ScopedService<ProgressReporter> m_progressScope{m_progress};
};

QTEST_GUILESS_MAIN(TestAvailableRecords)
#include "tst_available_records.moc"
