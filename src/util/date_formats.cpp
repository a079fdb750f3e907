/*
 * Keeps one DateFormats for the process in a function-local static, filled from the system locale
 * on first use and replaced by Normalizar_Formato_Fecha or setProcessDateFormats. shortDateText
 * and longTimeText read whatever is current at the time of the call. normalisedFormats reduces the
 * system format to a day-month or month-day order and a two-letter hour.
 */
#include "util/date_formats.h"

#include <QLocale>

namespace tovik {

namespace {

DateFormats& processFormats() {
    static DateFormats formats =
        normalisedFormats(QLocale::system().dateFormat(QLocale::ShortFormat),
                          QLocale::system().timeFormat(QLocale::ShortFormat));
    return formats;
}

QString doubledHour(QString format) {
    // 'h' and 'H' are counted together, so "hh", "HH" and "H:mm h" are all returned unchanged.
    const int hourLetters = format.count(QLatin1Char('h'), Qt::CaseInsensitive);
    if (hourLetters >= 2)
        return format;
    // A lower-case 'h' is looked for first: "h:mm AP" becomes "hh:mm AP" and "H:mm" becomes
    // "HH:mm"; a format with no hour letter stays as it is.
    int at = format.indexOf(QLatin1Char('h'));
    QChar letter = QLatin1Char('h');
    if (at < 0) {
        at = format.indexOf(QLatin1Char('H'));
        letter = QLatin1Char('H');
    }
    if (at < 0)
        return format;
    format.insert(at, letter);
    return format;
}

} // namespace

DateFormats normalisedFormats(const QString& systemShortDate, const QString& systemShortTime) {
    DateFormats formats;
    const QString upper = systemShortDate.toUpper();
    const int month = upper.indexOf(QLatin1Char('M'));
    const int day = upper.indexOf(QLatin1Char('D'));
    // Month first only when an M appears before any D: "M/d/yy" is month first, while "d.M.yy" and
    // a format with no M are day first.
    formats.monthFirst = month >= 0 && (day < 0 || month < day);
    formats.shortDate =
        formats.monthFirst ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy");
    formats.shortTime = doubledHour(systemShortTime);
    formats.longTime = formats.shortTime;
    return formats;
}

void Normalizar_Formato_Fecha() {
    const QLocale locale = QLocale::system();
    // Unlike the first-use value, this replaces the formats on every call, so later texts follow a
    // changed system locale.
    processFormats() = normalisedFormats(locale.dateFormat(QLocale::ShortFormat),
                                         locale.timeFormat(QLocale::ShortFormat));
}

const DateFormats& processDateFormats() {
    return processFormats();
}

void setProcessDateFormats(const DateFormats& formats) {
    processFormats() = formats;
}

QString shortDateText(const QDate& date) {
    return date.toString(processDateFormats().shortDate);
}

QString longTimeText(const QTime& time) {
    return time.toString(processDateFormats().longTime);
}

} // namespace tovik
