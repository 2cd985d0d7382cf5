#pragma once
// Oracle datetime format models (TO_CHAR / TO_DATE) over zone-less clock
// readings, and the Julian-day storage form of DATE values.
//
// Errors come back as Oracle's full text ("ORA-01843: not a valid month").

#include <QDateTime>
#include <QString>

#include <memory>

namespace veld::engine
{

// The NLS settings that change how dates read and print.
struct DateLanguage {
    QString language = QStringLiteral("JAPANESE"); // NLS_DATE_LANGUAGE: JAPANESE, or English names otherwise
    QString territory = QStringLiteral("JAPAN");   // NLS_TERRITORY: which day the D element counts as 1

    bool japanese() const;
    bool sundayFirst() const;
};

// DATE storage: the Julian day as SQLite's julianday() gives it (2000-01-01
// 00:00:00 is 2451544.5). QDateTime values are clock readings marked UTC.
double julianFromDateTime(const QDateTime &value);
// Rounded to the whole second, as a DATE holds it.
QDateTime dateTimeFromJulian(double julian);
// The value of a DATE: `julian` rounded to the whole second.
double roundJulianToSecond(double julian);
// A TIMESTAMP's clock reading to the whole second and its fraction in
// nanoseconds, rounded to the millisecond: a REAL Julian day near the present
// holds time to about 40 microseconds, so finer digits would be noise.
QDateTime dateTimeFromJulian(double julian, int *nanoseconds);

// Formats `value` with `format`; false with `error` set for a bad format model.
// `fraction` is the fractional second in nanoseconds (FF elements).
bool formatOracleDate(const QDateTime &value, const QString &format, const DateLanguage &nls, QString *out,
                      QString *error, int fraction = 0);

// A format model read once, for formatting many values with it.
class DateFormatModel
{
public:
    ~DateFormatModel();
    // Null (with `error` set) for a bad format model.
    static std::unique_ptr<DateFormatModel> compile(const QString &format, QString *error);
    QString format(const QDateTime &value, const DateLanguage &nls, int fraction = 0) const;

private:
    struct Elements;
    explicit DateFormatModel(std::unique_ptr<Elements> elements);
    std::unique_ptr<Elements> m_elements;
};

// Reads `text` with `format` as TO_DATE does, without FX: lenient punctuation,
// fewer digits allowed, month names for MM, 4-digit years for YY/RR. Elements
// missing from the format take the year and month of `now`, day 1, midnight.
// `fraction`, when given, receives the FF digits in nanoseconds (TO_TIMESTAMP).
bool parseOracleDate(const QString &text, const QString &format, const DateLanguage &nls, const QDateTime &now,
                     QDateTime *out, QString *error, int *fraction = nullptr);

// TRUNC(date, unit) and ROUND(date, unit): `unit` is a format element such as
// "YYYY", "Q", "MM", "DD", "DAY", "IW", "HH24", "MI"; empty means "DD".
bool truncOracleDate(const QDateTime &value, const QString &unit, const DateLanguage &nls, QDateTime *out,
                     QString *error);
bool roundOracleDate(const QDateTime &value, const QString &unit, const DateLanguage &nls, QDateTime *out,
                     QString *error);

// Day of week 0 (Sunday) to 6 named by `name` in English (full or three
// letters) or Japanese ("月曜日", "月"); -1 when none.
int dayOfWeekFromName(const QString &name);

} // namespace veld::engine
