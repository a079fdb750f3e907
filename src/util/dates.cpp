/*
 * Builds the program's English date texts and does day and minute arithmetic on Qt dates. Names
 * come from one fixed US English locale and are passed through Capitalizar when asked. The order
 * of day and month follows processDateFormats().monthFirst at each call, so a later
 * Normalizar_Formato_Fecha shows in the next text. The longer texts are built from the shorter
 * ones, and each gives an empty string for an invalid date.
 */
#include "util/dates.h"

#include "util/date_formats.h"
#include "util/system_services.h"
#include "util/text_case.h"

#include <QLocale>
#include <cmath>

namespace tovik {

namespace {

// The program's texts are English; a fixed locale keeps the names stable on every system.
const QLocale& english() {
    // Built once, on the first call.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString shortMonth(const QDate& date) {
    // The capitalised long name cut to three letters: "September" gives "Sep".
    return Nombre_Mes(date.month(), true).left(3);
}

} // namespace

QString Nombre_Dia(const QDate& date, bool capitalise) {
    if (!date.isValid())
        return {};
    // dayOfWeek gives 1 for Monday through 7 for Sunday, the numbering QLocale::dayName takes.
    const QString name = english().dayName(date.dayOfWeek(), QLocale::LongFormat);
    return capitalise ? Capitalizar(name) : name;
}

QString Nombre_Mes(int month, bool capitalise) {
    if (month < 1 || month > 12)
        return {};
    const QString name = english().monthName(month, QLocale::LongFormat);
    return capitalise ? Capitalizar(name) : name;
}

QString Fecha_Larga(const QDate& date) {
    if (!date.isValid())
        return {};
    const QString month = Nombre_Mes(date.month(), true);
    // 24 September 2018 gives "September 24, 2018" when the month comes first, else "24 September
    // 2018".
    if (processDateFormats().monthFirst)
        return QStringLiteral("%1 %2, %3").arg(month).arg(date.day()).arg(date.year());
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(month).arg(date.year());
}

QString Fecha_Corta(const QDate& date) {
    if (!date.isValid())
        return {};
    // The day has no leading zero, so 5 September 2018 gives "Sep-5-2018" or "5-Sep-2018".
    if (processDateFormats().monthFirst)
        return QStringLiteral("%1-%2-%3").arg(shortMonth(date)).arg(date.day()).arg(date.year());
    return QStringLiteral("%1-%2-%3").arg(date.day()).arg(shortMonth(date)).arg(date.year());
}

QString Fecha_Larga_Dia(const QDate& date) {
    if (!date.isValid())
        return {};
    return Nombre_Dia(date, true) + QStringLiteral(", ") + Fecha_Larga(date);
}

QString Fecha_Corta_Dia(const QDate& date) {
    if (!date.isValid())
        return {};
    return Nombre_Dia(date, true) + QStringLiteral(", ") + Fecha_Corta(date);
}

QString Fecha_Hora_Larga(const QDateTime& moment) {
    if (!moment.isValid())
        return {};
    // With the time format "HH:mm" this gives, for example, "Monday, September 24, 2018 at 14:05".
    return Fecha_Larga_Dia(moment.date()) + QLatin1Char(' ') +
           QStringLiteral("at %1").arg(longTimeText(moment.time()));
}

int Anio_Fecha(const QDate& date) {
    return date.year();
}
int Mes_Fecha(const QDate& date) {
    return date.month();
}
int Dia_Fecha(const QDate& date) {
    return date.day();
}
int Anio_Actual() {
    // The date comes from the process clock, so a clock replaced in tests also sets the year.
    return currentDateTime().date().year();
}

QDateTime Ahora_Sin_Milisegundos() {
    QDateTime now = currentDateTime();
    const QTime time = now.time();
    // The QTime is rebuilt from hour, minute and second, which drops the milliseconds; the date is
    // kept.
    now.setTime(QTime(time.hour(), time.minute(), time.second()));
    return now;
}

int Dias_Entre(const QDate& a, const QDate& b) {
    // Positive when a is later: Dias_Entre(26 Sep 2018, 24 Sep 2018) is 2.
    return static_cast<int>(b.daysTo(a));
}

int Dias_Entre(const QDateTime& a, const QDateTime& b) {
    // Only the dates count, so 23:59 on one day and 00:01 on the next are 1 day apart.
    return Dias_Entre(a.date(), b.date());
}

int Minutos_Entre(const QDateTime& a, const QDateTime& b) {
    // Wall-clock difference, as between two day numbers: a change of daylight saving time in
    // between does not count.
    constexpr qint64 msecsPerDay = 86'400'000;
    // a = 25 Sep 00:10 and b = 24 Sep 23:50 give 86,400,000 + 600,000 - 85,800,000 = 1,200,000 ms,
    // which is 20 minutes.
    const qint64 msecs = b.date().daysTo(a.date()) * msecsPerDay + a.time().msecsSinceStartOfDay() -
                         b.time().msecsSinceStartOfDay();
    // llround sends halves away from zero, so 30 seconds gives 1 minute and -30 seconds gives -1.
    return static_cast<int>(std::llround(static_cast<double>(msecs) / 60'000.0));
}

QString Texto_Dias(int days) {
    // Only exactly 1 is singular; 0 gives "0 days".
    if (days == 1)
        return QStringLiteral("1 day");
    return QStringLiteral("%1 days").arg(days);
}

QString Texto_Dias_Relativo(bool capitalise, const QDate& date, const QDate& reference) {
    // Positive when date lies after reference: date 21 Sep and reference 24 Sep give -3, so "3
    // days ago".
    const int days = Dias_Entre(date, reference);
    QString text;
    if (days == 0)
        text = QStringLiteral("today");
    else if (days < 0)
        text = QStringLiteral("%1 ago").arg(Texto_Dias(-days));
    else
        text = QStringLiteral("%1 to go").arg(Texto_Dias(days));
    return capitalise ? Capitalizar(text) : text;
}

QString Texto_Dias_Relativo(bool capitalise, const QDateTime& date, const QDateTime& reference) {
    // Only the calendar dates are compared; the times are dropped.
    return Texto_Dias_Relativo(capitalise, date.date(), reference.date());
}

} // namespace tovik
