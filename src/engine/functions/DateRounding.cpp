// ROUND and TRUNC of dates to a unit named by a format element.

#include "engine/functions/DateFormat.h"

#include <QStringList>

namespace veld::engine
{

namespace
{

enum class Unit {
    Invalid,
    Century,
    Year,
    IsoYear,
    Quarter,
    Month,
    Week,
    IsoWeek,
    MonthWeek,
    Day,
    WeekStart,
    Hour,
    Minute
};

// Empty text, DD, DDD and J all mean a whole day. Any name not listed is Invalid, which
// truncOracleDate and roundOracleDate reject with ORA-01898.
Unit unitOf(const QString &raw)
{
    const QString u = raw.trimmed().toUpper();
    if (u.isEmpty() || u == QLatin1String("DD") || u == QLatin1String("DDD") || u == QLatin1String("J"))
        return Unit::Day;
    if (u == QLatin1String("CC") || u == QLatin1String("SCC"))
        return Unit::Century;
    static const QStringList years = {QStringLiteral("SYYYY"), QStringLiteral("YYYY"), QStringLiteral("YEAR"),
                                      QStringLiteral("SYEAR"), QStringLiteral("YYY"),  QStringLiteral("YY"),
                                      QStringLiteral("Y"),     QStringLiteral("RRRR"), QStringLiteral("RR")};
    if (years.contains(u))
        return Unit::Year;
    if (u == QLatin1String("IYYY") || u == QLatin1String("IYY") || u == QLatin1String("IY") || u == QLatin1String("I"))
        return Unit::IsoYear;
    if (u == QLatin1String("Q"))
        return Unit::Quarter;
    if (u == QLatin1String("MONTH") || u == QLatin1String("MON") || u == QLatin1String("MM") ||
        u == QLatin1String("RM"))
        return Unit::Month;
    if (u == QLatin1String("WW"))
        return Unit::Week;
    if (u == QLatin1String("IW"))
        return Unit::IsoWeek;
    if (u == QLatin1String("W"))
        return Unit::MonthWeek;
    if (u == QLatin1String("DAY") || u == QLatin1String("DY") || u == QLatin1String("D"))
        return Unit::WeekStart;
    if (u == QLatin1String("HH") || u == QLatin1String("HH12") || u == QLatin1String("HH24"))
        return Unit::Hour;
    if (u == QLatin1String("MI"))
        return Unit::Minute;
    return Unit::Invalid;
}

// The start of the period holding `d`, and the start of the next one.
void period(const QDateTime &v, Unit unit, const DateLanguage &nls, QDateTime *start, QDateTime *next)
{
    const QDate d = v.date();
    auto at = [](QDate day) { return QDateTime(day, QTime(0, 0), Qt::UTC); };
    switch (unit) {
    case Unit::Century: {
        // Centuries start at years ending in 01: 1985 gives (1984 / 100) * 100 + 1 = 1901, so the
        // period runs from 1901-01-01 to 2001-01-01. Years at or below 0 start at the year itself.
        const int y = d.year() > 0 ? (d.year() - 1) / 100 * 100 + 1 : d.year();
        *start = at(QDate(y, 1, 1));
        *next = at(QDate(y + 100, 1, 1));
        break;
    }
    case Unit::Year:
        *start = at(QDate(d.year(), 1, 1));
        *next = at(QDate(d.year(), 1, 1).addYears(1));
        break;
    case Unit::IsoYear: {
        int iy = 0;
        // The ISO year can differ from the calendar year. 2021-01-01 lies in ISO 2020, whose first
        // Monday is 2019-12-30 because 2020-01-04 was a Saturday; the next ISO year starts on
        // 2021-01-04.
        d.weekNumber(&iy);
        QDate jan4(iy, 1, 4);
        QDate first = jan4.addDays(1 - jan4.dayOfWeek());
        QDate jan4n(iy + 1, 1, 4);
        *start = at(first);
        *next = at(jan4n.addDays(1 - jan4n.dayOfWeek()));
        break;
    }
    case Unit::Quarter: {
        // August gives (8 - 1) / 3 * 3 + 1 = 7, so the quarter starts on July 1.
        const QDate q(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
        *start = at(q);
        *next = at(q.addMonths(3));
        break;
    }
    case Unit::Month:
        *start = at(QDate(d.year(), d.month(), 1));
        *next = at(QDate(d.year(), d.month(), 1).addMonths(1));
        break;
    case Unit::Week: {
        const QDate jan1(d.year(), 1, 1);
        // WW weeks run in 7-day blocks from January 1, whatever its weekday: January 10 is day 10,
        // and (10 - 1) / 7 * 7 = 7, so the week starts on January 8.
        const QDate s = jan1.addDays((d.dayOfYear() - 1) / 7 * 7);
        *start = at(s);
        *next = at(s.addDays(7));
        break;
    }
    case Unit::IsoWeek: {
        const QDate s = d.addDays(1 - d.dayOfWeek());
        *start = at(s);
        *next = at(s.addDays(7));
        break;
    }
    case Unit::MonthWeek: {
        // W does the same from the first of the month, so the 10th falls in the week starting on
        // the 8th.
        const QDate s = QDate(d.year(), d.month(), 1).addDays((d.day() - 1) / 7 * 7);
        *start = at(s);
        *next = at(s.addDays(7));
        break;
    }
    case Unit::WeekStart: {
        const int dow = d.dayOfWeek() % 7; // 0 = Sunday
        // From a Wednesday (3) the week start is 3 days back, on Sunday, when the territory starts
        // weeks on Sunday; otherwise it is (3 + 6) % 7 = 2 days back, on Monday.
        const int back = nls.sundayFirst() ? dow : (dow + 6) % 7;
        *start = at(d.addDays(-back));
        *next = at(d.addDays(7 - back));
        break;
    }
    case Unit::Hour: {
        *start = QDateTime(d, QTime(v.time().hour(), 0), Qt::UTC);
        *next = start->addSecs(3600);
        break;
    }
    case Unit::Minute:
        *start = QDateTime(d, QTime(v.time().hour(), v.time().minute()), Qt::UTC);
        *next = start->addSecs(60);
        break;
    // Invalid falls in with Day, so both outputs are set for every Unit.
    case Unit::Day:
    case Unit::Invalid:
        *start = at(d);
        *next = at(d.addDays(1));
        break;
    }
}

} // namespace

bool truncOracleDate(const QDateTime &value, const QString &unit, const DateLanguage &nls, QDateTime *out,
                     QString *error)
{
    const Unit u = unitOf(unit);
    if (u == Unit::Invalid) {
        *error = QStringLiteral("ORA-01898: too many precision specifiers");
        return false;
    }
    // TRUNC needs only the start of the period.
    QDateTime next;
    period(value, u, nls, out, &next);
    return true;
}

bool roundOracleDate(const QDateTime &value, const QString &unit, const DateLanguage &nls, QDateTime *out,
                     QString *error)
{
    const Unit u = unitOf(unit);
    if (u == Unit::Invalid) {
        *error = QStringLiteral("ORA-01898: too many precision specifiers");
        return false;
    }
    QDateTime start, next;
    period(value, u, nls, &start, &next);
    const QDate d = value.date();
    bool up = false;
    // Calendar units round at fixed days: from July 1 a year rounds up, from the 16th a month, and
    // a quarter from the 16th of its middle month. 1951 rounds up to the century starting in 2001,
    // while 1950 does not.
    switch (u) {
    case Unit::Year: up = d.month() >= 7; break;
    case Unit::Quarter: {
        const int inQuarter = (d.month() - 1) % 3;
        up = inQuarter == 2 || (inQuarter == 1 && d.day() >= 16);
        break;
    }
    case Unit::Month: up = d.day() >= 16; break;
    case Unit::Century: up = (d.year() - 1) % 100 >= 50; break;
    // Every other unit rounds up at the exact midpoint or later: 10:30:00 with HH gives 1800 * 2
    // >= 3600, so the result is 11:00, and noon rounds a day up.
    default: up = start.secsTo(value) * 2 >= start.secsTo(next); break;
    }
    *out = up ? next : start;
    return true;
}

} // namespace veld::engine
