#pragma once
// Comma-separated text as spreadsheet programs read it: a value holding ",",
// a double quote, a TAB or a line break is enclosed in double quotes with its
// inner double quotes doubled; any other value is written as it is.

#include <QStringList>

namespace veld
{

QString CsvField(const QString &value);
// The fields joined by ",", without a line end.
QString CsvLine(const QStringList &values);

} // namespace veld
