/*
 * Checks which notifier signals and which event handlers a data set emits, in what order, and how
 * an EventHold from holdEvents changes when handlers run. Listener connects to every notifier
 * signal and writes each one down with the record count at that moment, so a test can compare the
 * whole sequence with an expected list. Each hold defers the HeldEvent kinds it names until the
 * hold is destroyed, moved or released, and its OnRelease value decides whether deferred handlers
 * are dropped, fired once if due or fired regardless. init gives every test function and data row
 * a fresh folder of sample tables.
 */
#include "engine/data_set_notifier.h"
#include "engine_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace tovik;
using namespace tovik::engine;
using namespace tovik::test;

namespace {

// One listener of a data set's notifier: writes down what it hears, with the number of rows the
// data set has at that moment, so the "about to" signals show the rows still as they were.
class Listener : public QObject {
public:
    explicit Listener(DataSet& dataSet)
        : m_dataSet(dataSet) {
        // Every connection uses this Listener as its context object, so Qt disconnects them when
        // the Listener is destroyed.
        const DataSetNotifier* n = &dataSet.notifier();
        connect(n, &DataSetNotifier::rowsAboutToBeReset, this, [this] { note("aboutReset"); });
        connect(n, &DataSetNotifier::rowsReset, this, [this] { note("reset"); });
        connect(n, &DataSetNotifier::rowAboutToBeInserted, this,
                [this](int row) { note("aboutInsert", row); });
        connect(n, &DataSetNotifier::rowInserted, this, [this](int row) { note("inserted", row); });
        connect(n, &DataSetNotifier::rowAboutToBeRemoved, this,
                [this](int row) { note("aboutRemove", row); });
        connect(n, &DataSetNotifier::rowRemoved, this, [this](int row) { note("removed", row); });
        connect(n, &DataSetNotifier::rowChanged, this, [this](int row) { note("changed", row); });
        connect(n, &DataSetNotifier::currentChanged, this,
                [this](int row) { note("current", row); });
        connect(n, &DataSetNotifier::posted, this, [this](int row) { note("posted", row); });
        connect(n, &DataSetNotifier::deleted, this, [this](int row) { note("deleted", row); });
        // State lines carry no row and no record count, so they compare equal to the kBrowse,
        // kEdit, kInsert and kInactive strings built the same way below.
        connect(n, &DataSetNotifier::stateChanged, this, [this](DataSetState state) {
            heard << QStringLiteral("state %1").arg(static_cast<int>(state));
        });
    }

    // Each test compares this list as a whole, so both the order and the number of signals matter.
    QStringList heard;

private:
    // -2 marks a signal that carries no row, so a row of -1 would still be written. For example,
    // rowChanged(1) on four records gives "changed 1 /4", and rowsReset on a closed data set gives
    // "reset /0".
    void note(const char* what, int row = -2) {
        QString line = QString::fromLatin1(what);
        if (row != -2)
            line += QStringLiteral(" %1").arg(row);
        // recordCount is read only while the data set is open. A closed one counts as 0, which is
        // why the close case expects "reset /0".
        heard << line +
                     QStringLiteral(" /%1").arg(m_dataSet.isOpen() ? m_dataSet.recordCount() : 0);
    }

    // Held by reference, so the Listener must not outlive the data set. In every test it is
    // declared after the data set and is therefore destroyed first.
    DataSet& m_dataSet;
};

// Changes the record with the Id through a session of its own, as another user would.
void changeElsewhere(const QString& folder, qint64 id, const QString& field,
                     const QVariant& value) {
    // A separate Session and Database over the same folder, so the change reaches the file without
    // passing through the data set under test.
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Other", folder);
    Table other(db, "BdPpal");
    // QVERIFY in a void helper returns from the helper only. The calling test is still marked as
    // failed.
    QVERIFY(other.open().ok());
    QVERIFY(other.locate("Id", {id}));
    QVERIFY(other.edit().ok());
    QVERIFY(other.setValue(field, value).ok());
    QVERIFY(other.post().ok());
}

// Built exactly as Listener's stateChanged lambda builds its lines, so the expected lists do not
// depend on the numeric values of the enum.
const QString kBrowse = QStringLiteral("state %1").arg(static_cast<int>(DataSetState::Browse));
const QString kEdit = QStringLiteral("state %1").arg(static_cast<int>(DataSetState::Edit));
const QString kInsert = QStringLiteral("state %1").arg(static_cast<int>(DataSetState::Insert));
const QString kInactive = QStringLiteral("state %1").arg(static_cast<int>(DataSetState::Inactive));

} // namespace

