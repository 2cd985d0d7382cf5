/*
 * Derives statement text from a query. singleTableOf finds the one table a SELECT reads by
 * scanning its top-level tokens, and insertStatement writes an INSERT with positional
 * placeholders. topLevelTokens hides literals, comments and everything inside parentheses, so
 * subqueries and function arguments cannot mislead the FROM search.
 */
#include "oracle/OciStatements.h"

#include "startup/ObjectNames.h"

namespace veld::oracle
{
namespace
{

// Top-level words and names of a query: literals, comments and parenthesised
// parts are skipped; a parenthesis shows as "(".
QStringList topLevelTokens(const QString &sql)
{
    // Each literal becomes the token "'", a quoted name stays whole with its quotes, and any other
    // character is a token of its own. "SELECT a FROM s.t WHERE x = 'y'" gives SELECT, a, FROM, s,
    // ., t, WHERE, x, = and '.
    QStringList out;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            ++i;
            // A doubled quote inside a literal is stepped over as a pair. An unterminated literal,
            // comment or quoted name runs to the end of the text.
            while (i < n && !(sql[i] == u'\'' && (i + 1 >= n || sql[i + 1] != u'\'')))
                i += sql[i] == u'\'' ? 2 : 1;
            ++i;
            if (depth == 0)
                out << QStringLiteral("'");
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            if (depth == 0)
                out << sql.mid(i, stop - i);
            i = stop;
        } else if (c == u'(') {
            if (depth == 0)
                out << QStringLiteral("(");
            ++depth;
            ++i;
        } else if (c == u')') {
            // A stray closing parenthesis never takes depth below zero, so later tokens still
            // count as top level.
            depth = qMax(0, depth - 1);
            ++i;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j] == u'#'))
                ++j;
            if (depth == 0)
                out << sql.mid(i, j - i);
            i = j;
        } else {
            if (depth == 0)
                out << QString(c);
            ++i;
        }
    }
    return out;
}

bool isWord(const QString &token, const char *word)
{
    return token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isName(const QString &token)
{
    return !token.isEmpty() && (token.startsWith(u'"') || token[0].isLetter());
}

} // namespace

QString singleTableOf(const QString &select)
{
    const QStringList t = topLevelTokens(select);
    qsizetype i = 0;
    // This finds the first top-level FROM; a FROM inside a parenthesised subquery is hidden by the
    // tokenizer. Text that does not begin with SELECT, or that has no FROM, gives empty.
    while (i < t.size() && !isWord(t[i], "FROM"))
        ++i;
    if (i >= t.size() || !isWord(t.value(0), "SELECT"))
        return {};
    ++i;
    QString table;
    // Names joined by "." tokens build a dotted name such as "s.t". A subquery, whose token is
    // "(", leaves table empty. A name ending in a dot also gives empty.
    while (i < t.size() && isName(t[i])) {
        table += t[i++];
        if (i < t.size() && t[i] == QLatin1String(".")) {
            table += u'.';
            ++i;
            continue;
        }
        break;
    }
    if (table.isEmpty() || table.endsWith(u'.'))
        return {};
    // An alias may follow; then only the end or a clause of one table.
    if (i < t.size() && isName(t[i]) && !isWord(t[i], "WHERE") && !isWord(t[i], "ORDER") && !isWord(t[i], "GROUP") &&
        !isWord(t[i], "FOR") && !isWord(t[i], "CONNECT") && !isWord(t[i], "START") && !isWord(t[i], "JOIN") &&
        !isWord(t[i], "NATURAL") && !isWord(t[i], "INNER") && !isWord(t[i], "LEFT") && !isWord(t[i], "RIGHT") &&
        !isWord(t[i], "FULL") && !isWord(t[i], "CROSS") && !isWord(t[i], "UNION") && !isWord(t[i], "MINUS") &&
        !isWord(t[i], "INTERSECT"))
        ++i;
    // After the optional alias, only the end, WHERE, ORDER or FOR is accepted. "SELECT * FROM t a,
    // u b" stops at "," and gives empty, and so do GROUP, CONNECT, a join or a set operator.
    if (i >= t.size())
        return table;
    const QString &next = t[i];
    if (isWord(next, "WHERE") || isWord(next, "ORDER") || isWord(next, "FOR"))
        return table;
    return {};
}

// Columns are quoted with QuoteExactIdentifier, and placeholders :1, :2 and so on follow list
// order. The table text is used as given, so two columns give "VALUES (:1, :2)".
QString insertStatement(const QString &table, const QStringList &columns)
{
    QStringList quoted, marks;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        quoted << QuoteExactIdentifier(columns[i]);
        marks << QStringLiteral(":%1").arg(i + 1);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace veld::oracle
