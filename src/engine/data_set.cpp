/*
 * Holds the rows of a SQL statement for browsing and for editing one row at a time. open()
 * attaches the tables the statement reads and describes the fields from their schemas. It then
 * loads either every row or, in grid mode, only the Ids together with a function that fetches rows
 * by Id; refresh() reloads and returns to the bookmarked row. edit() and remove() lock the record
 * and require the stored row to equal the cached one, and post() writes inside an immediate
 * transaction, checks again, then reads the row back. EventHolds listed in m_holds defer
 * after-scroll, after-post and after-delete events until they are released.
 */
#include "engine/data_set.h"

#include "engine/data_set_notifier.h"
#include "engine/database.h"
#include "engine/engine_codes.h"
#include "engine/sql_dialect.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <unordered_set>

namespace tovik::engine {

namespace {

// Every row the statement gives, each as its column values.
Result<std::vector<QVariantList>> readRows(sqlite3* db, Statement& statement,
                                           std::size_t expected = 0) {
    const int columns = statement.columnCount();
    std::vector<QVariantList> rows;
    // `expected` only reserves room; fetchRows passes the number of Ids it asked for.
    rows.reserve(expected);
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(statement.column(c));
        rows.push_back(std::move(row));
    }
    // The loop stops on any code other than SQLITE_ROW. Only SQLITE_DONE means every row was read;
    // any other code fails with the connection's message and returns no rows.
    if (rc != SQLITE_DONE)
        return sqliteFailure(db, rc, QStringLiteral("The rows could not be read:"));
    return rows;
}

// Tables named with the "main." prefix are treated as in-memory tables: open() takes no open hold
// for them, attachTables reads no schema, and lockCurrent takes no record lock.
bool isMemoryTable(const QString& table) {
    return table.startsWith(QStringLiteral("main."));
}

// For "main.Items" this gives "main." followed by the quoted "Items", since mid(5) skips the five
// prefix characters; any other name goes through attachedTable.
QString qualified(const QString& table) {
    if (isMemoryTable(table))
        return QStringLiteral("main.") + sqlIdentifier(table.mid(5));
    return attachedTable(table);
}

FieldType typeFromDeclaration(const char* declared) {
    // A null declared type (an expression column) becomes an empty string. The checks then run in
    // order: INT gives Integer, BLOB gives Blob, and REAL/FLOA/DOUB/NUM give Float, so "BIGINT" is
    // Integer and "NUMERIC" is Float; everything else is Memo.
    const QString type = QString::fromLatin1(declared ? declared : "").toUpper();
    if (type.contains(QStringLiteral("INT")))
        return FieldType::Integer;
    if (type.contains(QStringLiteral("BLOB")))
        return FieldType::Blob;
    if (type.contains(QStringLiteral("REAL")) || type.contains(QStringLiteral("FLOA")) ||
        type.contains(QStringLiteral("DOUB")) || type.contains(QStringLiteral("NUM")))
        return FieldType::Float;
    return FieldType::Memo;
}

FieldDef definitionOf(const Field& field) {
    return FieldDef{field.name, field.type, field.size, field.displayLabel, false};
}

// Null equals only null. Otherwise a byte array on either side compares as bytes, a string on
// either side compares as text, and other values use QVariant equality; for example a stored
// integer 5 and a cached text "5" compare as "5" == "5".
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

// A null or invalid wanted value matches only a null actual. Text on either side compares as
// strings, whole or as a prefix with partialKey, case-insensitive when asked. Then bools, doubles
// on either side and date-times are compared, and finally both values as 64-bit integers; wanted 3
// against an actual double 3.0 compares 3.0 == 3.0 and matches.
bool matches(const QVariant& actual, const QVariant& wanted, LocateOptions options) {
    if (wanted.isNull() || !wanted.isValid())
        return actual.isNull();
    if (actual.isNull())
        return false;
    const int type = wanted.typeId();
    if (type == QMetaType::QString || actual.typeId() == QMetaType::QString) {
        const QString a = actual.toString();
        const QString w = wanted.toString();
        const Qt::CaseSensitivity cs =
            options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return options.partialKey ? a.startsWith(w, cs) : a.compare(w, cs) == 0;
    }
    if (type == QMetaType::Bool)
        return actual.toBool() == wanted.toBool();
    if (type == QMetaType::Double || actual.typeId() == QMetaType::Double)
        return actual.toDouble() == wanted.toDouble();
    if (type == QMetaType::QDateTime)
        return actual.toDateTime() == wanted.toDateTime();
    return actual.toLongLong() == wanted.toLongLong();
}

} // namespace

// Between the first constructor and the last destructor of nested resets the listeners know the
// rows are being read again; they hear "about to" once and "reset" once.
class DataSet::RowsReset {
public:
    explicit RowsReset(DataSet& dataSet)
        : m_dataSet(dataSet) {
        // m_resetDepth counts the resets alive, and only the step from 0 to 1 emits. While it is
        // above zero, appendRow, eraseRow and replaceRow stay silent, because the reset signal
        // covers their changes.
        if (m_dataSet.m_resetDepth++ == 0)
            Q_EMIT m_dataSet.m_notifier->rowsAboutToBeReset();
    }
    ~RowsReset() {
        if (--m_dataSet.m_resetDepth == 0)
            Q_EMIT m_dataSet.m_notifier->rowsReset();
    }
    RowsReset(const RowsReset&) = delete;
    RowsReset& operator=(const RowsReset&) = delete;

private:
    DataSet& m_dataSet;
};

EventHold::EventHold(EventHold&& other) noexcept {
    takeOver(other);
}

EventHold& EventHold::operator=(EventHold&& other) noexcept {
    if (this != &other) {
        // The hold this object already had is released first, as its own atEnd says, before it
        // takes over the other's events.
        release(m_atEnd);
        takeOver(other);
    }
    return *this;
}

void EventHold::takeOver(EventHold& other) noexcept {
    // The moved-from hold loses its data set, so its own release or destruction does nothing. Its
    // entry in m_holds is swapped for this address, which keeps the hold at the same nesting
    // position.
    m_dataSet = std::exchange(other.m_dataSet, nullptr);
    m_events = other.m_events;
    m_notifications = other.m_notifications;
    m_atEnd = other.m_atEnd;
    m_handlersDue = other.m_handlersDue;
    m_notificationsDue = other.m_notificationsDue;
    m_rows = other.m_rows;
    if (m_dataSet)
        std::replace(m_dataSet->m_holds.begin(), m_dataSet->m_holds.end(), &other, this);
}

// Maps each event to its index in m_rows, where a held notification keeps its row until release.
std::size_t EventHold::slot(HeldEvent event) {
    switch (event) {
    case HeldEvent::AfterScroll:
        return 0;
    case HeldEvent::AfterPost:
        return 1;
    case HeldEvent::AfterDelete:
        break;
    }
    return 2;
}