// Lets OnRelease be used as a QTest data column with addColumn and QFETCH.
Q_DECLARE_METATYPE(tovik::engine::OnRelease)

class TestDataSetEvents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void listenersSeeEachChange_data();
    void listenersSeeEachChange();
    void holdEnds_data();
    void holdEnds();
    void holdEndsOnEveryPath();
    void nestedHolds_data();
    void nestedHolds();
    void heldNotifications();
    void handlerInstalledDuringHoldIsKept();
    void holdOutlivingItsDataSet();

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

void TestDataSetEvents::init() {
    // The data tag is part of the folder name, so each data row starts from freshly filled sample
    // tables rather than from changes an earlier row made.
    m_folder = m_dir.path() + "/" + QString::fromLatin1(QTest::currentTestFunction()) +
               QString::fromLatin1(QTest::currentDataTag());
    QDir().mkpath(m_folder);
    fillSampleTables(m_folder);
}

void TestDataSetEvents::listenersSeeEachChange_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("groupOneOnly"); // filtered on pGrupo = 1: Alpha (Id 1), Ñandú (Id 4)
    QTest::addColumn<QStringList>("heard");
    // Rows: 0 Alpha, 1 bravo (current), 2 Charlie, 3 Ñandú.
    QTest::newRow("post of an edit")
        << "edit" << false << QStringList{kEdit, kBrowse, "changed 1 /4", "posted 1 /4"};
    // State signals come first, then the row signals. aboutInsert still sees 4 records, and
    // inserted sees 5 with the new row at index 4.
    QTest::newRow("post of an insert")
        << "insert" << false << QStringList{kInsert,         kBrowse,        "aboutInsert 4 /4",
                                            "inserted 4 /5", "current 4 /5", "posted 4 /5"};
    // A delete changes no state. The current row stays at index 1, which now holds Charlie, and
    // the count drops from 4 to 3 between aboutRemove and removed.
    QTest::newRow("delete") << "delete" << false
                            << QStringList{"aboutRemove 1 /4", "removed 1 /3", "current 1 /3",
                                           "deleted 1 /3"};
    // The first line comes from records.last() itself. After the last row is removed, the current
    // row steps back to index 2.
    QTest::newRow("delete of the last row")
        << "delete last" << false
        << QStringList{"current 3 /4", "aboutRemove 3 /4", "removed 3 /3", "current 2 /3",
                       "deleted 3 /3"};
    // Cancelling an insert that was never posted emits only the two state changes, with no row
    // signals.
    QTest::newRow("cancel of an insert") << "cancel" << false << QStringList{kInsert, kBrowse};
    QTest::newRow("refresh") << "refresh" << false
                             << QStringList{"aboutReset /4", "reset /4", "current 1 /4"};
    // aboutReset still sees the open set with 4 records, and reset comes after the state has
    // turned Inactive, so it counts 0.
    QTest::newRow("close") << "close" << false
                           << QStringList{"aboutReset /4", kInactive, "reset /0"};
    QTest::newRow("row read again in place")
        << "reload bravo" << false << QStringList{"changed 1 /4", "current 1 /4"};
    // Filtered: rows 0 Alpha, 1 Ñandú (current).
    QTest::newRow("row read again no longer matches")
        << "reload Alpha out" << true
        << QStringList{"aboutRemove 0 /2", "removed 0 /1", "current 0 /1"};
    // A row that comes to match the filter is added after the two rows already held, at index 2.
    QTest::newRow("row read again now matches")
        << "reload bravo in" << true
        << QStringList{"aboutInsert 2 /2", "inserted 2 /3", "current 2 /3"};
}

