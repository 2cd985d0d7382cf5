/*
 * Rewrites an INSERT, UPDATE or DELETE aimed at a view into the same statement on the view's
 * single base table. rewriteViewDml finds the target name, resolves it as a view, refuses
 * read-only views and first offers the statement to rewriteJoinViewDml, whose non-null answer
 * wins. Otherwise analyse parses the stored view query into a ViewShape: base table, alias,
 * condition and, for each view column, the expression it shows. The statement is then rebuilt with
 * view columns replaced by those expressions and the view's condition ANDed in. With WITH CHECK
 * OPTION, staysVisible and checkedValue make the first written value fail unless the row stays
 * visible. A null string is returned when the statement does not target a view.
 */
#include "engine/translate/ViewDml.h"
#include "engine/translate/Rewriter.h"

#include "engine/session/Engine.h"
#include "startup/ObjectNames.h"
#include "startup/DatabaseSession.h"

#include <QHash>
#include <QStringList>

namespace veld::engine
{
namespace
{

// Raised for every view shape that cannot be mapped onto one table; being noreturn, it serves as a
// guard with no else branch.
[[noreturn]] void notUpdatable()
{
    throw DbError(1732, QStringLiteral("ORA-01732: data manipulation operation not legal on this view"));
}

// Raised when a statement writes a view column that shows an expression rather than a plain base
// column.
[[noreturn]] void virtualColumn()
{
    throw DbError(1733, QStringLiteral("ORA-01733: virtual column not allowed here"));
}

QString quotedName(const QString &name)
{
    return QuoteExactIdentifier(name);
}

// What a view stands for: one table (or view) under an alias, the rows its
// WHERE lets through, and for each of its columns the expression it shows.
struct ViewColumn {
    QString expression; // over the table's alias, in parentheses
    QString column;     // the table's column when the view shows it plainly, else empty
};

struct ViewShape {
    QString table; // "OWNER"."NAME"
    QString alias; // the view's name for the table, as written
    QString where; // the view's condition, or empty
    // Keyed by the view's column name; filled in select-list order, matched position by position
    // against names.
    QHash<QString, ViewColumn> columns;
    QStringList names; // the view's columns in order
    // For WITH CHECK OPTION: the view's text, tokens and its condition's tokens.
    QString text;
    QVector<Token> tokens;
    // Token range [whereFrom, whereTo) of the condition; both stay 0 without a WHERE, so whereTo >
    // whereFrom means a condition exists.
    int whereFrom = 0;
    int whereTo = 0;
    QString aliasId; // the table's alias as tokens hold it
    // Used to read the base columns' defaults when an INSERT is checked.
    qint64 baseId = 0;
};

// The view's condition with the table's columns in `values` replaced by the
// values given for them (the others keep reading the row): a test that is 0
// when a row with those values stays visible through the view, else 1.
QString staysVisible(const ViewShape &shape, const QHash<QString, QString> &values)
{
    const QVector<Token> &t = shape.tokens;
    QString out;
    for (int k = shape.whereFrom; k < shape.whereTo; ++k) {
        // A name right after a dot is the column part of a qualified name and is never taken
        // alone.
        const bool free = t[k].isName() && !(k > 0 && t[k - 1].isOp("."));
        QString column;
        int last = k;
        // alias.column (alias compared as tokens hold it) collapses its three tokens into one
        // replacement.
        if (free && k + 2 < shape.whereTo && t[k + 1].isOp(".") && t[k + 2].isName() && t[k].text == shape.aliasId) {
            column = t[k + 2].text;
            last = k + 2;
        } else if (free && !(k + 1 < shape.whereTo && (t[k + 1].isOp("(") || t[k + 1].isOp(".")))) {
            column = t[k].text;
        }
        if (!column.isEmpty() && values.contains(column)) {
            out += QStringLiteral(" (") + values.value(column) + u')';
            k = last;
            continue;
        }
        // Other tokens are copied from their source spans, separated by spaces. Example: condition
        // e.dept = 10 with values {DEPT: "20"} becomes " ( 20) = 10".
        out += u' ' + shape.text.mid(t[k].pos, t[k].end - t[k].pos);
    }
    // A NULL condition falls to ELSE, so it counts as not visible (1), as does a false one.
    return QStringLiteral("CASE WHEN (%1) THEN 0 ELSE 1 END").arg(out);
}

// `value` failing the statement with ORA-01402 unless the row stays visible.
QString checkedValue(const QString &value, const QString &test)
{
    // The CASE has no ELSE; the value is produced only when the raise call returns 0. Placing it
    // inside a written value makes the test run for each row with that row's values.
    return (QStringLiteral("CASE WHEN ") + internalRaiseName() +
            QStringLiteral("(%1, 'ORA-01402: view WITH CHECK OPTION where-clause violation') = 0 THEN (%2) END"))
        .arg(test, value);
}

bool hasCheckOption(Engine &engine, qint64 viewId)
{
    // The check option is stored as a constraint of type 'V' on the view's id; any row found means
    // it is present.
    return !engine.objectText("SELECT 'Y' FROM veld_constraints WHERE table_id = ? AND type = 'V'", viewId).isEmpty();
}

// Only SELECT list FROM [owner.]table [[AS] alias] [WHERE ...] is accepted; anything else ends in
// ORA-01732.
ViewShape analyse(Engine &engine, qint64 viewId)
{
    QString viewOwner;
    const QString text = engine.viewQuery(viewId, &viewOwner);
    const QVector<Token> t = tokenize(text);
    const QVector<int> match = matchParentheses(t);
    const int end = int(t.size()) - 1;
    // Skips a parenthesised group whole, so words inside subqueries and calls are never read as
    // top-level clauses.
    auto next = [&](int k) { return t[k].isOp("(") && match[k] > k ? match[k] + 1 : k + 1; };
    auto between = [&](int from, int to) { return from < to ? sourceBetween(text, t[from], t[to - 1]) : QString(); };
    // DISTINCT or UNIQUE rows cannot be traced back to single base rows.
    if (end < 1 || !t[0].is("SELECT") || t[1].is("DISTINCT") || t[1].is("UNIQUE"))
        notUpdatable();
    int from = -1;
    int where = -1;
    // ORDER or WITH ends the condition; without them it runs to the last token.
    int whereEnd = end;
    for (int k = 1; k < end; k = next(k)) {
        const Token &w = t[k];
        if (w.is("FROM") && from < 0)
            from = k;
        else if (w.is("WHERE") && where < 0)
            where = k;
        else if (w.is("ORDER") || w.is("WITH"))
            whereEnd = qMin(whereEnd, k);
        else if (w.is("GROUP") || w.is("HAVING") || w.is("CONNECT") || w.is("START") || w.is("UNION") ||
                 w.is("INTERSECT") || w.is("MINUS") || w.is("EXCEPT") || w.is("JOIN") || w.is("FETCH") ||
                 w.is("ROWNUM") || w.is("MODEL") || w.is("PIVOT"))
            notUpdatable();
    }
    if (from < 0)
        notUpdatable();
    // An aggregate call in the select list makes each view row stand for many base rows.
    for (int k = 1; k < from; ++k) {
        const Token &w = t[k];
        if ((w.is("COUNT") || w.is("SUM") || w.is("AVG") || w.is("MIN") || w.is("MAX") || w.is("LISTAGG") ||
             w.is("STDDEV") || w.is("VARIANCE")) &&
            k + 1 < from && t[k + 1].isOp("("))
            notUpdatable();
    }
    // FROM [owner.]table [alias]
    const int fromEnd = where >= 0 ? where : whereEnd;
    int k = from + 1;
    // FROM must hold exactly one name; a comma list, join or subquery leaves k short of fromEnd
    // below.
    if (k >= fromEnd || !t[k].isName())
        notUpdatable();
    QString owner;
    int nameAt = k;
    if (k + 2 < fromEnd && t[k + 1].isOp(".") && t[k + 2].isName()) {
        owner = t[k].text;
        nameAt = k + 2;
    }
    k = nameAt + 1;
    ViewShape shape;
    QString aliasId = t[nameAt].text;
    shape.alias = text.mid(t[nameAt].pos, t[nameAt].end - t[nameAt].pos);
    if (k < fromEnd && t[k].is("AS"))
        ++k;
    if (k < fromEnd && t[k].isName()) {
        aliasId = t[k].text;
        shape.alias = text.mid(t[k].pos, t[k].end - t[k].pos);
        ++k;
    }
    if (k != fromEnd)
        notUpdatable();
    // An unqualified name is looked up first in the view owner's schema, then without a schema.
    ObjectRef base = engine.resolve(owner.isEmpty() ? viewOwner : owner, t[nameAt].text);
    if (!base.valid() && owner.isEmpty())
        base = engine.resolve(QString(), t[nameAt].text);
    // The base must be a non-builtin table or view.
    if (!base.valid() || base.builtin || (base.type != QLatin1String("TABLE") && base.type != QLatin1String("VIEW")))
        notUpdatable();
    shape.table = quotedName(base.owner) + u'.' + quotedName(base.name);
    if (where >= 0)
        shape.where = between(where + 1, whereEnd);
    shape.text = text;
    shape.tokens = t;
    shape.whereFrom = where >= 0 ? where + 1 : 0;
    shape.whereTo = where >= 0 ? whereEnd : 0;
    shape.aliasId = aliasId;
    shape.baseId = base.id;

    // The select list, item by item, against the view's own column names.
    for (const ColumnInfo &c : engine.columnsOf(viewId))
        shape.names << c.name;
    QVector<ViewColumn> items;
    int s = 1;
    // Each top-level comma, and FROM itself, closes the item [s, e); next skips groups, so commas
    // inside calls are ignored.
    for (int j = 1; j <= from; j = j < from ? next(j) : j + 1) {
        if (j < from && !t[j].isOp(","))
            continue;
        int e = j;
        // * and alias.* expand to every base column as a plain, writable column; the qualifier of
        // alias.* is not compared.
        if (e - s == 1 && t[s].isOp("*")) {
            for (const ColumnInfo &c : engine.columnsOf(base.id))
                items.push_back({u'(' + shape.alias + u'.' + quotedName(c.name) + u')', c.name});
            s = j + 1;
            continue;
        }
        if (e - s == 3 && t[s + 2].isOp("*")) {
            for (const ColumnInfo &c : engine.columnsOf(base.id))
                items.push_back({u'(' + shape.alias + u'.' + quotedName(c.name) + u')', c.name});
            s = j + 1;
            continue;
        }
        // A trailing column alias is dropped: "expr AS name" loses two tokens, "sal * 12 annual"
        // loses one because ")", a name, a string or a number precedes it.
        if (e - s >= 2 && t[e - 1].isName() && !t[e - 2].isOp(".")) {
            const Token &before = t[e - 2];
            if (before.is("AS"))
                e -= 2;
            else if (before.isName() || before.isOp(")") || before.kind == Token::String ||
                     before.kind == Token::Number)
                --e;
        }
        ViewColumn column;
        column.expression = u'(' + between(s, e) + u')';
        // Only a bare name or alias.name keeps a base column; every other item is virtual.
        if (e - s == 1 && t[s].isName())
            column.column = t[s].text;
        else if (e - s == 3 && t[s].isName() && t[s].text == aliasId && t[s + 1].isOp(".") && t[s + 2].isName())
            column.column = t[s + 2].text;
        items.push_back(column);
        s = j + 1;
    }
    // A count that differs from the view's columns means the list could not be matched.
    if (items.size() != shape.names.size())
        notUpdatable();
    for (int n = 0; n < items.size(); ++n)
        shape.columns.insert(shape.names[n], items[n]);
    return shape;
}

bool readOnly(Engine &engine, qint64 viewId)
{
    // The view is read-only only when its flag is exactly 'Y'.
    return engine.objectText("SELECT read_only FROM veld_views WHERE object_id = ?", viewId) == QLatin1String("Y");
}

} // namespace

QString rewriteViewDml(Engine &engine, const QString &sql, const QVector<Token> &t)
{
    const int end = int(t.size()) - 1;
    int k = 0;
    // k is left on the target name: after INSERT INTO, after UPDATE, or after DELETE [FROM].
    if (t[0].is("INSERT") && end > 1 && t[1].is("INTO"))
        k = 2;
    else if (t[0].is("UPDATE"))
        k = 1;
    else if (t[0].is("DELETE"))
        k = end > 1 && t[1].is("FROM") ? 2 : 1;
    else
        return QString();
    if (k >= end || !t[k].isName())
        return QString();
    QString owner;
    QString name = t[k].text;
    if (k + 2 < end && t[k + 1].isOp(".") && t[k + 2].isName()) {
        owner = name;
        name = t[k + 2].text;
        k += 2;
    }
    const ObjectRef view = engine.resolve(owner, name);
    if (!view.valid() || view.type != QLatin1String("VIEW") || view.builtin)
        return QString();
    if (readOnly(engine, view.id))
        throw DbError(42399, QStringLiteral("ORA-42399: cannot perform a DML operation on a read-only view"));
    // A join view is rewritten elsewhere; a null result means it was not one.
    const QString joined = rewriteJoinViewDml(engine, sql, t, view.id, view.name, k + 1);
    if (!joined.isNull())
        return joined;
    const ViewShape shape = analyse(engine, view.id);
    const bool check = hasCheckOption(engine, view.id);
    ++k;
    // The statement's own name for the view.
    QString qualifier = view.name;
    // A name after the view that is not a clause word is the statement's alias for it; otherwise
    // the view's own name qualifies columns.
    if (k < end && t[k].isName() &&
        !(t[k].kind == Token::Word &&
          (t[k].is("SET") || t[k].is("WHERE") || t[k].is("VALUES") || t[k].is("SELECT") || t[k].is("WITH")))) {
        qualifier = t[k].text;
        ++k;
    }
    const QVector<int> match = matchParentheses(t);
    auto source = [&](int j) { return sql.mid(t[j].pos, t[j].end - t[j].pos); };
    // Unknown view columns give ORA-00904 and expression columns ORA-01733; a plain one comes back
    // as the quoted base column.
    auto baseColumn = [&](const QString &viewColumn) {
        auto it = shape.columns.constFind(viewColumn);
        if (it == shape.columns.constEnd())
            throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(viewColumn));
        if (it->column.isEmpty())
            virtualColumn();
        return quotedName(it->column);
    };
    // Tokens [from, to) with the view's columns replaced by what they stand for.
    auto mapped = [&](int from, int to) {
        QString out;
        for (int j = from; j < to;) {
            const Token &w = t[j];
            // Subqueries are copied unchanged, so names inside them are never mapped to the view's
            // expressions.
            if (w.isOp("(") && match[j] > j && j + 1 < to && (t[j + 1].is("SELECT") || t[j + 1].is("WITH"))) {
                out += u' ' + sourceBetween(sql, t[j], t[match[j]]);
                j = match[j] + 1;
                continue;
            }
            const bool free = w.isName() && !(j > 0 && t[j - 1].isOp("."));
            // qualifier.column becomes the view's expression, which reads over the base alias.
            if (free && j + 2 < to && t[j + 1].isOp(".") && t[j + 2].isName() && w.text == qualifier &&
                shape.columns.contains(t[j + 2].text)) {
                out += u' ' + shape.columns.value(t[j + 2].text).expression;
                j += 3;
                continue;
            }
            // A bare view column is replaced unless it is a call name or a qualifier.
            if (free && !(j + 1 < to && (t[j + 1].isOp("(") || t[j + 1].isOp("."))) && shape.columns.contains(w.text)) {
                out += u' ' + shape.columns.value(w.text).expression;
                ++j;
                continue;
            }
            out += u' ' + source(j);
            ++j;
        }
        return out;
    };
    // ANDs the view's condition in, so UPDATE and DELETE touch only rows the view shows; the base
    // alias written after the table lets that condition and the mapped expressions resolve.
    auto withViewRows = [&](const QString &condition) {
        if (shape.where.isEmpty())
            return condition.isEmpty() ? QString() : QStringLiteral(" WHERE") + condition;
        if (condition.isEmpty())
            return QStringLiteral(" WHERE (") + shape.where + u')';
        return QStringLiteral(" WHERE (") + condition + QStringLiteral(") AND (") + shape.where + u')';
    };