void EventHold::release(OnRelease how) {
    DataSet* dataSet = std::exchange(m_dataSet, nullptr);
    if (!dataSet)
        return;
    // Unregistering comes first, so the deliveries below see only the outer holds; Drop discards
    // everything this hold gathered.
    std::erase(dataSet->m_holds, this);
    if (how == OnRelease::Drop)
        return;
    // Delivered again rather than called: an outer hold of the same event takes it over.
    for (const HeldEvent event :
         {HeldEvent::AfterScroll, HeldEvent::AfterPost, HeldEvent::AfterDelete}) {
        if (!m_events.testFlag(event))
            continue;
        if (m_notificationsDue.testFlag(event)) {
            const bool scroll = event == HeldEvent::AfterScroll;
            // A held scroll is delivered with the row current now, and only while the data set is
            // open. Post and delete are delivered with the row saved when they were held.
            if (!scroll || dataSet->isOpen())
                dataSet->deliverNotification(event,
                                             scroll ? dataSet->recNo() : m_rows[slot(event)]);
        }
        if (how == OnRelease::FireAlways || m_handlersDue.testFlag(event))
            dataSet->deliverHandler(event);
    }
}

DataSet::DataSet(Database& database)
    : m_database(&database)
    , m_notifier(std::make_unique<DataSetNotifier>()) {
    database.enrol(this);
}

DataSet::~DataSet() {
    // Holds still alive are detached before close(), so their later release or destruction finds
    // no data set and delivers nothing.
    for (EventHold* hold : m_holds)
        hold->m_dataSet = nullptr;
    m_holds.clear();
    close();
    if (m_database)
        m_database->leave(this);
}

Session& DataSet::session() const {
    return m_database->session();
}

Result<void> DataSet::open() {
    // Opening an open data set succeeds without reloading. The order is: connect, prepareOpen,
    // attach the tables, take the open hold, then load within one reset. A failed load closes
    // again, which releases the hold.
    if (isOpen())
        return {};
    if (!m_database)
        return fail(QStringLiteral("The data set has no database."), kFolderError);
    if (auto connected = m_database->open(); !connected)
        return connected;
    if (auto prepared = prepareOpen(); !prepared)
        return prepared;
    if (auto attached = attachTables(); !attached)
        return attached;

    const QString table = liveTable();
    // Only a named, non-memory table takes the session's open hold (with `exclusive`); it is
    // remembered in m_openTable so close() releases the same name.
    if (!table.isEmpty() && !isMemoryTable(table)) {
        if (auto held = session().acquireOpen(table, exclusive); !held)
            return held;
        m_openTable = table;
    }
    {
        const RowsReset reset(*this);
        // Clearing the fields makes load() build them again from the statement's columns.
        m_fields.clear();
        if (auto loaded = load(); !loaded) {
            close();
            return loaded;
        }
        setState(DataSetState::Browse);
    }
    // The first row becomes current, or -1 when there are none. This happens after the reset ends,
    // so listeners already have the rows when after-scroll arrives.
    setCurrent(m_rows.isEmpty() ? -1 : 0);
    return {};
}

void DataSet::close() {
    // Cancelling pending edits also releases the record lock.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        cancel();
    // No virtual call here: close() also runs from the destructor.
    if (!m_openTable.isEmpty()) {
        session().releaseOpen(m_openTable);
        m_openTable.clear();
    }
    std::optional<RowsReset> reset;
    // A reset is emitted only when there is something to reset, either an active state or cached
    // rows. Closing an already closed, empty data set is silent.
    if (m_state != DataSetState::Inactive || !m_rows.isEmpty())
        reset.emplace(*this);
    m_rows.clear();
    m_gridSql.clear();
    m_lookupValues.clear();
    m_current = -1;
    m_bof = m_eof = true;
    setState(DataSetState::Inactive);
}

Result<void> DataSet::attachTables() {
    // Attaches every table the statement and the lookup fields read. An empty or in-memory live
    // table leaves m_liveSchema empty, which liveSchema() then reports as null.
    for (const QString& table : tablesNeeded()) {
        if (auto attached = m_database->attach(table); !attached)
            return attached;
    }
    for (const Field& field : m_extraFields) {
        if (field.kind != FieldKind::Lookup)
            continue;
        if (auto attached = m_database->attach(field.lookupTable); !attached)
            return attached;
    }
    const QString table = liveTable();
    m_liveSchema = TableSchema();
    if (table.isEmpty())
        return {};
    if (!isMemoryTable(table)) {
        Result<TableSchema> schema = session().schemaOf(table);
        if (!schema)
            return schema.failure();
        m_liveSchema = std::move(schema.value());
    }
    return {};
}

Result<QString> DataSet::filteredSql() {
    Result<QString> sql = selectSql();
    // The filter applies only when m_filtered is set and the filter text is not blank. The
    // translated condition then wraps the statement as SELECT * FROM (<statement>) WHERE
    // (<condition>).
    if (!sql || !m_filtered || m_filter.trimmed().isEmpty())
        return sql;
    Result<QString> condition = translateCondition(m_filter);
    if (!condition)
        return condition.failure();
    return QStringLiteral("SELECT * FROM (%1) WHERE (%2)").arg(*sql, *condition);
}

Result<void> DataSet::load() {
    Result<QString> filtered = filteredSql();
    if (!filtered)
        return filtered.failure();
    const QString& text = *filtered;
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    Result<Statement> statement = Statement::prepare(*db, text);
    if (!statement)
        return statement.failure();

    const int columns = statement->columnCount();
    // Fields are built only when m_fields is empty. open() clears them and refresh() does not, so
    // a refresh keeps the fields already described.
    if (m_fields.isEmpty()) {
        QList<Column> described;
        for (int c = 0; c < columns; ++c) {
            const char* origin = sqlite3_column_table_name(statement->handle(), c);
            described.append(
                Column{statement->columnName(c), QString::fromUtf8(origin ? origin : "")});
        }
        if (auto built = buildFields(described); !built)
            return built;
        // Declared types of columns that no table of ours describes.
        for (int f = 0; f < m_fields.size(); ++f) {
            const int c = m_columnOfField.at(f);
            // Only Memo fields, the default when no schema named the column, of a result without a
            // live schema take the declared type here.
            if (c >= 0 && m_fields[f].type == FieldType::Memo && !liveSchema())
                m_fields[f].type =
                    typeFromDeclaration(sqlite3_column_decltype(statement->handle(), c));
        }
    }

    m_gridSql.clear();
    // Grid mode needs an Id column. When readKeys gives no list because an Id is not an integer or
    // is repeated, every row is read below instead.
    if (m_gridMode && m_idColumn >= 0) {
        Result<std::optional<std::vector<qint64>>> keys = readKeys(*db, text);
        if (!keys)
            return keys.failure();
        if (keys->has_value()) {
            // m_gridSql is kept only in this branch; fetchRows and locateInStatement query through
            // it, and holdsKeysOnly is what tells locate to use them.
            m_gridSql = text;
            m_rows.holdKeys(std::move(**keys), m_idColumn,
                            [this](const std::vector<qint64>& ids) { return fetchRows(ids); });
            return loadLookups();
        }
    }

    Result<std::vector<QVariantList>> rows = readRows(*db, *statement);
    if (!rows)
        return rows.failure();
    m_rows.holdAll(std::move(*rows), m_idColumn);
    return loadLookups();
}

