#pragma once

#include "engine/row_store.h"
#include "engine/table_schema.h"
#include "util/result.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

// A data set: the rows of a table or a query, a current row, and the browse / edit / insert
// states through which rows are changed. Rows are read whole when the data set opens (so no read
// lock is held on the file while the user browses) and written back one at a time, under the
// record lock of the table and with strict change detection.
//
// In grid mode a data set whose rows have an Id reads only the Ids of its rows when it opens, in
// the statement's order, and reads the rows themselves a block at a time as they are asked for,
// keeping a few blocks; it never holds every row. Without an Id it reads every row as usual.
namespace tovik::engine {

class Database;
class DataSet;
class DataSetNotifier;
class Session;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// What an error event answers: give up quietly (the failure then carries kDroppedQuietly), try
// again, or let the failure through.
enum class ErrorAction { Fail, Abort, Retry };

enum class FieldKind { Data, Lookup, Calculated };

struct Field {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    QString displayLabel;
    FieldKind kind = FieldKind::Data;
    bool readOnly = false;
    // Lookup: the value of resultField in lookupTable where lookupKeyField equals keyField here.
    QString lookupTable;
    QString keyField;
    QString lookupKeyField;
    QString lookupResultField;
    // Display text instead of the value (grids, exports); empty for the value's own text.
    std::function<QString(const QVariant&)> getText;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

using Bookmark = qint64; // the row's Id; 0 = none

// The handler events that an EventHold can hold back. The before-events are not among them: they
// decide whether a change may go ahead, so they cannot be put off until later.
enum class HeldEvent : unsigned { AfterScroll = 0x1, AfterPost = 0x2, AfterDelete = 0x4 };
Q_DECLARE_FLAGS(HeldEvents, HeldEvent)
Q_DECLARE_OPERATORS_FOR_FLAGS(HeldEvents)

// What a hold does with its events when it ends: drops them, fires each one that fell due while
// it held (once, however often it fell due), or fires every event it held even when none fell due
// (for a caller that changed the rows behind the data set's back). After-scroll fires only while
// the data set is open. Held notifications are sent only when due, in every mode but Drop.
enum class OnRelease { Drop, FireDue, FireAlways };

// Whether a hold also holds back the listeners' notifications that match its events
// (currentChanged, posted, deleted). Row-level notifications are never held: item models need
// every one of them to stay in step with the rows.
enum class HoldNotifications { No, Yes };

// Holds back chosen handler events of a data set for a scope and ends the hold on every path.
// Holds nest: an event goes to the innermost hold that holds it, and what that hold fires when it
// ends is held again by an outer hold of the same event. The handlers stay installed while held,
// so one assigned meanwhile is kept. A hold must not outlive its data set's destructor call; if
// it does, it simply does nothing.
class [[nodiscard]] EventHold {
public:
    EventHold() = default;
    EventHold(EventHold&& other) noexcept;
    EventHold& operator=(EventHold&& other) noexcept;
    EventHold(const EventHold&) = delete;
    EventHold& operator=(const EventHold&) = delete;
    ~EventHold() { release(m_atEnd); }

    bool isHolding() const { return m_dataSet != nullptr; }
    // The events that fell due while held (they stay readable after the hold ends).
    HeldEvents due() const { return m_handlersDue; }
    bool wasDue(HeldEvent event) const { return m_handlersDue.testFlag(event); }
    // What the hold does when it goes out of scope.
    void setOnRelease(OnRelease atEnd) { m_atEnd = atEnd; }
    // Ends the hold now and deals with its events as asked; later calls do nothing.
    void release(OnRelease how);

private:
    friend class DataSet;
    static std::size_t slot(HeldEvent event);
    void takeOver(EventHold& other) noexcept;

    DataSet* m_dataSet = nullptr;
    HeldEvents m_events;
    bool m_notifications = false;
    OnRelease m_atEnd = OnRelease::Drop;
    HeldEvents m_handlersDue;
    HeldEvents m_notificationsDue;
    std::array<int, 3> m_rows{-1, -1, -1}; // the row of the last notification held, per event
};

class DataSet {
public:
    explicit DataSet(Database& database);
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    QString objectName;