    if (t[0].is("INSERT")) {
        QStringList columns;
        // An explicit column list; qualifier tokens and commas are skipped, so e.c maps by c.
        if (k < end && t[k].isOp("(") && !(t[k + 1].is("SELECT") || t[k + 1].is("WITH"))) {
            for (int j = k + 1; j < match[k]; ++j) {
                if (t[j].isOp(",") || t[j].isOp("."))
                    continue;
                if (j + 1 < match[k] && t[j + 1].isOp("."))
                    continue; // a qualifier
                columns << baseColumn(t[j].text);
            }
            k = match[k] + 1;
        } else {
            // Without a list, every view column in order must be a plain base column.
            for (const QString &c : shape.names)
                columns << baseColumn(c);
        }
        if (k >= end)
            throw DbError(926, QStringLiteral("ORA-00926: missing VALUES keyword"));
        // The check needs literal VALUES to build its test, so INSERT ... SELECT is refused here.
        if (check && shape.whereTo > shape.whereFrom) {
            // Each new row must stay visible through the view.
            if (!t[k].is("VALUES") || k + 1 >= end || !t[k + 1].isOp("("))
                throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support INSERT ... "
                                                  "SELECT through a view WITH CHECK OPTION"));
            QStringList values;
            int s = k + 2;
            // Splits the VALUES list at top-level commas; j reaching the closing parenthesis
            // flushes the last item, and an empty slot gives an empty string.
            for (int j = s; j <= match[k + 1]; j = j < match[k + 1] && t[j].isOp("(") ? match[j] + 1 : j + 1) {
                if (j < match[k + 1] && !t[j].isOp(","))
                    continue;
                values << (s < j ? sourceBetween(sql, t[s], t[j - 1]) : QString());
                s = j + 1;
            }
            // Columns the statement leaves out take their defaults.
            QHash<QString, QString> given;
            // Base columns start at their default, or NULL when there is none or the column is an
            // identity, then given values overwrite them.
            for (const ColumnInfo &c : engine.columnsOf(shape.baseId))
                given.insert(c.name,
                             c.dataDefault.trimmed().isEmpty() || c.identity ? QStringLiteral("NULL") : c.dataDefault);
            for (int n = 0; n < columns.size() && n < values.size(); ++n)
                given.insert(columns[n].mid(1).chopped(1), values[n]);
            const QString test = staysVisible(shape, given);
            // Only the first value carries the test; the test itself sees every given value.
            if (!values.isEmpty())
                values[0] = checkedValue(values[0], test);
            // Text after the VALUES list up to the last token is kept as written.
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                .arg(shape.table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                     match[k + 1] + 1 < end ? sourceBetween(sql, t[match[k + 1] + 1], t[end - 1]) : QString());
        }
        // Without a check, VALUES or the SELECT is copied unchanged after the mapped column list.
        return QStringLiteral("INSERT INTO %1 (%2) %3")
            .arg(shape.table, columns.join(QStringLiteral(", ")), sourceBetween(sql, t[k], t[end - 1]));
    }
    // UPDATE ... SET ... [WHERE ...] / DELETE ... [WHERE ...]
    int where = end;
    // Finds the first top-level WHERE, skipping parenthesised groups.
    for (int j = k; j < end; j = t[j].isOp("(") && match[j] > j ? match[j] + 1 : j + 1)
        if (t[j].is("WHERE")) {
            where = j;
            break;
        }
    const QString condition = where < end ? mapped(where + 1, end) : QString();
    if (t[0].is("DELETE"))
        return QStringLiteral("DELETE FROM %1 %2%3").arg(shape.table, shape.alias, withViewRows(condition));
    if (k >= end || !t[k].is("SET"))
        throw DbError(971, QStringLiteral("ORA-00971: missing SET keyword"));
    QStringList sets;
    QStringList setColumns;
    QStringList setValues;
    int s = k + 1;
    // SET items are split at top-level commas up to WHERE; each must be [qualifier.]name = value.
    for (int j = s; j <= where; j = j < where && t[j].isOp("(") && match[j] > j ? match[j] + 1 : j + 1) {
        if (j < where && !t[j].isOp(","))
            continue;
        int c = s;
        if (c + 2 < j && t[c + 1].isOp(".") && t[c].text == qualifier)
            c += 2;
        if (c + 1 >= j || !t[c].isName() || !t[c + 1].isOp("="))
            notUpdatable();
        setColumns << baseColumn(t[c].text);
        setValues << mapped(c + 2, j);
        s = j + 1;
    }
    // Columns not set keep reading the row in the test; only the first set value carries it.
    if (check && shape.whereTo > shape.whereFrom && !setValues.isEmpty()) {
        // The changed row must stay visible through the view.
        QHash<QString, QString> given;
        for (int n = 0; n < setColumns.size(); ++n)
            given.insert(setColumns[n].mid(1).chopped(1), setValues[n]);
        setValues[0] = checkedValue(setValues[0], staysVisible(shape, given));
    }
    for (int n = 0; n < setColumns.size(); ++n)
        sets << setColumns[n] + QStringLiteral(" = ") + setValues[n];
    return QStringLiteral("UPDATE %1 %2 SET %3%4")
        .arg(shape.table, shape.alias, sets.join(QStringLiteral(", ")), withViewRows(condition));
}

} // namespace veld::engine
