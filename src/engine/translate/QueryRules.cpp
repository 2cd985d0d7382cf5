/*
 * Enforces Oracle query rules on a token range, throwing DbError with the Oracle number and the
 * position of the offending token. Checker first finds a Block for each SELECT, splits its select
 * list, and reads its FROM items into Sources, resolving table names through Engine. Each block is
 * then checked for qualified USING columns, and for select aliases used in WHERE, GROUP BY or
 * HAVING. It is also checked for columns outside GROUP BY or aggregates, and for ROWNUM in a
 * sorted, grouped or DISTINCT query; sequence references are checked last over the whole range.
 * Checks that need column names let a name pass when its source's columns are unknown.
 */
#include "engine/translate/QueryRules.h"

#include "engine/catalog/DictionaryColumns.h"
#include "engine/session/Engine.h"
#include "engine/translate/RewriterSupport.h"

#include <QHash>
#include <QSet>

namespace veld::engine
{
namespace
{

// These functions count as aggregates when called without OVER; hasAggregate and checkGrouped
// share the list.
const QSet<QString> &aggregateFunctions()
{
    static const QSet<QString> s = {
        QStringLiteral("COUNT"),
        QStringLiteral("SUM"),
        QStringLiteral("AVG"),
        QStringLiteral("MIN"),
        QStringLiteral("MAX"),
        QStringLiteral("LISTAGG"),
        QStringLiteral("MEDIAN"),
        QStringLiteral("STDDEV"),
        QStringLiteral("STDDEV_POP"),
        QStringLiteral("STDDEV_SAMP"),
        QStringLiteral("VARIANCE"),
        QStringLiteral("VAR_POP"),
        QStringLiteral("VAR_SAMP"),
        QStringLiteral("GROUPING"),
        QStringLiteral("GROUPING_ID"),
        QStringLiteral("PERCENTILE_CONT"),
        QStringLiteral("PERCENTILE_DISC"),
        QStringLiteral("CORR"),
        QStringLiteral("COVAR_POP"),
        QStringLiteral("COVAR_SAMP"),
        QStringLiteral("COLLECT"),
        QStringLiteral("RANK"),
        QStringLiteral("DENSE_RANK"),
        QStringLiteral("CUME_DIST"),
        QStringLiteral("PERCENT_RANK"),
        QStringLiteral("APPROX_COUNT_DISTINCT"),
    };
    return s;
}

bool isSetOperator(const Token &t)
{
    return t.is("UNION") || t.is("INTERSECT") || t.is("MINUS") || t.is("EXCEPT");
}

// One FROM item: a table, a view, a dictionary view or a subquery.
struct Source {
    QString alias;
    // id of a user table or view from Engine::resolve; 0 for a dictionary view or a name that did
    // not resolve.
    qint64 id = 0;
    // The name of a builtin object from resolve, whose columns come from dictionaryColumnType.
    QString dictionary;
    QSet<QString> derived; // a subquery's column names
    bool isDerived = false;
    bool known = false; // whether its columns are known
};

struct UsingJoin {
    // The names listed in USING (...).
    QSet<QString> columns;
    QSet<QString> qualifiers; // the tables the join's USING columns belong to
};

// One query block: SELECT ... up to the end of its query (a set operator,
// its closing parenthesis or the end of the statement).
struct Block {
    int select = -1;
    // Index where the block's scan stopped: its ")", a set operator, ";" or the end of the checked
    // range.
    int end = -1;
    // Index of each clause keyword, or -1 when absent. FROM keeps the first one seen, while WHERE,
    // GROUP, HAVING and ORDER keep the last.
    int from = -1;
    int where = -1;
    int group = -1;
    int having = -1;
    int order = -1;
    QVector<int> marks; // every clause keyword at the block's own level, in order
    bool distinct = false;
    // Whether a set operator stands right before or right after the block.
    bool setOperation = false;
    QVector<std::pair<int, int>> items; // select items [from, to)
    QVector<Source> sources;
    QVector<UsingJoin> usings;
};

// Holds references to the caller's tokens and match vector, which must outlive it; only tokens [0,
// to) are read.
class Checker
{
public:
    Checker(Engine &engine, const QVector<Token> &t, const QVector<int> &match, const QString &schema, int to)
        : m_engine(engine), m_t(t), m_match(match), m_schema(schema), m_to(to)
    {
        // m_depth[k] is the parenthesis depth around token k; a "(" and its ")" get the depth of
        // the text outside them. In "SELECT (SELECT", the second SELECT has depth 1.
        m_depth.fill(0, to + 1);
        int d = 0;
        for (int k = 0; k < to; ++k) {
            if (m_t[k].isOp(")"))
                --d;
            m_depth[k] = d;
            if (m_t[k].isOp("("))
                ++d;
        }
    }