    // Events.
    std::function<Result<void>(DataSet&)> beforePost;
    std::function<void(DataSet&)> afterPost;
    std::function<Result<void>(DataSet&)> beforeDelete;
    std::function<void(DataSet&)> afterDelete;
    std::function<void(DataSet&)> afterScroll;
    using ErrorEvent = std::function<ErrorAction(DataSet&, const Failure&)>;
    ErrorEvent onEditError;
    ErrorEvent onDeleteError;
    ErrorEvent onPostError;
    std::function<QVariant(const DataSet&, const QString& field)> calculate;

    // The change notifications that any number of listeners can connect to.
    DataSetNotifier& notifier() const { return *m_notifier; }
    // Holds back the handler events given (and their notifications when asked) until the hold
    // returned ends; see EventHold.
    EventHold holdEvents(HeldEvents events, OnRelease atEnd = OnRelease::Drop,
                         HoldNotifications notifications = HoldNotifications::No);

    Database* database() const { return m_database; }
    Session& session() const;

    Result<void> open();
    void close();
    bool isOpen() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    Result<void> refresh(); // reads the rows again, keeping the current row when it still exists

    bool exclusive = false;
    bool copyOnAppend = false;

    // Grid mode (see above); a change takes effect at the next open or refresh.
    void setGridMode(bool on) { m_gridMode = on; }
    bool gridMode() const { return m_gridMode; }
    // The rows whose values are held in memory now: every row, or in grid mode the window.
    int fetchedRowCount() const { return m_rows.heldRowCount(); }
    // In grid mode, the last failure to read a block of rows (whose values then read as empty);
    // cleared by the next block read that works.
    const std::optional<Failure>& fetchFailure() const { return m_rows.fetchFailure(); }

    // Filters by expression text, such as "pFuncion = 12" or "fPrueba <> True".
    void setFilter(const QString& expression) { m_filter = expression; }
    const QString& filter() const { return m_filter; }
    void setFiltered(bool filtered) { m_filtered = filtered; }
    bool filtered() const { return m_filtered; }

    // Lookup and calculated fields are added before the data set opens.
    void addLookupField(Field field);
    void addCalculatedField(Field field);
    void setDisplayLabel(const QString& field, const QString& label);
    // The display text of a field (grids, listings) instead of its value's own text.
    void setFieldText(const QString& field, std::function<QString(const QVariant&)> getText);

    const QList<Field>& fields() const { return m_fields; }
    int fieldIndex(QStringView name) const;
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }
    const Field* field(QStringView name) const;

    // Navigation.
    int recordCount() const { return m_rows.count(); }
    Result<int> recordCountUnfiltered();
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_current; } // 0-based; -1 when empty
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);

    // The value of a field of the current row (or of the edit buffer while editing).
    QVariant value(QStringView name) const;
    QVariant value(int fieldIndex) const;
    QVariant valueAt(int row, int fieldIndex) const;
    QString text(QStringView name) const; // through the field's getText when it has one
    Result<void> setValue(QStringView name, const QVariant& value);

    // Changes.
    virtual bool isLive() const = 0;
    Result<void> edit();
    Result<void> insert();
    Result<void> append() { return insert(); }
    Result<void> post();
    void cancel();
    Result<void> remove();
    // The Id of the row last inserted by this data set.
    qint64 lastInsertId() const { return m_lastInsertId; }

    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});

    // Reads the row with this Id again through the data set's own statement (and filter) into
    // the rows already read, without running the whole statement again: replaced where it is,
    // appended when missing, dropped when the statement no longer gives it. The row becomes the
    // current one (when dropped, the one after it). Only while browsing.
    Result<void> reloadRow(qint64 id);
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark mark);

    // The table whose rows a live data set changes.
    virtual QString liveTable() const = 0;

