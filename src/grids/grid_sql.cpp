/*
 * Turns a grid view's settings into SQL text and runs the statements that count rows, list a
 * field's distinct values and compute footer summaries. FieldCatalogue holds the fields a filter
 * or summary may name, including those marked protected. Callback_Valor_Filtro writes each filter
 * value as a literal for its field type. conditionText and lookupConditionText build one condition
 * each; viewFilterText joins them, and Where_Vista puts a detail link in front. The runners build
 * their condition through viewCondition or the services' external filter, add the data set's own
 * filter, and run each statement on an AuxRun query, reading results from its first row.
 */
#include "grids/grid_sql.h"

#include "data/sql_text.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/sql_dialect.h"
#include "grids/grid_services_state.h"
#include "util/message_dialogs.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tovik::grids {

namespace {

using engine::FieldType;

// Matched without regard to case, this field name counts as protected even when it was never
// marked.
const QString kPasswordsField = QStringLiteral("mPasswords");
// Every statement built here selects its result into the table with this name.
const QString kMemoryBd = QStringLiteral("\"\\memory\\Bd\"");

// Only names made of letters, digits and underscores, not starting with a digit, pass this check.
// Any field or table name is checked with it before being spliced into SQL, so names with spaces,
// quotes or dots are refused or skipped.
bool isPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

Failure notOfType(const QVariant& value, const QString& what) {
    return fail(QStringLiteral("The filter value \"%1\" is not %2.").arg(value.toString(), what));
}

// ---- literals -------------------------------------------------------------------------------

// Line breaks leave the quotes and join as character codes, which the engine's dialect reads.
QString quotedText(const QString& text) {
    // The paired line breaks are replaced before the single ones, so "a\r\nb" becomes
    // 'a'+#13+#10+'b' in one splice rather than two splices with an empty literal between them.
    QString quoted = engine::sqlQuote(text);
    quoted.replace(QStringLiteral("\r\n"), QStringLiteral("'+#13+#10+'"));
    quoted.replace(QStringLiteral("\n\r"), QStringLiteral("'+#10+#13+'"));
    quoted.replace(QStringLiteral("\r"), QStringLiteral("'+#13+'"));
    quoted.replace(QStringLiteral("\n"), QStringLiteral("'+#10+'"));
    return quoted;
}

// Only these numeric types are read as numbers. Any other type, strings included, goes through
// text parsing.
bool isNumberType(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A number must be finite and whole, so 3.0 gives "3" and 3.5 fails. Text is trimmed and must
// parse as a 64-bit integer, so " 42 " gives "42" and "4.0" fails.
Result<QString> integerLiteral(const QVariant& value) {
    if (isNumberType(value)) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || number != std::trunc(number))
            return notOfType(value, QStringLiteral("a whole number"));
        return QString::number(value.toLongLong());
    }
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return notOfType(value, QStringLiteral("a whole number"));
    return QString::number(number);
}

// Numbers use the shortest form that reads back the same, so 0.1 gives "0.1". Text may use a comma
// as the decimal point ("3,5" gives "3.5"). The pattern also accepts "5.", ".5" and an exponent
// such as "1e3", and the text is returned as it stands.
Result<QString> floatLiteral(const QVariant& value) {
    if (isNumberType(value)) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return notOfType(value, QStringLiteral("a number"));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString text = value.toString().trimmed();
    text.replace(u',', u'.');
    if (!decimal.match(text).hasMatch())
        return notOfType(value, QStringLiteral("a number"));
    return text;
}

// Booleans and numbers go through toBool, so any nonzero number gives True. Text only accepts
// true, false, 1 or 0 in any case, so "yes" fails.
Result<QString> booleanLiteral(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool || isNumberType(value))
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return QStringLiteral("True");
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return QStringLiteral("False");
    return notOfType(value, QStringLiteral("True or False"));
}

QString quotedDate(const QDate& date) {
    return u'\'' + date.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
}

QString quotedTime(const QTime& time) {
    return u'\'' + time.toString(QStringLiteral("HH:mm:ss")) + u'\'';
}

// A date at midnight shows without its time, and so is compared as a date.
QString quotedMoment(const QDateTime& moment) {
    // Only hours, minutes and seconds are tested, so a moment at 00:00:00 with some milliseconds
    // is still written as a date alone.
    const QTime time = moment.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return quotedDate(moment.date());
    return u'\'' + moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\'';
}

