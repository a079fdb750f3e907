#pragma once

#include <QString>
#include <QStringList>

// The statement and the filters of the locate dialog: the records of a table whose name field
// holds the typed text, under the module's own filter and condition.
namespace tovik {

struct LocateRequest {
    QString pluralName; // the function's plural name ("Protected Sites")
    QString tableName;  // "BdPpal", or a quoted in-memory table
    bool nameIsText = true;
    QString filter; // the module's filter expression, used when filtered
    bool filtered = false;
    QString where;     // the condition of the module's statement, without "where"
    QString nameLabel; // the name field's display label
    QString nameField;
    QString keyField = QStringLiteral("Id");
};

// Refreshing the list waits this long after the last key: longer when the module is filtered,
// since every refresh then reads whole records.
inline constexpr int kLocateDelayMs = 200;
inline constexpr int kLocateFilteredDelayMs = 500;

// The module's filter when it is switched on, else empty.
QString locateModuleFilter(const LocateRequest& request);
int locateDelay(const LocateRequest& request);

// "select sNombre, Id from "BdPpal"" (or "select * from ..." under a filter or condition), the
// condition in brackets, and the order by name regardless of letter case.
QStringList locateSqlLines(const LocateRequest& request);

// The filter after typing: names holding the text, matched literally and regardless of case,
// joined to the module's filter; the module's filter alone for an empty text.
QString locateFilter(const LocateRequest& request, const QString& typed);

QString locateCaption(const QString& pluralName);
QString locateInfoText(const QString& nameLabel);

} // namespace tovik
