/*
 * DdlRunner parses one DDL statement and applies it to catalogue tables kept in SQLite. It walks
 * the token vector with a cursor m_p that stops at m_end, using accept and expect helpers that
 * throw Oracle-numbered DbError on a mismatch. run dispatches on the first keyword, then
 * revalidates user views whose status may have changed. Every catalogue read and write goes
 * through rows, value and sql, which prepare a fresh SqliteStatement on each call. The static
 * helpers build a runner over an empty token list just to reuse those query helpers, and asDefiner
 * temporarily swaps the engine's schema and definer.
 */
#include "engine/schema/DdlRunner.h"

#include "engine/session/AccessControl.h"

#include "engine/session/Passwords.h"
#include "engine/session/SqliteStatement.h"

#include "engine/catalog/Catalog.h"
#include "startup/DatabaseSession.h"

#include <sqlite3.h>

namespace veld::engine
{
namespace
{

// Maps a column to a QVariant by its storage class: NULL becomes an invalid variant, INTEGER
// becomes qint64 and FLOAT becomes double. Every other class, blobs included, is read as UTF-8
// text using its exact byte length, so embedded NUL bytes are kept.
QVariant columnValue(sqlite3_stmt *stmt, int c)
{
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, c));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                 sqlite3_column_bytes(stmt, c));
    }
}

} // namespace

// The last token is treated as an end marker: m_end indexes it, and peek returns it for any
// position at or beyond m_end.
DdlRunner::DdlRunner(Engine &engine, const QString &sql, const QVector<Token> &tokens)
    : m_engine(engine), m_sql(sql), m_t(tokens)
{
    m_end = int(m_t.size()) - 1;
    // A trailing ";" is tolerated for SQL statements (not for stored code).
    const bool code = [&] {
        // Only the first tokens are searched, at most six and fewer for a shorter statement; for
        // example, "CREATE OR REPLACE PROCEDURE" finds PROCEDURE at index 3.
        for (int i = 0; i < qMin(6, m_end); ++i)
            if (m_t[i].is("PROCEDURE") || m_t[i].is("FUNCTION") || m_t[i].is("PACKAGE") || m_t[i].is("TRIGGER") ||
                m_t[i].is("TYPE"))
                return true;
        return false;
    }();
    // For plain SQL, trailing ";" tokens are dropped by pulling m_end back, so in "DROP TABLE t;;"
    // parsing ends before the first ";". Stored code keeps its semicolons.
    if (!code)
        while (m_end > 0 && m_t[m_end - 1].isOp(";"))
            --m_end;
}

// Returns the token `ahead` places past the cursor, or the end marker once that position reaches
// m_end, so lookahead never needs a bounds check.
const Token &DdlRunner::peek(int ahead) const
{
    int i = m_p + ahead;
    return i < m_end ? m_t[i] : m_t[m_t.size() - 1];
}

bool DdlRunner::atEnd() const
{
    return m_p >= m_end;
}

// Consumes the token only on a match; at the end it never matches, because peek would return the
// end marker.
bool DdlRunner::accept(const char *word)
{
    if (!atEnd() && peek().is(word)) {
        ++m_p;
        return true;
    }
    return false;
}

bool DdlRunner::acceptOp(const char *op)
{
    if (!atEnd() && peek().isOp(op)) {
        ++m_p;
        return true;
    }
    return false;
}

// Never returns. The number is zero-padded to five digits, so 905 gives "ORA-00905: missing
// keyword", and the error carries the source position of the token at the cursor.
void DdlRunner::missing(int number, const char *text) const
{
    throw DbError(number, QStringLiteral("ORA-%1: %2").arg(number, 5, 10, QLatin1Char('0')).arg(QLatin1String(text)),
                  peek().pos);
}

void DdlRunner::expect(const char *word)
{
    if (!accept(word))
        missing(905, "missing keyword");
}