// A typed date, time or date-time that is invalid breaks out of the switch to the failure. Text is
// tried first as a full date-time, then as a date, then as a time. The 12-character quoted date
// form this gives is what sameMoment looks for.
Result<QString> dateTimeLiteral(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        if (value.toDate().isValid())
            return quotedDate(value.toDate());
        break;
    case QMetaType::QTime:
        if (value.toTime().isValid())
            return quotedTime(value.toTime());
        break;
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            return quotedMoment(value.toDateTime());
        break;
    default: {
        const QString text = value.toString().trimmed();
        for (const QString& format :
             {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
              QStringLiteral("yyyy-MM-ddTHH:mm:ss")}) {
            const QDateTime moment = QDateTime::fromString(text, format);
            if (moment.isValid())
                return quotedMoment(moment);
        }
        if (const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            date.isValid())
            return quotedDate(date);
        for (const QString& format : {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
            if (const QTime time = QTime::fromString(text, format); time.isValid())
                return quotedTime(time);
        }
    }
    }
    return notOfType(value, QStringLiteral("a date or a time"));
}

// ---- filter conditions ----------------------------------------------------------------------

// The value's text with the LIKE wildcards and the escape character matched as themselves.
QString likeEscaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

// Both sides are upper-cased, so the match ignores case. With before and after set to "%", the
// value "a_b" gives upper(F) LIKE upper('%a\_b%') ESCAPE '\'. A negated match wraps the whole LIKE
// in not ( ).
Result<QString> likeCondition(const QString& field, const QVariant& value, const QString& before,
                              const QString& after, bool negated) {
    if (value.isNull())
        return fail(QStringLiteral("The filter compares %1 with an empty value.").arg(field));
    const QString pattern = quotedText(before + likeEscaped(value.toString()) + after);
    const QString like = QStringLiteral("upper(%1) LIKE upper(%2) ESCAPE '\\'").arg(field, pattern);
    return negated ? QStringLiteral("not (%1)").arg(like) : like;
}

// Literals come from Callback_Valor_Filtro, so a null value gives NULL for every type.
Result<QString> literalOf(const QVariant& value, FieldType type) {
    return Callback_Valor_Filtro(value, type);
}

Failure wrongValueCount(const QString& field, int expected) {
    return fail(QStringLiteral("The filter on %1 needs %2 value(s).").arg(field).arg(expected));
}

// Exactly one value is required. For example, Greater on an Integer field with 5 gives "F > 5".
Result<QString> comparison(const QString& field, const QString& op, const QVariantList& values,
                           FieldType type) {
    if (values.size() != 1)
        return wrongValueCount(field, 1);
    Result<QString> literal = literalOf(values.first(), type);
    if (!literal)
        return literal;
    return QStringLiteral("%1 %2 %3").arg(field, op, *literal);
}

// Both ends are inclusive, so 1 and 9 give "(F >= 1 and F <= 9)". The first value that fails to
// convert stops the build.
Result<QString> betweenCondition(const QString& field, const QVariantList& values, FieldType type) {
    if (values.size() != 2)
        return wrongValueCount(field, 2);
    Result<QString> low = literalOf(values.at(0), type);
    if (!low)
        return low;
    Result<QString> high = literalOf(values.at(1), type);
    if (!high)
        return high;
    return QStringLiteral("(%1 >= %2 and %1 <= %3)").arg(field, *low, *high);
}

// Each value is converted with the field's type, and the first failure is returned as it is, so no
// partial list is ever built.
Result<QString> inListCondition(const QString& field, const QVariantList& values, FieldType type) {
    if (values.isEmpty())
        return fail(QStringLiteral("The filter on %1 chooses from an empty list.").arg(field));
    QStringList literals;
    for (const QVariant& value : values) {
        Result<QString> literal = literalOf(value, type);
        if (!literal)
            return literal;
        literals.append(*literal);
    }
    return QStringLiteral("%1 in (%2)").arg(field, literals.join(QStringLiteral(", ")));
}

