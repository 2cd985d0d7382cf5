/*
 * Splits and tidies the condition box's text by scanning it as SQL. scanTopLevelWords walks the
 * text once, stepping over literals, quoted names, comments and parenthesised parts. It hands each
 * remaining word to a callback that can stop the walk. Finding ORDER, finding a set operator,
 * detecting a trailing -- comment and placing the key columns in an ORDER BY list are each such a
 * callback. BuildConditionClauses drives the whole path: split at ORDER, tidy both parts, then
 * append the key order.
 */
#include "startup/ConditionText.h"

#include <QStringList>

#include <functional>

namespace veld
{
namespace
{

const QString kCrLf = QStringLiteral("\r\n");

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Bracket delimiters close with their partner, so q'[...]' ends at "]'"; any other delimiter, such
// as "!", closes with itself.
QChar closingQuote(QChar open)
{
    switch (open.unicode()) {
    case '[': return u']';
    case '{': return u'}';
    case '(': return u')';
    case '<': return u'>';
    default: return open;
    }
}

// Index just past a q'X...X' literal starting at `i` (at the q); -1 when the
// text there is no such literal.
qsizetype skipQuoteLiteral(const QString &t, qsizetype i)
{
    // At least the q, the quote and a delimiter must be present.
    if (i + 2 >= t.size() || t[i + 1] != u'\'')
        return -1;
    const QChar close = closingQuote(t[i + 2]);
    for (qsizetype k = i + 3; k + 1 < t.size(); ++k)
        if (t[k] == close && t[k + 1] == u'\'')
            return k + 2;
    // An unclosed q literal consumes the rest of the text.
    return t.size();
}

// Calls `word` with the start and end of every word of the statement itself
// (outside literals, quoted names, comments and parentheses) until it returns
// true. Returns true when the text ends inside a -- comment.
bool scanTopLevelWords(const QString &t, const std::function<bool(qsizetype, qsizetype)> &word)
{
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n) {
        const QChar c = t[i];
        if (c == u'\'' || c == u'"') {
            qsizetype k = i + 1;
            while (k < n) {
                if (t[k] == c) {
                    // A doubled quote inside a '...' literal is stepped over, while a quoted name
                    // has no such escape; an unclosed one leaves k at the end, and the loop stops.
                    if (c == u'\'' && k + 1 < n && t[k + 1] == u'\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            i = k + 1;
        } else if (c == u'-' && i + 1 < n && t[i + 1] == u'-') {
            const qsizetype end = t.indexOf(u'\n', i);
            // The text ends inside this comment, and this is the only place the walk returns true.
            if (end < 0)
                return true;
            i = end + 1;
        } else if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
            const qsizetype end = t.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'(') {
            ++depth, ++i;
        } else if (c == u')') {
            // A stray ")" never drives the depth below zero, so later words still count as top
            // level.
            depth = qMax(0, depth - 1), ++i;
        } else if (isNameChar(c)) {
            // A q or n directly before a quote opens a literal rather than a word.
            if ((c == u'q' || c == u'Q' || c == u'n' || c == u'N') && i + 1 < n && t[i + 1] == u'\'') {
                if (c == u'n' || c == u'N') {
                    ++i; // N'...' is an ordinary literal after its prefix
                    continue;
                }
                i = skipQuoteLiteral(t, i);
                continue;
            }
            qsizetype k = i;
            while (k < n && isNameChar(t[k]))
                ++k;
            // Words inside parentheses are passed over; a true from the callback ends the walk
            // with false.
            if (depth == 0 && word(i, k))
                return false;
            i = k;
        } else {
            ++i;
        }
    }
    return false;
}

bool isWord(const QString &t, qsizetype start, qsizetype end, QLatin1String word)
{
    // Comparing lengths first keeps X_BORDER or ORDERS from matching ORDER.
    return end - start == word.size() && QStringView(t).mid(start, end - start).compare(word, Qt::CaseInsensitive) == 0;
}

bool isSetOperator(const QString &t, qsizetype start, qsizetype end)
{
    for (const char *op : {"UNION", "INTERSECT", "MINUS", "EXCEPT"})
        if (isWord(t, start, end, QLatin1String(op)))
            return true;
    return false;
}

qsizetype findOrderKeyword(const QString &t)
{
    qsizetype found = -1;
    scanTopLevelWords(t, [&](qsizetype start, qsizetype end) {
        // ORDER as the very last word, or directly followed by "(", does not split the text.
        if (end < t.size() && t[end].isSpace() && isWord(t, start, end, QLatin1String("ORDER"))) {
            found = start;
            return true;
        }
        return false;
    });
    return found;
}

} // namespace

ConditionParts SplitOrderClause(const QString &text)
{
    const qsizetype at = findOrderKeyword(text);
    // Without ORDER, the whole text is the condition and the tail is empty.
    if (at < 0)
        return {text, {}};
    return {text.left(at), text.mid(at)};
}

QString TidyConditionPart(const QString &part)
{
    QString bare = part;
    // The in-use check ignores CR LF pairs, so a part of only blanks and line breaks tidies to "";
    // a TAB still counts as content.
    bare.remove(kCrLf);
    if (!ConditionInUse(bare))
        return {};
    QStringList lines = part.split(kCrLf);
    for (QString &line : lines) {
        qsizetype end = line.size();
        // Only blanks are trimmed; a trailing TAB stays on its line.
        while (end > 0 && line[end - 1] == u' ')
            --end;
        line.truncate(end);
    }
    QString joined = lines.join(kCrLf);
    const QString doubled = kCrLf + kCrLf;
    // Replacing until no pair is left collapses any run of breaks, so "a" + three CR LF + "b"
    // becomes "a" + one CR LF + "b".
    while (joined.contains(doubled))
        joined.replace(doubled, kCrLf);
    return joined;
}

bool ConditionInUse(const QString &text)
{
    // Only U+0020 is ignored; TABs and line breaks count as content.
    for (QChar c : text)
        if (c != u' ')
            return true;
    return false;
}

bool EndsInLineComment(const QString &text)
{
    return scanTopLevelWords(text, [](qsizetype, qsizetype) { return false; });
}

QString FindSetOperator(const QString &text)
{
    QString found;
    scanTopLevelWords(text, [&](qsizetype start, qsizetype end) {
        if (!isSetOperator(text, start, end))
            return false;
        found = text.mid(start, end - start).toUpper();
        return true;
    });
    return found;
}

QString AddKeyOrder(const QString &tail, const QString &keyColumnList)
{
    // A tail that is empty or only white space gets a new clause holding just the keys.
    if (tail.trimmed().isEmpty())
        return QStringLiteral("ORDER BY ") + keyColumnList;
    // The ORDER BY list ends where the next clause of the statement begins.
    qsizetype listEnd = tail.size();
    bool first = true;
    scanTopLevelWords(tail, [&](qsizetype start, qsizetype end) {
        if (first) { // the ORDER keyword itself
            first = false;
            return false;
        }
        // FOR catches FOR UPDATE, and because only top-level words arrive here, a FETCH inside
        // parentheses does not end the list.
        for (const char *clause : {"FOR", "OFFSET", "FETCH"})
            if (isWord(tail, start, end, QLatin1String(clause))) {
                listEnd = start;
                return true;
            }
        if (isSetOperator(tail, start, end)) {
            listEnd = start;
            return true;
        }
        return false;
    });
    QString list = tail.left(listEnd);
    qsizetype kept = list.size();
    // Trailing white space moves past the keys: for "ORDER BY a" + CR LF + "FOR UPDATE" and keys
    // "k", the list is "ORDER BY a", the gap is CR LF, and the result is "ORDER BY a, k" + CR LF +
    // "FOR UPDATE".
    while (kept > 0 && list[kept - 1].isSpace())
        --kept;
    const QString gap = list.mid(kept);
    list.truncate(kept);
    // "ORDER BY a -- note" becomes "ORDER BY a -- note" + CR LF + ", k", so the keys are not
    // commented out.
    const QString join = EndsInLineComment(list) ? kCrLf + QStringLiteral(", ") : QStringLiteral(", ");
    // When the list runs straight into the next clause, as in "ORDER BY (a)FOR UPDATE", a blank is
    // inserted: "ORDER BY (a), k FOR UPDATE".
    return list + join + keyColumnList + (listEnd < tail.size() && gap.isEmpty() ? QStringLiteral(" ") : gap) +
           tail.mid(listEnd);
}

ConditionClauses BuildConditionClauses(const QString &text, const QString &keyColumnList)
{
    ConditionClauses clauses;
    // When the box is not in use, both parts stay "".
    if (ConditionInUse(text)) {
        const ConditionParts parts = SplitOrderClause(text);
        clauses.condition = TidyConditionPart(parts.condition);
        clauses.order = TidyConditionPart(parts.tail);
    }
    // The key order is added even to an empty box, giving "ORDER BY " followed by the keys.
    if (!keyColumnList.trimmed().isEmpty())
        clauses.order = AddKeyOrder(clauses.order, keyColumnList);
    return clauses;
}

} // namespace veld