Result<std::optional<std::vector<qint64>>> DataSet::readKeys(sqlite3* db,
                                                             const QString& sql) const {
    const QString id = sqlIdentifier(idFieldName());
    // "SELECT * ..." is asked for its Id alone, so that SQLite can answer from an index that
    // holds the sort key instead of reading every whole row (which it does through a subquery
    // around the statement). Where that does not prepare (an Id of two tables), the subquery:
    // without an ORDER BY of its own, SQLite gives its rows in the statement's order.
    static const QRegularExpression selectAll(QStringLiteral("^\\s*SELECT\\s+\\*\\s"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch all = selectAll.match(sql);
    // Starts as a failure, so that when the statement does not begin with SELECT *, the subquery
    // form below is tried.
    Result<Statement> statement = fail(QString());
    if (all.hasMatch())
        statement = Statement::prepare(
            db, QStringLiteral("SELECT %1 %2").arg(id, sql.mid(all.capturedEnd())));
    if (!statement)
        statement = Statement::prepare(db, QStringLiteral("SELECT %1 FROM (%2)").arg(id, sql));
    if (!statement)
        return statement.failure();
    std::vector<qint64> ids;
    int rc;
    while ((rc = statement->step()) == SQLITE_ROW) {
        // An Id that is not an integer (null or text, for example) means the rows cannot be keyed.
        // The empty optional tells load() to read every row instead.
        if (sqlite3_column_type(statement->handle(), 0) != SQLITE_INTEGER)
            return std::optional<std::vector<qint64>>();
        ids.push_back(sqlite3_column_int64(statement->handle(), 0));
    }
    if (rc != SQLITE_DONE)
        return sqliteFailure(db, rc, QStringLiteral("The rows could not be read:"));
    // Rows are found again by their Id, so each Id must name one row.
    std::vector<qint64> sorted = ids;
    // Ids 4, 2, 4 sort to 2, 4, 4, and adjacent_find finds the repeated pair.
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return std::optional<std::vector<qint64>>();
    return std::optional<std::vector<qint64>>(std::move(ids));
}

Result<std::vector<QVariantList>> DataSet::fetchRows(const std::vector<qint64>& ids) const {
    // No Ids gives no rows without touching the connection. Otherwise there is one placeholder per
    // Id, so three Ids give IN (?,?,?) with the Ids bound to 1..3. Rows come back as the statement
    // gives them, which need not follow the order of `ids`.
    if (ids.empty())
        return std::vector<QVariantList>();
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    const QString sql =
        QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (%3)")
            .arg(m_gridSql, sqlIdentifier(idFieldName()),
                 QStringList(static_cast<qsizetype>(ids.size()), QStringLiteral("?"))
                     .join(QLatin1Char(',')));
    Result<Statement> statement = Statement::prepare(*db, sql);
    if (!statement)
        return statement.failure();
    for (std::size_t i = 0; i < ids.size(); ++i)
        statement->bind(static_cast<int>(i) + 1, ids[i]);
    return readRows(*db, *statement, ids.size());
}

QString DataSet::idFieldName() const {
    // Data fields come first, one per result column, so the column is also the field index.
    return m_idColumn >= 0 ? m_fields.at(m_idColumn).name : QString();
}

const TableSchema* DataSet::liveSchema() const {
    // A schema with no fields counts as none, so in-memory and table-less data sets report null.
    return m_liveSchema.fields.isEmpty() ? nullptr : &m_liveSchema;
}

Result<void> DataSet::buildFields(const QList<Column>& columns) {
    // Each result column becomes a Memo field, typed from its origin table's schema when that
    // table is attached, otherwise from the live schema. Extra fields follow with column -1, and
    // stored labels and text functions are applied by lower-cased name.
    m_fields.clear();
    m_columnOfField.clear();
    m_idColumn = -1;
    for (int c = 0; c < columns.size(); ++c) {
        const Column& column = columns.at(c);
        Field field;
        field.name = column.name;
        field.type = FieldType::Memo;
        const TableSchema* schema = nullptr;
        TableSchema originSchema;
        if (!column.originTable.isEmpty() && session().isAttached(column.originTable)) {
            // A schema that cannot be read leaves originSchema empty, so the field stays Memo
            // instead of failing the load.
            if (Result<TableSchema> s = session().schemaOf(column.originTable))
                originSchema = std::move(s.value());
            schema = &originSchema;
        } else if (liveSchema()) {
            schema = liveSchema();
        }
        if (schema) {
            if (const FieldDef* def = schema->field(column.name)) {
                field.type = def->type;
                field.size = def->size;
                field.displayLabel = def->displayLabel;
            }
        }
        // Any AutoInc field takes the Id role, the last one if there are several, even over an
        // earlier column named Id. Without one, the first column named Id in any case does.
        if (field.type == FieldType::AutoInc ||
            (m_idColumn < 0 && column.name.compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0))
            m_idColumn = c;
        m_fields.append(field);
        m_columnOfField.append(c);
    }
    for (const Field& extra : m_extraFields) {
        m_fields.append(extra);
        m_columnOfField.append(-1);
    }
    for (Field& field : m_fields) {
        const auto label = m_labels.constFind(field.name.toLower());
        if (label != m_labels.constEnd())
            field.displayLabel = *label;
        const auto text = m_texts.constFind(field.name.toLower());
        if (text != m_texts.constEnd())
            field.getText = *text;
    }
    return {};
}

Result<void> DataSet::loadLookups() {
    // For each lookup field, the whole lookup table's key and result columns are read into a hash
    // keyed by the key's text. value() and valueAt() then answer by the key field's text; a key
    // repeated in the table keeps the last row read.
    m_lookupValues.clear();
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    for (const Field& field : m_extraFields) {
        if (field.kind != FieldKind::Lookup)
            continue;
        Result<Statement> statement = Statement::prepare(
            *db, QStringLiteral("SELECT %1, %2 FROM %3")
                     .arg(sqlIdentifier(field.lookupKeyField),
                          sqlIdentifier(field.lookupResultField), qualified(field.lookupTable)));
        if (!statement)
            return statement.failure();
        QHash<QString, QVariant> values;
        while (statement->step() == SQLITE_ROW)
            values.insert(statement->column(0).toString(), statement->column(1));
        m_lookupValues.insert(field.name, values);
    }
    return {};
}

Result<void> DataSet::refresh() {
    if (!isOpen())
        return {};
    // Pending edits are cancelled first, so the reload shows the stored rows.
    if (m_state != DataSetState::Browse)
        cancel();
    const Bookmark mark = bookmark();
    int row = m_current;
    {
        const RowsReset reset(*this);
        if (auto loaded = load(); !loaded)
            return loaded;
        // The current row is valid again before the listeners hear of the new rows.
        const int marked = rowOfBookmark(mark);
        // The row is found again by bookmark. If it is gone, the old index clamps into range: row
        // 7 of a result that now has 5 rows becomes 4, and an empty result gives -1.
        row = marked >= 0 ? marked : m_rows.isEmpty() ? -1 : std::clamp(row, 0, recordCount() - 1);
        m_current = row;
        m_bof = m_eof = m_rows.isEmpty();
    }
    setCurrent(row);
    return {};
}

Result<int> DataSet::recordCountUnfiltered() {
    // Counts the statement's rows without the filter, by wrapping selectSql() in count(*).
    Result<QString> sql = selectSql();
    if (!sql)
        return sql.failure();
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    Result<QVariant> count = queryValue(*db, QStringLiteral("SELECT count(*) FROM (%1)").arg(*sql),
                                        {}, QStringLiteral("The records could not be counted:"));
    if (!count)
        return count.failure();
    return count->toInt();
}

void DataSet::addLookupField(Field field) {
    // Lookup and calculated fields are read-only and join m_fields after the data fields only when
    // the fields are next built.
    field.kind = FieldKind::Lookup;
    field.readOnly = true;
    m_extraFields.append(std::move(field));
}

void DataSet::addCalculatedField(Field field) {
    field.kind = FieldKind::Calculated;
    field.readOnly = true;
    m_extraFields.append(std::move(field));
}

void DataSet::setFieldText(const QString& field, std::function<QString(const QVariant&)> getText) {
    // Stored by lower-cased name, so buildFields applies it to fields built later; fields already
    // built take it at once.
    m_texts.insert(field.toLower(), getText);
    for (Field& f : m_fields) {
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            f.getText = getText;
    }
}

void DataSet::setDisplayLabel(const QString& field, const QString& label) {
    // Works as setFieldText does, but for the display label.
    m_labels.insert(field.toLower(), label);
    for (Field& f : m_fields) {
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            f.displayLabel = label;
    }
}

int DataSet::fieldIndex(QStringView name) const {
    // A case-insensitive linear search where the first match wins; an unknown name gives -1.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const Field* DataSet::field(QStringView name) const {
    const int at = fieldIndex(name);
    return at < 0 ? nullptr : &m_fields.at(at);
}

EventHold DataSet::holdEvents(HeldEvents events, OnRelease atEnd, HoldNotifications notifications) {
    // Holds nest in the order they are created: the last one registered in m_holds is the
    // innermost.
    EventHold hold;
    hold.m_dataSet = this;
    hold.m_events = events;
    hold.m_atEnd = atEnd;
    hold.m_notifications = notifications == HoldNotifications::Yes;
    m_holds.push_back(&hold);
    return hold; // a move, if any, re-registers the hold under its new address
}

EventHold* DataSet::innermostHold(HeldEvent event, bool notification) const {
    // Searches from the newest hold back. For a notification only holds that also hold
    // notifications count, so a hold of handlers alone lets listeners hear the event at once.
    for (auto it = m_holds.rbegin(); it != m_holds.rend(); ++it) {
        EventHold* hold = *it;
        if (hold->m_events.testFlag(event) && (!notification || hold->m_notifications))
            return hold;
    }
    return nullptr;
}

void DataSet::deliverNotification(HeldEvent event, int row) {
    // A held notification only records that it is due and its row. A later one of the same event
    // overwrites the row, so release delivers the last row.
    if (EventHold* hold = innermostHold(event, true)) {
        hold->m_notificationsDue |= event;
        hold->m_rows[EventHold::slot(event)] = row;
        return;
    }
    switch (event) {
    case HeldEvent::AfterScroll:
        Q_EMIT m_notifier->currentChanged(row);
        break;
    case HeldEvent::AfterPost:
        Q_EMIT m_notifier->posted(row);
        break;
    case HeldEvent::AfterDelete:
        Q_EMIT m_notifier->deleted(row);
        break;
    }
}

void DataSet::deliverHandler(HeldEvent event) {
    // A held handler is only marked due. The after-scroll handler runs only while the data set is
    // open.
    if (EventHold* hold = innermostHold(event, false)) {
        hold->m_handlersDue |= event;
        return;
    }
    switch (event) {
    case HeldEvent::AfterScroll:
        if (afterScroll && isOpen())
            afterScroll(*this);
        break;
    case HeldEvent::AfterPost:
        if (afterPost)
            afterPost(*this);
        break;
    case HeldEvent::AfterDelete:
        if (afterDelete)
            afterDelete(*this);
        break;
    }
}

void DataSet::raise(HeldEvent event, int row) {
    // The listeners first, so a handler that looks at a window finds it up to date.
    deliverNotification(event, row);
    deliverHandler(event);
}

void DataSet::setState(DataSetState state) {
    // Emits stateChanged only on a real change.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT m_notifier->stateChanged(state);
}

void DataSet::appendRow(QVariantList row) {
    const int at = recordCount();
    // Insertion signals are skipped inside a reset, whose own signal covers them.
    const bool tell = m_resetDepth == 0;
    if (tell)
        Q_EMIT m_notifier->rowAboutToBeInserted(at);
    m_rows.append(std::move(row));
    if (tell)
        Q_EMIT m_notifier->rowInserted(at);
}

void DataSet::eraseRow(int row) {
    const bool tell = m_resetDepth == 0;
    if (tell)
        Q_EMIT m_notifier->rowAboutToBeRemoved(row);
    // With current 5, erasing row 3 gives 4. With current 3 of 4 rows, erasing row 3 leaves 3
    // rows, so 3 >= 3 and the current row moves back to 2.
    m_rows.erase(row);
    // The current row stays on its record, or on a valid row, before anyone looks at it.
    if (m_current > row || m_current >= recordCount())
        --m_current;
    m_bof = m_eof = m_rows.isEmpty();
    if (tell)
        Q_EMIT m_notifier->rowRemoved(row);
}

void DataSet::replaceRow(int row, QVariantList values) {
    m_rows.replace(row, std::move(values));
    if (m_resetDepth == 0)
        Q_EMIT m_notifier->rowChanged(row);
}

void DataSet::setCurrent(int row) {
    // bof and eof are both set only by emptiness here; the movement methods below set their own
    // flag afterwards.
    m_current = row;
    m_bof = m_eof = m_rows.isEmpty();
    if (isOpen())
        raise(HeldEvent::AfterScroll, row);
}

void DataSet::first() {
    setCurrent(m_rows.isEmpty() ? -1 : 0);
    // setCurrent clears bof unless there are no rows, so first() sets it afterwards; last() does
    // the same for eof.
    m_bof = true;
}

void DataSet::last() {
    setCurrent(recordCount() - 1);
    m_eof = true;
}

void DataSet::next() {
    // At the last row next() only sets eof and raises nothing, and prior() does the same with bof
    // at row 0 or -1.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    setCurrent(m_current + 1);
}

void DataSet::prior() {
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    setCurrent(m_current - 1);
}

bool DataSet::moveTo(int row) {
    if (row < 0 || row >= recordCount())
        return false;
    setCurrent(row);
    return true;
}

QVariant DataSet::value(QStringView name) const {
    const int at = fieldIndex(name);
    return at < 0 ? QVariant() : value(at);
}

QVariant DataSet::value(int fieldIndex) const {
    // Lookup fields answer through the lookup hash by the key field's text, and calculated fields
    // through `calculate`. Data fields come from the edit buffer while editing or inserting,
    // otherwise from the current row, converted by fromStorage; with no current row the value is
    // null.
    if (fieldIndex < 0 || fieldIndex >= m_fields.size())
        return {};
    const Field& f = m_fields.at(fieldIndex);
    if (f.kind == FieldKind::Lookup) {
        const QVariant key = value(f.keyField);
        return key.isNull()
                   ? QVariant()
                   : fromStorage(f.type, m_lookupValues.value(f.name).value(key.toString()));
    }
    if (f.kind == FieldKind::Calculated)
        return calculate ? calculate(*this, f.name) : QVariant();
    const int column = m_columnOfField.at(fieldIndex);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return fromStorage(f.type, m_buffer.value(column));
    if (m_current < 0)
        return {};
    return fromStorage(f.type, m_rows.row(m_current).value(column));
}

QVariant DataSet::valueAt(int row, int fieldIndex) const {
    // Reads any row, never the edit buffer. A lookup key is read from the same row by a recursive
    // call.
    if (row < 0 || row >= recordCount() || fieldIndex < 0 || fieldIndex >= m_fields.size())
        return {};
    const Field& f = m_fields.at(fieldIndex);
    const int column = m_columnOfField.at(fieldIndex);
    if (column >= 0)
        return fromStorage(f.type, m_rows.row(row).value(column));
    if (f.kind == FieldKind::Lookup) {
        const QVariant key = valueAt(row, this->fieldIndex(f.keyField));
        return key.isNull()
                   ? QVariant()
                   : fromStorage(f.type, m_lookupValues.value(f.name).value(key.toString()));
    }
    return {}; // a calculated field is computed for the current row only
}

QString DataSet::text(QStringView name) const {
    const Field* f = field(name);
    if (!f)
        return {};
    const QVariant v = value(name);
    // getText, when set, formats the value; otherwise QVariant's own string conversion is used.
    return f->getText ? f->getText(v) : v.toString();
}

Result<void> DataSet::setValue(QStringView name, const QVariant& value) {
    // Writes only into the edit buffer, converted to its storage form by the field's definition;
    // the table changes only at post(). Lookup, calculated and read-only fields are refused.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return fail(QStringLiteral("The data set is not being edited."), kDataSetState);
    const int at = fieldIndex(name);
    if (at < 0)
        return fail(QStringLiteral("The field %1 does not exist.").arg(name), kSqlError);
    const Field& f = m_fields.at(at);
    if (f.kind != FieldKind::Data || f.readOnly)
        return fail(QStringLiteral("The field %1 cannot be changed.").arg(name), kNoWriteAccess);
    m_buffer[m_columnOfField.at(at)] = toStorage(definitionOf(f), value);
    return {};
}

qint64 DataSet::idOf(int row) const {
    // Without an Id column every row's Id is 0.
    return m_idColumn < 0 ? 0 : m_rows.idOf(row);
}

Bookmark DataSet::bookmark() const {
    // A bookmark of 0 means no row. With an Id column the bookmark is the row's Id; otherwise it
    // is the row index plus one, so row 0 gives 1 and 0 stays free.
    if (m_current < 0)
        return 0;
    return m_idColumn >= 0 ? idOf(m_current) : m_current + 1;
}

int DataSet::rowOfBookmark(Bookmark mark) const {
    if (mark == 0)
        return -1;
    // This undoes the index form of bookmark(): bookmark 3 gives row 2, and bookmark 6 with 5 rows
    // gives -1. An Id bookmark is looked up in the row store.
    if (m_idColumn < 0)
        return mark <= recordCount() ? static_cast<int>(mark - 1) : -1;
    return m_rows.indexOf(mark);
}

bool DataSet::gotoBookmark(Bookmark mark) {
    const int row = rowOfBookmark(mark);
    if (row < 0)
        return false;
    setCurrent(row);
    return true;
}

bool DataSet::locate(const QString& fields, const QVariantList& values, LocateOptions options) {
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Names are split on ';' with empty parts skipped and must pair one to one with the values. A
    // count mismatch, an unknown field or a closed data set finds nothing; otherwise the found row
    // becomes current.
    if (names.isEmpty() || names.size() != values.size() || !isOpen())
        return false;
    struct Key {
        int field;
        int column;
        QVariant wanted;
        bool text; // compared as stored text, without converting every row
    };
    QList<Key> keys;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int at = fieldIndex(names.at(i).trimmed());
        if (at < 0)
            return false;
        const FieldType type = m_fields.at(at).type;
        // A key takes the direct text path only when the field holds text and the wanted value is
        // a string; every other key goes through matches().
        const bool textField = type == FieldType::String || type == FieldType::Memo;
        const QVariant& wanted = values.at(i);
        keys.append(Key{at, m_columnOfField.at(at), wanted,
                        textField && wanted.typeId() == QMetaType::QString});
    }
    const Qt::CaseSensitivity cs =
        options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto textMatches = [&](const QVariant& stored, const QString& wanted) {
        if (stored.typeId() != QMetaType::QString)
            return matches(stored, wanted, options);
        // typeId was checked just above, so the variant holds a QString, which is read here
        // without a copy.
        const QString& actual = *static_cast<const QString*>(stored.constData());
        if (options.partialKey)
            return actual.startsWith(wanted, cs);
        // Case folding keeps the length, so texts of different lengths never match.
        return actual.size() == wanted.size() && actual.compare(wanted, cs) == 0;
    };
    const QVariant none;
    const auto rowMatches = [&](int row) {
        const QVariantList stored = m_rows.row(row);
        for (const Key& key : keys) {
            // Data columns of text keys compare the stored text directly, and a row too short for
            // the column gives null. Every other key compares valueAt(), which covers lookup
            // fields and gives null for calculated ones.
            const bool matched =
                key.column >= 0 && key.text
                    ? textMatches(key.column < stored.size() ? stored.at(key.column) : none,
                                  *static_cast<const QString*>(key.wanted.constData()))
                    : matches(valueAt(row, key.field), key.wanted, options);
            if (!matched)
                return false;
        }
        return true;
    };
    // When only Ids are held, the rows are not in memory, so the search is first narrowed in SQL.
    // Otherwise every cached row is tested in order.
    const std::optional<int> found = m_rows.holdsKeysOnly()
                                         ? locateInStatement(names, values, options, rowMatches)
                                         : firstMatch(rowMatches);
    if (!found)
        return false;
    setCurrent(*found);
    return true;
}

std::optional<int> DataSet::firstMatch(const std::function<bool(int)>& rowMatches,
                                       const std::function<bool(qint64)>& candidate) const {
    // Rows are tested in data-set order and the first match is returned. `candidate`, when given,
    // skips rows by Id before the costlier rowMatches runs.
    for (int row = 0; row < recordCount(); ++row) {
        if ((!candidate || candidate(idOf(row))) && rowMatches(row))
            return row;
    }
    return std::nullopt;
}

// The statement narrows the rows down by the keys of data fields, with the values bound; each row
// it gives is then checked as locate checks a row in memory (lookup and calculated fields among
// the keys, and the exact comparison). The first in the data set's order wins.
std::optional<int> DataSet::locateInStatement(const QStringList& names, const QVariantList& values,
                                              LocateOptions options,
                                              const std::function<bool(int)>& rowMatches) {
    QStringList conditions;
    QVariantList arguments;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Every name was already found by locate, so `at` is valid. Fields without a column
        // (lookup, calculated) add no condition and are left to rowMatches.
        const int at = fieldIndex(names.at(i).trimmed());
        if (m_columnOfField.at(at) < 0)
            continue;
        const Field& f = m_fields.at(at);
        const QString column = sqlIdentifier(f.name);
        const QVariant& wanted = values.at(i);
        if (wanted.isNull() || !wanted.isValid()) {
            // A null or invalid wanted value becomes IS NULL, as matches() treats it.
            conditions.append(column + QStringLiteral(" IS NULL"));
            continue;
        }
        const bool textField = f.type == FieldType::String || f.type == FieldType::Memo;
        if (textField || wanted.typeId() == QMetaType::QString) {
            // Case does not matter to the text of a number (and lower() keeps numbers as they
            // are, which would then differ from the text wanted).
            const bool folded = options.caseInsensitive && textField;
            const QString subject = folded ? QStringLiteral("lower(%1)").arg(column) : column;
            const QString text = folded ? wanted.toString().toLower() : wanted.toString();
            // Each condition only narrows the rows: a row it lets through is still checked by
            // rowMatches with the exact comparison. A prefix search becomes LIKE on the escaped
            // text followed by %, so wanted "ab" also admits "abc".
            if (options.partialKey) {
                conditions.append(subject + QStringLiteral(" LIKE ?") + QLatin1String(kLikeEscape));
                arguments.append(sqlLikeEscaped(text) + QLatin1Char('%'));
            } else {
                conditions.append(subject + QStringLiteral(" = ?"));
                arguments.append(text);
            }
            continue;
        }
        const bool integerField = f.type == FieldType::Integer || f.type == FieldType::AutoInc;
        // Integer fields get a condition only for wanted values that convert to an integer and are
        // neither double nor bool. Any other wanted value adds no condition and is left to
        // rowMatches.
        if (integerField && wanted.canConvert<qlonglong>() &&
            wanted.typeId() != QMetaType::Double && wanted.typeId() != QMetaType::Bool) {
            conditions.append(column + QStringLiteral(" = ?"));
            arguments.append(wanted.toLongLong());
        }
    }
    // With no usable condition, every row is tested.
    if (conditions.isEmpty())
        return firstMatch(rowMatches);

    // Should the statement fail, every row is checked instead: slower, with the same answer.
    Result<sqlite3*> db = session().connection();
    if (!db)
        return firstMatch(rowMatches);
    Result<Statement> statement =
        Statement::prepare(*db, QStringLiteral("SELECT %1 FROM (%2) WHERE %3")
                                    .arg(sqlIdentifier(idFieldName()), m_gridSql,
                                         conditions.join(QStringLiteral(" AND "))));
    if (!statement)
        return firstMatch(rowMatches);
    for (int i = 0; i < arguments.size(); ++i)
        statement->bind(i + 1, arguments.at(i));
    // The statement's Ids become a set. Rows are still tested in data-set order, so the first
    // match in that order wins, not the first row the statement gave.
    std::unordered_set<qint64> candidates;
    int rc;
    while ((rc = statement->step()) == SQLITE_ROW)
        candidates.insert(sqlite3_column_int64(statement->handle(), 0));
    if (rc != SQLITE_DONE)
        return firstMatch(rowMatches);
    // An empty candidate set ends the search with no match and no scan.
    if (candidates.empty())
        return std::nullopt;
    return firstMatch(rowMatches, [&](qint64 id) { return candidates.contains(id); });
}