// Date-times are stored with their time, midnight included, so a date alone on a date-time field
// stands for the whole day; any other value is compared as it is.
Result<QString> sameMoment(const QString& field, const QVariant& value) {
    // The result is a quoted date of 12 characters, a quoted time of 10, a quoted date-time of 21,
    // or NULL.
    Result<QString> literal = literalOf(value, FieldType::DateTime);
    if (!literal)
        return literal;
    // Only a date-only literal passes both tests. Its inner 10 characters are the day, and the
    // condition becomes the half-open range from that day up to the next day. Times, full moments
    // and NULL fall back to plain equality.
    const QDate day = QDate::fromString(literal->mid(1, 10), QStringLiteral("yyyy-MM-dd"));
    if (literal->size() != 12 || !day.isValid())
        return QStringLiteral("%1 = %2").arg(field, *literal);
    return QStringLiteral("(%1 >= %2 and %1 < %3)")
        .arg(field, *literal, quotedDate(day.addDays(1)));
}

// Several values are joined with or inside parentheses. Negation adds parentheses only when the
// text lacks them, so "F = 'x'" negated becomes "not (F = 'x')".
Result<QString> dateTimeMatch(const QString& field, const QVariantList& values, bool negated) {
    QStringList terms;
    for (const QVariant& value : values) {
        Result<QString> term = sameMoment(field, value);
        if (!term)
            return term;
        terms.append(*term);
    }
    const QString any =
        terms.size() == 1 ? terms.first() : QStringLiteral("(%1)").arg(terms.join(u" or "));
    return negated ? QStringLiteral("not %1").arg(any.startsWith(u'(') ? any : u'(' + any + u')')
                   : any;
}

// Only the first value is read for the LIKE operators, so any extra values are ignored there. A
// missing value reaches likeCondition as a null and fails.
Result<QString> conditionText(const FilterCondition& condition, const engine::Field& field) {
    const QString& name = field.name;
    const QVariantList& values = condition.values;
    const QVariant first = values.value(0);
    const bool dateTime = field.type == FieldType::DateTime;
    // Date-time equality goes through dateTimeMatch so that a bare date covers the whole day. An
    // empty value list skips this branch, and comparison then reports the wrong count.
    if (dateTime && !values.isEmpty() &&
        (condition.op == FilterOperator::Equal || condition.op == FilterOperator::NotEqual)) {
        if (values.size() != 1)
            return wrongValueCount(name, 1);
        return dateTimeMatch(name, values, condition.op == FilterOperator::NotEqual);
    }
    // An in-list on a date-time field becomes an or of day ranges or equalities instead of an in (
    // ) list.
    if (dateTime && condition.op == FilterOperator::InList && !values.isEmpty())
        return dateTimeMatch(name, values, false);
    switch (condition.op) {
    case FilterOperator::Equal:
        return comparison(name, QStringLiteral("="), values, field.type);
    case FilterOperator::NotEqual:
        return comparison(name, QStringLiteral("<>"), values, field.type);
    case FilterOperator::Less:
        return comparison(name, QStringLiteral("<"), values, field.type);
    case FilterOperator::LessOrEqual:
        return comparison(name, QStringLiteral("<="), values, field.type);
    case FilterOperator::Greater:
        return comparison(name, QStringLiteral(">"), values, field.type);
    case FilterOperator::GreaterOrEqual:
        return comparison(name, QStringLiteral(">="), values, field.type);
    case FilterOperator::Contains:
        return likeCondition(name, first, QStringLiteral("%"), QStringLiteral("%"), false);
    case FilterOperator::DoesNotContain:
        return likeCondition(name, first, QStringLiteral("%"), QStringLiteral("%"), true);
    case FilterOperator::BeginsWith:
        return likeCondition(name, first, QString(), QStringLiteral("%"), false);
    case FilterOperator::EndsWith:
        return likeCondition(name, first, QStringLiteral("%"), QString(), false);
    // Blank and NonBlank read no values at all.
    case FilterOperator::Blank:
        return QStringLiteral("(%1 = NULL or %1 = '')").arg(name);
    case FilterOperator::NonBlank:
        return QStringLiteral("(%1 <> NULL and %1 <> '')").arg(name);
    case FilterOperator::Between:
        return betweenCondition(name, values, field.type);
    case FilterOperator::InList:
        return inListCondition(name, values, field.type);
    }
    // Reached only when the operator holds a value outside the enumerators handled above.
    return fail(QStringLiteral("The filter on %1 has an unknown operator.").arg(name));
}

bool comparesText(FilterOperator op) {
    return op == FilterOperator::Contains || op == FilterOperator::DoesNotContain ||
           op == FilterOperator::BeginsWith || op == FilterOperator::EndsWith;
}

