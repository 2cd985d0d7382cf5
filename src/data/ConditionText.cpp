/*
 * Splits the user's condition text at its ORDER part and tidies each part for a statement.
 * SplitOrderClause depends on one left-to-right scan that steps over literals, quoted names,
 * comments and parenthesised groups, so only an ORDER word at the outer level splits.
 * TidyConditionPart first asks ConditionInUse whether anything but blanks is left once CR LF pairs
 * are removed.
 */
#include "data/ConditionText.h"

#include <QStringList>

namespace veld
{
namespace
{

const QString kCrLf = QStringLiteral("\r\n");

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

QChar closingQuote(QChar open)
{
    switch (open.unicode()) {
    case '[': return u']';
    case '{': return u'}';
    case '(': return u')';
    case '<': return u'>';
    // Only these four brackets close with their mirror; any other delimiter closes itself, so
    // q'!a!' ends at !'.
    default: return open;
    }
}

// Index just past a q'X...X' literal starting at `i` (at the q); -1 when the
// text there is no such literal.
qsizetype skipQuoteLiteral(const QString &t, qsizetype i)
{
    if (i + 2 >= t.size() || t[i + 1] != u'\'')
        return -1;
    const QChar close = closingQuote(t[i + 2]);
    for (qsizetype k = i + 3; k + 1 < t.size(); ++k)
        if (t[k] == close && t[k + 1] == u'\'')
            return k + 2;
    return t.size();
}

qsizetype findOrderKeyword(const QString &t)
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
                    // Inside '...' a doubled quote is an escaped quote and does not close the
                    // literal; an unclosed quote runs to the end of the text.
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
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
            const qsizetype end = t.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'(') {
            ++depth, ++i;
        } else if (c == u')') {
            // Depth never drops below zero, so a stray ')' does not hide a later top-level ORDER.
            depth = qMax(0, depth - 1), ++i;
        } else if (isNameChar(c)) {
            // n'/N' only steps past its prefix, so the next turn reads the quote as an ordinary
            // literal; q'/Q' starts the bracket-quoted form.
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
            // The whole name must be five letters followed by white space: ORDERS or X_BORDER
            // reads as one longer name, and ORDER at the very end does not split.
            if (depth == 0 && k - i == 5 && k < n && t[k].isSpace() &&
                QStringView(t).mid(i, 5).compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0)
                return i;
            i = k;
        } else {
            ++i;
        }
    }
    return -1;
}

} // namespace

ConditionParts SplitOrderClause(const QString &text)
{
    const qsizetype at = findOrderKeyword(text);
    if (at < 0)
        return {text, {}};
    // "A=1 ORDER BY B" gives "A=1 " and "ORDER BY B": the blank before the keyword stays with the
    // condition.
    return {text.left(at), text.mid(at)};
}

QString TidyConditionPart(const QString &part)
{
    QString bare = part;
    bare.remove(kCrLf);
    if (!ConditionInUse(bare))
        return {};
    QStringList lines = part.split(kCrLf);
    for (QString &line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == u' ')
            --end;
        line.truncate(end);
    }
    QString joined = lines.join(kCrLf);
    const QString doubled = kCrLf + kCrLf;
    // Replacing until no double pair remains collapses any run of empty lines, e.g. three CR LF
    // pairs become one.
    while (joined.contains(doubled))
        joined.replace(doubled, kCrLf);
    return joined;
}

bool ConditionInUse(const QString &text)
{
    for (QChar c : text)
        if (c != u' ')
            return true;
    return false;
}

} // namespace veld
