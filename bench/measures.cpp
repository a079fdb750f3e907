/*
 * Small helpers for timing runs and printing a Markdown table. Callers gather per-run milliseconds
 * with msSince into a Row's lists, and printRows reduces each list to its median and low–high
 * spread, plus the ratio of engine to shell.
 */
#include "measures.h"

#include <QByteArray>
#include <QFile>
#include <QTextStream>
#include <algorithm>

namespace tovik::bench {

// Takes a copy so that sorting leaves the caller's list alone; {3,1,2} gives 2, and {4,1,3,2}
// gives (2+3)/2 = 2.5.
double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

QString spread(const QList<double>& values) {
    if (values.isEmpty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // Rounded to whole milliseconds: 12.4 and 19.6 print as "12–20".
    return QStringLiteral("%1–%2").arg(*low, 0, 'f', 0).arg(*high, 0, 'f', 0);
}

qint64 statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon stops a key from matching a longer name; the line "VmRSS:   5120 kB" yields 5120.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void printRows(const QList<Row>& rows, int runs, const QString& side) {
    QTextStream out(stdout);
    out << QStringLiteral("\n| operation | %1 ms | shell ms | ratio | %1 range | shell range "
                          "| notes |\n")
               .arg(side);
    out << QStringLiteral("|---|---:|---:|---:|---:|---:|---|\n");
    for (const Row& row : rows) {
        const double e = median(row.engineMs);
        const double s = median(row.shellMs);
        // The ratio is engine median over shell median, or 0 when the shell median is 0; 30 ms
        // against 20 ms prints 1.50×.
        out << QStringLiteral("| %1 | %2 | %3 | %4× | %5 | %6 | %7 |\n")
                   .arg(row.operation)
                   .arg(e, 0, 'f', 1)
                   .arg(s, 0, 'f', 1)
                   .arg(s > 0 ? e / s : 0, 0, 'f', 2)
                   .arg(spread(row.engineMs), spread(row.shellMs), row.note);
    }
    out << QStringLiteral("\nMedians of %1 runs each, after one warm-up run of each side.\n")
               .arg(runs);
}

} // namespace tovik::bench
