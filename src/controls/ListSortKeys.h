#pragma once
// How the list view orders rows by one column. Cells are texts; a sort reads
// them as text, as numbers or as dates. Pure functions, usable without a display.

#include "util/NumberText.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace veld
{

enum class ListSortType { Text = 0, Number = 1, Date = 2 };

// A cell read as a number: blanks around it and "," thousands separators are
// allowed, the value is kept exactly (Oracle numbers carry up to 38 digits).
std::optional<numtext::Decimal> readSortNumber(QStringView text);

// A cell read as a date and time, in milliseconds from 0001-01-01 00:00:00.
// Accepted: year, month and day separated by "/", "-" or "." (or written with
// 年 月 日; a two-digit year 00-29 means 20xx, 30-99 19xx), optionally followed
// by a time H:mm[:ss[.fff]] with AM/PM or 午前/午後; or a time alone, which
// reads as a time on 1899-12-30 (the day count origin of the desktop's dates).
std::optional<qint64> readSortDate(QStringView text);

// The order in which `cells` (one per row) must stand to be sorted: result[i]
// is the index in `cells` of the row that goes to position i. Ascending unless
// `descending`. Rows with equal values keep their relative order. In a number
// or date sort, texts that are no number or date (such as "NULL") come after
// every value in ascending order, ordered among themselves as text.
std::vector<int> sortedRowOrder(const std::vector<QStringView> &cells, ListSortType type, bool descending);

} // namespace veld
