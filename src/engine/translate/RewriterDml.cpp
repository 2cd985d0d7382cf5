/*
 * Turns an Oracle INSERT, UPDATE or DELETE into one SQLite statement. dml() checks the whole token
 * list and dispatches on the first word. Each statement method first calls targetTable, which
 * resolves and checks the target and leaves a single WHERE-level scope holding it, so that
 * emitRange can resolve the target's columns in value and WHERE expressions. Every value bound for
 * a column is wrapped by storeCall in veld_store with the column's spec; column defaults come from
 * defaultValue, which translates the stored default text with a Rewriter of its own.
 */
#include "engine/translate/Rewriter.h"
#include "engine/translate/QueryRules.h"

#include "engine/session/Engine.h"
#include "engine/translate/RewriterSupport.h"
#include "startup/DatabaseSession.h"

#include <QRegularExpression>

#include <sqlite3.h>

// INSERT, UPDATE and DELETE: the target table resolved, and every value that
// reaches a column passed through the column's conversion and checks.

namespace veld::engine
{
namespace
{

// Local names for the shared rewriter helpers, used below to stop an alias from swallowing a
// clause word and to quote SQL text.
const QSet<QString> &clauseWords()
{
    return rewriterClauseWords();
}

QString quoteText(const QString &text)
{
    return rewriterQuote(text);
}

// True when `column` of storage table `storage` is its rowid (INTEGER PRIMARY KEY).
bool isRowidColumn(sqlite3 *db, const QString &storage, const QString &column)
{
    const char *declared = nullptr;
    int primaryKey = 0;
    // `storage` is the quoted storage name, so its first and last characters are dropped before
    // the lookup; a null schema lets SQLite search every attached database.
    const QByteArray table = storage.mid(1, storage.size() - 2).toUtf8();
    if (sqlite3_table_column_metadata(db, nullptr, table.constData(), column.toUtf8().constData(), &declared, nullptr,
                                      nullptr, &primaryKey, nullptr) != SQLITE_OK)
        return false;
    // Only a primary key declared exactly INTEGER (any case) is an alias of the rowid; for
    // example, INT or INTEGER with a size does not count.
    return primaryKey && declared && qstricmp(declared, "INTEGER") == 0;
}

// A value SQLite may compute more than once without harm: a parameter, a
// literal or NULL.
bool isPlainValue(const QString &value)
{
    // Matches, for example, ":3", ":P3", "-12.5", "NULL" or "'abc'", but not "'it''s'", a call
    // such as veld_nextval(...), or an expression.
    static const QRegularExpression plain(QStringLiteral("^\\s*(:P?\\d+|[-+]?\\d+(\\.\\d*)?|NULL|'[^']*')\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return plain.match(value).hasMatch();
}

} // namespace

qint64 Rewriter::targetTable(int &i, QString *alias, Access access)
{
    QString owner;
    QString name = m_t[i].text;
    const int at = m_t[i].pos;
    // Accepts NAME or OWNER.NAME and leaves `i` on the token after the name.
    if (!m_t[i].isName())
        throw DbError(903, QStringLiteral("ORA-00903: invalid table name"), at);
    if (m_t[i + 1].isOp(".") && m_t[i + 2].isName()) {
        owner = name;
        name = m_t[i + 2].text;
        i += 2;
    }
    ++i;
    ObjectRef obj = m_engine.resolve(owner, name, m_schema);
    if (!obj.valid())
        throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"), at);
    // Built-in objects skip the privilege check but are then always refused, so DML on them fails
    // with ORA-01031 even for a user who could read them.
    if (!obj.builtin)
        m_engine.access().check(m_accessUser, obj, access, at, m_rights);
    if (obj.builtin)
        throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"), at);
    if (obj.type == QLatin1String("VIEW"))
        throw DbError(1732, QStringLiteral("ORA-01732: data manipulation operation not legal on this view"));
    if (obj.type != QLatin1String("TABLE"))
        throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
    // Records the table as a dependency of the statement under "t" plus its id.
    m_engine.noteResolved(QStringLiteral("t%1").arg(obj.id));
    *alias = obj.name;
    // An optional alias follows the name, unless the next word is a clause word such as SET or
    // WHERE; without one the alias is the object's own name.
    if (m_t[i].isName() && !(m_t[i].kind == Token::Word && clauseWords().contains(m_t[i].text))) {
        *alias = m_t[i].text;
        ++i;
    }
    TableRef ref;
    ref.alias = *alias;
    ref.id = obj.id;
    // Replaces any earlier scope: from here on, names in the statement resolve against the target
    // table alone (and whatever subqueries add).
    m_levels.clear();
    Level level;
    level.clause = Level::Where;
    level.tables.push_back(ref);
    m_levels.push_back(level);
    return obj.id;
}

QString Rewriter::storeCall(qint64 tableId, const QString &column, const QString &value, bool update)
{
    const QVector<ColumnInfo> &cols = m_engine.columnsOf(tableId);
    // The column name must match exactly, as stored. The trailing ", 1" tells veld_store that the
    // value comes from an UPDATE.
    for (const ColumnInfo &c : cols) {
        if (c.name != column)
            continue;
        int columnSpec = m_engine.specFor(tableId, c);
        return QStringLiteral("veld_store((%1), %2%3)")
            .arg(value)
            .arg(columnSpec)
            .arg(update ? QStringLiteral(", 1") : QString());
    }
    // invalidIdentifier never returns, so the function has no path that ends without a value.
    invalidIdentifier(column);
}

QString Rewriter::defaultValue(qint64 tableId, int columnIndex)
{
    const ColumnInfo &c = m_engine.columnsOf(tableId)[columnIndex];
    // An identity column draws from the sequence named ISEQ$$_ plus the table id (table 42 uses
    // ISEQ$$_42), in the table owner's schema.
    if (c.identity)
        return QStringLiteral("veld_nextval(%1, %2)")
            .arg(quoteText(m_engine.objectOwner(tableId)), quoteText(QStringLiteral("ISEQ$$_%1").arg(tableId)));
    if (c.dataDefault.trimmed().isEmpty())
        return QStringLiteral("NULL");
    QVector<Token> tokens = tokenize(c.dataDefault);
    Rewriter inner(m_engine, c.dataDefault, tokens, m_schema);
    // A default is part of the table's definition: its names are the owner's to use.
    inner.m_accessUser = m_engine.objectOwner(tableId);
    // The final token of `tokens` is left out of the range, as dml() does with its own tokens;
    // tableId 0 means the default sees no table columns.
    return inner.expression(0, int(tokens.size()) - 1, 0);
}

QString Rewriter::insertStatement(int i)
{
    // INSERT INTO t [alias] [(columns)] VALUES (...) | query
    if (!m_t[i].is("INTO"))
        throw DbError(925, QStringLiteral("ORA-00925: missing INTO keyword"));
    ++i;
    QString alias;
    qint64 table = targetTable(i, &alias, Access::Insert);
    const QVector<ColumnInfo> cols = m_engine.columnsOf(table);
    QStringList names;
    // A "(" followed by SELECT or WITH starts a query source, not a column list.
    if (m_t[i].isOp("(") && !(m_t[i + 1].is("SELECT") || m_t[i + 1].is("WITH"))) {
        int close = m_match[i];
        for (int k = i + 1; k < close; ++k) {
            if (m_t[k].isOp(","))
                continue;
            int last = k;
            // A qualified name such as t.c or s.t.c names the column by its last part.
            while (m_t[last + 1].isOp(".") && m_t[last + 2].isName())
                last += 2;
            QString name = m_t[last].text;
            bool found = false;
            for (const ColumnInfo &c : cols)
                found = found || c.name == name;
            if (!found)
                invalidIdentifier(name, m_t[k].pos);
            names << name;
            k = last;
        }
        i = close + 1;
    } else {
        // With no column list, values are matched to all columns in table order.
        for (const ColumnInfo &c : cols)
            names << c.name;
    }
    for (int c = 0; c < cols.size(); ++c) {
        if (cols[c].identity && cols[c].always && names.contains(cols[c].name))
            throw DbError(32795, QStringLiteral("ORA-32795: cannot insert into a generated always identity column"));
    }
    int end = int(m_t.size()) - 1;
    // Trailing ";" tokens are not part of the statement; `end` stops before them.
    while (end > i && m_t[end - 1].isOp(";"))
        --end;
    QStringList values;
    QVector<bool> defaults;
    QString source;
    if (m_t[i].is("VALUES")) {
        ++i;
        if (!m_t[i].isOp("("))
            throw DbError(928, QStringLiteral("ORA-00928: missing SELECT keyword"));
        int close = m_match[i];
        int s = i + 1;
        int d = 0;
        // Splits the VALUES list at commas outside nested parentheses. The opening "(" at `i` is
        // not counted, so `d` is 0 at the top level.
        for (int k = i + 1; k <= close; ++k) {
            if (m_t[k].isOp("("))
                ++d;
            else if (m_t[k].isOp(")") && k != close)
                --d;
            if ((d == 0 && m_t[k].isOp(",")) || k == close) {
                if (s == k)
                    throw DbError(936, QStringLiteral("ORA-00936: missing expression"));
                // DEFAULT stands for the column's default (filled in below).
                const bool isDefault = k == s + 1 && m_t[s].is("DEFAULT");
                defaults << isDefault;
                values << (isDefault ? QString() : emitRange(s, k));
                s = k + 1;
            }
        }
        if (close + 1 < end)
            throw DbError(933, QStringLiteral("ORA-00933: SQL command not properly ended"));
    } else {
        Rewriter sub(m_engine, m_sql, m_t, m_schema);
        // The query is translated by a separate Rewriter and feeds the columns "c0", "c1", …; its
        // value count always equals the column count, so the checks below can only fail for
        // VALUES.
        source = sub.translateSelectBody(i, end);
        for (int k = 0; k < names.size(); ++k)
            values << QStringLiteral("\"c%1\"").arg(k);
    }
    if (values.size() > names.size())
        throw DbError(913, QStringLiteral("ORA-00913: too many values"));
    if (values.size() < names.size())
        throw DbError(947, QStringLiteral("ORA-00947: not enough values"));
    QStringList targets;
    QStringList stored;
    QVector<bool> plain;
    for (int k = 0; k < names.size(); ++k) {
        QString value = values[k];
        if (k < defaults.size() && defaults[k]) {
            for (int c = 0; c < cols.size(); ++c)
                if (cols[c].name == names[k])
                    value = defaultValue(table, c);
        }
        for (int c = 0; c < cols.size(); ++c) {
            // DEFAULT ON NULL: a NULL value falls back to the column's default, and this also
            // covers an explicit DEFAULT.
            if (cols[c].name == names[k] && cols[c].defaultOnNull)
                value = QStringLiteral("coalesce((%1), %2)").arg(value, defaultValue(table, c));
        }
        targets << u'"' + names[k] + u'"';
        stored << storeCall(table, names[k], value, false);
        plain << isPlainValue(value);
    }
    // Unlisted columns are written only when they have a default or are NOT NULL. A NOT NULL
    // column without a default gets NULL, passed through veld_store like any other value.
    for (int c = 0; c < cols.size(); ++c) {
        if (names.contains(cols[c].name))
            continue;
        bool hasDefault = cols[c].identity || !cols[c].dataDefault.trimmed().isEmpty();
        if (!hasDefault && cols[c].nullable)
            continue;
        targets << u'"' + cols[c].name + u'"';
        const QString value = defaultValue(table, c);
        stored << storeCall(table, cols[c].name, value, false);
        plain << isPlainValue(value);
    }
    const QString storage = tableStorageName(table);
    // SQLite computes the rowid value of a VALUES row twice when the table
    // has BEFORE INSERT triggers; a subquery of its own is computed once (a
    // NEXTVAL takes one number, SYSDATE one instant).
    if (source.isEmpty()) {
        // Only a computed value (anything isPlainValue rejects) bound for the rowid column is
        // wrapped.
        for (int k = 0; k < targets.size(); ++k)
            if (!plain[k] && isRowidColumn(m_engine.handle(), storage, targets[k].mid(1, targets[k].size() - 2)))
                stored[k] = QStringLiteral("(SELECT %1)").arg(stored[k]);
    }
    if (source.isEmpty())
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(storage, targets.join(u','), stored.join(u','));
    QStringList cnames;
    for (int k = 0; k < names.size(); ++k)
        cnames << QStringLiteral("\"c%1\"").arg(k);
    // The query becomes a CTE named "src$", so each veld_store call reads that CTE's columns row
    // by row.
    return QStringLiteral("WITH \"src$\"(%1) AS (%2) INSERT INTO %3 (%4) SELECT %5 FROM \"src$\"")
        .arg(cnames.join(u','), source, storage, targets.join(u','), stored.join(u','));
}

QString Rewriter::updateStatement(int i)
{
    QString alias;
    const int at = m_t[i].pos;
    qint64 table = targetTable(i, &alias, Access::Update);
    // Set before any value or WHERE text is translated, so column references can note reads of the
    // target.
    m_target = table;
    if (!m_t[i].is("SET"))
        throw DbError(971, QStringLiteral("ORA-00971: missing SET keyword"));
    ++i;
    int end = int(m_t.size()) - 1;
    while (end > i && m_t[end - 1].isOp(";"))
        --end;
    int whereAt = end;
    int d = 0;
    // Finds the statement's own WHERE; a WHERE inside parentheses belongs to a subquery and is
    // skipped.
    for (int k = i; k < end; ++k) {
        if (m_t[k].isOp("("))
            ++d;
        else if (m_t[k].isOp(")"))
            --d;
        else if (d == 0 && m_t[k].is("WHERE")) {
            whereAt = k;
            break;
        }
    }
    QStringList sets;
    int s = i;
    d = 0;
    for (int k = i; k <= whereAt; ++k) {
        if (k < whereAt && m_t[k].isOp("("))
            ++d;
        else if (k < whereAt && m_t[k].isOp(")"))
            --d;
        if (k == whereAt || (d == 0 && m_t[k].isOp(","))) {
            int c = s;
            // Skips a qualifier such as alias.col, stopping on the last name before "=".
            while (c + 2 < k && m_t[c + 1].isOp("."))
                c += 2;
            if (!m_t[c].isName() || !m_t[c + 1].isOp("="))
                throw DbError(927, QStringLiteral("ORA-00927: missing equal sign"));
            QString column = m_t[c].text;
            if (c + 2 >= k)
                throw DbError(936, QStringLiteral("ORA-00936: missing expression"));
            QString value;
            if (k == c + 3 && m_t[c + 2].is("DEFAULT")) {
                const QVector<ColumnInfo> &columns = m_engine.columnsOf(table);
                for (int n = 0; n < columns.size(); ++n)
                    if (columns[n].name == m_t[c].text)
                        value = defaultValue(table, n);
                // defaultValue returns "NULL" rather than "" for a column without a default, so an
                // empty value here means the column does not exist.
                if (value.isEmpty())
                    invalidIdentifier(m_t[c].text, m_t[c].pos);
            } else {
                value = emitRange(c + 2, k);
            }
            const QVector<ColumnInfo> &cols = m_engine.columnsOf(table);
            for (const ColumnInfo &col : cols)
                if (col.name == column && col.identity && col.always)
                    throw DbError(32796, QStringLiteral("ORA-32796: cannot update a generated always identity column"));
            sets << u'"' + column + QStringLiteral("\" = ") + storeCall(table, column, value, true);
            s = k + 1;
        }
    }
    QString sql = QStringLiteral("UPDATE %1 AS \"%2\" SET %3").arg(tableStorageName(table), alias, sets.join(u','));
    if (whereAt < end)
        sql += QStringLiteral(" WHERE") + emitRange(whereAt + 1, end);
    // Comes after the SET values and WHERE have been translated, since that translation is what
    // records whether the target's columns were read.
    checkTargetReads(table, at);
    return sql;
}

QString Rewriter::deleteStatement(int i)
{
    if (m_t[i].is("FROM"))
        ++i;
    QString alias;
    const int at = m_t[i].pos;
    qint64 table = targetTable(i, &alias, Access::Delete);
    m_target = table;
    int end = int(m_t.size()) - 1;
    while (end > i && m_t[end - 1].isOp(";"))
        --end;
    QString sql = QStringLiteral("DELETE FROM %1 AS \"%2\"").arg(tableStorageName(table), alias);
    // Only a WHERE clause may follow the target (and its alias).
    if (i < end) {
        if (!m_t[i].is("WHERE"))
            throw DbError(933, QStringLiteral("ORA-00933: SQL command not properly ended"));
        sql += QStringLiteral(" WHERE") + emitRange(i + 1, end);
    }
    checkTargetReads(table, at);
    return sql;
}

void Rewriter::rejectSeparators(int to) const
{
    // One statement at a time: a ";" inside it would let SQLite ignore the rest.
    for (int k = 0; k < to; ++k)
        if (m_t[k].isOp(";"))
            throw DbError(911, QStringLiteral("ORA-00911: invalid character"));
}

QString Rewriter::dml()
{
    int to = int(m_t.size()) - 1;
    while (to > 0 && m_t[to - 1].isOp(";"))
        --to;
    // Every ";" before the trailing ones is refused, and the query rules are checked over the same
    // range, before any translation starts.
    rejectSeparators(to);
    checkQueryRules(m_engine, m_t, m_match, m_schema, to);
    const Token &first = m_t[0];
    // Each statement method receives the index of the token after the command word.
    if (first.is("INSERT"))
        return insertStatement(1);
    if (first.is("UPDATE"))
        return updateStatement(1);
    if (first.is("DELETE"))
        return deleteStatement(1);
    throw DbError(900, QStringLiteral("ORA-00900: invalid SQL statement"));
}

} // namespace veld::engine
