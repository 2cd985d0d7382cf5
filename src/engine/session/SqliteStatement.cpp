/*
 * Wraps one sqlite3_stmt on the Engine's connection. The constructors either prepare the SQL on
 * the engine's handle or adopt a statement prepared elsewhere. Each SQLite return code passes
 * through check, which hands any code other than SQLITE_OK to Engine::fail along with the
 * statement's text. step separates a row, the end and errors. The column readers read the row that
 * the last successful step produced.
 */
#include "engine/session/SqliteStatement.h"

#include "engine/session/Engine.h"

#include <sqlite3.h>

namespace veld::engine
{

SqliteStatement::SqliteStatement(Engine &engine, const char *sql) : m_engine(engine), m_sql(QString::fromUtf8(sql))
{
    // A length of -1 lets SQLite read up to the terminating NUL.
    check(sqlite3_prepare_v2(m_engine.handle(), sql, -1, &m_stmt, nullptr));
}

SqliteStatement::SqliteStatement(Engine &engine, const QString &sql) : m_engine(engine), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    // utf8 stays alive until prepare returns, and its byte length is passed explicitly.
    check(sqlite3_prepare_v2(m_engine.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr));
}

SqliteStatement::SqliteStatement(Engine &engine, sqlite3_stmt *prepared, const QString &sql)
    : m_engine(engine), m_stmt(prepared), m_sql(sql)
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::check(int rc)
{
    if (rc != SQLITE_OK)
        m_engine.fail(rc, m_sql);
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    // Null is tested first, so a null Int binds NULL, not 0; any other type, a bool for instance,
    // binds as its toString() text.
    if (value.isNull())
        check(sqlite3_bind_null(m_stmt, index));
    else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        bind(index, value.toLongLong());
    else if (value.typeId() == QMetaType::Double)
        check(sqlite3_bind_double(m_stmt, index, value.toDouble()));
    else
        bind(index, value.toString());
}

void SqliteStatement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
}

void SqliteStatement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code, SQLITE_BUSY for instance, goes to the engine as a failure.
    m_engine.fail(rc, m_sql);
}

void SqliteStatement::reset()
{
    // The code of the last step was already reported by step().
    sqlite3_reset(m_stmt);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const
{
    const unsigned char *p = sqlite3_column_text(m_stmt, column);
    // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count is that of
    // the UTF-8 text; a NULL column gives a null QString.
    return p ? QString::fromUtf8(reinterpret_cast<const char *>(p), sqlite3_column_bytes(m_stmt, column)) : QString();
}

qint64 SqliteStatement::int64(int column) const
{
    // SQLite reads NULL as 0, so callers use isNull to tell the two apart.
    return sqlite3_column_int64(m_stmt, column);
}

} // namespace veld::engine
