#pragma once
// One prepared SQLite statement on an engine's connection, finalized when it
// goes out of scope. Every call checks SQLite's return code and throws the
// failure as Oracle's error (Engine's mapping), so that a failed read is never
// taken for an empty result.

#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace veld::engine
{

class Engine;

class SqliteStatement
{
public:
    SqliteStatement(Engine &engine, const char *sql);
    SqliteStatement(Engine &engine, const QString &sql);
    // Takes over `prepared`, a statement prepared elsewhere from `sql` (behind the wall).
    SqliteStatement(Engine &engine, sqlite3_stmt *prepared, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // 1-based parameter index; a null QVariant binds NULL.
    void bind(int index, const QVariant &value);
    void bind(int index, qint64 value);
    void bind(int index, const QString &value);
    // True with a row to read, false at the end.
    bool step();
    // Ready to run again (bindings kept).
    void reset();

    bool isNull(int column) const;
    QString text(int column) const;
    qint64 int64(int column) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    void check(int rc);
    Engine &m_engine;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};

} // namespace veld::engine