// The error depends on the operator that was missing: ")" gives ORA-00907, "(" gives ORA-00906,
// and any other operator gives ORA-00905.
void DdlRunner::expectOp(const char *op)
{
    if (!acceptOp(op)) {
        if (QLatin1String(op) == QLatin1String(")"))
            missing(907, "missing right parenthesis");
        if (QLatin1String(op) == QLatin1String("("))
            missing(906, "missing left parenthesis");
        missing(905, "missing keyword");
    }
}

void DdlRunner::expectEnd()
{
    if (!atEnd())
        missing(933, "SQL command not properly ended");
}

// Advances only when the checks pass. An empty quoted name is rejected, as is any name longer than
// 128 UTF-8 bytes; for example, 65 two-byte characters make 130 bytes and fail.
QString DdlRunner::identifier()
{
    const Token &t = peek();
    if (atEnd() || !t.isName())
        missing(904, "invalid identifier");
    QString name = t.text;
    if (t.kind == Token::Quoted && name.isEmpty())
        throw DbError(1741, QStringLiteral("ORA-01741: illegal zero-length identifier"));
    if (name.toUtf8().size() > 128)
        throw DbError(972, QStringLiteral("ORA-00972: identifier is too long"));
    ++m_p;
    return name;
}

// "a.b" yields owner a and name b. A bare "b" clears the owner, and schemaOf later maps that empty
// owner to the current schema.
void DdlRunner::qualified(QString *owner, QString *name)
{
    QString first = identifier();
    if (acceptOp(".")) {
        *owner = first;
        *name = identifier();
    } else {
        owner->clear();
        *name = first;
    }
}

QString DdlRunner::schemaOf(const QString &owner) const
{
    return owner.isEmpty() ? m_engine.currentSchema() : owner;
}

// When the cursor is on "(", it moves just past the matching ")", counting nesting; for "( a ( b )
// ) c" it stops on c. Unbalanced input stops at m_end, and a cursor not on "(" is left where it
// is. Returns the new cursor.
int DdlRunner::skipBalanced()
{
    if (!peek().isOp("("))
        return m_p;
    int depth = 0;
    while (!atEnd()) {
        if (peek().isOp("("))
            ++depth;
        else if (peek().isOp(")")) {
            --depth;
            if (depth == 0) {
                ++m_p;
                break;
            }
        }
        ++m_p;
    }
    return m_p;
}

// Consumes physical and storage clauses in any order and number, stopping on the first token it
// does not know. Only the TABLESPACE name and the LOGGING setting are reported, through pointers
// that may be null. Fixed-length clauses are skipped by token count without checking their words;
// for example, ORGANIZATION HEAP skips 2 tokens and ON COMMIT PRESERVE ROWS skips 4.
void DdlRunner::skipPhysical(QString *tablespace, QString *logging)
{
    for (;;) {
        if (atEnd())
            return;
        const Token &t = peek();
        if (t.is("TABLESPACE")) {
            ++m_p;
            QString ts = identifier();
            if (tablespace)
                *tablespace = ts;
        } else if (t.is("STORAGE") || t.is("PARALLEL") || t.is("COMPRESS") || t.is("PCTFREE") || t.is("PCTUSED") ||
                   t.is("INITRANS") || t.is("MAXTRANS") || t.is("PCTTHRESHOLD") || t.is("FREELISTS")) {
            // The argument may be a parenthesised list, a single number, or FOR followed by words
            // up to TABLESPACE, as in "COMPRESS FOR OLTP".
            ++m_p;
            if (peek().isOp("("))
                skipBalanced();
            else if (peek().kind == Token::Number)
                ++m_p;
            else if (accept("FOR"))
                while (!atEnd() && peek().kind == Token::Word && !peek().is("TABLESPACE"))
                    ++m_p;
        } else if (t.is("LOGGING") || t.is("NOLOGGING")) {
            if (logging)
                *logging = t.is("LOGGING") ? QStringLiteral("YES") : QStringLiteral("NO");
            ++m_p;
        } else if (t.is("NOCOMPRESS") || t.is("NOPARALLEL") || t.is("MONITORING") || t.is("NOMONITORING") ||
                   t.is("CACHE") || t.is("NOCACHE") || t.is("ONLINE") || t.is("NOSORT") || t.is("REVERSE") ||
                   t.is("ROWDEPENDENCIES") || t.is("NOROWDEPENDENCIES") || t.is("VISIBLE") || t.is("INVISIBLE") ||
                   t.is("INMEMORY") || t.is("NOINMEMORY") || t.is("PURGE")) {
            ++m_p;
        } else if (t.is("ORGANIZATION")) {
            m_p += 2;
        } else if (t.is("SEGMENT")) {
            m_p += 3;
        } else if (t.is("COMPUTE")) {
            m_p += 2;
        } else if ((t.is("ENABLE") || t.is("DISABLE")) && peek(1).is("ROW")) {
            m_p += 3;
        } else if (t.is("ON") && peek(1).is("COMMIT")) {
            m_p += 4;
        } else if (t.is("LOB")) {
            // Handles LOB (cols) STORE AS name (params): skips the column list, requires STORE AS,
            // skips the segment name words and then its parameter list.
            ++m_p;
            skipBalanced();
            expect("STORE");
            expect("AS");
            while (!atEnd() && (peek().isName() && !peek().is("TABLESPACE")) && !peek().isOp("("))
                ++m_p;
            skipBalanced();
        } else if (t.is("USING") && peek(1).is("INDEX")) {
            m_p += 2;
            skipBalanced();
        } else if (t.is("RESULT_CACHE") || t.is("ROW_ARCHIVAL")) {
            ++m_p;
            skipBalanced();
        } else {
            return;
        }
    }
}