// A lookup column filters by its key: its values are the keys of the looked-up rows, and a text
// operator matches the looked-up text.
Result<QString> lookupConditionText(const FilterCondition& condition, const engine::Field& lookup,
                                    const FieldCatalogue& fields) {
    // The key must be a plain data field of the catalogue. The four names used to build the
    // subquery must pass isPlainName, or the whole filter fails.
    const engine::Field* key = fields.field(lookup.keyField);
    const QStringList names = {lookup.keyField, lookup.lookupTable, lookup.lookupKeyField,
                               lookup.lookupResultField};
    if (!key || key->kind != engine::FieldKind::Data ||
        !std::all_of(names.begin(), names.end(), isPlainName))
        return fail(QStringLiteral("The filter on %1 can't be built.").arg(lookup.name));
    // Comparisons, ranges and lists are applied to the key field with the key's type.
    if (!comparesText(condition.op))
        return conditionText(condition, *key);
    // The condition is built on a bare field named after the looked-up text column. Only the LIKE
    // operators reach this point, and likeCondition reads only the name. The result is "Key in
    // (select LookupKey from LookupTable where upper(Result) LIKE ...)".
    engine::Field shown;
    shown.name = lookup.lookupResultField;
    Result<QString> inner = conditionText(condition, shown);
    if (!inner)
        return inner;
    return QStringLiteral("%1 in (select %2 from %3 where %4)")
        .arg(key->name, lookup.lookupKeyField, lookup.lookupTable, *inner);
}

// ---- running statements -----------------------------------------------------------------------

// The query a statement runs on: the auxiliary query when it works on the data set's database,
// else one of its own there. Closed when it goes out of scope, whatever happened.
class AuxRun {
public:
    // The query is closed at once so that results left by an earlier user are never read.
    AuxRun(engine::Query* aux, engine::Database& database) {
        if (aux && aux->database() == &database) {
            m_query = aux;
        } else {
            m_own = std::make_unique<engine::Query>(database);
            m_query = m_own.get();
        }
        m_query->close();
    }
    ~AuxRun() { m_query->close(); }
    AuxRun(const AuxRun&) = delete;
    AuxRun& operator=(const AuxRun&) = delete;

    // The statement is given as a list of SQL lines. A failed open is returned, and the destructor
    // still closes the query.
    Result<void> open(const QStringList& sql) {
        m_query->close();
        m_query->setSql(sql);
        return m_query->open();
    }
    engine::Query& query() { return *m_query; }

private:
    // Holds the fallback query, if one was made; m_query points at whichever query is in use.
    // Copying is deleted because the destructor closes through m_query, which may point into
    // m_own.
    std::unique_ptr<engine::Query> m_own;
    engine::Query* m_query = nullptr;
};

QString sqlTableOf(const engine::DataSet& dataSet) {
    return Nombre_Tabla_DataSet(dataSet);
}

bool isTextType(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo;
}

} // namespace

// ---- FieldCatalogue ---------------------------------------------------------------------------

FieldCatalogue FieldCatalogue::of(const engine::DataSet& dataSet) {
    // Fields are copied in the data set's order. That order matters to field(), which returns the
    // first match.
    FieldCatalogue catalogue;
    for (const engine::Field& field : dataSet.fields())
        catalogue.add(field);
    return catalogue;
}

void FieldCatalogue::add(engine::Field field) {
    m_fields.append(std::move(field));
}

// Only the name and type are set; every other member keeps its default value.
void FieldCatalogue::add(const QString& name, engine::FieldType type) {
    engine::Field field;
    field.name = name;
    field.type = type;
    add(std::move(field));
}

// Names are stored in lower case, so isProtectedField matches marks without regard to case.
void FieldCatalogue::markProtected(const QString& name) {
    m_protected.insert(name.toLower());
}

// The name is matched without regard to case, and the first match wins among duplicates. The
// pointer points into m_fields, so a later add may invalidate it.
const engine::Field* FieldCatalogue::field(const QString& name) const {
    for (const engine::Field& field : m_fields)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

bool FieldCatalogue::isProtectedField(const QString& name) const {
    return name.compare(kPasswordsField, Qt::CaseInsensitive) == 0 ||
           m_protected.contains(name.toLower());
}

// ---- literals and conditions ------------------------------------------------------------------

Result<QString> Callback_Valor_Filtro(const QVariant& value, engine::FieldType type) {
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return quotedText(value.toString());
    case FieldType::AutoInc:
    case FieldType::Integer:
        return integerLiteral(value);
    case FieldType::Float:
        return floatLiteral(value);
    case FieldType::Boolean:
        return booleanLiteral(value);
    case FieldType::DateTime:
        return dateTimeLiteral(value);
    case FieldType::Blob:
        break;
    }
    return fail(QStringLiteral("A binary field can't be filtered by value."));
}