Result<void> DataSet::reloadRow(qint64 id) {
    // Reads one row again through the filtered statement and reconciles the cache. Found and
    // cached replaces the row; found but not cached appends it; gone but cached erases it. Each
    // case makes that row, or its neighbour, current, and if the row is neither found nor cached
    // nothing changes.
    if (m_state != DataSetState::Browse)
        return fail(QStringLiteral("A row can be read again only while browsing."), kDataSetState);
    if (m_idColumn < 0)
        return fail(QStringLiteral("The rows of this data set have no Id."), kKeyNotFound);
    Result<QString> filtered = filteredSql();
    if (!filtered)
        return filtered.failure();
    const QString text = QStringLiteral("SELECT * FROM (%1) WHERE %2 = ?")
                             .arg(*filtered, sqlIdentifier(idFieldName()));
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    Result<Statement> statement = Statement::prepare(*db, text);
    if (!statement)
        return statement.failure();
    statement->bind(1, id);
    QVariantList fresh;
    const int rc = statement->step();
    // Only the first row the statement gives is taken.
    if (rc == SQLITE_ROW) {
        for (int c = 0; c < statement->columnCount(); ++c)
            fresh.append(statement->column(c));
    } else if (rc != SQLITE_DONE) {
        return sqliteFailure(*db, rc, QStringLiteral("The record could not be read:"));
    }

    const int cached = m_rows.indexOf(id);
    if (!fresh.isEmpty() && cached >= 0) {
        replaceRow(cached, std::move(fresh));
        setCurrent(cached);
    } else if (!fresh.isEmpty()) {
        appendRow(std::move(fresh));
        setCurrent(recordCount() - 1);
    } else if (cached >= 0) {
        eraseRow(cached);
        setCurrent(m_rows.isEmpty() ? -1 : std::min(cached, recordCount() - 1));
    }
    return {};
}