void DdlRunner::sql(const QString &text, const QVariantList &binds)
{
    rows(text, binds);
}

// Binds positionally starting at 1, reads the column count once before stepping, and collects
// every row converted by columnValue.
QVector<QVariantList> DdlRunner::rows(const QString &text, const QVariantList &binds)
{
    SqliteStatement stmt(m_engine, text);
    for (int i = 0; i < binds.size(); ++i)
        stmt.bind(i + 1, binds[i]);
    QVector<QVariantList> out;
    const int columns = sqlite3_column_count(stmt.handle());
    while (stmt.step()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << columnValue(stmt.handle(), c);
        out.push_back(row);
    }
    return out;
}

// Returns the first column of the first row, or an invalid variant when there are no rows. Callers
// test isNull to mean "not found", and a stored NULL looks the same.
QVariant DdlRunner::value(const QString &text, const QVariantList &binds)
{
    QVector<QVariantList> r = rows(text, binds);
    return r.isEmpty() || r[0].isEmpty() ? QVariant() : r[0][0];
}

// Unless the object is generated or an index, the current user needs create rights for this owner
// and type. created and last_ddl get the same timestamp, and an empty tablespace or logging value
// is stored as NULL. The returned rowid is used as object_id, and tables and indexes also get it
// as their data_object_id.
qint64 DdlRunner::newObject(const QString &owner, const QString &name, const QString &type, bool generated,
                            const QString &tablespace, const QString &logging)
{
    if (!generated && type != QLatin1String("INDEX"))
        m_engine.access().requireCreate(m_engine.user(), owner, type);
    const double now = m_engine.julianNow();
    sql(QStringLiteral("INSERT INTO veld_objects(owner, name, type, created, last_ddl, generated, tablespace, logging) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {owner, name, type, now, now, generated ? QStringLiteral("Y") : QStringLiteral("N"),
         tablespace.isEmpty() ? QVariant() : QVariant(tablespace), logging.isEmpty() ? QVariant() : QVariant(logging)});
    qint64 id = sqlite3_last_insert_rowid(m_engine.handle());
    if (type == QLatin1String("TABLE") || type == QLatin1String("INDEX"))
        sql(QStringLiteral("UPDATE veld_objects SET data_object_id = object_id WHERE object_id = ?"), {id});
    return id;
}

