#pragma once

#include <QDateTime>
#include <QString>

// The program's date texts and date arithmetic. Names of days and months are English, as are
// all the program's texts; the order of day and month follows the process's date formats
// (date_formats.h), which follow the system's short date format.
namespace tovik {

QString Nombre_Dia(const QDate& date, bool capitalise);
QString Nombre_Mes(int month, bool capitalise); // month 1-12; empty outside that range

QString Fecha_Larga(const QDate& date);            // "September 24, 2018" or "24 September 2018"
QString Fecha_Corta(const QDate& date);            // "Sep-24-2018" or "24-Sep-2018"
QString Fecha_Larga_Dia(const QDate& date);        // "Monday, " + Fecha_Larga
QString Fecha_Corta_Dia(const QDate& date);        // "Monday, " + Fecha_Corta
QString Fecha_Hora_Larga(const QDateTime& moment); // Fecha_Larga_Dia + " at " + long time

int Anio_Fecha(const QDate& date);
int Mes_Fecha(const QDate& date);
int Dia_Fecha(const QDate& date);
int Anio_Actual();

// Now, from the process clock (system_services.h), with the milliseconds set to zero.
QDateTime Ahora_Sin_Milisegundos();

// Calendar days from b to a; times of day are ignored.
int Dias_Entre(const QDate& a, const QDate& b);
int Dias_Entre(const QDateTime& a, const QDateTime& b);

// Wall-clock minutes from b to a, rounded to the nearest minute.
int Minutos_Entre(const QDateTime& a, const QDateTime& b);

QString Texto_Dias(int days); // "1 day", "5 days"

// "today", "3 days ago" or "5 days to go" for date seen from reference; the first letter is
// made a capital when asked.
QString Texto_Dias_Relativo(bool capitalise, const QDate& date, const QDate& reference);
QString Texto_Dias_Relativo(bool capitalise, const QDateTime& date, const QDateTime& reference);

} // namespace tovik