    // The passes must run in this order: readFrom reads a subquery's items through blockAt, so
    // every block must be found and have its items before any FROM is read.
    void run()
    {
        for (int k = 0; k < m_to; ++k)
            if (m_t[k].is("SELECT"))
                m_blocks.push_back(readBlock(k));
        for (Block &b : m_blocks)
            readItems(b);
        for (Block &b : m_blocks)
            readFrom(b);
        for (const Block &b : m_blocks) {
            checkUsing(b);
            checkAliases(b);
            checkGrouping(b);
            checkRownum(b);
        }
        checkSequences();
    }

private:
    // Returns the index after the closing ")" when k opens a parenthesised subquery, else k
    // unchanged. Loops that increment afterwards step back one.
    int skipSubqueries(int k) const
    {
        // A parenthesised query belongs to its own block.
        if (m_t[k].isOp("(") && k + 1 < m_to && (m_t[k + 1].is("SELECT") || m_t[k + 1].is("WITH")))
            return m_match[k] + 1;
        return k;
    }

    // The end of the clause at mark: the next clause keyword after it, or the block's end.
    int markEnd(const Block &b, int mark) const
    {
        for (int m : b.marks)
            if (m > mark)
                return m;
        return b.end;
    }

    // Scans from SELECT to the first ")", set operator or ";" at its own level. It jumps over
    // every parenthesised group, so nested queries leave no marks here.
    Block readBlock(int select)
    {
        Block b;
        b.select = select;
        int k = select + 1;
        for (; k < m_to; ++k) {
            const Token &t = m_t[k];
            if (t.isOp("(")) {
                k = m_match[k];
                continue;
            }
            if (t.isOp(")") || isSetOperator(t) || t.isOp(";"))
                break;
            if (t.kind != Token::Word)
                continue;
            const bool by = k + 1 < m_to && m_t[k + 1].is("BY");
            if (t.is("FROM") && b.from < 0)
                b.from = k;
            else if (t.is("WHERE"))
                b.where = k;
            else if (t.is("GROUP") && by)
                b.group = k;
            else if (t.is("HAVING"))
                b.having = k;
            else if (t.is("ORDER") && by)
                b.order = k;
            else if (!((t.is("CONNECT") && by) || (t.is("START") && k + 1 < m_to && m_t[k + 1].is("WITH")) ||
                       t.is("FETCH") || t.is("OFFSET") || t.is("MODEL") || t.is("WINDOW") ||
                       (t.is("FOR") && k + 1 < m_to && m_t[k + 1].is("UPDATE"))))
                continue;
            // Clause words with no field of their own still become marks, so markEnd ends the
            // preceding clause before them.
            b.marks.push_back(k);
        }
        b.end = k;
        b.distinct = select + 1 < m_to && (m_t[select + 1].is("DISTINCT") || m_t[select + 1].is("UNIQUE"));
        // setOperation looks past "(" and ALL before the SELECT, and past ")" after the end. In
        // "(SELECT a FROM t) UNION SELECT b FROM u", the first block ends at ")" and `after` then
        // reaches UNION.
        int before = select - 1;
        while (before >= 0 && (m_t[before].isOp("(") || m_t[before].is("ALL")))
            --before;
        int after = k;
        while (after < m_to && m_t[after].isOp(")") && after + 1 < m_to)
            ++after;
        b.setOperation = (before >= 0 && isSetOperator(m_t[before])) || (k < m_to && isSetOperator(m_t[k])) ||
                         (after < m_to && isSetOperator(m_t[after]));
        return b;
    }

