#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

// The small measures every benchmark takes: times, their median and spread, and the process's
// memory as the kernel reports it.
namespace tovik::bench {

double median(QList<double> values); // 0 for none
double msSince(const QElapsedTimer& timer);
QString spread(const QList<double>& values); // "low–high" in whole numbers, "-" for none
// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it can't be read.
qint64 statusKb(const char* key);

// One measured operation: its times on our side and on the baseline's.
struct Row {
    QString operation;
    QList<double> engineMs;
    QList<double> shellMs;
    QString note;
};

// The table of medians, ratios and spreads, as the README shows it; `side` names our column
// ("engine", "program").
void printRows(const QList<Row>& rows, int runs, const QString& side = QStringLiteral("engine"));

} // namespace tovik::bench
