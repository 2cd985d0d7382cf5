/*
 * Rewrites Oracle-only syntax into SQL the embedded engine runs: the (+) outer join, CONNECT BY
 * hierarchical queries, ROLLUP, CUBE and GROUPING SETS, and UPDATE ... SET (a, b) = (SELECT ...).
 * rewriteLegacySyntax builds a Legacy over the statement's tokens and its table of matching
 * parentheses, asks needed() whether any of these forms appears anywhere, and only then calls
 * run(). run() sends a tuple UPDATE to tupleUpdate; otherwise range() re-emits the tokens and cuts
 * every SELECT into a query block with blockEnd and clauses, which block() hands to groupingSets,
 * outerJoin or hierarchical. Each of these calls range() again on its pieces, so nested query
 * blocks are rewritten too. Forms the engine cannot express raise ORA-00900 through unsupported();
 * misuse raises the ORA error Oracle would give.
 */
#include "engine/translate/LegacySyntax.h"
#include "engine/translate/Rewriter.h"

#include "engine/session/Engine.h"
#include "engine/translate/Lexer.h"
#include "engine/translate/RewriterSupport.h"
#include "startup/DatabaseSession.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace veld::engine
{
namespace
{

// Always throws, so callers may use it where a value would otherwise have to be returned; `what`
// names the construct in the ORA-00900 message.
[[noreturn]] void unsupported(const QString &what)
{
    throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support %1").arg(what));
}

// The names a hierarchical query's WITH uses; "$" keeps them apart from
// anything a user can write unquoted.
const QString kTree = QStringLiteral("\"h$\"");

// A half-open span of token indexes; a default {0, 0} is empty, which is how an absent clause
// shows in Clauses.
struct Range {
    int from = 0;
    int to = 0; // one past the last token
    bool empty() const { return from >= to; }
};

// One FROM item: [owner.]name [alias], or a parenthesized subquery [alias].
struct FromItem {
    Range range;
    // fromItems sets this to the table name first and replaces it only when an alias follows, so a
    // table without an alias is matched by its name.
    QString alias;      // as the statement's tokens hold it (upper-cased unless quoted)
    int nameToken = -1; // the table name's token; -1 for a subquery
    // The owner's token in owner.name; -1 when the name is not qualified.
    int ownerToken = -1;
};

// Works on one statement: m_t is its token list and m_match gives, for an opening parenthesis, the
// index of its closing one (read only where it is greater than the index itself). Every rewriting
// method returns text whose tokens are each preceded by one space.
class Legacy
{
public:
    // m_match is built from m_t, which works only because m_t is declared before m_match. m_sql
    // keeps a reference, so `sql` must outlive this object.
    Legacy(Engine &engine, const QString &sql)
        : m_engine(engine), m_sql(sql), m_t(tokenize(sql)), m_match(matchParentheses(m_t))
    {
    }

    // Scans every token, subqueries included, so one marker deep in a nested query is enough to
    // rewrite the whole statement.
    bool needed() const
    {
        // Checked first because a tuple UPDATE is rewritten as a whole by run(), not block by
        // block.
        if (tupleAssignment() >= 0)
            return true;
        for (int k = 0; k < m_t.size(); ++k)
            if (isOuterMark(k) || (m_t[k].is("CONNECT") && k + 1 < m_t.size() && m_t[k + 1].is("BY")) ||
                isGroupingForm(k))
                return true;
        return false;
    }

    // The span stops before the final token, the one tupleAssignment treats as Token::End.
    QString run()
    {
        const int set = tupleAssignment();
        if (set >= 0)
            return tupleUpdate(set);
        return range(0, int(m_t.size()) - 1);
    }

private:
    bool isOuterMark(int k) const
    {
        // `k` is the "(" of a "(+)"; the three tokens must follow one another with nothing
        // between.
        return k + 2 < m_t.size() && m_t[k].isOp("(") && m_t[k + 1].isOp("+") && m_t[k + 2].isOp(")");
    }
    // ROLLUP (...), CUBE (...) or GROUPING SETS (...) at `k`.
    bool isGroupingForm(int k) const
    {
        // Both forms need the opening parenthesis right after the keyword, so a column named
        // ROLLUP or CUBE does not count.
        if (k + 1 < m_t.size() && (m_t[k].is("ROLLUP") || m_t[k].is("CUBE")) && m_t[k + 1].isOp("("))
            return true;
        return k + 2 < m_t.size() && m_t[k].is("GROUPING") && m_t[k + 1].is("SETS") && m_t[k + 2].isOp("(");
    }
    bool isSubquery(int open) const
    {
        // An opening "((" also counts, for a parenthesized set operation such as ((SELECT ...)
        // UNION (SELECT ...)).
        return m_t[open].isOp("(") && m_match[open] > open &&
               (m_t[open + 1].is("SELECT") || m_t[open + 1].is("WITH") || m_t[open + 1].isOp("("));
    }
    // Copies the token's characters as written, so quoting and case survive where the rewrite does
    // not change them.
    QString source(int k) const { return m_sql.mid(m_t[k].pos, m_t[k].end - m_t[k].pos); }
    // The index after the parenthesis group that starts at `k`, or k + 1.
    int skip(int k) const { return m_t[k].isOp("(") && m_match[k] > k ? m_match[k] + 1 : k + 1; }

    // The text of tokens [from, to) with the query blocks in it rewritten;
    // (+) marks dropped when `dropMarks`.
    QString range(int from, int to, bool dropMarks = false)
    {
        QString out;
        int k = from;
        while (k < to) {
            // whole is true only when this block covers the entire span, for example "SELECT ...
            // FROM t CONNECT BY ..." with no set operator around it; hierarchical then leaves its
            // WITH unwrapped.
            if (m_t[k].is("SELECT")) {
                const int end = blockEnd(k, to);
                out += block(k, end, k == from && end == to);
                k = end;
                continue;
            }
            // Used for the text of an outer join's conditions: the three tokens "(", "+", ")" are
            // left out.
            if (dropMarks && isOuterMark(k)) {
                k += 3;
                continue;
            }
            // A group that closes inside the span is rewritten recursively so any SELECT within it
            // becomes its own block; dropMarks carries into the group.
            if (m_t[k].isOp("(") && m_match[k] > k && m_match[k] <= to) {
                out += QStringLiteral(" (") + range(k + 1, m_match[k], dropMarks) + QStringLiteral(" )");
                k = m_match[k] + 1;
                continue;
            }
            out += u' ' + source(k);
            ++k;
        }
        return out;
    }

    // Where the query block that starts at `select` ends: at a set operator
    // of its level, or at `to`.
    int blockEnd(int select, int to) const
    {
        // skip() jumps over whole parenthesis groups, so a UNION inside a subquery does not end
        // the outer block; a ")" at this level ends it as well.
        for (int k = select + 1; k < to; k = skip(k)) {
            const Token &t = m_t[k];
            if (t.is("UNION") || t.is("INTERSECT") || t.is("MINUS") || t.is("EXCEPT") || t.isOp(")"))
                return k;
        }
        return to;
    }

    // Each range holds the clause's body, without its keywords; tail runs from FETCH, OFFSET or
    // FOR UPDATE to the end of the block.
    struct Clauses {
        Range select, from, where, start, connect, group, having, order, tail;
        bool nocycle = false;
        bool siblings = false;
    };

    // Collects the clause keywords of this level only (skip() steps over parenthesis groups), then
    // gives each clause the tokens up to the next keyword.
    Clauses clauses(int select, int to) const
    {
        // The clause keywords of this level, in the order they come.
        QVector<QPair<int, QString>> marks;
        // START counts only with WITH after it, so the WITH of a common table expression is not
        // taken for START WITH.
        for (int k = select + 1; k < to; k = skip(k)) {
            const Token &t = m_t[k];
            const bool next = k + 1 < to;
            if (t.is("FROM") || t.is("WHERE") || t.is("HAVING"))
                marks.push_back({k, t.text});
            else if (t.is("START") && next && m_t[k + 1].is("WITH"))
                marks.push_back({k, t.text});
            else if ((t.is("CONNECT") || t.is("GROUP")) && next && m_t[k + 1].is("BY"))
                marks.push_back({k, t.text});
            else if (t.is("ORDER") && next && (m_t[k + 1].is("BY") || m_t[k + 1].is("SIBLINGS")))
                marks.push_back({k, t.text});
            else if (t.is("FETCH") || t.is("OFFSET") || (t.is("FOR") && next && m_t[k + 1].is("UPDATE")))
                marks.push_back({k, QStringLiteral("TAIL")});
        }
        Clauses c;
        // The select list runs from after SELECT to the first clause keyword, or to the end when
        // there is none.
        c.select = {select + 1, marks.isEmpty() ? to : marks.first().first};
        for (int m = 0; m < marks.size(); ++m) {
            const int at = marks[m].first;
            const int end = m + 1 < marks.size() ? marks[m + 1].first : to;
            const QString &word = marks[m].second;
            if (word == QLatin1String("FROM")) {
                c.from = {at + 1, end};
            } else if (word == QLatin1String("WHERE")) {
                c.where = {at + 1, end};
            } else if (word == QLatin1String("HAVING")) {
                c.having = {at + 1, end};
            } else if (word == QLatin1String("START")) {
                // START WITH, CONNECT BY, GROUP BY and ORDER BY are two words, so their bodies
                // start two tokens on.
                c.start = {at + 2, end};
            } else if (word == QLatin1String("CONNECT")) {
                c.connect = {at + 2, end};
                // NOCYCLE is taken off the condition and remembered, so the condition's range
                // holds only the expression.
                if (c.connect.from < end && m_t[c.connect.from].is("NOCYCLE")) {
                    c.nocycle = true;
                    ++c.connect.from;
                }
            } else if (word == QLatin1String("GROUP")) {
                c.group = {at + 2, end};
            } else if (word == QLatin1String("ORDER")) {
                c.siblings = m_t[at + 1].is("SIBLINGS");
                // ORDER SIBLINGS BY is three words; siblings tells hierarchical to sort within
                // each level instead of the final rows.
                c.order = {at + (c.siblings ? 3 : 2), end};
            } else {
                // The tail is copied as it stands to the end of the block, whatever keywords
                // follow, so the loop stops here.
                c.tail = {at, to};
                break;
            }
        }
        return c;
    }

    QString block(int select, int to, bool whole)
    {
        // The WHERE scan below skips nested subqueries by jumping to their closing parenthesis: a
        // (+) inside one belongs to that query and is handled when range() reaches it.
        const Clauses c = clauses(select, to);
        bool outer = false;
        for (int k = c.where.from; k < c.where.to; ++k)
            if (isOuterMark(k))
                outer = true;
            else if (isSubquery(k))
                k = m_match[k];
        const bool tree = !c.connect.empty();
        bool grouping = false;
        for (int k = c.group.from; k < c.group.to; k = skip(k))
            grouping = grouping || isGroupingForm(k);
        // Grouping sets are tested first; they cannot be combined with the other two rewrites
        // because each builds its own FROM and its own final SELECT.
        if (grouping) {
            if (outer || tree)
                unsupported(QStringLiteral("ROLLUP, CUBE or GROUPING SETS together with (+) or CONNECT BY"));
            return groupingSets(c);
        }
        if (outer && tree)
            unsupported(QStringLiteral("the (+) outer join in a hierarchical query (CONNECT BY)"));
        if (outer)
            return outerJoin(c, select, to);
        if (tree)
            return hierarchical(c, whole);
        // Nothing special in this block: it is copied, but through range() so its subqueries are
        // still rewritten.
        return QStringLiteral(" SELECT") + range(select + 1, to);
    }

    // ----- UPDATE ... SET (a, b) = (SELECT x, y ...) -----------------------

    // The SET of an UPDATE that assigns a column list from a query; -1 when none.
    int tupleAssignment() const
    {
        // Only a statement that begins with UPDATE qualifies, and only its first SET at the top
        // level is looked at.
        if (m_t.isEmpty() || !m_t[0].is("UPDATE"))
            return -1;
        for (int k = 1; k + 1 < m_t.size(); k = skip(k)) {
            if (!m_t[k].is("SET"))
                continue;
            // Walks the assignments up to WHERE or the end; a "(" that starts an assignment (right
            // after SET or after a comma) opens a column list.
            for (int j = k + 1; j < m_t.size(); j = skip(j)) {
                if (m_t[j].is("WHERE") || m_t[j].kind == Token::End)
                    break;
                if (m_t[j].isOp("(") && (j == k + 1 || m_t[j - 1].isOp(",")))
                    return k;
            }
            return -1;
        }
        return -1;
    }

    // Each column of (a, b) = (SELECT x, y FROM ...) takes its own
    // (SELECT x FROM ...), (SELECT y FROM ...).
    QString tupleUpdate(int set)
    {
        // For example SET (a, b) = (SELECT x, y FROM s WHERE s.k = t.k) becomes SET a = (SELECT x
        // FROM s WHERE s.k = t.k), b = (SELECT y FROM s WHERE s.k = t.k).
        const int end = int(m_t.size()) - 1;
        int where = end;
        for (int k = set + 1; k < end; k = skip(k))
            if (m_t[k].is("WHERE")) {
                where = k;
                break;
            }
        QStringList assignments;
        for (const Range &part : commaParts(set + 1, where)) {
            const int k = part.from;
            // An ordinary assignment such as c = 1 is copied through range().
            if (!m_t[k].isOp("(")) {
                assignments << range(part.from, part.to);
                continue;
            }
            const QVector<Range> columns = commaParts(k + 1, m_match[k]);
            const int eq = m_match[k] + 1;
            const int open = eq + 1;
            // The list must be followed by "=", "(" and SELECT; anything else, a VALUES list for
            // instance, is reported as ORA-00927.
            if (eq >= part.to || !m_t[eq].isOp("=") || open >= part.to || !m_t[open].isOp("(") ||
                !m_t[open + 1].is("SELECT"))
                throw DbError(927, QStringLiteral("ORA-00927: missing equal sign"));
            const int close = m_match[open];
            int from = open + 2;
            // Finds the subquery's FROM at its own level, so a FROM inside a select item's own
            // subquery is passed over.
            while (from < close && !m_t[from].is("FROM"))
                from = skip(from);
            const QVector<Range> items = commaParts(open + 2, from);
            // One select item per column: more items give ORA-00913, fewer ORA-00947.
            if (items.size() != columns.size())
                throw DbError(items.size() > columns.size() ? 913 : 947,
                              items.size() > columns.size() ? QStringLiteral("ORA-00913: too many values")
                                                            : QStringLiteral("ORA-00947: not enough values"));
            for (int n = 0; n < columns.size(); ++n)
                assignments << range(columns[n].from, columns[n].to) + QStringLiteral(" = (SELECT") +
                                   range(items[n].from, items[n].to) + range(from, close) + u')';
        }
        // range(0, set + 1) keeps UPDATE, the table and SET; the WHERE and what follows are copied
        // unchanged.
        return range(0, set + 1) + assignments.join(u',') + range(where, end);
    }

    // ----- ROLLUP, CUBE and GROUPING SETS --------------------------------
    //
    // One grouped query per grouping set, joined by UNION ALL: in each, the
    // grouping expressions outside the set read NULL, and GROUPING() and
    // GROUPING_ID() are the constants they stand for.

    // An expression's tokens as one comparable text.
    QString normalized(int from, int to) const
    {
        // Tokens are joined by single blanks and quoted names and strings get their quotes back,
        // so s.store_name reads "S . STORE_NAME" whatever spacing it was written with, and "a"
        // (quoted) stays apart from A.
        QStringList parts;
        for (int k = from; k < to; ++k)
            parts << (m_t[k].kind == Token::Quoted   ? u'"' + m_t[k].text + u'"'
                      : m_t[k].kind == Token::String ? u'\'' + m_t[k].text + u'\''
                                                     : m_t[k].text);
        return parts.join(u' ');
    }

    // The comma-separated parts of [from, to) at its own level.
    QVector<Range> commaParts(int from, int to) const
    {
        // The loop visits `to` once more to close the last part; a, (b, c), d gives three parts,
        // and an empty span gives one empty part.
        QVector<Range> out;
        int s = from;
        for (int k = from; k <= to; k = k < to ? skip(k) : k + 1) {
            if (k < to && !m_t[k].isOp(","))
                continue;
            out.push_back({s, k});
            s = k + 1;
        }
        return out;
    }

    // The end of an ORDER BY term's expression, before ASC | DESC | NULLS FIRST | LAST.
    int sortKeyEnd(const Range &term) const
    {
        // For "a DESC NULLS LAST" the end falls right after a, so the expression can be compared
        // and the direction copied separately.
        int e = term.to;
        while (e > term.from && (m_t[e - 1].is("ASC") || m_t[e - 1].is("DESC") || m_t[e - 1].is("FIRST") ||
                                 m_t[e - 1].is("LAST") || m_t[e - 1].is("NULLS")))
            --e;
        return e;
    }

    // A grouping element: "(a, b)" or "()" gives its parts, anything else itself.
    QVector<Range> elementParts(const Range &r) const
    {
        // The parentheses must enclose the whole element: (a + b) * c is one expression, not a
        // list; "()" yields no parts, the grand-total set.
        if (r.to - r.from >= 2 && m_t[r.from].isOp("(") && m_match[r.from] == r.to - 1) {
            if (r.to - r.from == 2)
                return {};
            return commaParts(r.from + 1, r.to - 1);
        }
        return {r};
    }

    using GroupingSet = QVector<Range>;

    QVector<GroupingSet> groupingSetsOf(const Range &group) const
    {
        // Starts from one empty set and multiplies it by each GROUP BY part in turn, so GROUP BY
        // a, ROLLUP(b, c) gives {a, b, c}, {a, b} and {a}.
        QVector<GroupingSet> sets = {GroupingSet()};
        auto times = [&](const QVector<GroupingSet> &more) {
            QVector<GroupingSet> product;
            for (const GroupingSet &a : sets)
                for (const GroupingSet &b : more)
                    product.push_back(a + b);
            sets = product;
        };
        for (const Range &part : commaParts(group.from, group.to)) {
            const int k = part.from;
            if (isGroupingForm(k)) {
                const bool setsForm = m_t[k].is("GROUPING");
                const int open = setsForm ? k + 2 : k + 1;
                QVector<GroupingSet> more;
                const QVector<Range> elements = commaParts(open + 1, m_match[open]);
                if (setsForm) {
                    for (const Range &e : elements)
                        more.push_back(elementParts(e));
                } else if (m_t[k].is("ROLLUP")) {
                    // ROLLUP(a, b) gives (a, b), (a) and (), the longest prefix first.
                    for (int n = int(elements.size()); n >= 0; --n) {
                        GroupingSet set;
                        for (int e = 0; e < n; ++e)
                            set += elementParts(elements[e]);
                        more.push_back(set);
                    }
                } else {
                    // The limit keeps the set count at 4096 or below, since CUBE makes 2^n sets.
                    if (elements.size() > 12)
                        unsupported(QStringLiteral("CUBE over more than 12 expressions"));
                    // The first element is the highest bit, so CUBE(a, b) counts masks 3, 2, 1, 0
                    // and gives (a, b), (a), (b), ().
                    for (int mask = (1 << elements.size()) - 1; mask >= 0; --mask) {
                        GroupingSet set;
                        for (int e = 0; e < elements.size(); ++e)
                            if (mask & (1 << (elements.size() - 1 - e)))
                                set += elementParts(elements[e]);
                        more.push_back(set);
                    }
                }
                times(more);
            } else {
                // A plain expression is one set of one element, so the product appends it to every
                // set made so far.
                times({elementParts(part)});
            }
        }
        return sets;
    }

    // Whether `expression` is grouped by the set: itself, or a bare column
    // that a key of the set qualifies (store_name for s.store_name).
    static bool grouped(const QString &expression, const QSet<QString> &inSet)
    {
        // A single-token expression matches a qualified key by its last part: STORE_NAME is
        // grouped when the set holds "S . STORE_NAME".
        if (inSet.contains(expression))
            return true;
        for (const QString &key : inSet)
            if (key.endsWith(QLatin1String(" . ") + expression) && !expression.contains(u' '))
                return true;
        return false;
    }

    bool isAggregate(int k, int to) const
    {
        static const QSet<QString> aggregates = {
            QStringLiteral("COUNT"),  QStringLiteral("SUM"),      QStringLiteral("AVG"),
            QStringLiteral("MIN"),    QStringLiteral("MAX"),      QStringLiteral("LISTAGG"),
            QStringLiteral("STDDEV"), QStringLiteral("VARIANCE"), QStringLiteral("MEDIAN")};
        // Only a word token from the list followed by "(" counts, so a column named SUM is left
        // alone.
        return m_t[k].kind == Token::Word && aggregates.contains(m_t[k].text) && k + 1 < to && m_t[k + 1].isOp("(");
    }

    // Tokens [from, to) as one grouping set's query shows them.
    QString groupedText(int from, int to, const QStringList &keys, const QSet<QString> &inSet)
    {
        QString out;
        for (int k = from; k < to;) {
            const Token &t = m_t[k];
            // Each argument gives one bit, 0 when the set groups it, 1 when not, the first
            // argument highest: GROUPING_ID(a, b) in the set {a} is binary 01, so 1.
            if ((t.is("GROUPING") || t.is("GROUPING_ID")) && k + 1 < to && m_t[k + 1].isOp("(")) {
                qint64 bits = 0;
                for (const Range &arg : commaParts(k + 2, m_match[k + 1]))
                    bits = bits * 2 + (grouped(normalized(arg.from, arg.to), inSet) ? 0 : 1);
                out += u' ' + QString::number(bits);
                k = m_match[k + 1] + 1;
                continue;
            }
            // An aggregate is copied whole, WITHIN GROUP (...) included, so the columns it reads
            // are not replaced by NULL.
            if (isAggregate(k, to)) {
                int last = m_match[k + 1] + 1;
                if (last + 2 < to && m_t[last].is("WITHIN") && m_t[last + 1].is("GROUP") && m_t[last + 2].isOp("("))
                    last = m_match[last + 2] + 1;
                out += range(k, last);
                k = last;
                continue;
            }
            // Subqueries are copied through range(): their columns are not this query's grouping
            // keys.
            if (isSubquery(k)) {
                out += QStringLiteral(" (") + range(k + 1, m_match[k]) + QStringLiteral(" )");
                k = m_match[k] + 1;
                continue;
            }
            bool matched = false;
            // Keys are tried longest first. A key matches only where it is not the tail or the
            // head of a longer dotted name, and a key outside the set becomes NULL.
            for (const QString &key : keys) {
                const int length = int(key.count(u' ')) + 1;
                QString candidate;
                if (k + length <= to && normalized(k, k + length) == key && !(k > from && m_t[k - 1].isOp(".")) &&
                    !(k + length < to && m_t[k + length].isOp("."))) {
                    out += inSet.contains(key) ? range(k, k + length) : QStringLiteral(" NULL");
                    k += length;
                    matched = true;
                    break;
                }
                // A bare column stands for the key that qualifies it (t.col).
                const int dot = int(key.lastIndexOf(QLatin1String(" . ")));
                // A bare column stands for the qualified key whose last part it is, unless it is
                // itself qualified, qualifies something or is a function call.
                if (dot > 0 && t.isName() && key.mid(dot + 3) == normalized(k, k + 1) &&
                    !(k > from && m_t[k - 1].isOp(".")) &&
                    !(k + 1 < to && (m_t[k + 1].isOp(".") || m_t[k + 1].isOp("(")))) {
                    out += inSet.contains(key) ? range(k, k + 1) : QStringLiteral(" NULL");
                    ++k;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            out += u' ' + source(k);
            ++k;
        }
        return out;
    }

    QString groupingSets(const Clauses &c)
    {
        const QVector<GroupingSet> sets = groupingSetsOf(c.group);
        // Every grouping expression, longest first so that a.b is not taken for b.
        QStringList keys;
        for (const GroupingSet &set : sets)
            for (const Range &r : set) {
                const QString key = normalized(r.from, r.to);
                if (!keys.contains(key))
                    keys << key;
            }
        // A stable sort by blank count puts "A . B" (three tokens) before "B" (one), so
        // groupedText tries the qualified form first.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const QString &a, const QString &b) { return a.count(u' ') > b.count(u' '); });
        // The fullest sets first: the first query names and types the columns.
        QVector<GroupingSet> ordered = sets;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const GroupingSet &a, const GroupingSet &b) { return a.size() > b.size(); });
        const QVector<Range> items = commaParts(c.select.from, c.select.to);
        QStringList branches;
        for (const GroupingSet &set : ordered) {
            QSet<QString> inSet;
            QStringList groupBy;
            for (const Range &r : set) {
                // inSet holds the normalized keys for matching; groupBy keeps the text as written
                // for this branch's GROUP BY.
                inSet.insert(normalized(r.from, r.to));
                groupBy << range(r.from, r.to);
            }
            QStringList list;
            for (const Range &item : items) {
                QString text = groupedText(item.from, item.to, keys, inSet);
                // The heading keeps the column name Oracle would show, since the item's text may
                // now read NULL or a number in place of what was written.
                const QString heading = headingOf(item.from, item.to);
                if (!heading.isEmpty())
                    text += QStringLiteral(" AS \"") + heading + u'"';
                list << text;
            }
            QString branch =
                QStringLiteral(" SELECT") + list.join(u',') + QStringLiteral(" FROM") + range(c.from.from, c.from.to);
            if (!c.where.empty())
                branch += QStringLiteral(" WHERE") + range(c.where.from, c.where.to);
            if (!groupBy.isEmpty()) {
                branch += QStringLiteral(" GROUP BY") + groupBy.join(u',');
            } else {
                // The empty set makes one group: an aggregate query is one
                // already, anything else is grouped by a constant.
                bool aggregate = false;
                for (int k = c.select.from; k < c.select.to; ++k)
                    aggregate = aggregate || isAggregate(k, c.select.to);
                if (!aggregate)
                    branch += QStringLiteral(" GROUP BY NULL");
            }
            if (!c.having.empty())
                branch += QStringLiteral(" HAVING") + groupedText(c.having.from, c.having.to, keys, inSet);
            branches << branch;
        }
        // The UNION ALL is wrapped in a query so that ORDER BY and the tail apply to all branches
        // together.
        QString out = QStringLiteral(" SELECT * FROM (") + branches.join(QStringLiteral(" UNION ALL")) + u')';
        if (!c.order.empty()) {
            // Order by what the rows show: a select item's position, or a heading.
            QStringList terms;
            for (const Range &term : commaParts(c.order.from, c.order.to)) {
                const int e = sortKeyEnd(term);
                const QString key = normalized(term.from, e);
                QString text = range(term.from, e);
                for (int n = 0; n < items.size(); ++n) {
                    const Range &item = items[n];
                    // A term matches an item written the same, the same but for a trailing alias,
                    // or the same before AS alias: with SELECT region r, ORDER BY region becomes
                    // ORDER BY 1.
                    if (normalized(item.from, item.to) == key ||
                        (item.to - item.from >= 2 && normalized(item.from, item.to - 1) == key) ||
                        (item.to - item.from >= 3 && m_t[item.to - 2].is("AS") &&
                         normalized(item.from, item.to - 2) == key)) {
                        text = u' ' + QString::number(n + 1);
                        break;
                    }
                }
                // The direction words cut off by sortKeyEnd are copied after the position or the
                // expression.
                terms << text + range(e, term.to);
            }
            out += QStringLiteral(" ORDER BY") + terms.join(u',');
        }
        if (!c.tail.empty())
            out += range(c.tail.from, c.tail.to);
        return out;
    }

    // ----- the (+) outer join ---------------------------------------------

    QVector<FromItem> fromItems(const Range &from) const
    {
        QVector<FromItem> items;
        for (const Range &part : commaParts(from.from, from.to)) {
            const int s = part.from;
            const int k = part.to;
            FromItem item;
            item.range = part;
            // An ANSI JOIN anywhere in a FROM item refuses the rewrite with ORA-25156, as Oracle
            // does for the mix.
            for (int j = s; j < k; j = skip(j))
                if (m_t[j].is("JOIN"))
                    throw DbError(25156, QStringLiteral("ORA-25156: old style outer join (+) cannot be used with "
                                                        "ANSI joins"));
            if (k > s) {
                int n = s;
                // A name, optionally owner-qualified, is a table; anything else (a parenthesized
                // subquery) is skipped as a group and has nameToken -1.
                if (m_t[n].isName()) {
                    if (n + 2 < k && m_t[n + 1].isOp(".") && m_t[n + 2].isName()) {
                        item.ownerToken = n;
                        n += 2;
                    }
                    item.nameToken = n;
                    item.alias = m_t[n].text;
                    ++n;
                } else {
                    n = skip(n);
                }
                // An optional AS, then a name, gives the alias.
                if (n < k && m_t[n].is("AS"))
                    ++n;
                if (n < k && m_t[n].isName())
                    item.alias = m_t[n].text;
            }
            items.push_back(item);
        }
        return items;
    }

    // The FROM item (by alias) whose table has a column `name`, when exactly one has.
    QString ownerOfColumn(const QVector<FromItem> &items, const QString &name)
    {
        // Returns the alias of the one table item whose catalogue columns include `name`; empty
        // when none does, or as soon as a second one does.
        QString found;
        for (const FromItem &item : items) {
            if (item.nameToken < 0)
                continue;
            ObjectRef obj;
            try {
                // A name that does not resolve, or resolves to a built-in object, is passed over,
                // so only catalogue tables take part.
                obj = m_engine.resolve(item.ownerToken < 0 ? QString() : m_t[item.ownerToken].text,
                                       m_t[item.nameToken].text);
            } catch (const DbError &) {
                continue;
            }
            if (!obj.valid() || obj.builtin)
                continue;
            for (const ColumnInfo &col : m_engine.columnsOf(obj.id)) {
                if (col.name == name) {
                    if (!found.isEmpty())
                        return QString();
                    found = item.alias;
                }
            }
        }
        return found;
    }

    // The conditions of a WHERE clause joined by AND at its own level (the
    // AND of BETWEEN ... AND ... stays inside its condition).
    QVector<Range> conjuncts(const Range &where) const
    {
        // The AND that follows a BETWEEN is consumed by it: a BETWEEN 1 AND 2 AND b = c gives two
        // conditions, not three.
        QVector<Range> out;
        int s = where.from;
        bool between = false;
        for (int k = where.from; k < where.to; k = skip(k)) {
            if (m_t[k].is("BETWEEN"))
                between = true;
            if (!m_t[k].is("AND"))
                continue;
            if (between) {
                between = false;
                continue;
            }
            out.push_back({s, k});
            s = k + 1;
        }
        out.push_back({s, where.to});
        return out;
    }

    QString outerJoin(const Clauses &c, int select, int to)
    {
        const QVector<FromItem> items = fromItems(c.from);
        QSet<QString> aliases;
        for (const FromItem &item : items)
            aliases.insert(item.alias);
        QStringList rest;
        QHash<QString, QStringList> on;
        QHash<QString, QSet<QString>> needs;
        // Each top-level condition is sorted by its column references: one carrying (+) names the
        // optional table and moves into that table's ON, the others stay in WHERE.
        for (const Range &part : conjuncts(c.where)) {
            QString optional;
            QSet<QString> refs;
            bool marked = false;
            for (int k = part.from; k < part.to; ++k) {
                if (isSubquery(k)) {
                    k = m_match[k];
                    continue;
                }
                const Token &t = m_t[k];
                // Any OR in a condition refuses the rewrite with ORA-01719, whether or not that
                // condition carries (+).
                if (t.is("OR"))
                    throw DbError(1719, QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of "
                                                       "OR or IN"));
                // Only the first name of a dotted reference is looked at; the names after the dots
                // are reached through `column`.
                if (!t.isName() || (k > part.from && m_t[k - 1].isOp(".")))
                    continue;
                QString alias;
                int column = k;
                // A qualifier is taken as a table alias only when it is one of this FROM's
                // aliases; otherwise the name is treated as a bare column.
                if (k + 2 < part.to && m_t[k + 1].isOp(".") && m_t[k + 2].isName() && aliases.contains(t.text)) {
                    alias = t.text;
                    column = k + 2;
                } else if (k + 1 < part.to && (m_t[k + 1].isOp("(") && !isOuterMark(k + 1))) {
                    continue; // a function
                } else if (t.kind == Token::Word && rewriterClauseWords().contains(t.text)) {
                    continue;
                } else {
                    // A bare column's table is looked up in the catalogue; an empty result (no
                    // table, or more than one) is an error only when the column carries (+).
                    alias = ownerOfColumn(items, t.text);
                }
                if (isOuterMark(column + 1)) {
                    if (alias.isEmpty())
                        throw DbError(918, QStringLiteral("ORA-00918: column ambiguously defined (%1)").arg(t.text));
                    // For example a.x(+) = b.y(+) names two different optional tables and is
                    // refused with ORA-01468.
                    if (!optional.isEmpty() && optional != alias)
                        throw DbError(1468, QStringLiteral("ORA-01468: a predicate may reference only one "
                                                           "outer-joined table"));
                    optional = alias;
                    marked = true;
                } else if (!alias.isEmpty()) {
                    refs.insert(alias);
                }
                // The loop carries on after the column's last token, so a qualified reference is
                // looked at once.
                k = column;
            }
            const QString text = range(part.from, part.to, true);
            if (!marked) {
                rest << text;
                continue;
            }
            // The optional table's own columns are taken out; the rest are the tables that must be
            // in the FROM before its LEFT JOIN.
            refs.remove(optional);
            on[optional] << u'(' + text + u')';
            needs[optional].unite(refs);
        }
        QString from;
        QSet<QString> placed;
        QVector<FromItem> pending;
        // Tables with no (+) condition keep their written order and are joined by commas; the
        // others wait in pending.
        for (const FromItem &item : items) {
            if (on.contains(item.alias)) {
                pending.push_back(item);
                continue;
            }
            from += (from.isEmpty() ? QString() : QStringLiteral(",")) + range(item.range.from, item.range.to);
            placed.insert(item.alias);
        }
        // Each pass adds the first pending table whose needed tables are all placed, so FROM a, b
        // WHERE a.id = b.id(+) becomes FROM a LEFT JOIN b ON (a.id = b.id).
        while (!pending.isEmpty()) {
            bool progress = false;
            for (int p = 0; p < pending.size(); ++p) {
                const FromItem item = pending[p];
                // QSet::contains with a set asks for all its members; with nothing placed, every
                // table is optional and none can be joined.
                if (placed.isEmpty() || !placed.contains(needs.value(item.alias)))
                    continue;
                from += QStringLiteral(" LEFT JOIN") + range(item.range.from, item.range.to) + QStringLiteral(" ON ") +
                        on[item.alias].join(QStringLiteral(" AND "));
                placed.insert(item.alias);
                pending.removeAt(p);
                progress = true;
                break;
            }
            // No pending table could be joined, as with a.x = b.x(+) AND b.y = a.y(+), where each
            // waits for the other.
            if (!progress)
                throw DbError(1416, QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"));
        }
        // The select list runs to the token before FROM, which the join text replaces.
        QString out = QStringLiteral(" SELECT") + range(select + 1, c.from.from - 1) + QStringLiteral(" FROM") + from;
        if (!rest.isEmpty())
            out += QStringLiteral(" WHERE") + rest.join(QStringLiteral(" AND"));
        // Everything after WHERE (GROUP BY, ORDER BY, the tail) is copied as it stands.
        out += range(c.where.to, to);
        return out;
    }

    // ----- hierarchical queries -------------------------------------------

    // A hierarchical query becomes a recursive WITH that carries every
    // column of the table from level to level, so that the final SELECT reads
    // the WITH alone, in the order the recursion made its rows (depth first,
    // siblings as ORDER SIBLINGS BY says, else as stored).
    struct Tree {
        QString table;       // the table as the statement names it
        QString alias;       // its alias as written (or its name)
        QString aliasId;     // the alias as tokens hold it
        QStringList columns; // its columns, in order
        // Set for the built-in DUAL, whose query is a row generator with no rows to join.
        bool dual = false;
        // Each entry reads separator || (value) and builds the column "PATHn$", n being its
        // position plus one.
        QStringList paths;        // SYS_CONNECT_BY_PATH: the value each level appends
        QStringList rootColumns;  // columns read with CONNECT_BY_ROOT
        QStringList priorColumns; // columns read with PRIOR in the final SELECT
    };

    enum class Scope {
        Outer,   // the final SELECT over the WITH: PRIOR means the parent row
        Connect, // the recursive step: PRIOR is the parent, the rest the child
        Leaf,    // CONNECT_BY_ISLEAF: PRIOR is this row, the rest a child
        Step,    // a value computed on the child row in the recursive step
    };

    static QString quoted(const QString &name) { return u'"' + name + u'"'; }

    // A column reference of the hierarchy's table at `k` (bare, or qualified
    // by its alias): its name in `column`, and the index of its last token, or -1.
    int columnAt(const Tree &tree, int k, int to, QString *column) const
    {
        // The reference must start a name: a token after "." is skipped, a token before "(" is a
        // function and one before "." qualifies something other than a column.
        const Token &t = m_t[k];
        if (!t.isName() || (k > 0 && m_t[k - 1].isOp(".")))
            return -1;
        if (k + 2 < to && m_t[k + 1].isOp(".") && m_t[k + 2].isName()) {
            // A qualifier must equal the table's alias as tokens hold it, and the column must be
            // one of the table's.
            if (t.text != tree.aliasId || !tree.columns.contains(m_t[k + 2].text))
                return -1;
            *column = m_t[k + 2].text;
            return k + 2;
        }
        if (k + 1 < to && (m_t[k + 1].isOp("(") || m_t[k + 1].isOp(".")))
            return -1;
        if (!tree.columns.contains(t.text))
            return -1;
        *column = t.text;
        return k;
    }

    QString treeExpression(Tree &tree, int from, int to, Scope scope)
    {
        // In the leaf test the table's columns belong to the candidate child, which leafTest names
        // "L$".
        const QString current = scope == Scope::Leaf ? QStringLiteral("\"L$\"") : tree.alias;
        QString out;
        for (int k = from; k < to;) {
            const Token &t = m_t[k];
            // Subqueries are copied through range(): hierarchy rules do not reach inside them.
            if (isSubquery(k)) {
                out += QStringLiteral(" (") + range(k + 1, m_match[k]) + QStringLiteral(" )");
                k = m_match[k] + 1;
                continue;
            }
            QString column;
            // In the final SELECT, PRIOR col reads "PRIOR$col" and CONNECT_BY_ROOT col reads
            // "ROOT$col", both carried through the WITH; in CONNECT BY, PRIOR col is the parent
            // row in "h$", and in the leaf test this row under the table's alias.
            if (t.is("PRIOR") || (scope == Scope::Outer && t.is("CONNECT_BY_ROOT"))) {
                const int last = k + 1 < to ? columnAt(tree, k + 1, to, &column) : -1;
                if (last < 0)
                    unsupported(QStringLiteral("%1 before anything but a column of the table").arg(t.text));
                if (t.is("CONNECT_BY_ROOT")) {
                    if (!tree.rootColumns.contains(column))
                        tree.rootColumns << column;
                    out += u' ' + tree.alias + QStringLiteral(".\"ROOT$") + column + u'"';
                } else if (scope == Scope::Outer) {
                    if (!tree.priorColumns.contains(column))
                        tree.priorColumns << column;
                    out += u' ' + tree.alias + QStringLiteral(".\"PRIOR$") + column + u'"';
                } else if (scope == Scope::Connect) {
                    out += u' ' + kTree + u'.' + quoted(column);
                } else if (scope == Scope::Leaf) {
                    out += u' ' + tree.alias + u'.' + quoted(column);
                } else {
                    unsupported(QStringLiteral("PRIOR in this place"));
                }
                k = last + 1;
                continue;
            }
            // In a row generator over DUAL, ROWNUM counts the levels.
            if ((t.is("LEVEL") || (tree.dual && scope == Scope::Connect && t.is("ROWNUM"))) &&
                !(k + 1 < to && m_t[k + 1].isOp("("))) {
                out += scope == Scope::Outer ? QStringLiteral(" %1.\"LEVEL\"").arg(tree.alias)
                                             : QStringLiteral(" (%1.\"LEVEL\" + 1)").arg(kTree);
                ++k;
                continue;
            }
            // The path's value is translated on the child row and the separator is copied as
            // written; SYS_CONNECT_BY_PATH(name, '/') registers '/' || (name) and the call reads
            // the alias's "PATH1$".
            if (scope == Scope::Outer && t.is("SYS_CONNECT_BY_PATH") && k + 1 < to && m_t[k + 1].isOp("(")) {
                const int close = m_match[k + 1];
                int comma = -1;
                for (int j = k + 2; j < close; j = skip(j))
                    if (m_t[j].isOp(","))
                        comma = j;
                // Only a comma at the call's own level separates the arguments; without one the
                // call has one argument and gets ORA-00909.
                if (comma < 0)
                    throw DbError(909, QStringLiteral("ORA-00909: invalid number of arguments"));
                const QString value = treeExpression(tree, k + 2, comma, Scope::Step);
                const QString separator = range(comma + 1, close);
                tree.paths << QStringLiteral("%1 || (%2)").arg(separator, value);
                out += QStringLiteral(" %1.\"PATH%2$\"").arg(tree.alias).arg(tree.paths.size());
                k = close + 1;
                continue;
            }
            if (scope == Scope::Outer && t.is("CONNECT_BY_ISLEAF")) {
                out += u' ' + leafTest(tree);
                ++k;
                continue;
            }
            if (t.is("CONNECT_BY_ISCYCLE") || t.is("CONNECT_BY_ROOT") || t.is("SYS_CONNECT_BY_PATH") ||
                t.is("CONNECT_BY_ISLEAF"))
                unsupported(QStringLiteral("%1 in this place").arg(t.text));
            // A bare * that is a whole select item becomes the table's columns by name, so the
            // bookkeeping columns of the WITH do not show.
            if (scope == Scope::Outer && t.isOp("*") && (k == from || m_t[k - 1].isOp(",")) &&
                (k + 1 == to || m_t[k + 1].isOp(","))) {
                QStringList all;
                for (const QString &name : std::as_const(tree.columns))
                    all << tree.alias + u'.' + quoted(name);
                out += u' ' + all.join(QStringLiteral(", "));
                ++k;
                continue;
            }
            // Any other column of the table is qualified with the current alias and quoted, since
            // the WITH's columns are quoted names.
            const int last = columnAt(tree, k, to, &column);
            if (last >= 0) {
                out += u' ' + current + u'.' + quoted(column);
                k = last + 1;
                continue;
            }
            out += u' ' + source(k);
            ++k;
        }
        return out;
    }

    // The final SELECT's list: each item keeps the heading Oracle gives it
    // (the item as written, blanks left out), whatever it became.
    QString selectList(Tree &tree, const Range &list)
    {
        QStringList items;
        for (const Range &part : commaParts(list.from, list.to)) {
            QString item = treeExpression(tree, part.from, part.to, Scope::Outer);
            const QString heading = headingOf(part.from, part.to);
            if (!heading.isEmpty())
                item += QStringLiteral(" AS \"") + heading + u'"';
            items << item;
        }
        return items.join(u',');
    }

    // The heading of a select item without an alias; empty when it has one
    // or is a star.
    QString headingOf(int s, int end) const
    {
        // A leading DISTINCT, UNIQUE or ALL is not part of the heading.
        if (s < end && (m_t[s].is("DISTINCT") || m_t[s].is("UNIQUE") || m_t[s].is("ALL")))
            ++s;
        if (s >= end || m_t[end - 1].isOp("*"))
            return QString();
        const Token &last = m_t[end - 1];
        // A trailing name after AS, ")", a name, a string or a number is the item's own alias, so
        // no heading is added; END, NULL and clause words are not aliases, nor a name after ".",
        // PRIOR, CONNECT_BY_ROOT or DISTINCT.
        if (end - s >= 2 && last.isName() &&
            !(last.kind == Token::Word && (last.text == QLatin1String("END") || last.text == QLatin1String("NULL") ||
                                           rewriterClauseWords().contains(last.text)))) {
            const Token &before = m_t[end - 2];
            const bool keyword = before.is("PRIOR") || before.is("CONNECT_BY_ROOT") || before.is("DISTINCT");
            if (!before.isOp(".") && !keyword &&
                (before.is("AS") || before.isOp(")") || before.isName() || before.kind == Token::String ||
                 before.kind == Token::Number))
                return QString();
        }
        // A qualified column t.col is headed by the column alone.
        if (end - s == 3 && m_t[s + 1].isOp("."))
            return m_t[s + 2].text;
        QString name;
        // Otherwise the tokens are run together without blanks, words as tokens hold them: sal *
        // 12 is headed SAL*12.
        for (int k = s; k < end; ++k)
            name += m_t[k].kind == Token::Word ? m_t[k].text : source(k);
        return name.remove(u'"');
    }

    // CONNECT_BY_ISLEAF: 1 when no row of the table is a child of this one.
    QString leafTest(Tree &tree)
    {
        // Over DUAL the test is the constant 0.
        if (tree.dual)
            return QStringLiteral("0");
        // A row is a leaf when no row of the table satisfies the CONNECT BY condition with this
        // row as parent; m_connect must be set by hierarchical before any CONNECT_BY_ISLEAF is
        // translated.
        return QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM %1 \"L$\" WHERE %2) THEN 0 ELSE 1 END)")
            .arg(tree.table, treeExpression(tree, m_connect.from, m_connect.to, Scope::Leaf));
    }

    QString hierarchical(const Clauses &c, bool whole)
    {
        const QVector<FromItem> items = fromItems(c.from);
        // Only one named table is supported; its columns must be known to carry them through the
        // recursion.
        if (items.size() != 1 || items[0].nameToken < 0)
            unsupported(QStringLiteral("a hierarchical query (CONNECT BY) over more than one table or a subquery"));
        const FromItem &item = items[0];
        Tree tree;
        tree.aliasId = item.alias;
        // The last token of the FROM item as written: the alias, or the table name when there is
        // none.
        tree.alias = source(item.range.to - 1);
        const QString owner = item.ownerToken < 0 ? QString() : m_t[item.ownerToken].text;
        const ObjectRef obj = m_engine.resolve(owner, m_t[item.nameToken].text);
        if (!obj.valid())
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
        // DUAL is the only built-in object accepted; views and other built-ins are refused.
        tree.dual = obj.builtin && obj.name == QLatin1String("DUAL");
        if (!tree.dual && (obj.builtin || obj.type != QLatin1String("TABLE")))
            unsupported(QStringLiteral("a hierarchical query (CONNECT BY) over a view"));
        tree.table = range(item.ownerToken < 0 ? item.nameToken : item.ownerToken, item.nameToken + 1);
        if (tree.dual) {
            // DUAL's one column DUMMY gives every level the value 'X'.
            tree.columns << QStringLiteral("DUMMY");
        } else {
            for (const ColumnInfo &col : m_engine.columnsOf(obj.id))
                tree.columns << col.name;
        }
        // Set before the select list is translated, because a CONNECT_BY_ISLEAF there calls
        // leafTest, which reads it.
        m_connect = c.connect;

        // The final SELECT's clauses first: they name the paths, roots and
        // parents' columns the WITH must carry.
        const QString list = selectList(tree, c.select);
        QString rest;
        // Joined with AND because the final SELECT already has a WHERE for the cycle test.
        if (!c.where.empty())
            rest += QStringLiteral(" AND (") + treeExpression(tree, c.where.from, c.where.to, Scope::Outer) + u')';
        if (!c.group.empty())
            rest += QStringLiteral(" GROUP BY") + treeExpression(tree, c.group.from, c.group.to, Scope::Outer);
        if (!c.having.empty())
            rest += QStringLiteral(" HAVING") + treeExpression(tree, c.having.from, c.having.to, Scope::Outer);
        // ORDER SIBLINGS BY is not applied to the final rows; its keys order the recursion
        // instead.
        if (!c.order.empty() && !c.siblings)
            rest += QStringLiteral(" ORDER BY") + treeExpression(tree, c.order.from, c.order.to, Scope::Outer);
        if (!c.tail.empty())
            rest += range(c.tail.from, c.tail.to);
        // Translated after the final clauses; its PRIOR columns read "h$", which has every column.
        const QString connect = treeExpression(tree, c.connect.from, c.connect.to, Scope::Connect);
        // START WITH selects the roots, so its columns are read on the anchor row under the
        // table's alias.
        const QString start = c.start.empty() ? QString() : treeExpression(tree, c.start.from, c.start.to, Scope::Step);

        // Siblings come in the order ORDER SIBLINGS BY names, else as stored.
        QStringList keys;
        QStringList keyOrder;
        if (c.siblings) {
            for (const Range &term : commaParts(c.order.from, c.order.to)) {
                const int e = sortKeyEnd(term);
                QString direction;
                for (int d = e; d < term.to; ++d)
                    direction += u' ' + m_t[d].text;
                // Each key is computed on the row in the WITH and kept as a column "Kn$", so the
                // recursion can sort by it.
                keys << treeExpression(tree, term.from, e, Scope::Step);
                keyOrder << direction;
            }
        }

        // The row's identity for cycle detection and as the last sort key; over DUAL every level
        // has one row, so 1 is enough.
        const QString rowid = tree.dual ? QStringLiteral("1") : tree.alias + QStringLiteral(".ROWID");
        // RID$ is the row's id, VIS$ the ids on the path from the root, CYC$ 1 when this row
        // already is on its parent's path: root 5 gives '/5/', child 8 '/5/8/', and a child 5
        // again finds '/5/' in '/5/8/'.
        QStringList names = {QStringLiteral("\"RID$\""), QStringLiteral("\"LEVEL\""), QStringLiteral("\"VIS$\""),
                             QStringLiteral("\"CYC$\"")};
        QStringList anchor = {rowid, QStringLiteral("1"), QStringLiteral("'/' || %1 || '/'").arg(rowid),
                              QStringLiteral("0")};
        QStringList step = {rowid, kTree + QStringLiteral(".\"LEVEL\" + 1"),
                            kTree + QStringLiteral(".\"VIS$\" || %1 || '/'").arg(rowid),
                            tree.dual ? QStringLiteral("0")
                                      : QStringLiteral("CASE WHEN INSTR(%1.\"VIS$\", '/' || %2 || '/') > 0 THEN 1 "
                                                       "ELSE 0 END")
                                            .arg(kTree, rowid)};
        // The table's columns follow the four bookkeeping ones in both the anchor and the step.
        for (const QString &col : std::as_const(tree.columns)) {
            names << quoted(col);
            anchor << (tree.dual ? QStringLiteral("'X'") : tree.alias + u'.' + quoted(col));
            step << (tree.dual ? QStringLiteral("'X'") : tree.alias + u'.' + quoted(col));
        }
        // The root row holds its own value; each step copies its parent's, so every row keeps its
        // root's.
        for (const QString &col : std::as_const(tree.rootColumns)) {
            names << QStringLiteral("\"ROOT$") + col + u'"';
            anchor << tree.alias + u'.' + quoted(col);
            step << kTree + QStringLiteral(".\"ROOT$") + col + u'"';
        }
        // A root has no parent, so its PRIOR columns are NULL; a step takes them from the parent
        // row in "h$".
        for (const QString &col : std::as_const(tree.priorColumns)) {
            names << QStringLiteral("\"PRIOR$") + col + u'"';
            anchor << QStringLiteral("NULL");
            step << kTree + u'.' + quoted(col);
        }
        // The root's path is one segment; each step appends its segment to the parent's path.
        for (int p = 0; p < tree.paths.size(); ++p) {
            names << QStringLiteral("\"PATH%1$\"").arg(p + 1);
            anchor << tree.paths[p];
            step << kTree + QStringLiteral(".\"PATH%1$\" || ").arg(p + 1) + tree.paths[p];
        }
        // The recursion's ORDER BY chooses which pending row is expanded next: LEVEL (column 2)
        // descending takes the deepest first, giving depth-first order, then the sibling keys,
        // then the row id (column 1).
        QStringList order = {QStringLiteral("2 DESC")};
        for (int n = 0; n < keys.size(); ++n) {
            names << QStringLiteral("\"K%1$\"").arg(n + 1);
            anchor << keys[n];
            step << keys[n];
            // names.size() after the key is added is the key column's position.
            order << QString::number(names.size()) + keyOrder[n];
        }
        order << QStringLiteral("1");

        QString with = QStringLiteral("WITH %1(%2) AS (SELECT %3 FROM %4 %5")
                           .arg(kTree, names.join(u','), anchor.join(u','), tree.table, tree.alias);
        // Without START WITH, every row of the table is a root.
        if (!start.isEmpty())
            with += QStringLiteral(" WHERE") + start;
        // The DUAL step repeats while the CONNECT BY condition holds; it also passes the raise
        // function LEVEL >= 10000000 and an ORA-30009 message, so a condition that never fails
        // cannot loop without end.
        if (tree.dual) {
            // A row generator (CONNECT BY LEVEL <= n): each level has one row.
            with += (QStringLiteral(" UNION ALL SELECT %1 FROM %2 WHERE (%3) AND ") + internalRaiseName() +
                     QStringLiteral("(%2.\"LEVEL\" >= 10000000, 'ORA-30009: Not enough memory for CONNECT BY "
                                    "operation') = 0"))
                        .arg(step.join(u','), kTree, connect);
        } else {
            // Each step joins the parent rows in "h$" to the table's rows that satisfy CONNECT BY;
            // a row marked as a cycle is still returned but not expanded.
            with += QStringLiteral(" UNION ALL SELECT %1 FROM %2 JOIN %3 %4 ON (%5) WHERE %2.\"CYC$\" = 0")
                        .arg(step.join(u','), kTree, tree.table, tree.alias, connect);
        }
        with += QStringLiteral(" ORDER BY ") + order.join(u',') + u')';

        // With NOCYCLE, rows marked as cycles are filtered out; without it, a marked row reaches
        // the raise function with an ORA-01436 message.
        QString out = QStringLiteral(" SELECT") + list + QStringLiteral(" FROM ") + kTree + u' ' + tree.alias +
                      QStringLiteral(" WHERE ") +
                      (c.nocycle ? QStringLiteral("%1.\"CYC$\" = 0").arg(tree.alias)
                                 : (internalRaiseName() + QStringLiteral("(%1.\"CYC$\", 'ORA-01436: CONNECT BY "
                                                                         "loop in user data') = 0"))
                                       .arg(tree.alias)) +
                      rest;
        // A block that is the whole span starts with its WITH; otherwise it is wrapped as a
        // subquery, so the WITH can stand inside a set operation or a parenthesis group.
        if (whole)
            return u' ' + with + out;
        return QStringLiteral(" SELECT * FROM (") + with + out + u')';
    }

    // The CONNECT BY condition of the hierarchical query being translated, read by leafTest.
    Range m_connect;
    Engine &m_engine;
    const QString &m_sql;
    QVector<Token> m_t;
    QVector<int> m_match;
};

} // namespace

// A statement with none of the forms comes back unchanged, character for character; a rewritten
// one starts with a blank and has its tokens separated by single blanks.
QString rewriteLegacySyntax(Engine &engine, const QString &sql)
{
    Legacy legacy(engine, sql);
    if (!legacy.needed())
        return sql;
    return legacy.run();
}

} // namespace veld::engine
