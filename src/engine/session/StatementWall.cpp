/*
 * Guards a connection while user statements are prepared. The constructor restricts the connection
 * and registers authorize with this object as its context. prepare resets the per-statement state
 * and sets m_active only around sqlite3_prepare_v2, so authorizer calls outside that window pass.
 * authorize forwards each call to decide and records the first refusal, which prepare turns into
 * an Oracle-style DbError. Until setFunctions has been called, the only function calls allowed are
 * those made from an engine context or json_each in a dictionary statement; until
 * setEngineContexts has been called, no trigger or view counts as an engine context.
 */
#include "engine/session/StatementWall.h"

#include "startup/DatabaseSession.h"

#include <sqlite3.h>

#include <cstring>

namespace veld::engine
{

StatementWall::StatementWall(sqlite3 *db) : m_db(db)
{
    // These connection settings apply to every statement on the connection, the engine's own
    // included: defensive mode on, untrusted-schema use, the fts3_tokenizer function and extension
    // loading off.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_set_authorizer(m_db, &StatementWall::authorize, this);
}

const QSet<QByteArray> &StatementWall::sqliteFunctionsUsed()
{
    // Oracle functions SQLite computes as Oracle does, and the forms the
    // translation writes with SQLite's functions (LIKE is one).
    static const QSet<QByteArray> s = {
        "count", "min",        "max",          "coalesce",  "ifnull",    "nullif", "char",        "row_number",
        "rank",  "dense_rank", "lag",          "lead",      "like",      "glob",   "first_value", "last_value",
        "ntile", "cume_dist",  "percent_rank", "nth_value", "julianday", "sin",    "cos",         "tan",
        "asin",  "acos",       "atan",         "atan2",     "sinh",      "cosh",   "tanh",
    };
    return s;
}

void StatementWall::setFunctions(const QSet<QByteArray> &own)
{
    // This replaces the previous set rather than adding to it, and SQLite's listed functions are
    // added back each time.
    m_functions = own;
    m_functions.unite(sqliteFunctionsUsed());
}

void StatementWall::setEngineContexts(const QSet<QByteArray> &views)
{
    m_views = views;
}

int StatementWall::prepare(const QByteArray &sql, const QStringList &tables, sqlite3_stmt **stmt)
{
    // The state is cleared here so that the tables allowed for one statement never carry over to
    // the next.
    m_tables.clear();
    m_dictionary = false;
    // Table names are compared later as exact UTF-8 bytes, case included.
    for (const QString &t : tables) {
        m_tables.push_back(t.toUtf8());
        // DUAL reads nothing of the catalogue.
        m_dictionary = m_dictionary || (m_views.contains(m_tables.last()) && t != QLatin1String("DUAL"));
    }
    m_refusedAction = 0;
    m_refused.clear();
    m_active = true;
    const int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), stmt, nullptr);
    m_active = false;
    // A failure the authorizer did not cause, such as a syntax error, returns SQLite's code
    // unchanged.
    if (rc == SQLITE_OK || m_refusedAction == 0)
        return rc;
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
    // The environment variable is read once per process.
    static const bool trace = qEnvironmentVariableIsSet("VELD_ENGINE_TRACE");
    if (trace)
        qWarning("engine: refused %d on %s in %s", m_refusedAction, m_refused.constData(), sql.constData());
    switch (m_refusedAction) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
    case SQLITE_FUNCTION:
        throw DbError(
            904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(QString::fromUtf8(m_refused).toUpper()));
    default: throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
    }
}

int StatementWall::authorize(void *self, int action, const char *a, const char *b, const char *, const char *inner)
{
    auto *wall = static_cast<StatementWall *>(self);
    if (!wall->m_active)
        return SQLITE_OK;
    const int verdict = wall->decide(action, a, b, inner);
    // SQLite may consult the authorizer many times for one statement; only the first refusal is
    // kept, so the error names that one.
    if (verdict != SQLITE_OK && wall->m_refusedAction == 0) {
        wall->m_refusedAction = action;
        // SQLite passes a function's name as the third argument and a table's name as the first.
        wall->m_refused = action == SQLITE_FUNCTION ? QByteArray(b ? b : "") : QByteArray(a ? a : "");
    }
    return verdict;
}

// `inner` is the innermost trigger or view that SQLite reports for the access; it is null for
// direct access.
bool StatementWall::engineContext(const char *inner) const
{
    if (!inner)
        return false;
    if (m_views.contains(QByteArray::fromRawData(inner, int(std::strlen(inner)))))
        return true;
    // The triggers that check foreign keys between tables: fk<constraint>_<kind>.
    if (std::strncmp(inner, "fk", 2) != 0)
        return false;
    // For example, "fk12_cu" qualifies: one or more digits, then one of the four suffixes. "fk_cu"
    // has no digit and "fk12_cux" has the wrong suffix, so neither does.
    const char *p = inner + 2;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return std::strcmp(p, "_ci") == 0 || std::strcmp(p, "_cu") == 0 || std::strcmp(p, "_pd") == 0 ||
           std::strcmp(p, "_pu") == 0;
}

int StatementWall::decide(int action, const char *a, const char *b, const char *inner)
{
    switch (action) {
    case SQLITE_SELECT:
    // SELECT and recursive queries name no table; each column they read is checked separately as
    // SQLITE_READ.
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        if (engineContext(inner))
            return SQLITE_OK;
        // A null table name never matches an allowed table.
        for (const QByteArray &t : m_tables)
            if (a && std::strcmp(a, t.constData()) == 0)
                return SQLITE_OK;
        // SQLite does not always name the dictionary view that reads the
        // catalogue: a statement that reads a dictionary view may read the
        // catalogue, never change it.
        if (m_dictionary && action == SQLITE_READ && a &&
            (std::strncmp(a, "veld_", 5) == 0 || std::strcmp(a, "json_each") == 0))
            return SQLITE_OK;
        return SQLITE_DENY;
    }
    case SQLITE_FUNCTION:
        if (b && m_functions.contains(QByteArray::fromRawData(b, int(std::strlen(b)))))
            return SQLITE_OK;
        // json_each is allowed as a function only in statements that read a dictionary view.
        if (m_dictionary && b && std::strcmp(b, "json_each") == 0)
            return SQLITE_OK;
        return engineContext(inner) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
    }
}

} // namespace veld::engine
