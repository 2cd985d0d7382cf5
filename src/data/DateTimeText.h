#pragma once
// The one reading and writing of date-time text in the system: what the user
// types in a date field, what a list shows for a DATE value, what files and
// generated statements carry. Dates run from the year 1 to 9999, as Oracle's
// DATE holds them; times are to the second.

#include <QDateTime>
#include <QString>

#include <optional>

namespace veld
{

// The date a text holding only a time stands for.
inline const QDate kTimeOnlyDate(1899, 12, 30);

// Reads "Y/M/D", "Y-M-D" (the year of 1 to 4 digits, taken as written), either
// followed by a blank and "h:m" or "h:m:s", or a time alone (on kTimeOnlyDate).
// Blanks around the text are ignored. nullopt for anything else, including an
// impossible date or time (2023/02/29, 24:00:00). The result is UTC, used as a
// zone-less clock reading.
std::optional<QDateTime> ReadDateTimeText(const QString &text);

// "yyyy/mm/dd hh:mm:ss": four-digit year, the hour from 00 to 23.
QString WriteDateTimeText(const QDateTime &dateTime);
// "yyyy/mm/dd".
QString WriteDateText(const QDate &date);
// "hh:mm:ss".
QString WriteTimeText(const QTime &time);

} // namespace veld