// An inactive filter gives empty text without its conditions being checked. Conditions on
// protected fields are dropped silently. An unknown field, a calculated field or a field name that
// fails isPlainName fails the whole filter.
Result<QString> viewFilterText(const ViewFilter& filter, const FieldCatalogue& fields) {
    if (!filter.active)
        return QString();
    QStringList parts;
    for (const FilterCondition& condition : filter.conditions) {
        if (fields.isProtectedField(condition.fieldName))
            continue;
        const engine::Field* field = fields.field(condition.fieldName);
        if (!field || field->kind == engine::FieldKind::Calculated || !isPlainName(field->name)) {
            return fail(QStringLiteral("The filter names the field \"%1\", which the data "
                                       "doesn't have.")
                            .arg(condition.fieldName));
        }
        Result<QString> text = field->kind == engine::FieldKind::Lookup
                                   ? lookupConditionText(condition, *field, fields)
                                   : conditionText(condition, *field);
        if (!text)
            return text;
        parts.append(*text);
    }
    // An or join is wrapped in parentheses when it has more than one part, so "A or B" stays one
    // term when Where_Vista puts "ID = 5 and " in front. If every condition was dropped, the
    // result is empty text.
    const bool any = filter.join == FilterJoin::Or;
    const QString joined = parts.join(any ? QStringLiteral(" or ") : QStringLiteral(" and "));
    return any && parts.size() > 1 ? u'(' + joined + u')' : joined;
}

// Strips one leading "where " keyword, in any case, and keeps the spaces before it: "  WHERE a =
// 1" becomes "  a = 1". The statements here add "where " themselves, so a kept keyword would
// appear twice. A tab after the keyword is not stripped.
QString withoutLeadingWhere(const QString& condition) {
    qsizetype start = 0;
    while (start < condition.size() && condition.at(start).isSpace())
        ++start;
    if (QStringView(condition).mid(start).startsWith(u"where ", Qt::CaseInsensitive))
        return condition.left(start) + condition.mid(start + 6);
    return condition;
}

Result<QString> Where_Vista(const ViewLayout* view, const FieldCatalogue& fields,
                            const std::optional<DetailLink>& detail) {
    // A null view gives no condition even when a detail link is passed.
    if (!view)
        return QString();
    QString condition;
    // The detail link comes first, as "Key = literal" written with the key field's type. For
    // example, key ID with master value 5 gives "ID = 5".
    if (detail) {
        const engine::Field* key = fields.field(detail->keyField);
        if (!key || !isPlainName(key->name))
            return fail(QStringLiteral("The detail key field \"%1\" is not a field of the data.")
                            .arg(detail->keyField));
        Result<QString> value = Callback_Valor_Filtro(detail->masterValue, key->type);
        if (!value)
            return value;
        condition = key->name + QStringLiteral(" = ") + *value;
    }
    if (!view->filter.isEmpty()) {
        Result<QString> filter = viewFilterText(view->filter, fields);
        if (!filter)
            return filter;
        // A filter whose conditions were all dropped adds nothing, so no dangling "and" is left.
        if (!filter->isEmpty())
            condition =
                condition.isEmpty() ? *filter : condition + QStringLiteral(" and ") + *filter;
    }
    return withoutLeadingWhere(condition);
}

// ---- order --------------------------------------------------------------------------------------

