/*
 * Rewrites an UPDATE or DELETE whose target is a join view into a statement on one base table.
 * readJoinView parses the view's stored query into a JoinView: its tables resolved to ids, its
 * FROM rebuilt as a comma list, its ON and WHERE conditions, the column equalities among them, and
 * what each view column stands for. rewriteJoinViewDml then maps the statement's view columns
 * through that JoinView and chooses the target table. For DELETE that is the first key-preserved
 * table; for UPDATE it is the one table all SET columns belong to. keyPreserved checks the choice
 * against enabled primary and unique keys in veld_constraints, and the result selects rows by
 * ROWID through the view's join.
 */
#include "engine/session/Engine.h"
#include "engine/session/SqliteStatement.h"
#include "engine/translate/ViewDml.h"
#include "startup/DatabaseSession.h"
#include "startup/ObjectNames.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// UPDATE and DELETE through a view that joins tables: the statement changes
// one key-preserved table (each of its rows appears at most once in the
// join, because every other table is joined on one of its keys), and finds
// its rows by ROWID through the view's own query.

namespace veld::engine
{
namespace
{

// One table of the view's FROM list; when the view writes no alias, alias holds the table's name.
struct JoinTable {
    QString alias; // as the view's tokens hold it
    qint64 id = 0;
    QString owner;
    QString name;
};

// What one view column stands for; only a column with table >= 0 can appear in an UPDATE's SET.
struct JoinColumn {
    QString expression; // the view item's text, in parentheses
    int table = -1;     // the table a plain column belongs to, else -1
    QString column;
};

struct JoinView {
    QString text;
    QVector<Token> t;
    QVector<JoinTable> tables;
    QString fromText;
    QStringList conditions; // the WHERE and ON conditions
    // Each "a = b" term found in ON or WHERE, as two (table index, column name) pairs.
    QVector<std::pair<std::pair<int, QString>, std::pair<int, QString>>> equalities;
    // Keyed by the view's column names as columnsOf(viewId) gives them, in select-list order.
    QHash<QString, JoinColumn> columns;
};

// Returns the index of the first table, in FROM order, that has the column, looking only at the
// table with that alias when a qualifier is given; an unqualified name present in two tables goes
// to the earlier one.
int tableOfColumn(Engine &engine, const JoinView &v, const QString &qualifier, const QString &column)
{
    for (int n = 0; n < v.tables.size(); ++n) {
        if (!qualifier.isEmpty() && v.tables[n].alias != qualifier)
            continue;
        for (const ColumnInfo &c : engine.columnsOf(v.tables[n].id))
            if (c.name == column)
                return n;
    }
    return -1;
}

// The column reference at `k` (alias.column or column), moving `k` past it.
bool columnAt(Engine &engine, const JoinView &v, int &k, int end, int *table, QString *column)
{
    const QVector<Token> &t = v.t;
    if (!t[k].isName())
        return false;
    QString qualifier;
    QString name = t[k].text;
    int last = k;
    if (k + 2 < end && t[k + 1].isOp(".") && t[k + 2].isName()) {
        qualifier = name;
        name = t[k + 2].text;
        last = k + 2;
    }
    const int n = tableOfColumn(engine, v, qualifier, name);
    if (n < 0)
        return false;
    *table = n;
    *column = name;
    // `k` moves only on success, so a failed read leaves the caller's position unchanged.
    k = last + 1;
    return true;
}

// The "a = b" terms of a condition joined by AND.
void readEqualities(Engine &engine, JoinView &v, const QVector<int> &match, int from, int to)
{
    int k = from;
    while (k < to) {
        int ta = -1;
        int tb = -1;
        QString ca;
        QString cb;
        int j = k;
        // A term counts only if it is exactly column = column, followed by AND or the end; "a.x =
        // b.y + 1" fails at "+". Other terms are skipped, not rejected.
        if (columnAt(engine, v, j, to, &ta, &ca) && j < to && v.t[j].isOp("=") && ++j < to &&
            columnAt(engine, v, j, to, &tb, &cb) && (j == to || v.t[j].is("AND")))
            v.equalities.push_back({{ta, ca}, {tb, cb}});
        // Moves to the next top-level AND, jumping over parenthesised groups so an AND inside them
        // does not split the term.
        while (k < to && !v.t[k].is("AND"))
            k = v.t[k].isOp("(") ? match[k] + 1 : k + 1;
        ++k;
    }
}

// Whether the rows of table `n` appear at most once in the join.
bool keyPreserved(Engine &engine, const JoinView &v, int n)
{
    // Table n is preserved when each other table u has an enabled primary or unique key whose
    // columns are all equated with another table's columns. Example: with e.dept_id = d.id and key
    // (id) on d, e is preserved; d is preserved only if e's key is equated too.
    for (int u = 0; u < v.tables.size(); ++u) {
        if (u == n)
            continue;
        QHash<qint64, QSet<QString>> keys;
        SqliteStatement q(engine, "SELECT k.cons_id, c.column_name FROM veld_constraints k JOIN veld_cons_columns c "
                                  "ON c.cons_id = k.cons_id WHERE k.table_id = ? AND k.type IN ('P', 'U') AND "
                                  "k.status = 'ENABLED'");
        q.bind(1, v.tables[u].id);
        while (q.step())
            keys[q.int64(0)].insert(q.text(1));
        QSet<QString> joined; // columns of u equated with another table's
        for (const auto &[a, b] : v.equalities) {
            if (a.first == u && b.first != u)
                joined.insert(a.second);
            if (b.first == u && a.first != u)
                joined.insert(b.second);
        }
        bool found = false;
        // A constraint with no recorded columns never counts as a joined key.
        for (const QSet<QString> &key : keys)
            if (!key.isEmpty() && joined.contains(key))
                found = true;
        if (!found)
            return false;
    }
    return true;
}

// Reads the view's query; false when it is not a plain join of tables.
bool readJoinView(Engine &engine, qint64 viewId, JoinView &v)
{
    QString viewOwner;
    v.text = engine.viewQuery(viewId, &viewOwner);
    v.t = tokenize(v.text);
    const QVector<Token> &t = v.t;
    const QVector<int> match = matchParentheses(t);
    const int end = int(t.size()) - 1;
    if (end < 2 || !t[0].is("SELECT") || t[1].is("DISTINCT") || t[1].is("UNIQUE"))
        return false;
    int from = -1;
    int where = -1;
    int stop = end;
    // Only top-level tokens are checked, since parentheses are jumped, so keywords inside
    // subqueries neither end nor reject the view.
    for (int k = 1; k < end; k = t[k].isOp("(") ? match[k] + 1 : k + 1) {
        if (t[k].is("FROM") && from < 0)
            from = k;
        else if (t[k].is("WHERE") && where < 0)
            where = k;
        else if (t[k].is("ORDER") || t[k].is("WITH"))
            stop = qMin(stop, k);
        else if (t[k].is("GROUP") || t[k].is("HAVING") || t[k].is("CONNECT") || t[k].is("START") || t[k].is("UNION") ||
                 t[k].is("INTERSECT") || t[k].is("MINUS") || t[k].is("LEFT") || t[k].is("RIGHT") || t[k].is("FULL") ||
                 t[k].is("OUTER") || t[k].is("NATURAL") || t[k].is("USING") || t[k].is("ROWNUM"))
            return false;
    }
    if (from < 0)
        return false;
    // The FROM list runs up to WHERE, or to ORDER or WITH, or else to the end.
    const int fromEnd = where >= 0 ? where : stop;
    // FROM items split by "," and JOIN; ON conditions kept.
    for (int k = from + 1; k < fromEnd;) {
        // Separators are skipped, so "a, b", "a JOIN b" and "a INNER JOIN b" all give the same
        // table list.
        if (t[k].isOp(",") || t[k].is("JOIN") || t[k].is("INNER") || t[k].is("CROSS")) {
            ++k;
            continue;
        }
        if (!t[k].isName())
            return false;
        QString owner;
        QString name = t[k].text;
        if (k + 2 < fromEnd && t[k + 1].isOp(".") && t[k + 2].isName()) {
            owner = name;
            name = t[k + 2].text;
            k += 2;
        }
        ++k;
        JoinTable table;
        table.alias = name;
        if (k < fromEnd && t[k].isName() &&
            !(t[k].is("JOIN") || t[k].is("ON") || t[k].is("INNER") || t[k].is("CROSS"))) {
            table.alias = t[k].text;
            ++k;
        }
        // An unqualified table is looked up first under the view's owner, then with no owner.
        ObjectRef obj = engine.resolve(owner.isEmpty() ? viewOwner : owner, name);
        if (!obj.valid() && owner.isEmpty())
            obj = engine.resolve(QString(), name);
        // Any FROM item that is not a user table rejects the whole view.
        if (!obj.valid() || obj.builtin || obj.type != QLatin1String("TABLE"))
            return false;
        table.id = obj.id;
        table.owner = obj.owner;
        table.name = obj.name;
        v.tables.push_back(table);
        if (k < fromEnd && t[k].is("ON")) {
            int e = k + 1;
            // The ON condition runs to the next top-level separator.
            while (e < fromEnd && !t[e].isOp(",") && !t[e].is("JOIN") && !t[e].is("INNER") && !t[e].is("CROSS"))
                e = t[e].isOp("(") ? match[e] + 1 : e + 1;
            v.conditions << sourceBetween(v.text, t[k + 1], t[e - 1]);
            readEqualities(engine, v, match, k + 1, e);
            k = e;
        }
    }
    if (v.tables.size() < 2)
        return false;
    v.fromText = sourceBetween(v.text, t[from + 1], t[fromEnd - 1]);
    // JOIN ... ON written as a FROM list: the ON conditions join the WHERE.
    QStringList plain;
    for (const JoinTable &table : v.tables)
        plain << QuoteExactIdentifier(table.owner) + u'.' + QuoteExactIdentifier(table.name) + u' ' +
                     QuoteExactIdentifier(table.alias);
    v.fromText = plain.join(QStringLiteral(", "));
    // A WHERE with no tokens before ORDER or WITH adds no condition.
    if (where >= 0 && where + 1 < stop) {
        v.conditions << sourceBetween(v.text, t[where + 1], t[stop - 1]);
        readEqualities(engine, v, match, where + 1, stop);
    }
    // The select list against the view's column names.
    QStringList names;
    for (const ColumnInfo &c : engine.columnsOf(viewId))
        names << c.name;
    int item = 0;
    int s = 1;
    // Walks the select list's top-level items; reaching `from` closes the last item as a comma
    // would.
    for (int j = 1; j <= from; j = j < from && t[j].isOp("(") ? match[j] + 1 : j + 1) {
        if (j < from && !t[j].isOp(","))
            continue;
        int e = j;
        // Drops a trailing alias: "expr AS x" loses two tokens, and "d.name dname" loses one
        // because "name" is a name. The dot test keeps "t.c" from being read as "t" plus an alias.
        if (e - s >= 2 && t[e - 1].isName() && !t[e - 2].isOp(".")) {
            if (t[e - 2].is("AS"))
                e -= 2;
            else if (t[e - 2].isName() || t[e - 2].isOp(")"))
                --e;
        }
        if (item >= names.size() || s >= e)
            return false;
        JoinColumn column;
        // The parentheses keep precedence when the text replaces a column, for example "(e.sal *
        // 12)".
        column.expression = u'(' + sourceBetween(v.text, t[s], t[e - 1]) + u')';
        int k = s;
        int table = -1;
        QString name;
        // Only an item that is one resolved column reference and nothing else becomes a plain
        // column.
        if (columnAt(engine, v, k, e, &table, &name) && k == e) {
            column.table = table;
            column.column = name;
        }
        v.columns.insert(names[item++], column);
        s = j + 1;
    }
    // The item count must equal the view's column count exactly.
    return item == names.size();
}

} // namespace

QString rewriteJoinViewDml(Engine &engine, const QString &sql, const QVector<Token> &t, qint64 viewId,
                           const QString &viewName, int k)
{
    if (!(t[0].is("UPDATE") || t[0].is("DELETE")))
        return QString();
    JoinView v;
    if (!readJoinView(engine, viewId, v))
        return QString();
    const int end = int(t.size()) - 1;
    const QVector<int> match = matchParentheses(t);
    QString qualifier = viewName;
    // A name after the view's, unless it is SET or WHERE, is the statement's alias for the view.
    if (k < end && t[k].isName() && !(t[k].is("SET") || t[k].is("WHERE"))) {
        qualifier = t[k].text;
        ++k;
    }
    auto view = [&](const QString &name) {
        auto it = v.columns.constFind(name);
        if (it == v.columns.constEnd())
            throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name));
        return *it;
    };
    // Tokens [from, to) with the view's columns replaced by what they stand for.
    auto mapped = [&](int from, int to) {
        QString out;
        for (int j = from; j < to;) {
            const Token &w = t[j];
            const bool free = w.isName() && !(j > 0 && t[j - 1].isOp("."));
            // A qualified name whose column the view lacks throws ORA-00904 through `view`.
            if (free && j + 2 < to && t[j + 1].isOp(".") && t[j + 2].isName() && w.text == qualifier) {
                out += u' ' + view(t[j + 2].text).expression;
                j += 3;
                continue;
            }
            if (free && !(j + 1 < to && (t[j + 1].isOp("(") || t[j + 1].isOp("."))) && v.columns.contains(w.text)) {
                out += u' ' + v.columns.value(w.text).expression;
                ++j;
                continue;
            }
            out += u' ' + sql.mid(w.pos, w.end - w.pos);
            ++j;
        }
        return out;
    };
    // `where` is the first top-level WHERE after the target, or `end` when there is none.
    int where = end;
    for (int j = k; j < end; j = t[j].isOp("(") ? match[j] + 1 : j + 1)
        if (t[j].is("WHERE")) {
            where = j;
            break;
        }
    QStringList conditions;
    // The view's own conditions and the statement's mapped WHERE are combined with AND, each in
    // parentheses.
    for (const QString &c : v.conditions)
        conditions << u'(' + c + u')';
    if (where < end)
        conditions << u'(' + mapped(where + 1, end) + u')';
    int target = -1;
    QStringList sets;
    if (t[0].is("DELETE")) {
        // Oracle deletes from the first key-preserved table.
        for (int n = 0; n < v.tables.size() && target < 0; ++n)
            if (keyPreserved(engine, v, n))
                target = n;
        if (target < 0)
            throw DbError(1752,
                          QStringLiteral("ORA-01752: cannot delete from view without exactly one key-preserved table"));
    } else {
        if (k >= end || !t[k].is("SET"))
            throw DbError(971, QStringLiteral("ORA-00971: missing SET keyword"));
        int s = k + 1;
        // Assignments are split at top-level commas, and `where` closes the last one.
        for (int j = s; j <= where; j = j < where && t[j].isOp("(") ? match[j] + 1 : j + 1) {
            if (j < where && !t[j].isOp(","))
                continue;
            int c = s;
            if (c + 2 < j && t[c + 1].isOp(".") && t[c].text == qualifier)
                c += 2;
            if (c + 1 >= j || !t[c].isName() || !t[c + 1].isOp("="))
                throw DbError(1732, QStringLiteral("ORA-01732: data manipulation operation not legal on this view"));
            const JoinColumn column = view(t[c].text);
            if (column.table < 0)
                throw DbError(1733, QStringLiteral("ORA-01733: virtual column not allowed here"));
            // Every SET column must map to the same table as the first.
            if (target >= 0 && target != column.table)
                throw DbError(1776,
                              QStringLiteral("ORA-01776: cannot modify more than one base table through a join view"));
            target = column.table;
            sets << QuoteExactIdentifier(column.column) + QStringLiteral(" =") + mapped(c + 2, j);
            s = j + 1;
        }
        if (!keyPreserved(engine, v, target))
            throw DbError(1779,
                          QStringLiteral("ORA-01779: cannot modify a column which maps to a non key-preserved table"));
    }
    const JoinTable &table = v.tables[target];
    const QString name = QuoteExactIdentifier(table.owner) + u'.' + QuoteExactIdentifier(table.name);
    const QString alias = QuoteExactIdentifier(table.alias);
    // Rows are found through the view's whole join and conditions, so the statement's filter on
    // other tables' columns still applies, e.g. DELETE FROM "O"."E" "E" WHERE "E".ROWID IN (SELECT
    // "E".ROWID FROM ... WHERE (...) AND (...)).
    const QString rows =
        QStringLiteral("%1.ROWID IN (SELECT %1.ROWID FROM %2%3)")
            .arg(alias, v.fromText,
                 conditions.isEmpty() ? QString()
                                      : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
    if (t[0].is("DELETE"))
        return QStringLiteral("DELETE FROM %1 %2 WHERE %3").arg(name, alias, rows);
    return QStringLiteral("UPDATE %1 %2 SET %3 WHERE %4").arg(name, alias, sets.join(QStringLiteral(", ")), rows);
}

} // namespace veld::engine