Result<void> DataSet::handle(const ErrorEvent& event, const Failure& failure, bool& retry) {
    // Without a handler the failure stands. Retry clears the failure and sets `retry`; Abort keeps
    // the message under kDroppedQuietly; Fail returns the failure as it is.
    retry = false;
    if (!event)
        return failure;
    switch (event(*this, failure)) {
    case ErrorAction::Retry:
        retry = true;
        return {};
    case ErrorAction::Abort:
        return Failure{failure.message, kDroppedQuietly};
    case ErrorAction::Fail:
        break;
    }
    return failure;
}

Result<void> DataSet::lockCurrent() {
    // In-memory tables take no lock. The lock is on the current row's Id in the table's lock file;
    // the Id and table are remembered so unlockCurrent releases exactly that record.
    const QString table = liveTable();
    if (isMemoryTable(table))
        return {};
    TableLockFile* locks = session().lockFile(table);
    if (!locks)
        return fail(QStringLiteral("The lock file of the table %1 cannot be used.").arg(table),
                    kFolderError);
    const qint64 id = idOf(m_current);
    if (auto locked = locks->lockRecord(id); !locked)
        return locked;
    m_lockedId = id;
    m_lockedTable = table;
    return {};
}

void DataSet::unlockCurrent() {
    // An m_lockedId of 0 means nothing is held. The remembered table is used, not the present live
    // table.
    if (m_lockedId == 0)
        return;
    if (TableLockFile* locks = session().lockFile(m_lockedTable))
        locks->unlockRecord(m_lockedId);
    m_lockedId = 0;
    m_lockedTable.clear();
}

