#include "security/site_list.h"

#include <QRegularExpression>

namespace tovik {

namespace {

QString masked(const QString& line) {
    return QString(line.size(), QLatin1Char('*'));
}

} // namespace

QStringList Lineas_Sitios(const QString& stored) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = stored.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString Texto_Passwords_Visible(const QString& stored) {
    const QStringList lines = Lineas_Sitios(stored);
    QStringList sites;
    for (qsizetype i = 0; i + kValoresPorSitio <= lines.size(); i += kValoresPorSitio) {
        sites.append(QStringLiteral("%1 - %2 - %3 - %4 - %5")
                         .arg(lines.at(i), lines.at(i + 1), masked(lines.at(i + 2)),
                              masked(lines.at(i + 3)), masked(lines.at(i + 4))));
    }
    return sites.join(QLatin1Char('\r'));
}

} // namespace tovik