void TestDataSetEvents::listenersSeeEachChange() {
    QFETCH(QString, action);
    QFETCH(bool, groupOneOnly);
    QFETCH(QStringList, heard);
    test::SampleTable sample(m_folder);
    Table& records = sample.records;
    // The filter is always set but only applied when groupOneOnly is true, so the same fixture
    // serves both filtered and unfiltered rows.
    records.setFilter("pGrupo = 1");
    records.setFiltered(groupOneOnly);
    QVERIFY(records.open().ok());
    QVERIFY(records.moveTo(1));
    // The listeners are attached after open and moveTo(1), so neither of those events appears in
    // the heard lists.
    Listener first(records);
    Listener second(records);

    if (action == "edit") {
        QVERIFY(records.edit().ok());
        QVERIFY(records.setValue(u"sNombre", "Bravo").ok());
        QVERIFY(records.post().ok());
    } else if (action == "insert" || action == "cancel") {
        QVERIFY(records.append().ok());
        QVERIFY(records.setValue(u"sNombre", "Delta").ok());
        if (action == "cancel")
            records.cancel();
        else
            QVERIFY(records.post().ok());
    } else if (action == "delete") {
        QVERIFY(records.remove().ok());
    } else if (action == "delete last") {
        records.last();
        QVERIFY(records.remove().ok());
    } else if (action == "refresh") {
        QVERIFY(records.refresh().ok());
    } else if (action == "close") {
        records.close();
    } else if (action == "reload bravo") {
        // reloadRow takes the Id, not the row index: bravo is row 1 with Id 2.
        changeElsewhere(m_folder, 2, "mNotas", "read again");
        QVERIFY(records.reloadRow(2).ok());
        QCOMPARE(records.value(u"mNotas").toString(), QStringLiteral("read again"));
    } else if (action == "reload Alpha out") {
        changeElsewhere(m_folder, 1, "pGrupo", 2);
        QVERIFY(records.reloadRow(1).ok());
    } else if (action == "reload bravo in") {
        changeElsewhere(m_folder, 2, "pGrupo", 1);
        QVERIFY(records.reloadRow(2).ok());
    } else {
        QFAIL("unknown action");
    }
    // Both listeners must hear the identical sequence, so each signal reaches every listener
    // exactly once.
    QCOMPARE(first.heard, heard);
    QCOMPARE(second.heard, heard);
}

void TestDataSetEvents::holdEnds_data() {
    QTest::addColumn<int>("scrolls"); // how often the data set moves while held
    QTest::addColumn<OnRelease>("how");
    QTest::addColumn<int>("fired");
    // For example, "fire due once" scrolls three times under FireDue, yet the handler runs once.
    // "fire always, none due" runs it once even though nothing scrolled.
    QTest::newRow("drop") << 2 << OnRelease::Drop << 0;
    QTest::newRow("fire due once") << 3 << OnRelease::FireDue << 1;
    QTest::newRow("fire due, none due") << 0 << OnRelease::FireDue << 0;
    QTest::newRow("fire always, none due") << 0 << OnRelease::FireAlways << 1;
    QTest::newRow("fire always once") << 2 << OnRelease::FireAlways << 1;
}