// Names are checked per namespace. Indexes, triggers, package bodies and type bodies each have
// their own, while every other type shares one. So a table and a view cannot share a name, but a
// table and an index can.
void DdlRunner::checkNameFree(const QString &owner, const QString &name, const QString &type)
{
    QString space;
    if (type == QLatin1String("INDEX"))
        space = QStringLiteral("type = 'INDEX'");
    else if (type == QLatin1String("TRIGGER"))
        space = QStringLiteral("type = 'TRIGGER'");
    else if (type == QLatin1String("PACKAGE BODY") || type == QLatin1String("TYPE BODY"))
        space = QStringLiteral("type = '") + type + u'\'';
    else
        space = QStringLiteral("type NOT IN ('INDEX', 'TRIGGER', 'PACKAGE BODY', 'TYPE BODY')");
    QVariant found =
        value(QStringLiteral("SELECT 1 FROM veld_objects WHERE owner = ? AND name = ? AND ") + space, {owner, name});
    if (!found.isNull())
        throw DbError(955, QStringLiteral("ORA-00955: name is already used by an existing object"));
}

// Increments the sys_c counter in veld_meta and formats the result to six digits, so a stored 41
// yields "SYS_C000042". The read and the write are separate statements.
QString DdlRunner::systemName()
{
    qint64 n = value(QStringLiteral("SELECT value FROM veld_meta WHERE key = 'sys_c'")).toLongLong() + 1;
    sql(QStringLiteral("UPDATE veld_meta SET value = ? WHERE key = 'sys_c'"), {n});
    return QStringLiteral("SYS_C%1").arg(n, 6, 10, QLatin1Char('0'));
}

// The owner is resolved through schemaOf. Returns the first row whose type is in `types` (any type
// when the list is empty), or a default ObjectRef when none matches.
ObjectRef DdlRunner::ownObject(const QString &owner, const QString &name, const QStringList &types)
{
    const QString schema = schemaOf(owner);
    for (const QVariantList &r :
         rows(QStringLiteral("SELECT object_id, type, builtin FROM veld_objects WHERE owner = ? "
                             "AND name = ?"),
              {schema, name})) {
        if (types.isEmpty() || types.contains(r[1].toString())) {
            ObjectRef ref;
            ref.id = r[0].toLongLong();
            ref.owner = schema;
            ref.name = name;
            ref.type = r[1].toString();
            ref.builtin = r[2].toInt() != 0;
            return ref;
        }
    }
    return {};
}

void DdlRunner::touch(qint64 objectId)
{
    sql(QStringLiteral("UPDATE veld_objects SET last_ddl = ? WHERE object_id = ?"), {m_engine.julianNow(), objectId});
}

// PUBLIC is accepted even though it has no row in veld_users.
void DdlRunner::requireUser(const QString &name)
{
    if (value(QStringLiteral("SELECT 1 FROM veld_users WHERE username = ?"), {name}).isNull() &&
        name != QLatin1String("PUBLIC"))
        throw DbError(1918, QStringLiteral("ORA-01918: user '%1' does not exist").arg(name));
}

// After CREATE and GRANT, only views already marked INVALID are recompiled; after ALTER, DROP,
// RENAME and REVOKE, every user view is. TRUNCATE and COMMENT skip revalidation.
void DdlRunner::run()
{
    const Token &first = peek();
    if (first.is("CREATE")) {
        create();
        revalidateViews(true);
    } else if (first.is("ALTER")) {
        alter();
        revalidateViews(false);
    } else if (first.is("DROP")) {
        drop();
        revalidateViews(false);
    } else if (first.is("RENAME")) {
        rename();
        revalidateViews(false);
    } else if (first.is("TRUNCATE")) {
        truncateTable();
    } else if (first.is("COMMENT")) {
        comment();
    } else if (first.is("GRANT")) {
        grant(false);
        // Views compile with their owners' grants: a grant may mend one, a revoke break one.
        revalidateViews(true);
    } else if (first.is("REVOKE")) {
        grant(true);
        revalidateViews(false);
    } else if (first.is("ANALYZE") || first.is("AUDIT") || first.is("NOAUDIT") || first.is("PURGE") ||
               first.is("FLASHBACK")) {
        unsupportedStatement();
    } else {
        missing(900, "invalid SQL statement");
    }
}

