#pragma once
// The second wall between a user's statement and the file underneath. While
// SQLite prepares a statement translated from what a user typed, its
// authorizer lets the statement read and write only the tables that the
// statement's name resolution produced (storage tables, dictionary views) and
// call only the functions the engine offers; the engine's triggers and
// dictionary views reach the catalogue on the statement's behalf. Everything
// else (the catalogue tables, SQLite's own tables, PRAGMA, ATTACH, SQLite's
// own functions) is refused. The engine's own statements run outside it.

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

namespace veld::engine
{

class StatementWall
{
public:
    // Installs the authorizer and switches off what statements never need.
    explicit StatementWall(sqlite3 *db);

    // The functions the translation may write: `own` are the engine's, and
    // SQLite's own are allowed only where the translation uses them.
    void setFunctions(const QSet<QByteArray> &own);
    // The trigger and view names under which the engine's own schema reads
    // and writes on a statement's behalf.
    void setEngineContexts(const QSet<QByteArray> &views);

    // Prepares `sql`, a translation of a user's statement allowed to reach
    // `tables` (the names SQLite knows them by). Throws Oracle's error when the
    // authorizer refused something; other failures return SQLite's code.
    int prepare(const QByteArray &sql, const QStringList &tables, sqlite3_stmt **stmt);

    // SQLite's own functions that translations write.
    static const QSet<QByteArray> &sqliteFunctionsUsed();

private:
    static int authorize(void *self, int action, const char *a, const char *b, const char *database, const char *inner);
    int decide(int action, const char *a, const char *b, const char *inner);
    bool engineContext(const char *inner) const;

    sqlite3 *m_db;
    bool m_active = false;
    QVector<QByteArray> m_tables;
    QSet<QByteArray> m_functions;
    QSet<QByteArray> m_views;
    bool m_dictionary = false; // the statement reads a dictionary view
    int m_refusedAction = 0;
    QByteArray m_refused;
};

} // namespace veld::engine