void TestDataSetEvents::holdEnds() {
    QFETCH(int, scrolls);
    QFETCH(OnRelease, how);
    QFETCH(int, fired);
    test::SampleTable sample(m_folder);
    Table& records = sample.records;
    QVERIFY(records.open().ok());
    int scrolled = 0;
    // The handler counts calls, so a deferred handler that ran once per held scroll would show up
    // as more than one.
    records.afterScroll = [&](DataSet&) { ++scrolled; };
    // The spy proves that the hold defers only the handler and never the notifier's currentChanged
    // signal.
    QSignalSpy moves(&records.notifier(), &DataSetNotifier::currentChanged);
    {
        const EventHold hold = records.holdEvents(HeldEvent::AfterScroll, how);
        for (int i = 0; i < scrolls; ++i)
            records.next();
        QCOMPARE(scrolled, 0);
        // wasDue reports whether at least one held event occurred. With 0 scrolls it is false.
        QCOMPARE(hold.wasDue(HeldEvent::AfterScroll), scrolls > 0);
    }
    QCOMPARE(scrolled, fired);
    // The listeners were not held: they heard every move as it happened.
    QCOMPARE(moves.count(), scrolls);
    // Once the hold has ended, afterScroll runs at once. The test expects this even when the data
    // set is already on the first row, as in the rows with 0 scrolls.
    records.first();
    QCOMPARE(scrolled, fired + 1);
}

void TestDataSetEvents::holdEndsOnEveryPath() {
    test::SampleTable sample(m_folder);
    Table& records = sample.records;
    QVERIFY(records.open().ok());
    int posts = 0;
    records.afterPost = [&](DataSet&) { ++posts; };
    bool refuse = true;
    // Returning a failure from beforePost makes post() fail, which drives the early-return path of
    // editAndPost.
    records.beforePost = [&](DataSet&) -> Result<void> {
        return refuse ? fail("refused") : Result<void>();
    };
    // A routine that gives up half-way: the hold ends with it and nothing fires.
    const auto editAndPost = [&]() -> Result<void> {
        // The hold is released by its destructor on each return path of this lambda, including the
        // two early ones.
        const EventHold hold = records.holdEvents(HeldEvent::AfterPost, OnRelease::FireDue);
        if (auto edited = records.edit(); !edited)
            return edited;
        if (auto posted = records.post(); !posted) {
            records.cancel();
            return posted;
        }
        return {};
    };
    // On the first call the post is refused and cancelled, so no afterPost was due and the count
    // stays 0.
    QVERIFY(!editAndPost());
    QCOMPARE(posts, 0);
    refuse = false;
    QVERIFY(editAndPost().ok());
    QCOMPARE(posts, 1);
    // No hold is left behind: a plain post fires at once.
    QVERIFY(records.edit().ok());
    QVERIFY(records.post().ok());
    QCOMPARE(posts, 2);

    // A hold moved to another owner ends once, with its last owner.
    {
        // A default-constructed hold holds nothing until a hold is moved into it.
        EventHold outer;
        {
            EventHold first = records.holdEvents(HeldEvent::AfterPost, OnRelease::FireDue);
            QVERIFY(records.edit().ok());
            QVERIFY(records.post().ok());
            // After the move only outer holds. The moved-from first ends with nothing to release,
            // so posts stays 2 until outer leaves its scope and fires the due afterPost.
            outer = std::move(first);
            QVERIFY(!first.isHolding());
        }
        QCOMPARE(posts, 2);
        QVERIFY(outer.isHolding());
    }
    QCOMPARE(posts, 3);
}

void TestDataSetEvents::nestedHolds_data() {
    QTest::addColumn<OnRelease>("inner");
    QTest::addColumn<OnRelease>("outer");
    QTest::addColumn<int>("afterInner"); // scrolls fired once the inner hold ended
    QTest::addColumn<int>("afterOuter");
    // When the inner hold drops its events, the outer hold has nothing due, so both counts stay 0.
    QTest::newRow("inner drops, outer fires due")
        << OnRelease::Drop << OnRelease::FireDue << 0 << 0;
    // With FireDue the inner hold hands its due scroll to the outer hold, which still holds
    // AfterScroll. The scroll therefore fires only when the outer hold ends.
    QTest::newRow("inner fires into the outer")
        << OnRelease::FireDue << OnRelease::FireDue << 0 << 1;
    QTest::newRow("inner fires, outer drops") << OnRelease::FireDue << OnRelease::Drop << 0 << 0;
    // FireAlways on the outer hold runs afterScroll once even though the inner hold dropped the
    // scroll.
    QTest::newRow("outer fires always") << OnRelease::Drop << OnRelease::FireAlways << 0 << 1;
}

