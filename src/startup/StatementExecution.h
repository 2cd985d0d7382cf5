#pragma once
// The guarded path of statements that return no rows, and the one way a
// database error is shown.

#include "startup/AppState.h"

namespace veld
{

// Runs `statement` with DbExecuteSQL. On an error raised by the call:
// `errorText` gets the number, a line break and the description; unless
// `quiet`, a warning shows them with the statement; an error entry is traced;
// the server error is reset. On a failure only recorded by the database
// (LastServerErr), a warning shows it and `errorText` is left alone. Returns
// true on success; `rows` gets the number of rows processed. A password the
// statement carries is masked in the warning. `errorPosition`, when given, gets
// where the database found the fault (0-based character offset, -1 unknown).
bool ExecuteStatement(AppState &state, const QString &statement, QString &errorText, bool quiet, qint64 &rows,
                      int *errorPosition = nullptr);

// The standard report of a raised database error: a warning with the number,
// a line break and the text; then the server error is reset and any open
// result set released.
void ShowDatabaseError(AppState &state, const DbError &error);

// The same for a failure recorded only as LastServerErr; false when there was none.
bool ShowServerError(AppState &state);

} // namespace veld
