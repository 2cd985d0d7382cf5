/*
 * Runs statements on the current database and shows their errors. ExecuteStatement turns a thrown
 * DbError into errorText, a warning unless `quiet`, and a trace entry. An error the server
 * recorded without throwing is shown through ShowServerError. Every path that shows an error
 * resets the database's last server error, so the next statement starts clean.
 */
#include "startup/StatementExecution.h"

#include "startup/SqlTraceLog.h"
#include "util/Prompts.h"

namespace veld
{
namespace
{

void resetServerError(AppState &state)
{
    if (state.db.database)
        state.db.database->LastServerErrReset();
}

} // namespace

void ShowDatabaseError(AppState &state, const DbError &error)
{
    state.services.prompts->warning(QString::number(error.number()) + u'\n' + error.text());
    resetServerError(state);
    state.db.releaseResultSet();
}

bool ShowServerError(AppState &state)
{
    if (!state.db.database || state.db.database->LastServerErr() == 0)
        return false;
    state.services.prompts->warning(QString::number(state.db.database->LastServerErr()) + u'\n' +
                                    state.db.database->LastServerErrText());
    resetServerError(state);
    state.db.releaseResultSet();
    return true;
}

bool ExecuteStatement(AppState &state, const QString &statement, QString &errorText, bool quiet, qint64 &rows,
                      int *errorPosition)
{
    // -1 means no position; it stays so unless a DbError supplies one.
    if (errorPosition)
        *errorPosition = -1;
    try {
        if (!state.db.database)
            throw DbError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
        rows = state.db.database->DbExecuteSQL(statement);
        // `rows` is set even when a recorded server error makes the call return false.
        return !ShowServerError(state);
    } catch (const DbError &e) {
        errorText = QString::number(e.number()) + u'\n' + e.text();
        if (errorPosition)
            *errorPosition = e.position();
        if (!quiet)
            state.services.prompts->warning(QString::number(e.number()) + u'\n' + e.text() + QStringLiteral("\n\n") +
                                            MaskSecrets(statement));
        TraceError(state, QString::number(e.number()), e.text());
        resetServerError(state);
        return false;
    }
}

} // namespace veld