QStringList parseFieldList(const QString& list) {
    QStringList names;
    for (const QString& part : list.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// The case of the first character sets the direction: "Name" sorts ascending and "name"
// descending. ASCII capitals and the one extra character code tested count as upper case. The name
// is kept as written.
QList<SortItem> parseDefaultSortList(const QString& list) {
    QList<SortItem> items;
    for (const QString& name : parseFieldList(list)) {
        const QChar first = name.front();
        const bool ascending = (first >= u'A' && first <= u'Z') || first == QChar(0x00D1);
        items.append(SortItem{name, ascending ? SortOrder::Ascending : SortOrder::Descending});
    }
    return items;
}

QList<SortItem> defaultSortOrder(const QString& defaultSortList, const QString& searchableList) {
    // The searchable list is used only when the default list yields no names at all.
    return parseDefaultSortList(parseFieldList(defaultSortList).isEmpty() ? searchableList
                                                                          : defaultSortList);
}

// A null view or a chart view gives no order.
QString OrderBy_Vista(const ViewLayout* view, const QString& list) {
    if (!view || view->kind == ViewKind::Chart)
        return {};
    QStringList terms;
    // Card views order by the given list. Each name is mapped through the view's column with that
    // name to the column's field name when there is one, and names that fail isPlainName are
    // dropped.
    if (view->kind == ViewKind::Card) {
        for (const SortItem& item : parseDefaultSortList(list)) {
            const ColumnLayout* column = view->column(item.fieldName);
            const QString name = column ? column->fieldName : item.fieldName;
            if (isPlainName(name))
                terms.append(name + (item.order == SortOrder::Ascending ? QStringLiteral(" ASC")
                                                                        : QStringLiteral(" DESC")));
        }
        return terms.join(QStringLiteral(", "));
    }
    QList<const ColumnLayout*> sorted;
    for (const ColumnLayout& column : view->columns)
        if (column.sortOrder != SortOrder::None && isPlainName(column.fieldName))
            sorted.append(&column);
    // Only the columns that have a sort order and a plain field name take part. The stable sort
    // keeps equal indexes in column order, so indexes 1, -1 and 0 give the order 0, 1, -1.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
        return unsigned(a->sortIndex) < unsigned(b->sortIndex); // unsorted (-1) last
    });
    for (const ColumnLayout* column : sorted)
        terms.append(column->fieldName + (column->sortOrder == SortOrder::Ascending
                                              ? QStringLiteral(" ASC")
                                              : QStringLiteral(" DESC")));
    return terms.join(QStringLiteral(", "));
}

Result<GridQuery> gridQueryOf(const ViewLayout& view, const FieldCatalogue& fields, bool gridMode) {
    const bool card = view.kind == ViewKind::Card;
    // A failing filter fails the whole query. The order can't fail, because bad names are just
    // dropped.
    Result<QString> filter = Where_Vista(&view, fields);
    if (!filter)
        return filter.failure();
    return GridQuery{gridMode, card,
                     OrderBy_Vista(&view, card ? QStringLiteral("SNOMBRE") : QString()), *filter};
}

// ---- statements -------------------------------------------------------------------------------

QStringList countStatement(const QString& table, const QString& condition) {
    // The condition goes on a second line after "where ", and it is left off when it is empty or
    // only spaces.
    QStringList sql{QStringLiteral("select count(*) into %1 from %2").arg(kMemoryBd, table)};
    if (!condition.trimmed().isEmpty())
        sql.append(QStringLiteral("where ") + condition);
    return sql;
}

QStringList valueListStatement(const engine::Field& field, const QString& table,
                               const QString& condition) {
    // DISTINCT is left out for Memo and Blob fields.
    const bool noDistinct = field.type == FieldType::Memo || field.type == FieldType::Blob;
    const QString distinct = noDistinct ? QString() : QStringLiteral("DISTINCT");
    QStringList sql;
    // For a lookup field, column 0 holds the key and column 1 the looked-up text. The left outer
    // join keeps keys that have no looked-up row, leaving column 1 null for them.
    if (field.kind == engine::FieldKind::Lookup) {
        sql.append(QStringLiteral("select %1 a.%2, b.%3 into %4 from %5 as a left outer join %6 "
                                  "as b on (a.%2 = b.%7)")
                       .arg(distinct, field.keyField, field.lookupResultField, kMemoryBd, table,
                            field.lookupTable, field.lookupKeyField));
    } else {
        sql.append(QStringLiteral("Select %1 %2 into %3 from %4")
                       .arg(distinct, field.name, kMemoryBd, table));
    }
    if (!condition.trimmed().isEmpty())
        sql.append(QStringLiteral("where ") + condition);
    return sql;
}

// The items follow column order. Callback_Sumarios returns one value per item, at the same index.
QList<SummaryItem> footerItems(const ViewLayout& view) {
    QList<SummaryItem> items;
    for (const ColumnLayout& column : view.columns)
        if (column.footerSummary != SummaryKind::None)
            items.append(SummaryItem{column.footerSummary, column.fieldName});
    return items;
}