Result<QVariantList> DataSet::readStoredRow(qint64 id) {
    // Reads the data columns from the table itself, without the filter, in result-column order, so
    // the list can be compared with a cached row. An Id no longer in the table gives an empty
    // list.
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    const QString idField = idFieldName();
    QStringList columns;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_columnOfField.at(f) >= 0)
            columns.append(sqlIdentifier(m_fields.at(f).name));
    }
    Result<Statement> statement = Statement::prepare(
        *db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                 .arg(columns.join(", "), qualified(liveTable()), sqlIdentifier(idField)));
    if (!statement)
        return statement.failure();
    statement->bind(1, id);
    const int rc = statement->step();
    if (rc == SQLITE_DONE)
        return QVariantList();
    if (rc != SQLITE_ROW)
        return sqliteFailure(*db, rc, QStringLiteral("The record could not be read:"));
    QVariantList row;
    for (int c = 0; c < statement->columnCount(); ++c)
        row.append(statement->column(c));
    return row;
}

bool DataSet::sameRow(const QVariantList& stored, const QVariantList& cached) const {
    // Rows of different lengths differ; each value compares by sameValue, so null equals only
    // null.
    if (stored.size() != cached.size())
        return false;
    for (int c = 0; c < stored.size(); ++c) {
        if (!sameValue(stored.at(c), cached.at(c)))
            return false;
    }
    return true;
}