bool DdlRunner::hasSystem(const QString &privilege) const
{
    return m_engine.access().hasSystem(m_engine.user(), privilege);
}

// Always throws. The privilege check comes first, so a user without rights gets ORA-01031 rather
// than the unsupported-statement error.
void DdlRunner::unsupported(const QString &what, bool permitted) const
{
    if (!permitted)
        throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
    throw DbError(900, QStringLiteral("ORA-00900: %1 is not supported by the embedded engine").arg(what));
}

void DdlRunner::unsupportedStatement()
{
    const QString verb = peek().text;
    ++m_p;
    // The object a statement names: one of the user's own needs no privilege.
    auto ownTarget = [&] {
        // Skips one keyword without checking it, then reads the qualified name. The target counts
        // as the user's own when it has no owner or the owner is the current user.
        ++m_p; // TABLE, INDEX, CLUSTER
        QString owner;
        QString name;
        qualified(&owner, &name);
        return owner.isEmpty() || owner == m_engine.user();
    };
    if (verb == QLatin1String("ANALYZE")) {
        unsupported(verb, ownTarget() || hasSystem("ANALYZE ANY"));
    } else if (verb == QLatin1String("AUDIT") || verb == QLatin1String("NOAUDIT")) {
        bool onObject = false;
        // An ON anywhere in the rest of the statement makes it an object audit needing AUDIT ANY;
        // otherwise AUDIT SYSTEM is needed.
        for (int k = m_p; k < m_end; ++k)
            onObject = onObject || m_t[k].is("ON");
        unsupported(verb, hasSystem(onObject ? "AUDIT ANY" : "AUDIT SYSTEM"));
    } else if (verb == QLatin1String("PURGE")) {
        // DROP removes objects at once: the recycle bin is always empty.
        if (accept("RECYCLEBIN")) {
            expectEnd();
            return;
        }
        if (accept("DBA_RECYCLEBIN")) {
            expectEnd();
            if (!hasSystem("SYSDBA") && m_engine.user() != QLatin1String("SYS"))
                throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
            return;
        }
        // A dropped table or index can never be in the recycle bin, so naming one always gets
        // ORA-38307.
        if (peek().is("TABLE") || peek().is("INDEX"))
            throw DbError(38307, QStringLiteral("ORA-38307: object not in RECYCLE BIN"));
        unsupported(QStringLiteral("PURGE ") + peek().text, hasSystem("DROP TABLESPACE"));
    } else {
        // FLASHBACK TABLE ... TO BEFORE DROP finds nothing; the other forms need
        // the undo history the engine does not keep.
        if (peek().is("TABLE")) {
            const bool own = ownTarget();
            // Scans the tokens after the table name for the pair BEFORE DROP.
            for (int k = m_p; k + 1 < m_end; ++k)
                if (m_t[k].is("BEFORE") && m_t[k + 1].is("DROP"))
                    throw DbError(38305, QStringLiteral("ORA-38305: object not in RECYCLE BIN"));
            unsupported(QStringLiteral("FLASHBACK TABLE"), own || hasSystem("FLASHBACK ANY TABLE"));
        }
        // Reached only for FLASHBACK forms other than TABLE, because the TABLE branch always
        // throws first.
        unsupported(QStringLiteral("FLASHBACK ") + peek().text, hasSystem("ALTER DATABASE"));
    }
}