// Every computed aggregate goes into one base select, and computed records the item index of each
// of its columns in order. For example, [Sum A, Count B] gives "Select SUM(A), Count(*) into ...
// from T" with computed [0, 1]. Protected or unusable items get no entry and no value.
SummaryStatements summaryStatements(const QList<SummaryItem>& items, const FieldCatalogue& fields,
                                    const QString& table, const QString& condition,
                                    bool ignoreEmpty) {
    static const QHash<SummaryKind, QString> functions = {
        {SummaryKind::Sum, QStringLiteral("SUM")},
        {SummaryKind::Min, QStringLiteral("MIN")},
        {SummaryKind::Max, QStringLiteral("MAX")},
        {SummaryKind::Average, QStringLiteral("AVG")}};
    const auto statement = [&](const QString& list, const QString& where) {
        QStringList sql{QStringLiteral("Select %1 into %2 from %3").arg(list, kMemoryBd, table)};
        if (!where.trimmed().isEmpty())
            sql.append(QStringLiteral("where ") + where);
        return sql;
    };
    SummaryStatements result;
    QString list;
    for (int i = 0; i < items.size(); ++i) {
        const SummaryItem& item = items.at(i);
        const engine::Field* field = fields.field(item.fieldName);
        if (fields.isProtectedField(item.fieldName))
            continue;
        // A count is always Count(*) in the base select. With ignoreEmpty and a known plain field,
        // a second statement that also requires the field to be non-null is added. Its result
        // replaces the base value, because the counts run after the base.
        if (item.kind == SummaryKind::Count) {
            list += QStringLiteral("Count(*), ");
            result.computed.append(i);
            if (!ignoreEmpty || !field)
                continue;
            const QString counted =
                field->kind == engine::FieldKind::Lookup ? field->keyField : field->name;
            if (!isPlainName(counted))
                continue;
            QString where = condition;
            Combinar_Filtros(counted + QStringLiteral(" <> NULL"), where);
            result.counts.append({i, statement(QStringLiteral("Count(*)"), where)});
            continue;
        }
        // Aggregates other than count need a plain data field of the catalogue; unknown kinds,
        // lookups and calculated fields are skipped.
        if (!functions.contains(item.kind) || !field || field->kind != engine::FieldKind::Data ||
            !isPlainName(field->name))
            continue;
        list += functions.value(item.kind) + u'(' + field->name + QStringLiteral("), ");
        result.computed.append(i);
    }
    // chopped(2) removes the trailing ", ". When no item can be computed, base stays empty and is
    // not run.
    if (!list.isEmpty())
        result.base = statement(list.chopped(2), condition);
    return result;
}

// ---- runners ------------------------------------------------------------------------------------

Result<QString> viewCondition(const engine::DataSet& dataSet, const ViewLayout* view,
                              const FieldCatalogue& fields,
                              const std::optional<DetailLink>& detail) {
    QString condition;
    // A data set that is a Query supplies its own where clause, so the view and detail link are
    // not used. Other data sets build the condition with Where_Vista.
    if (dynamic_cast<const engine::Query*>(&dataSet)) {
        condition = Clausula_Where(dataSet);
    } else {
        Result<QString> where = Where_Vista(view, fields, detail);
        if (!where)
            return where;
        condition = *where;
    }
    // The data set's own filter is handed to Combinar_Filtros together with the condition built so
    // far.
    if (dataSet.filtered())
        Combinar_Filtros(dataSet.filter(), condition);
    return condition;
}

int Contar_Registros_Vista(const ViewLayout* view, engine::DataSet* dataSet,
                           const FieldCatalogue& fields, const std::optional<DetailLink>& detail) {
    if (!dataSet || !dataSet->database())
        return 0;
    // The count uses the same condition as the grid, so it matches the rows the view shows.
    const Result<QString> condition = viewCondition(*dataSet, view, fields, detail);
    if (condition) {
        AuxRun run(gridServices().auxQuery, *dataSet->database());
        if (run.open(countStatement(sqlTableOf(*dataSet), *condition)) && !run.query().isEmpty())
            return run.query().valueAt(0, 0).toInt();
    }
    // Reached when the condition fails, the count statement fails to open or it returns no row:
    // the data set's own record count is used if it is open, else 0.
    return dataSet->isOpen() ? dataSet->recordCount() : 0;
}