    // Splits the select list at top-level commas into [from, to) ranges. The list ends at FROM,
    // else at the first other clause, else at the block's end.
    void readItems(Block &b)
    {
        int s = b.select + 1;
        if (s < b.end && (m_t[s].is("DISTINCT") || m_t[s].is("UNIQUE") || m_t[s].is("ALL")))
            ++s;
        const int end = b.from >= 0 ? b.from : (b.marks.isEmpty() ? b.end : b.marks.first());
        int start = s;
        for (int k = s; k <= end; ++k) {
            if (k < end && m_t[k].isOp("(")) {
                k = m_match[k];
                continue;
            }
            if (k < end && !m_t[k].isOp(","))
                continue;
            // An empty item, as in "SELECT a,,b" or "SELECT FROM t", fails with 936 before a
            // missing FROM is reported.
            if (start == k)
                throw DbError(936, QStringLiteral("ORA-00936: missing expression"), m_t[k].pos);
            b.items.push_back({start, k});
            start = k + 1;
        }
        // Every block needs FROM; 923 points at the token where the list stopped.
        if (b.from < 0)
            throw DbError(923, QStringLiteral("ORA-00923: FROM keyword not found where expected"), m_t[end].pos);
    }

    // The alias an item gives itself, or an empty text.
    QString itemAlias(int from, int to) const
    {
        // A trailing name counts as an alias after AS, ")", a name, a string or a number, but not
        // after ".". "x AS y" and "COUNT(*) n" give Y and N, while "e.sal" and a lone "sal" give
        // nothing.
        if (to - from < 2 || !m_t[to - 1].isName())
            return {};
        const Token &last = m_t[to - 1];
        if (last.kind == Token::Word && rewriterClauseWords().contains(last.text))
            return {};
        const Token &before = m_t[to - 2];
        if (before.isOp("."))
            return {};
        if (before.is("AS") || before.isOp(")") || before.isName() || before.kind == Token::String ||
            before.kind == Token::Number)
            return last.text;
        return {};
    }