// Builtin views are never revalidated. Each view is compiled as its owner: a view with known
// columns is only prepared and finalized, and a view without columns has them derived. Any DbError
// marks the view invalid.
void DdlRunner::revalidateViews(bool invalidOnly)
{
    // Views are compiled again in the order they were made, so that a view
    // over another view sees that view's new status.
    const QVector<QVariantList> views =
        rows(QStringLiteral("SELECT object_id, status FROM veld_objects WHERE type = 'VIEW' AND builtin = 0 %1 ORDER "
                            "BY object_id")
                 .arg(invalidOnly ? QStringLiteral("AND status = 'INVALID'") : QString()));
    if (views.isEmpty())
        return;
    for (const QVariantList &v : views) {
        m_engine.catalogueChanged();
        QString owner;
        const QString text = m_engine.viewQuery(v[0].toLongLong(), &owner);
        bool valid = true;
        // A view made with FORCE while it could not compile has no columns yet.
        const bool columnsKnown =
            !value(QStringLiteral("SELECT 1 FROM veld_columns WHERE object_id = ?"), {v[0]}).isNull();
        QVector<ColumnInfo> columns;
        try {
            asDefiner(owner, [&] {
                if (columnsKnown) {
                    Engine::Query q = m_engine.prepareQuery(text);
                    sqlite3_finalize(q.stmt);
                } else {
                    columns = queryColumns(text, 0);
                }
            });
        } catch (const DbError &) {
            valid = false;
        }
        if (valid && !columnsKnown) {
            // column_aliases is a comma list that renames the derived columns by position. A count
            // mismatch, such as two aliases over a three-column query, leaves the view INVALID and
            // stores no columns.
            const QStringList aliases =
                value(QStringLiteral("SELECT column_aliases FROM veld_views WHERE object_id = ?"), {v[0]})
                    .toString()
                    .split(u',', Qt::SkipEmptyParts);
            if (!aliases.isEmpty() && aliases.size() != columns.size())
                valid = false;
            for (int k = 0; k < aliases.size() && k < columns.size(); ++k)
                columns[k].name = aliases[k];
            if (valid)
                storeViewColumns(v[0].toLongLong(), columns);
        }
        const QString status = valid ? QStringLiteral("VALID") : QStringLiteral("INVALID");
        // Writes the status only when it differs from the stored one.
        if (v[1].toString() != status)
            sql(QStringLiteral("UPDATE veld_objects SET status = ? WHERE object_id = ?"), {status, v[0]});
    }
    m_engine.catalogueChanged();
}

// Runs `work` with both schema and definer set to `owner`. Both are restored on a normal return
// and when any exception passes through, which is then rethrown.
void DdlRunner::asDefiner(const QString &owner, const std::function<void()> &work)
{
    const QString schema = m_engine.m_schema;
    const QString definer = m_engine.m_definer;
    m_engine.m_schema = owner;
    m_engine.m_definer = owner;
    try {
        work();
    } catch (...) {
        m_engine.m_schema = schema;
        m_engine.m_definer = definer;
        throw;
    }
    m_engine.m_schema = schema;
    m_engine.m_definer = definer;
}

// Seeds the SYS user with the DBA role. For each dictionary view it adds a builtin SYS view plus a
// builtin PUBLIC synonym pointing at it.
void DdlRunner::bootstrap(Engine &engine)
{
    // A runner over the tokens of an empty string gives access to the query helpers without any
    // statement to parse.
    const QVector<Token> none = tokenize(QString());
    const QString empty;
    DdlRunner r(engine, empty, none);
    const double now = engine.julianNow();
    r.sql(QStringLiteral("INSERT INTO veld_users(user_id, username, password, created, roles, oracle_maintained) "
                         "VALUES (0, 'SYS', NULL, ?, 'DBA', 'Y')"),
          {now});
    r.sql(QStringLiteral("INSERT INTO veld_role_privs VALUES ('SYS', 'DBA', 'YES')"));
    for (const QString &view : dictionaryViewNames()) {
        qint64 id = r.newObject(QStringLiteral("SYS"), view, QStringLiteral("VIEW"));
        r.sql(QStringLiteral("UPDATE veld_objects SET builtin = 1 WHERE object_id = ?"), {id});
        qint64 syn = r.newObject(QStringLiteral("PUBLIC"), view, QStringLiteral("SYNONYM"));
        r.sql(QStringLiteral("UPDATE veld_objects SET builtin = 1 WHERE object_id = ?"), {syn});
        r.sql(QStringLiteral("INSERT INTO veld_synonyms(object_id, table_owner, table_name) VALUES (?, 'SYS', ?)"),
              {syn, view});
    }
}

