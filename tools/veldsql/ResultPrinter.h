#pragma once
// Query results as veldsql prints them: aligned columns under SQL*Plus-like
// headings, or TAB-separated text for programs.

#include "startup/DatabaseSession.h"

#include <QString>
#include <QTextStream>

namespace veld::veldsql
{

struct PrintSettings {
    bool tsv = false;
    bool heading = true;
    // The session's NLS settings, for dates in aligned output.
    QString dateFormat = QStringLiteral("RR-MM-DD");
    QString dateLanguage = QStringLiteral("JAPANESE"); // NLS_DATE_LANGUAGE
};

// One field as text. Aligned output: numbers as Oracle shows them (".5"),
// dates by `dateFormat`. TSV output: numbers in plain decimal ("0.5"), dates
// as "yyyy-MM-dd HH:mm:ss", and TAB, line feed, carriage return and backslash
// escaped as \t, \n, \r and \\ so that every row stays one line.
QString fieldText(const Value &value, const PrintSettings &settings);

// Walks the result set from its current row to the end and writes it to
// `out`; returns the number of rows written. Aligned output measures column
// widths (in CP932 bytes, as the screens do) over the first rows it buffers,
// then streams the rest, so memory stays flat on big results.
qint64 printResult(Dynaset &dynaset, QTextStream &out, const PrintSettings &settings);

} // namespace veld::veldsql