    // Takes a source wherever one is expected: at the start of FROM and after each comma or JOIN.
    // Between sources it skips ON conditions and parenthesised groups.
    void readFrom(Block &b)
    {
        if (b.from < 0)
            return;
        const int end = markEnd(b, b.from);
        bool expect = true;
        QSet<QString> joined; // qualifiers of the tables read so far
        for (int k = b.from + 1; k < end; ++k) {
            const Token &t = m_t[k];
            if (t.isOp(",") || t.is("JOIN")) {
                expect = true;
                continue;
            }
            if (t.is("USING") && k + 1 < end && m_t[k + 1].isOp("(")) {
                UsingJoin join;
                for (int c = k + 2; c < m_match[k + 1]; ++c)
                    if (m_t[c].isName())
                        join.columns.insert(m_t[c].text);
                // joined is copied as it stands, so the USING columns are tied to every table read
                // before the USING, not only to the two it joins.
                join.qualifiers = joined;
                b.usings.push_back(join);
                k = m_match[k + 1];
                continue;
            }
            if (t.isOp("(") && !expect) {
                k = m_match[k];
                continue;
            }
            if (!expect)
                continue;
            Source source;
            int last = k;
            if (t.isOp("(")) {
                last = m_match[k];
                source.isDerived = true;
                source.known = true;
                int inner = k + 1;
                // Extra parentheses around the subquery are stepped over; a subquery starting with
                // WITH finds no block and stays unknown.
                while (inner < last && m_t[inner].isOp("("))
                    ++inner;
                const Block *sub = blockAt(inner);
                if (!sub)
                    source.known = false;
                else
                    for (const auto &[from, to] : sub->items) {
                        const QString alias = itemAlias(from, to);
                        if (!alias.isEmpty())
                            source.derived.insert(alias);
                        else if (m_t[to - 1].isOp("*"))
                            source.known = false;
                        else if (m_t[to - 1].isName())
                            source.derived.insert(m_t[to - 1].text);
                    }
            } else if (t.isName() && !(t.kind == Token::Word && rewriterClauseWords().contains(t.text))) {
                QString owner;
                QString name = t.text;
                if (k + 2 < end && m_t[k + 1].isOp(".") && m_t[k + 2].isName()) {
                    owner = name;
                    name = m_t[k + 2].text;
                    last = k + 2;
                }
                source.alias = name;
                // A name that does not resolve, or whose lookup throws, leaves the source unknown
                // instead of failing the statement.
                try {
                    const ObjectRef obj = m_engine.resolve(owner, name, m_schema);
                    if (obj.valid()) {
                        source.known = true;
                        if (obj.builtin)
                            source.dictionary = obj.name;
                        else
                            source.id = obj.id;
                    }
                } catch (const DbError &) {
                }
            } else {
                continue;
            }
            int next = last + 1;
            // AS before a table alias is refused with 933, except when it begins "AS OF".
            if (next < end && m_t[next].is("AS") && !(next + 1 < end && m_t[next + 1].is("OF")))
                throw DbError(933, QStringLiteral("ORA-00933: SQL command not properly ended"), m_t[next].pos);
            // The alias replaces the table name as the qualifier that the USING and grouping
            // checks compare with.
            if (next < end && m_t[next].isName() &&
                !(m_t[next].kind == Token::Word && rewriterClauseWords().contains(m_t[next].text))) {
                source.alias = m_t[next].text;
                last = next;
            }
            joined.insert(source.alias);
            b.sources.push_back(source);
            expect = false;
            k = last;
        }
    }

    const Block *blockAt(int select) const
    {
        for (const Block &b : m_blocks)
            if (b.select == select)
                return &b;
        return nullptr;
    }

    // True when any source has the column. Unknown sources contribute none, so false can also mean
    // the columns were not known.
    bool isColumn(const Block &b, const QString &name)
    {
        for (const Source &s : b.sources) {
            if (s.isDerived) {
                if (s.derived.contains(name))
                    return true;
            } else if (!s.dictionary.isEmpty()) {
                if (!dictionaryColumnType(s.dictionary, name).isEmpty())
                    return true;
            } else if (s.id) {
                for (const ColumnInfo &c : m_engine.columnsOf(s.id))
                    if (c.name == name)
                        return true;
            }
        }
        return false;
    }

    static bool hasSource(const Block &b, const QString &alias)
    {
        for (const Source &s : b.sources)
            if (s.alias == alias)
                return true;
        return false;
    }

    bool allSourcesKnown(const Block &b) const
    {
        for (const Source &s : b.sources)
            if (!s.known)
                return false;
        return true;
    }

    void checkUsing(const Block &b)
    {
        if (b.usings.isEmpty())
            return;
        // Looks at each qualifier.name outside subqueries, skipping the middle of a longer dotted
        // chain. With "FROM a JOIN b USING (id)", "a.id" anywhere in the block fails with 25154.
        for (int k = b.select; k + 2 < b.end; ++k) {
            k = skipSubqueries(k);
            if (k + 2 >= b.end)
                break;
            if (!(m_t[k].isName() && m_t[k + 1].isOp(".") && m_t[k + 2].isName()) || (k > 0 && m_t[k - 1].isOp(".")))
                continue;
            for (const UsingJoin &join : b.usings)
                if (join.columns.contains(m_t[k + 2].text) && join.qualifiers.contains(m_t[k].text))
                    throw DbError(25154, QStringLiteral("ORA-25154: column part of USING clause cannot have qualifier"),
                                  m_t[k].pos);
        }
    }