void TestDataSetEvents::nestedHolds() {
    QFETCH(OnRelease, inner);
    QFETCH(OnRelease, outer);
    QFETCH(int, afterInner);
    QFETCH(int, afterOuter);
    test::SampleTable sample(m_folder);
    Table& records = sample.records;
    QVERIFY(records.open().ok());
    int scrolled = 0;
    int posted = 0;
    records.afterScroll = [&](DataSet&) { ++scrolled; };
    records.afterPost = [&](DataSet&) { ++posted; };
    {
        const EventHold outerHold = records.holdEvents(HeldEvent::AfterScroll, outer);
        {
            // The inner hold holds the post too, which no outer hold holds.
            const EventHold innerHold =
                records.holdEvents(HeldEvent::AfterScroll | HeldEvent::AfterPost, inner);
            records.next();
            QVERIFY(records.edit().ok());
            QVERIFY(records.post().ok());
            QCOMPARE(posted, 0);
        }
        QCOMPARE(scrolled, afterInner);
        // No outer hold covers AfterPost, so the inner release runs it at once under FireDue and
        // loses it under Drop.
        QCOMPARE(posted, inner == OnRelease::Drop ? 0 : 1);
    }
    QCOMPARE(scrolled, afterOuter);
}

void TestDataSetEvents::heldNotifications() {
    test::SampleTable sample(m_folder);
    Table& records = sample.records;
    QVERIFY(records.open().ok());
    Listener listener(records);
    {
        // HoldNotifications::Yes also defers the notifier's currentChanged and deleted signals.
        // Only the row signals still pass through while the hold lasts.
        const EventHold hold = records.holdEvents(HeldEvent::AfterScroll | HeldEvent::AfterDelete,
                                                  OnRelease::FireDue, HoldNotifications::Yes);
        records.next();
        records.next();
        QVERIFY(records.remove().ok());
        // Row-level notifications are never held back.
        QCOMPARE(listener.heard, (QStringList{"aboutRemove 2 /4", "removed 2 /3"}));
    }
    // Each held notification once, with the current row and the row deleted.
    QCOMPARE(listener.heard,
             (QStringList{"aboutRemove 2 /4", "removed 2 /3", "current 2 /3", "deleted 2 /3"}));
}

void TestDataSetEvents::handlerInstalledDuringHoldIsKept() {
    test::SampleTable sample(m_folder);
    Table& records = sample.records;
    QVERIFY(records.open().ok());
    QStringList fired;
    records.afterScroll = [&](DataSet&) { fired << "old"; };
    {
        const EventHold hold = records.holdEvents(HeldEvent::AfterScroll, OnRelease::FireDue);
        // The handler run at release is the one installed at that moment, not the one in place
        // when the hold began, so "old" never appears.
        records.afterScroll = [&](DataSet&) { fired << "new"; };
        records.next();
    }
    records.next();
    QCOMPARE(fired, (QStringList{"new", "new"}));
}

void TestDataSetEvents::holdOutlivingItsDataSet() {
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", m_folder);
    EventHold hold;
    {
        // The Table lives only in this scope while the hold is kept outside it, so the data set is
        // destroyed first.
        Table records(db, "BdPpal");
        QVERIFY(records.open().ok());
        hold = records.holdEvents(HeldEvent::AfterScroll, OnRelease::FireAlways);
        QVERIFY(hold.isHolding());
    }
    // Destroying the data set ends the hold, so isHolding turns false without any call on the
    // hold.
    QVERIFY(!hold.isHolding());
    hold.release(OnRelease::FireAlways); // nothing left to fire into
}

// Runs the tests under a QCoreApplication, with no widgets needed.
QTEST_GUILESS_MAIN(TestDataSetEvents)
#include "tst_data_set_events.moc"
