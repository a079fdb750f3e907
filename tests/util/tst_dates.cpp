/*
 * Tests the date helpers: turning system date and time formats into fixed forms, writing dates as
 * English long and short texts, relative day texts, day and minute differences, reading the time
 * from a replaceable Clock service, and converting to and from fractional day numbers. The date
 * formats in use are process-wide state that setProcessDateFormats changes, so init saves them
 * before each test and cleanup puts them back. That keeps one test's formats from affecting the
 * next.
 */
#include "test_support.h"
#include "util/date_formats.h"
#include "util/dates.h"
#include "util/day_number.h"

#include <QTest>

using namespace tovik;

class TstDates : public QObject {
    Q_OBJECT

private:
    // Formats in effect before the current test, restored in cleanup.
    DateFormats m_saved;

private Q_SLOTS:
    void init() { m_saved = processDateFormats(); }
    void cleanup() { setProcessDateFormats(m_saved); }

    void normalisedDateOrder_data() {
        QTest::addColumn<QString>("systemDate");
        QTest::addColumn<bool>("monthFirst");
        QTest::addColumn<QString>("shortDate");
        // Any system order puts the short date into two-digit day and month with a four-digit year
        // and slashes; "d/M/yy" becomes "dd/MM/yyyy".
        QTest::newRow("day first") << "d/M/yy" << false << "dd/MM/yyyy";
        QTest::newRow("month first") << "M/d/yyyy" << true << "MM/dd/yyyy";
        // Year-month-day counts as month first because the month comes before the day, so it
        // becomes "MM/dd/yyyy".
        QTest::newRow("year month day") << "yyyy-MM-dd" << true << "MM/dd/yyyy";
        QTest::newRow("dotted day first") << "dd.MM.yyyy" << false << "dd/MM/yyyy";
    }
    void normalisedDateOrder() {
        QFETCH(QString, systemDate);
        QFETCH(bool, monthFirst);
        QFETCH(QString, shortDate);
        const DateFormats formats = normalisedFormats(systemDate, QStringLiteral("HH:mm"));
        QCOMPARE(formats.monthFirst, monthFirst);
        QCOMPARE(formats.shortDate, shortDate);
    }

    void normalisedTimeFormat_data() {
        QTest::addColumn<QString>("systemTime");
        QTest::addColumn<QString>("expected");
        // A single hour letter is doubled and its case and any AM/PM marker are kept; short and
        // long time get the same result.
        QTest::newRow("single capital H") << "H:mm"
                                          << "HH:mm";
        QTest::newRow("single small h with AP") << "h:mm AP"
                                                << "hh:mm AP";
        QTest::newRow("single h with seconds") << "h:mm:ss ap"
                                               << "hh:mm:ss ap";
        QTest::newRow("two capitals stay") << "HH:mm:ss"
                                           << "HH:mm:ss";
        QTest::newRow("two smalls stay") << "hh:mm AP"
                                         << "hh:mm AP";
    }
    void normalisedTimeFormat() {
        QFETCH(QString, systemTime);
        QFETCH(QString, expected);
        const DateFormats formats = normalisedFormats(QStringLiteral("dd/MM/yyyy"), systemTime);
        QCOMPARE(formats.shortTime, expected);
        QCOMPARE(formats.longTime, expected);
    }

    void dateTexts_data() {
        QTest::addColumn<QString>("systemDate");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("longWithDay");
        QTest::addColumn<QString>("shortWithDay");
        // 24 September 2018 is a Monday, so both "with day" texts start with "Monday, ".
        const QDate sept24(2018, 9, 24);
        QTest::newRow("month first") << "M/d/yyyy" << sept24 << "September 24, 2018"
                                     << "Sep-24-2018"
                                     << "Monday, September 24, 2018"
                                     << "Monday, Sep-24-2018";
        // Day-first order puts the day before the month name in the long text and before the
        // abbreviation in the short text.
        QTest::newRow("day first") << "dd/MM/yyyy" << sept24 << "24 September 2018"
                                   << "24-Sep-2018"
                                   << "Monday, 24 September 2018"
                                   << "Monday, 24-Sep-2018";
        // Even with "dd" in the system format, the written day has no leading zero: 5 March gives
        // "5", not "05".
        QTest::newRow("no leading zero in the day")
            << "dd/MM/yyyy" << QDate(2007, 3, 5) << "5 March 2007"
            << "5-Mar-2007"
            << "Monday, 5 March 2007"
            << "Monday, 5-Mar-2007";
    }
    void dateTexts() {
        QFETCH(QString, systemDate);
        QFETCH(QDate, date);
        setProcessDateFormats(normalisedFormats(systemDate, QStringLiteral("HH:mm")));
        QTEST(Fecha_Larga(date), "longText");
        QTEST(Fecha_Corta(date), "shortText");
        QTEST(Fecha_Larga_Dia(date), "longWithDay");
        QTEST(Fecha_Corta_Dia(date), "shortWithDay");
    }