    // Oracle resolves WHERE, GROUP BY and HAVING before the select list names
    // its items, so an alias is no name there.
    void checkAliases(const Block &b)
    {
        QSet<QString> aliases;
        for (const auto &[from, to] : b.items) {
            const QString alias = itemAlias(from, to);
            if (!alias.isEmpty())
                aliases.insert(alias);
        }
        // Every source's columns are needed, because a name that is both an alias and a real
        // column is the column.
        if (aliases.isEmpty() || !allSourcesKnown(b))
            return;
        for (int mark : {b.where, b.group, b.having}) {
            if (mark < 0)
                continue;
            const int end = markEnd(b, mark);
            for (int k = mark + 1; k < end; ++k) {
                const int skipped = skipSubqueries(k);
                if (skipped != k) {
                    k = skipped - 1;
                    continue;
                }
                const Token &t = m_t[k];
                // Qualified names, qualifiers and function names are skipped. For "SELECT sal*12
                // annual FROM emp WHERE annual > 1000", ANNUAL is no column of EMP and fails with
                // 904.
                if (!t.isName() || !aliases.contains(t.text) || (k > 0 && m_t[k - 1].isOp(".")) ||
                    (k + 1 < m_to && (m_t[k + 1].isOp(".") || m_t[k + 1].isOp("("))))
                    continue;
                if (!isColumn(b, t.text))
                    throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(t.text), t.pos);
            }
        }
    }

    QString signature(int from, int to) const
    {
        // Token texts are joined with a \x1f after each, once parentheses wrapping the whole range
        // are removed. "(a + b)" and "a + b" thus match, and the separator count equals the token
        // count.
        while (to - from >= 2 && m_t[from].isOp("(") && m_match[from] == to - 1) {
            ++from;
            --to;
        }
        QString s;
        for (int k = from; k < to; ++k)
            s += m_t[k].text + u'\x1f';
        return s;
    }

    // The expressions of a GROUP BY list, with those inside ROLLUP, CUBE and
    // GROUPING SETS.
    void groupExpressions(int from, int to, QVector<std::pair<int, int>> &out) const
    {
        // ROLLUP, CUBE and GROUPING SETS are opened at their first "(", and a wholly parenthesised
        // item is opened too. GROUPING SETS ((a, b), c) therefore yields a, b and c.
        int start = from;
        for (int k = from; k <= to; ++k) {
            if (k < to && m_t[k].isOp("(")) {
                k = m_match[k];
                continue;
            }
            if (k < to && !m_t[k].isOp(","))
                continue;
            int s = start;
            start = k + 1;
            if (s >= k)
                continue;
            if (m_t[s].is("ROLLUP") || m_t[s].is("CUBE") || m_t[s].is("GROUPING")) {
                while (s < k && !m_t[s].isOp("("))
                    ++s;
                if (s < k)
                    groupExpressions(s + 1, m_match[s], out);
            } else if (m_t[s].isOp("(") && m_match[s] == k - 1) {
                groupExpressions(s + 1, k - 1, out);
            } else {
                out.push_back({s, k});
            }
        }
    }

    void checkGrouping(const Block &b)
    {
        // Runs only when the block has GROUP BY, HAVING or an aggregate in its select list. The
        // GROUP BY list starts two tokens past GROUP, skipping BY.
        bool aggregated = false;
        for (const auto &[from, to] : b.items)
            if (hasAggregate(from, to))
                aggregated = true;
        if (b.group < 0 && !aggregated && b.having < 0)
            return;
        QVector<std::pair<int, int>> groups;
        if (b.group >= 0)
            groupExpressions(b.group + 2, markEnd(b, b.group), groups);
        QStringList signatures;
        QSet<QString> columns;
        for (const auto &[from, to] : groups) {
            signatures << signature(from, to);
            // A group expression that is a bare or qualified column also adds its column name, so
            // "GROUP BY e.deptno" lets "deptno" stand anywhere in the select list.
            if (m_t[to - 1].isName() && (to - from == 1 || m_t[to - 2].isOp(".")))
                columns.insert(m_t[to - 1].text);
        }
        // With no GROUP BY the whole result is one group, reported as 937 instead of 979.
        const bool single = b.group < 0;
        for (const auto &[from, to] : b.items) {
            int end = to;
            // An item's alias and its AS are cut off so the alias is not taken for a column.
            if (!itemAlias(from, to).isEmpty())
                end = m_t[to - 2].is("AS") ? to - 2 : to - 1;
            checkGrouped(b, from, end, signatures, columns, single);
        }
    }

