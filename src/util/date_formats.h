#pragma once

#include <QDateTime>
#include <QString>

// The process's date and time formats (Qt format syntax). Normalised at start and whenever the
// application becomes active: the short date is "dd/MM/yyyy" or "MM/dd/yyyy", the hour of the
// time format has two letters, and the long time format equals the short one.
namespace tovik {

struct DateFormats {
    bool monthFirst = false;
    QString shortDate = QStringLiteral("dd/MM/yyyy");
    QString shortTime = QStringLiteral("HH:mm");
    QString longTime = QStringLiteral("HH:mm");
};

// Derives the formats from the system's short date and short time formats (Qt syntax).
DateFormats normalisedFormats(const QString& systemShortDate, const QString& systemShortTime);

// Normalises from the system locale and keeps the result for the process.
void Normalizar_Formato_Fecha();
const DateFormats& processDateFormats();
void setProcessDateFormats(const DateFormats& formats); // tests

QString shortDateText(const QDate& date); // in the short date format
QString longTimeText(const QTime& time);  // in the long time format

} // namespace tovik
