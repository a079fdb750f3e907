/*
 * Splits a stored site list into lines, groups the lines into fixed-size entries, writes entries
 * back as text, and builds a masked one-line-per-site view. Every reader goes through siteLines,
 * so each accepts \r\n, \r or \n as a line end, while siteListText writes only \r.
 */
#include "security/site_list.h"

#include "util/shown_text.h"

#include <QRegularExpression>

namespace tovik {

QStringList siteLines(const QString& stored) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = stored.split(lineEnd);
    // Only one trailing empty line is dropped: "a\r\r" splits into "a", "", "" and yields "a" and
    // "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<QStringList> siteEntries(const QString& stored, int columns) {
    QList<QStringList> entries;
    if (columns < 1)
        return entries;
    const QStringList lines = siteLines(stored);
    // Example: seven lines with five columns give two entries, the second padded with three empty
    // values.
    for (qsizetype i = 0; i < lines.size(); i += columns) {
        QStringList entry = lines.mid(i, columns);
        while (entry.size() < columns)
            entry.append(QString());
        for (QString& value : entry)
            value.truncate(kMaxSiteValueLength);
        entries.append(entry);
    }
    return entries;
}

QString siteListText(const QList<QStringList>& entries) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    QString text;
    for (const QStringList& entry : entries) {
        // Joining the values first means an entry whose values are only spaces is left out as a
        // whole.
        if (entry.join(QString()).trimmed().isEmpty())
            continue;
        for (QString value : entry) {
            value.replace(lineBreaks, QStringLiteral(" "));
            text += value.left(kMaxSiteValueLength) + QLatin1Char('\r');
        }
    }
    return text;
}

QStringList Leer_Sitio(const QString& stored, int columns, int entry) {
    if (columns < 1 || entry < 1)
        return {};
    return siteLines(stored).mid(static_cast<qsizetype>(entry - 1) * columns, columns);
}

QString Texto_Passwords_Visible(const QString& stored) {
    const QStringList lines = siteLines(stored);
    QStringList sites;
    // Example: seven lines give one site; the last two lines do not make a complete site.
    for (qsizetype i = 0; i + kValuesPerSite <= lines.size(); i += kValuesPerSite) {
        sites.append(QStringLiteral("%1 - %2 - %3 - %4 - %5")
                         .arg(lines.at(i), lines.at(i + 1), maskedSecret(lines.at(i + 2)),
                              maskedSecret(lines.at(i + 3)), maskedSecret(lines.at(i + 4))));
    }
    return sites.join(QLatin1Char('\r'));
}

} // namespace tovik