    bool hasAggregate(int from, int to) const
    {
        // An aggregate name counts only when it is called, not after ".", and not when followed by
        // OVER. RANK() OVER (...) is analytic and does not make the query grouped.
        for (int k = from; k < to; ++k) {
            const int skipped = skipSubqueries(k);
            if (skipped != k) {
                k = skipped - 1;
                continue;
            }
            if (m_t[k].kind == Token::Word && aggregateFunctions().contains(m_t[k].text) && k + 1 < to &&
                m_t[k + 1].isOp("(") && !(k > 0 && m_t[k - 1].isOp(".")) &&
                !(m_match[k + 1] + 1 < m_to && m_t[m_match[k + 1] + 1].is("OVER")))
                return true;
        }
        return false;
    }

    void checkGrouped(const Block &b, int from, int to, const QStringList &signatures, const QSet<QString> &columns,
                      bool single)
    {
        // Fails at the first column that lies neither inside a group expression nor inside an
        // aggregate. For "SELECT deptno, ename, COUNT(*) FROM emp GROUP BY deptno", ENAME gives
        // 979.
        for (int k = from; k < to;) {
            const int skipped = skipSubqueries(k);
            if (skipped != k) {
                k = skipped;
                continue;
            }
            bool matched = false;
            for (const QString &sig : signatures) {
                const int n = int(sig.count(u'\x1f'));
                // A group expression matches only as whole tokens, not as part of a dotted name or
                // a call, and is then skipped entirely.
                if (k + n <= to && signature(k, k + n) == sig &&
                    !(k + n < m_to && (m_t[k + n].isOp(".") || m_t[k + n].isOp("("))) &&
                    !(k > 0 && m_t[k - 1].isOp("."))) {
                    k += n;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            const Token &t = m_t[k];
            if (t.kind == Token::Word && aggregateFunctions().contains(t.text) && k + 1 < to && m_t[k + 1].isOp("(")) {
                // An analytic call falls through, so the columns in its arguments are checked like
                // any others.
                int after = m_match[k + 1] + 1;
                if (!(after < m_to && m_t[after].is("OVER"))) {
                    // KEEP (...) and WITHIN GROUP (...) belong to the aggregate.
                    if (after + 1 < to && m_t[after].is("KEEP") && m_t[after + 1].isOp("("))
                        after = m_match[after + 1] + 1;
                    else if (after + 2 < to && m_t[after].is("WITHIN") && m_t[after + 2].isOp("("))
                        after = m_match[after + 2] + 1;
                    k = after;
                    continue;
                }
            }
            // Non-names and function names are stepped over one token at a time, so a function's
            // arguments are checked in turn.
            if (!t.isName() || (k + 1 < to && m_t[k + 1].isOp("("))) {
                ++k;
                continue;
            }
            int last = k;
            while (last + 2 < to && m_t[last + 1].isOp(".") && m_t[last + 2].isName())
                last += 2;
            const Token &column = m_t[last];
            // A column of an enclosing query is one value for the whole group.
            if (last > k && !hasSource(b, m_t[last - 2].text)) {
                k = last + 1;
                continue;
            }
            const bool keyword = column.kind == Token::Word && last == k && rewriterClauseWords().contains(column.text);
            // Names that are no column of any known source pass.
            if (!keyword && !columns.contains(column.text) && isColumn(b, column.text)) {
                if (single)
                    throw DbError(937, QStringLiteral("ORA-00937: not a single-group group function"), t.pos);
                throw DbError(979, QStringLiteral("ORA-00979: not a GROUP BY expression"), t.pos);
            }
            k = last + 1;
        }
    }

    // ROWNUM in WHERE becomes a row limit, which would apply after sorting,
    // grouping or removing duplicates; Oracle numbers the rows before.
    void checkRownum(const Block &b)
    {
        // Only the WHERE of a block that aggregates, groups, sorts or uses DISTINCT is searched.
        // ROWNUM inside a subquery belongs to that subquery's own block.
        if (b.where < 0)
            return;
        bool aggregated = false;
        for (const auto &[from, to] : b.items)
            aggregated = aggregated || hasAggregate(from, to);
        if (!(aggregated || b.group >= 0 || b.order >= 0 || b.distinct))
            return;
        const int end = markEnd(b, b.where);
        for (int k = b.where + 1; k < end; ++k) {
            const int skipped = skipSubqueries(k);
            if (skipped != k) {
                k = skipped - 1;
                continue;
            }
            if (m_t[k].is("ROWNUM"))
                throw DbError(900,
                              QStringLiteral("ORA-00900: the embedded engine supports ROWNUM in a WHERE clause only "
                                             "in a query without ORDER BY, GROUP BY, DISTINCT or aggregates; limit "
                                             "the rows in an outer query"),
                              m_t[k].pos);
        }
    }

    // The innermost block that holds token `k`.
    const Block *blockHolding(int k) const
    {
        // Blocks nest by parentheses, so of the blocks spanning k, the one whose SELECT comes last
        // is the innermost.
        const Block *found = nullptr;
        for (const Block &b : m_blocks)
            if (b.select < k && k < b.end && (!found || b.select > found->select))
                found = &b;
        return found;
    }

    void checkSequences()
    {
        // Starts at 2 because "seq.NEXTVAL" needs two tokens before the pseudo-column; the error
        // points at the sequence name.
        for (int k = 2; k < m_to; ++k) {
            if (!((m_t[k].is("NEXTVAL") || m_t[k].is("CURRVAL")) && m_t[k - 1].isOp(".")))
                continue;
            const Block *b = blockHolding(k);
            // A reference outside every block, such as in a VALUES list, is not checked here.
            if (!b)
                continue;
            const bool inWhere = (b->where >= 0 && k > b->where && k < markEnd(*b, b->where)) ||
                                 (b->having >= 0 && k > b->having && k < markEnd(*b, b->having));
            // Refused in a parenthesised query (m_depth above zero), with DISTINCT, GROUP BY or
            // ORDER BY, next to a set operator, or in WHERE or HAVING.
            if (m_depth[b->select] > 0 || b->distinct || b->group >= 0 || b->order >= 0 || b->setOperation || inWhere)
                throw DbError(2287, QStringLiteral("ORA-02287: sequence number not allowed here"), m_t[k - 2].pos);
        }
    }

    Engine &m_engine;
    const QVector<Token> &m_t;
    const QVector<int> &m_match;
    const QString &m_schema;
    // Tokens at or past m_to are never read.
    const int m_to;
    QVector<int> m_depth;
    QVector<Block> m_blocks;
};

} // namespace

// match must be the matchParentheses result for the same tokens; the first broken rule propagates
// as DbError.
void checkQueryRules(Engine &engine, const QVector<Token> &tokens, const QVector<int> &match, const QString &schema,
                     int to)
{
    Checker(engine, tokens, match, schema, to).run();
}

// Applies only the sequence rule to a view's query in tokens [from, to): any NEXTVAL or CURRVAL
// after a "." fails with 2287.
void checkViewQueryRules(const QVector<Token> &tokens, int from, int to)
{
    for (int k = from + 2; k < to; ++k)
        if ((tokens[k].is("NEXTVAL") || tokens[k].is("CURRVAL")) && tokens[k - 1].isOp("."))
            throw DbError(2287, QStringLiteral("ORA-02287: sequence number not allowed here"), tokens[k - 2].pos);
}

} // namespace veld::engine
