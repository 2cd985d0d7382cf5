#pragma once
// Small helpers the ddl builders share for reading the catalogue and putting
// statements together.

#include "startup/AppState.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace veld::ddl
{

inline const QString kCrLf = QStringLiteral("\r\n");

// Statement lines joined by CR LF; with `finalLineEnd` the last line ends with one too.
QString joinStatementLines(const QStringList &lines, bool finalLineEnd);

// A catalogue value between single quotes. Inner quotes are doubled so that a
// quoted identifier holding a quote (legal in Oracle) keeps the statement
// well-formed; for every other name the text is the plain quoted form.
QString catalogLiteral(const QString &value);

// Blanks (U+0020) removed at both ends; other white space stays.
QString trimBlanks(const QString &text);
// Blanks removed at the end only.
QString trimTrailingBlanks(const QString &text);

// Opens `sql` as the current result set, calls `onRow` for each row, and
// releases the result set. DbError propagates to the caller, which reports it.
void forEachRow(AppState &state, const QString &sql, const std::function<void(FieldCollection &)> &onRow);

// A field's value as text ("" for NULL).
QString fieldText(FieldCollection &fields, const char *name);

} // namespace veld::ddl