protected:
    // The SELECT that reads the rows (already in SQLite's dialect) and the tables it needs.
    virtual Result<QString> selectSql() = 0;
    virtual QStringList tablesNeeded() const = 0;
    virtual Result<void> prepareOpen() { return {}; }

private:
    friend class Database;
    friend class EventHold;
    class RowsReset; // tells the listeners that the rows are read again, once however nested

    struct Column {
        QString name;
        QString originTable;
    };

    Result<void> load();
    // Grid mode: the Ids of the rows in the statement's order; none (no value) when some row
    // has no Id or shares one, so the rows must be read whole.
    Result<std::optional<std::vector<qint64>>> readKeys(sqlite3* db, const QString& sql) const;
    Result<std::vector<QVariantList>> fetchRows(const std::vector<qint64>& ids) const;
    // Grid mode: the first row in order that the locate keys select, found through SQL.
    std::optional<int> locateInStatement(const QStringList& names, const QVariantList& values,
                                         LocateOptions options,
                                         const std::function<bool(int)>& rowMatches);
    // The first row that matches, among the rows whose Id is a candidate when that is asked.
    std::optional<int> firstMatch(const std::function<bool(int)>& rowMatches,
                                  const std::function<bool(qint64)>& candidate = {}) const;
    // The SELECT of the rows with the filter applied when it is switched on.
    Result<QString> filteredSql();
    Result<void> attachTables();
    Result<void> buildFields(const QList<Column>& columns);
    Result<void> loadLookups();
    Result<void> lockCurrent();
    void unlockCurrent();
    Result<QVariantList> readStoredRow(qint64 id);
    bool sameRow(const QVariantList& stored, const QVariantList& cached) const;
    Result<void> writeRow();
    Result<void> handle(const ErrorEvent& event, const Failure& failure, bool& retry);
    // Runs the step until it succeeds or the error event stops asking for another try.
    Result<void> withRetries(const std::function<Result<void>()>& step, const ErrorEvent& event);
    // Locks the current row and checks that it is still what was read; unlocked on failure.
    Result<void> lockUnchangedCurrent();
    Result<void> deleteCurrentRow();
    void setCurrent(int row);
    void setState(DataSetState state);
    // Row changes that tell the listeners: appended at the end, erased, replaced in place.
    void appendRow(QVariantList row);
    void eraseRow(int row);
    void replaceRow(int row, QVariantList values);
    int rowOfBookmark(Bookmark mark) const;
    // Delivers an event to its innermost hold, else to the listeners and the handler.
    void raise(HeldEvent event, int row);
    void deliverNotification(HeldEvent event, int row);
    void deliverHandler(HeldEvent event);
    EventHold* innermostHold(HeldEvent event, bool notification) const;
    qint64 idOf(int row) const;
    const TableSchema* liveSchema() const;
    QString idFieldName() const;

    Database* m_database;
    DataSetState m_state = DataSetState::Inactive;
    QString m_filter;
    bool m_filtered = false;

    QList<Field> m_fields;
    QList<int> m_columnOfField; // the result column of each data field, -1 for the others
    QList<Field> m_extraFields; // lookup and calculated fields asked for before open
    QHash<QString, QString> m_labels;
    QHash<QString, std::function<QString(const QVariant&)>> m_texts;
    QHash<QString, QHash<QString, QVariant>> m_lookupValues; // field -> key text -> value
    int m_idColumn = -1;
    TableSchema m_liveSchema;

    RowStore m_rows; // values as stored, one list per row
    bool m_gridMode = false;
    QString m_gridSql; // the filtered statement whose rows the window reads
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;

    QVariantList m_buffer;
    QVariantList m_original;
    qint64 m_lockedId = 0;
    QString m_lockedTable;
    qint64 m_lastInsertId = 0;
    QString m_openTable; // the table this data set holds open

    std::unique_ptr<DataSetNotifier> m_notifier;
    std::vector<EventHold*> m_holds; // in the order they began; the last is the innermost
    int m_resetDepth = 0;
};

} // namespace tovik::engine
