/*
 * Builds the locate dialog's statement, typing filter, delay and texts from a LocateRequest. The
 * request is "narrowed" when the module's own filter is on and non-empty or its statement has a
 * condition. That state chooses both the column list and the longer refresh delay. The typed
 * text's condition is joined to the module's filter, and an empty text yields the module's filter
 * alone.
 */
#include "records/locate_query.h"

#include "records/records_filter.h"
#include "util/text_case.h"

namespace tovik {

namespace {

QString quotedTable(const QString& name) {
    // A name already holding a quote (an in-memory table) is used as it is; other names get
    // wrapped in quotes.
    return name.contains(QLatin1Char('"')) ? name : QLatin1Char('"') + name + QLatin1Char('"');
}

bool narrowed(const LocateRequest& request) {
    // The filter counts only when switched on and not blank.
    return !locateModuleFilter(request).isEmpty() || !request.where.trimmed().isEmpty();
}

} // namespace

QString locateModuleFilter(const LocateRequest& request) {
    return request.filtered ? request.filter.trimmed() : QString();
}

int locateDelay(const LocateRequest& request) {
    return narrowed(request) ? kLocateFilteredDelayMs : kLocateDelayMs;
}

QStringList locateSqlLines(const LocateRequest& request) {
    const QString table = quotedTable(request.tableName);
    QStringList lines;
    // With a name field sNombre and table BdPpal, unnarrowed, the lines are: select sNombre, Id
    // from "BdPpal", then order by sNombre NOCASE.
    if (narrowed(request))
        lines.append(QStringLiteral("select * from ") + table);
    else
        lines.append(QStringLiteral("select %1, %2 from %3")
                         .arg(request.nameField, request.keyField, table));
    if (!request.where.trimmed().isEmpty())
        lines.append(QStringLiteral("where (") + request.where + QLatin1Char(')'));
    lines.append(QStringLiteral("order by ") + request.nameField + QStringLiteral(" NOCASE"));
    return lines;
}

QString locateFilter(const LocateRequest& request, const QString& typed) {
    const QString moduleFilter = locateModuleFilter(request);
    if (typed.isEmpty())
        return moduleFilter;
    // A non-text name field is cast to char(15) so the text condition can apply to it.
    const QString subject = request.nameIsText
                                ? request.nameField
                                : QStringLiteral("cast (%1 as char(15))").arg(request.nameField);
    const QString condition = nameFilterCondition(subject, typed);
    if (moduleFilter.isEmpty())
        return condition;
    // Both sides are bracketed so an "or" inside either cannot escape the "and".
    return QStringLiteral("(%1) and (%2)").arg(moduleFilter, condition);
}

QString locateCaption(const QString& pluralName) {
    return QStringLiteral("Locating %1").arg(Minusculas(pluralName));
}

QString locateInfoText(const QString& nameLabel) {
    return QStringLiteral(
               "Enter some text that could be found in the field \"%1\" of the record to be "
               "located.")
        .arg(nameLabel);
}

} // namespace tovik