    void dateAndTimeUsesLongTimeFormat() {
        setProcessDateFormats(
            normalisedFormats(QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP")));
        const QDateTime moment(QDate(2018, 9, 24), QTime(15, 5, 9));
        // The long time form comes from "h:mm:ss AP" normalised to "hh:mm:ss AP", so 15:05:09 is
        // written as 03:05:09 PM.
        QCOMPARE(Fecha_Hora_Larga(moment),
                 QStringLiteral("Monday, September 24, 2018 at 03:05:09 PM"));
    }

    void namesAreEnglish() {
        QCOMPARE(Nombre_Mes(1, true), QStringLiteral("January"));
        QCOMPARE(Nombre_Mes(12, false), QStringLiteral("December"));
        // A month number out of range gives an empty string.
        QCOMPARE(Nombre_Mes(13, true), QString());
        QCOMPARE(Nombre_Dia(QDate(2018, 9, 23), true), QStringLiteral("Sunday"));
    }

    void relativeDays_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("capitalise");
        QTest::addColumn<QString>("expected");
        const QDate day(2018, 9, 24);
        // Relative texts compare calendar days, not elapsed time: 23:59 on the reference day is
        // still "today", while 23:59 the day before is about one minute away but "1 day ago".
        QTest::newRow("same day, different times")
            << QDateTime(day, QTime(23, 59)) << false << "today";
        QTest::newRow("same day capitalised") << QDateTime(day, QTime(0, 0)) << true << "Today";
        QTest::newRow("day before, one minute apart")
            << QDateTime(day.addDays(-1), QTime(23, 59)) << false << "1 day ago";
        QTest::newRow("five days later")
            << QDateTime(day.addDays(5), QTime(0, 1)) << false << "5 days to go";
        // "1 day" is singular here, and capitalising leaves a text that starts with a digit as it
        // is.
        QTest::newRow("one day later capitalised")
            << QDateTime(day.addDays(1), QTime(8, 0)) << true << "1 day to go";
        QTest::newRow("long ago") << QDateTime(day.addDays(-400), QTime(8, 0)) << true
                                  << "400 days ago";
    }
    void relativeDays() {
        QFETCH(QDateTime, date);
        QFETCH(bool, capitalise);
        // The reference is 30 seconds after midnight, so every row differs from it by some seconds
        // as well as by days.
        const QDateTime reference(QDate(2018, 9, 24), QTime(0, 0, 30));
        QTEST(Texto_Dias_Relativo(capitalise, date, reference), "expected");
    }

    void differences_data() {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("minutes");
        const QDate day(2018, 9, 24);
        // Days count calendar dates and minutes count elapsed time: 00:10 against 23:50 the day
        // before gives 1 day but only 20 minutes.
        QTest::newRow("across midnight")
            << QDateTime(day, QTime(0, 10)) << QDateTime(day.addDays(-1), QTime(23, 50)) << 1 << 20;
        // The result is a minus b, so a later b gives negatives: 2 days is -2 and -2 × 1440 =
        // -2880 minutes.
        QTest::newRow("backwards")
            << QDateTime(day, QTime(8, 0)) << QDateTime(day.addDays(2), QTime(8, 0)) << -2 << -2880;
        // Seconds round to the nearest minute: 40 s gives 1, 29 s gives 0.
        QTest::newRow("rounded to nearest minute")
            << QDateTime(day, QTime(8, 0, 40)) << QDateTime(day, QTime(8, 0)) << 0 << 1;
        QTest::newRow("under half a minute")
            << QDateTime(day, QTime(8, 0, 29)) << QDateTime(day, QTime(8, 0)) << 0 << 0;
    }
    void differences() {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QTEST(Dias_Entre(a, b), "days");
        QTEST(Minutos_Entre(a, b), "minutes");
    }

    void nowComesFromTheProcessClock() {
        // The 789 ms in the fake time must be dropped by Ahora_Sin_Milisegundos; ScopedService
        // keeps the fake installed only for this test's scope.
        test::FakeClock clock(QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6, 789)));
        ScopedService<Clock> installed(clock);
        QCOMPARE(Ahora_Sin_Milisegundos(), QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)));
        QCOMPARE(Anio_Actual(), 2031);
    }

    void dayCounts() {
        // Only a count of 1 is singular; 0 takes the plural.
        QCOMPARE(Texto_Dias(1), QStringLiteral("1 day"));
        QCOMPARE(Texto_Dias(0), QStringLiteral("0 days"));
        QCOMPARE(Texto_Dias(2), QStringLiteral("2 days"));
    }

    void dayNumbers_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<double>("dayNumber");
        // Day zero is 30 December 1899; 1 January 1900 is 2 days later, and 06:00 adds 0.25,
        // giving 2.25.
        QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("first of 1900 at six") << QDateTime(QDate(1900, 1, 1), QTime(6, 0)) << 2.25;
        // Before day zero the time moves the number further from zero: day -1 at 06:00 is -1 -
        // 0.25 = -1.25, not -0.75.
        QTest::newRow("before day zero") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
        QTest::newRow("2018 noon") << QDateTime(QDate(2018, 9, 24), QTime(12, 0)) << 43367.5;
    }
    void dayNumbers() {
        QFETCH(QDateTime, moment);
        QFETCH(double, dayNumber);
        QCOMPARE(toDayNumber(moment), dayNumber);
        // Each row has to convert both ways to the same pair.
        QCOMPARE(fromDayNumber(dayNumber), moment);
    }

    void dayNumberRoundTripKeepsMilliseconds() {
        const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
        // The last millisecond of a leap day has to survive the trip through a double.
        QCOMPARE(fromDayNumber(toDayNumber(moment)), moment);
        // Values that map to no date, here NaN and a number far out of range, give an invalid
        // QDateTime.
        QVERIFY(!fromDayNumber(std::numeric_limits<double>::quiet_NaN()).isValid());
        QVERIFY(!fromDayNumber(1e300).isValid());
    }
};

// Nothing here needs a GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TstDates)
#include "tst_dates.moc"