// Matches columns in exact order, so a key on (A,B) does not match one on (B,A). Enabled primary
// and unique constraints are searched before unique indexes. Returns "owner.name", or "UNKNOWN"
// when nothing matches.
QString DdlRunner::uniqueConstraintName(Engine &engine, qint64 tableId, const QStringList &columns)
{
    const QVector<Token> none = tokenize(QString());
    const QString empty;
    DdlRunner r(engine, empty, none);
    const QString key = columns.join(u',');
    for (const QVariantList &c :
         r.rows(QStringLiteral("SELECT k.cons_id, k.owner, k.name FROM veld_constraints k WHERE k.table_id = ? AND "
                               "k.type IN ('P', 'U') AND k.status = 'ENABLED'"),
                {tableId})) {
        QStringList cols;
        for (const QVariantList &cc : r.rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = "
                                                            "? ORDER BY position"),
                                             {c[0]}))
            cols << cc[0].toString();
        if (cols.join(u',') == key)
            return c[1].toString() + u'.' + c[2].toString();
    }
    // A unique index made by CREATE UNIQUE INDEX: the one on these columns.
    for (const QVariantList &x :
         r.rows(QStringLiteral("SELECT x.object_id, o.owner, o.name FROM veld_indexes x JOIN veld_objects o ON "
                               "o.object_id = x.object_id WHERE x.table_id = ? AND x.uniqueness = 'UNIQUE'"),
                {tableId})) {
        QStringList cols;
        for (const QVariantList &ic : r.rows(QStringLiteral("SELECT column_name FROM veld_ind_columns WHERE index_id "
                                                            "= ? ORDER BY position"),
                                             {x[0]}))
            cols << ic[0].toString();
        if (cols.join(u',') == key)
            return x[1].toString() + u'.' + x[2].toString();
    }
    return QStringLiteral("UNKNOWN");
}

// Returns "owner.name" of the object row, or "UNKNOWN" when the id has no row.
QString DdlRunner::indexName(Engine &engine, qint64 indexId)
{
    const QVector<Token> none = tokenize(QString());
    const QString empty;
    DdlRunner r(engine, empty, none);
    QVector<QVariantList> found =
        r.rows(QStringLiteral("SELECT owner, name FROM veld_objects WHERE object_id = ?"), {indexId});
    if (found.isEmpty())
        return QStringLiteral("UNKNOWN");
    return found[0][0].toString() + u'.' + found[0][1].toString();
}

// Returns "owner.name" of the constraint, or "UNKNOWN" when the id has no row.
QString DdlRunner::constraintName(Engine &engine, qint64 consId)
{
    const QVector<Token> none = tokenize(QString());
    const QString empty;
    DdlRunner r(engine, empty, none);
    QVector<QVariantList> found =
        r.rows(QStringLiteral("SELECT owner, name FROM veld_constraints WHERE cons_id = ?"), {consId});
    if (found.isEmpty())
        return QStringLiteral("UNKNOWN");
    return found[0][0].toString() + u'.' + found[0][1].toString();
}

// Stores the engine's hash of the password, not the password text.
void DdlRunner::setPassword(Engine &engine, const QString &user, const QString &password)
{
    const QVector<Token> none = tokenize(QString());
    const QString empty;
    DdlRunner r(engine, empty, none);
    r.sql(QStringLiteral("UPDATE veld_users SET password = ? WHERE username = ?"),
          {engine.passwordHash(password), user});
}

// A quoted password is taken from its token. An unquoted one is cut from the raw SQL text, from
// the token's start up to the next whitespace or ";". This keeps it whole even when it spans
// several tokens, and every token starting before its end is consumed.
QString DdlRunner::password()
{
    if (atEnd() || !(peek().isName() || peek().kind == Token::Number))
        missing(988, "missing or invalid password(s)");
    if (peek().kind == Token::Quoted)
        return m_t[m_p++].text;
    const int from = peek().pos;
    int to = from;
    while (to < m_sql.size() && !m_sql[to].isSpace() && m_sql[to] != u';')
        ++to;
    while (!atEnd() && peek().pos < to)
        ++m_p;
    return m_sql.mid(from, to - from);
}

} // namespace veld::engine
