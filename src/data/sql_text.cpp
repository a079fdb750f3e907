/*
 * Builds and inspects small pieces of SQL text held as lists of lines. The line searches work on
 * trimmed, lower-cased lines, so a WHERE or ORDER BY clause is found only when it begins its own
 * line. Clausula_Where and Tabla_From build on those searches and on the query's SQL lines.
 * Combinar_Filtros joins conditions with "and", dropping an outer pair of parentheses already
 * around the combined text. The date helpers produce zero-padded literals without quotes, and
 * Nombre_Tipo_Campo maps engine field types to display names.
 */
#include "data/sql_text.h"

#include "engine/data_set.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/table.h"

#include <QRegularExpression>

namespace tovik {

namespace {

// Returns the first index whose line, trimmed and lower-cased, starts with `start`, which must
// itself be lower case to match at all; -1 for an empty list or no match.
int firstLineStarting(const QStringList& sql, QStringView start) {
    for (int i = 0; i < sql.size(); ++i) {
        if (sql.at(i).trimmed().toLower().startsWith(start))
            return i;
    }
    return -1;
}

const QString kMemoryPrefix = QStringLiteral("\\memory\\");

// Gives the name as "\memory\name" inside double quotes, the form a query's SQL uses for an
// in-memory table; Nombre_Tabla_DataSet searches the SQL for exactly this text.
QString quotedMemoryName(const QString& name) {
    return QLatin1Char('"') + kMemoryPrefix + name + QLatin1Char('"');
}

// Strips a trailing ".dat" in any letter case; a name of four characters or fewer is kept, so
// ".dat" alone stays as it is.
QString withoutDatExtension(const QString& name) {
    if (name.size() > 4 && name.right(4).toUpper() == QLatin1String(".DAT"))
        return name.left(name.size() - 4);
    return name;
}

// True when the text's first "(" is closed by its last ")", so that the pair encloses all of it.
// Parentheses inside quoted literals ('...' or "...") do not count; unbalanced text is not
// enclosed.
bool enclosedInOnePair(const QString& text) {
    // Text that does not open with "(" and close with ")" cannot be enclosed; this also rejects
    // empty text.
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return false;
    int depth = 0;
    // Null outside a literal; inside one it holds the quote that closes it, so a ' inside "..." is
    // ignored.
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
            // Depth back at 0 closes the first pair, which encloses everything only if this is the
            // last character: for "(a) or (b)" depth reaches 0 at index 2, so the result is false.
            if (depth == 0)
                return i == text.size() - 1;
            if (depth < 0)
                return false;
        }
    }
    // Reached only when the parentheses never balance, such as "((a)".
    return false;
}

} // namespace

void Combinar_Filtros(const QString& filter, QString& combined) {
    if (filter.trimmed().isEmpty())
        return;
    // An empty combined text takes the filter unchanged, without parentheses.
    if (combined.isEmpty()) {
        combined = filter;
        return;
    }
    // Example: combined "(a=1) and (b=2)" is not enclosed, because its first pair closes at index
    // 4, so adding "c=3" gives "((a=1) and (b=2)) and (c=3)"; a combined "(a=1)" would lose its
    // pair and give "(a=1) and (c=3)".
    if (enclosedInOnePair(combined))
        combined = combined.mid(1, combined.size() - 2);
    combined = QStringLiteral("(%1) and (%2)").arg(combined, filter);
}

int Linea_Order_By(const QStringList& sql) {
    return firstLineStarting(sql, u"order by");
}

int Linea_Where(const QStringList& sql) {
    // The trailing space keeps a line that starts with a longer word beginning with "where" from
    // matching.
    return firstLineStarting(sql, u"where ");
}

int Linea_Order_By(const engine::Query& query) {
    return Linea_Order_By(query.sql());
}

int Linea_Where(const engine::Query& query) {
    return Linea_Where(query.sql());
}

QString Clausula_Where(const engine::DataSet& dataSet) {
    // Only a query has SQL lines; a table or any other data set gives an empty condition.
    const auto* query = dynamic_cast<const engine::Query*>(&dataSet);
    if (!query)
        return {};
    const int line = Linea_Where(*query);
    if (line < 0)
        return {};
    QString text = query->sql().at(line);
    // The line was matched on its trimmed start, so this finds the leading "where " after any
    // indentation; removing its six characters leaves the condition, with that indentation kept in
    // front.
    const int at = text.indexOf(QLatin1String("where "), 0, Qt::CaseInsensitive);
    return text.remove(at, 6);
}

QString Tabla_From(const QStringList& sql) {
    // Lines joined as the text of a list of lines is: each ends in "\r\n".
    const QString text = (sql.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLower();
    // Word boundaries keep "from" inside a longer identifier, such as a field fromdate, from
    // matching.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\b"));
    const QRegularExpressionMatch match = from.match(text);
    if (!match.hasMatch())
        return {};
    // Skips the one character after "from", normally a space or line break, then cuts the name at
    // the next space or carriage return: "select * from bdppal where x" gives "bdppal". The result
    // is lower case.
    QString rest = text.mid(match.capturedEnd() + 1);
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[ \\r]")));
    if (end >= 0)
        rest.truncate(end);
    return rest.trimmed();
}

QString Tabla_From(const engine::Query& query) {
    return Tabla_From(query.sql());
}

QString Nombre_Tabla_DataSet(const engine::DataSet& dataSet) {
    QString name;
    // A table is named by its table name; when its database's upper-cased name has "MEMORY" at
    // position 0 or 1, the quoted in-memory form is used.
    if (const auto* table = dynamic_cast<const engine::Table*>(&dataSet)) {
        const QString database =
            table->database() ? table->database()->name().toUpper() : QString();
        const qsizetype at = database.indexOf(QLatin1String("MEMORY"));
        name = (at == 0 || at == 1) ? quotedMemoryName(table->tableName()) : table->tableName();
    } else if (const auto* query = dynamic_cast<const engine::Query*>(&dataSet)) {
        // A query's first three characters of object name are replaced by "Bd", so "QryPpal" gives
        // "BdPpal"; the quoted in-memory form is chosen only when the SQL text contains it
        // literally.
        name = QStringLiteral("Bd") + query->objectName.mid(3);
        if (query->sql().join(QStringLiteral("\r\n")).contains(quotedMemoryName(name)))
            name = quotedMemoryName(name);
    }
    // Any other kind of data set gives an empty name.
    return withoutDatExtension(name);
}

QString Fecha_SQL(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString Fecha_Hora_SQL(const QDateTime& moment) {
    const QTime time = moment.time();
    // Hour 0 gives 12 am, 12 gives 12 pm, 13 gives 01 pm; hours, minutes and seconds are padded to
    // two digits.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const QString suffix = time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
    return QStringLiteral("%1 %2:%3:%4 %5")
        .arg(Fecha_SQL(moment.date()))
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(suffix);
}

// A value outside the listed enumerators falls through the switch to "Unknown".
QString Nombre_Tipo_Campo(engine::FieldType type) {
    using engine::FieldType;
    switch (type) {
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Float:
        return QStringLiteral("Real");
    case FieldType::DateTime:
        return QStringLiteral("Date and Time");
    case FieldType::AutoInc:
        return QStringLiteral("Autoincremental");
    case FieldType::Blob:
        return QStringLiteral("Binary");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    }
    return QStringLiteral("Unknown");
}

} // namespace tovik