Result<void> DataSet::lockUnchangedCurrent() {
    if (auto locked = lockCurrent(); !locked)
        return locked;
    // Strict change detection: the row must still be what the user is looking at.
    Result<QVariantList> stored = readStoredRow(idOf(m_current));
    Result<void> checked;
    if (!stored)
        checked = stored.failure();
    else if (!sameRow(*stored, m_rows.row(m_current)))
        checked = fail(QStringLiteral("The record has been changed or deleted by another user "
                                      "since it was read."),
                       kRecordChangedOrDeleted);
    // Any failure after the lock was taken gives the lock back, so a failed edit or delete holds
    // no record.
    if (!checked)
        unlockCurrent();
    return checked;
}

Result<void> DataSet::withRetries(const std::function<Result<void>()>& step,
                                  const ErrorEvent& event) {
    for (;;) {
        const Result<void> done = step();
        if (done)
            return done;
        bool retry = false;
        if (auto handled = handle(event, done.failure(), retry); !handled)
            return handled;
        if (!retry)
            return done;
    }
}

Result<void> DataSet::edit() {
    // Calling edit again while already editing does nothing. The record is locked and checked
    // unchanged, retrying as onEditError says, before the cached row is copied into m_original,
    // which post compares against, and into m_buffer, which setValue writes.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return {};
    if (m_state != DataSetState::Browse || m_current < 0)
        return fail(QStringLiteral("There is no record to edit."), kRecordNotFound);
    if (!isLive() || m_idColumn < 0)
        return fail(QStringLiteral("This result cannot be changed: it is not live."),
                    kNoWriteAccess);
    if (auto locked = withRetries([this] { return lockUnchangedCurrent(); }, onEditError); !locked)
        return locked;
    m_original = m_rows.row(m_current);
    m_buffer = m_original;
    setState(DataSetState::Edit);
    return {};
}

Result<void> DataSet::insert() {
    if (m_state != DataSetState::Browse)
        return fail(QStringLiteral("Post or cancel the current changes first."), kDataSetState);
    if (!isLive())
        return fail(QStringLiteral("This result cannot be changed: it is not live."),
                    kNoWriteAccess);
    // Extra fields are appended last by buildFields, so subtracting them leaves the number of
    // result columns.
    const int columns = static_cast<int>(m_columnOfField.size() - m_extraFields.size());
    // A row that could not be read gives nothing to copy.
    const QVariantList copied =
        copyOnAppend && m_current >= 0 ? m_rows.row(m_current) : QVariantList();
    // With copyOnAppend the current row seeds the new one, its Id cleared so the table assigns
    // one. A copy of another length starts the row with every value null.
    if (copied.size() == columns) {
        m_buffer = copied;
        if (m_idColumn >= 0)
            m_buffer[m_idColumn] = QVariant();
    } else {
        m_buffer = QVariantList(columns);
    }
    m_original.clear();
    setState(DataSetState::Insert);
    return {};
}