Result<QList<ValueListEntry>> Callback_Lista_Valores(engine::DataSet& dataSet,
                                                     const QString& fieldName,
                                                     const FieldCatalogue& fields) {
    GridServices& services = gridServices();
    const engine::Field* field = fields.field(fieldName);
    // These cases give an empty list, not a failure. Only a statement that fails to open is
    // reported as a failure.
    if (!services.active || !field || fields.isProtectedField(fieldName) ||
        field->kind == engine::FieldKind::Calculated || !dataSet.database())
        return QList<ValueListEntry>();
    const bool lookup = field->kind == engine::FieldKind::Lookup;
    const QStringList names = lookup ? QStringList{field->keyField, field->lookupResultField,
                                                   field->lookupTable, field->lookupKeyField}
                                     : QStringList{field->name};
    if (!std::all_of(names.begin(), names.end(), isPlainName))
        return QList<ValueListEntry>();
    // The condition comes from the services' external filter plus the data set's own filter, not
    // from the view's filter.
    QString condition = services.externalFilter(dataSet);
    if (dataSet.filtered())
        Combinar_Filtros(dataSet.filter(), condition);
    AuxRun run(services.auxQuery, *dataSet.database());
    if (auto opened = run.open(valueListStatement(*field, sqlTableOf(dataSet), condition)); !opened)
        return opened.failure();
    QList<ValueListEntry> entries;
    const engine::Query& rows = run.query();
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QVariant value = rows.valueAt(row, 0);
        // Null values and values whose text is empty are left out of the list.
        if (value.isNull() || value.toString().isEmpty())
            continue;
        const QVariant shown = lookup ? rows.valueAt(row, 1) : QVariant();
        // A lookup row shows its looked-up text and falls back to the key's text when that is
        // null; other fields show the value's own text.
        entries.append(ValueListEntry{value, shown.isNull() ? value.toString() : shown.toString()});
    }
    // Text and lookup entries are sorted by the shown text in the user's locale, with ties kept in
    // query order. Other types keep the order the query returns.
    if (isTextType(field->type) || lookup)
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.text.localeAwareCompare(b.text) < 0;
        });
    return entries;
}

Result<QList<QVariant>> Callback_Sumarios(const ViewLayout& view, engine::DataSet& dataSet,
                                          const FieldCatalogue& fields, bool ignoreEmpty,
                                          const std::optional<DetailLink>& detail) {
    GridServices& services = gridServices();
    const QList<SummaryItem> items = footerItems(view);
    // Summaries are computed only while the data set is browsing. In any other state, an empty
    // list is returned.
    if (!services.active || items.isEmpty() || !dataSet.database() ||
        dataSet.state() != engine::DataSetState::Browse)
        return QList<QVariant>();
    // Unlike the other runners, this one needs the shared auxiliary query and shows an error when
    // it is missing, instead of making a query of its own.
    if (!services.auxQuery) {
        const QString text = QStringLiteral("UtilDevExpress: QryAux no inicializado en "
                                            "ModuloDatos.Create");
        Mostrar_Aviso(QStringLiteral("Error"), text, MessageKind::Error);
        return fail(text);
    }
    Result<QString> condition = viewCondition(dataSet, &view, fields, detail);
    if (!condition)
        return condition.failure();
    const SummaryStatements statements =
        summaryStatements(items, fields, sqlTableOf(dataSet), *condition, ignoreEmpty);
    // One slot per footer item. Items that get no result stay null QVariants.
    QList<QVariant> values(items.size());
    AuxRun run(services.auxQuery, *dataSet.database());
    if (!statements.base.isEmpty()) {
        if (auto opened = run.open(statements.base); !opened)
            return opened.failure();
        // Column i of the base row belongs to item computed[i]; when the row is missing, every
        // slot stays null.
        for (int i = 0; i < statements.computed.size() && !run.query().isEmpty(); ++i)
            values[statements.computed.at(i)] = run.query().valueAt(0, i);
    }
    // Each count runs after the base and overwrites the Count(*) that the base gave for its item.
    for (const auto& [item, sql] : statements.counts) {
        if (auto opened = run.open(sql); !opened)
            return opened.failure();
        if (!run.query().isEmpty())
            values[item] = run.query().valueAt(0, 0);
    }
    return values;
}

} // namespace tovik::grids