Result<void> DataSet::writeRow() {
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    const QString what = QStringLiteral("The record could not be written:");
    // BEGIN IMMEDIATE takes SQLite's write lock before the stored row is checked, so no other
    // writer can change it between the check and the UPDATE. Every exit after this line either
    // rolls back or commits.
    if (auto begun = execute(*db, QStringLiteral("BEGIN IMMEDIATE"), what); !begun)
        return begun;
    // The rollback's own result is not returned; the caller gets the failure that caused the
    // rollback.
    auto rollback = [&] { execute(*db, QStringLiteral("ROLLBACK"), what).ok(); };

    QStringList names;
    QVariantList values;
    const bool inserting = m_state == DataSetState::Insert;
    for (int f = 0; f < m_fields.size(); ++f) {
        const int column = m_columnOfField.at(f);
        // Skipped columns: extra fields, the Id, result columns the table lacks, null values on
        // insert (left to the table's defaults) and unchanged values on edit.
        if (column < 0 || column == m_idColumn)
            continue;
        if (liveSchema() && !liveSchema()->field(m_fields.at(f).name))
            continue; // a column of the result that the table does not have
        if (inserting ? m_buffer.at(column).isNull()
                      : sameValue(m_buffer.at(column), m_original.at(column)))
            continue;
        names.append(sqlIdentifier(m_fields.at(f).name));
        values.append(m_buffer.at(column));
    }

    Result<void> written;
    if (inserting) {
        // Nothing to set gives DEFAULT VALUES; names A and B give INSERT INTO t (A, B) VALUES (?,
        // ?).
        const QString sql =
            names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(qualified(liveTable()))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(qualified(liveTable()), names.join(", "),
                           QStringList(names.size(), QStringLiteral("?")).join(", "));
        Result<Statement> statement = Statement::prepare(*db, sql);
        if (!statement) {
            rollback();
            return statement.failure();
        }
        for (int i = 0; i < values.size(); ++i)
            statement->bind(i + 1, values.at(i));
        written = statement->run(what);
        // post() reads the inserted row back by this value.
        if (written)
            m_lastInsertId = sqlite3_last_insert_rowid(*db);
    } else {
        const qint64 id = idOf(m_current);
        Result<QVariantList> stored = readStoredRow(id);
        // Inside the transaction the stored row must still equal the one copied at edit(). A row
        // missing from the table also counts as changed.
        if (!stored || stored->isEmpty() || !sameRow(*stored, m_original)) {
            rollback();
            if (!stored)
                return stored.failure();
            return fail(QStringLiteral("The record has been changed or deleted by another user "
                                       "since it was read."),
                        kRecordChangedOrDeleted);
        }
        if (!names.isEmpty()) {
            QStringList assignments;
            for (const QString& name : names)
                assignments.append(name + QStringLiteral(" = ?"));
            Result<Statement> statement =
                Statement::prepare(*db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                            .arg(qualified(liveTable()), assignments.join(", "),
                                                 sqlIdentifier(idFieldName())));
            if (!statement) {
                rollback();
                return statement.failure();
            }
            for (int i = 0; i < values.size(); ++i)
                statement->bind(i + 1, values.at(i));
            // The Id binds after the SET values, so with two assignments it takes position 3.
            statement->bind(static_cast<int>(values.size()) + 1, id);
            written = statement->run(what);
        }
    }
    if (!written) {
        rollback();
        return written;
    }
    // A failed COMMIT fails the write and so the post.
    return execute(*db, QStringLiteral("COMMIT"), what);
}

Result<void> DataSet::post() {
    // Posting outside Edit or Insert does nothing, and beforePost can veto the write.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return {};
    if (beforePost) {
        if (auto allowed = beforePost(*this); !allowed)
            return allowed;
    }
    if (auto written = withRetries([this] { return writeRow(); }, onPostError); !written)
        return written;
    const bool inserted = m_state == DataSetState::Insert;
    // Read before setState leaves Insert, since it decides which Id to read back.
    const qint64 id = inserted ? m_lastInsertId : idOf(m_current);
    unlockCurrent();
    m_buffer.clear();
    m_original.clear();
    setState(DataSetState::Browse);

    // The row is read back from the table. An insert appends it and moves to it, and an edit
    // replaces the current row; when it cannot be read, the whole data set is refreshed.
    // After-post then fires with the current row.
    Result<QVariantList> stored =
        m_idColumn >= 0 ? readStoredRow(id) : Result<QVariantList>(QVariantList());
    if (stored && !stored->isEmpty()) {
        if (inserted) {
            appendRow(std::move(stored.value()));
            setCurrent(recordCount() - 1);
        } else {
            replaceRow(m_current, std::move(stored.value()));
        }
    } else if (auto reloaded = refresh(); !reloaded) {
        return reloaded;
    }
    raise(HeldEvent::AfterPost, m_current);
    return {};
}

void DataSet::cancel() {
    // Only the buffer is dropped: the cached row was never changed, so nothing needs restoring.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    unlockCurrent();
    m_buffer.clear();
    m_original.clear();
    setState(DataSetState::Browse);
}

Result<void> DataSet::deleteCurrentRow() {
    // Deletes by Id in the table itself, not through the statement's filter.
    Result<sqlite3*> db = session().connection();
    if (!db)
        return db.failure();
    Result<Statement> statement =
        Statement::prepare(*db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                    .arg(qualified(liveTable()), sqlIdentifier(idFieldName())));
    if (!statement)
        return statement.failure();
    statement->bind(1, idOf(m_current));
    return statement->run(QStringLiteral("The record could not be deleted:"));
}

Result<void> DataSet::remove() {
    // beforeDelete can veto. Each try locks the row, checks it unchanged, deletes it and unlocks
    // it whether the delete worked or not.
    if (m_state != DataSetState::Browse || m_current < 0)
        return fail(QStringLiteral("There is no record to delete."), kRecordNotFound);
    if (!isLive() || m_idColumn < 0)
        return fail(QStringLiteral("This result cannot be changed: it is not live."),
                    kNoWriteAccess);
    if (beforeDelete) {
        if (auto allowed = beforeDelete(*this); !allowed)
            return allowed;
    }
    const auto deleteLocked = [this]() -> Result<void> {
        if (auto locked = lockUnchangedCurrent(); !locked)
            return locked;
        const Result<void> deleted = deleteCurrentRow();
        unlockCurrent();
        return deleted;
    };
    if (auto deleted = withRetries(deleteLocked, onDeleteError); !deleted)
        return deleted;
    // The row now at the removed index becomes current, or the new last row, or -1: deleting row 4
    // of 5 moves to row 3. After-delete reports the removed index.
    const int removed = m_current;
    eraseRow(removed);
    setCurrent(m_rows.isEmpty() ? -1 : std::min(removed, recordCount() - 1));
    raise(HeldEvent::AfterDelete, removed);
    return {};
}

} // namespace tovik::engine
