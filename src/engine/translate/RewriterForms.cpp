/*
 * Rewrites Oracle expression forms into SQLite text while the Rewriter walks its token array
 * `m_t`. `formHandlers` maps a leading word to a handler, and `emitForm` dispatches the current
 * Word token to it with the cursor `i` by reference and the exclusive bound `to`. A handler that
 * returns false has not moved `i`. One that returns true has moved `i` past every token it
 * consumed, has usually appended text to `m_out`, and calls `closeWrappers` over the consumed
 * range. FETCH, OFFSET and ROWNUM write no text and instead set `limit` or `offset` on the
 * innermost entry of `m_levels`. A quantified subquery leaves its state in the `m_quantified*`
 * fields, and unsupported forms throw `DbError` with Oracle error codes.
 */
#include "engine/translate/Rewriter.h"

#include "engine/functions/YearMonthInterval.h"
#include "engine/session/Engine.h"
#include "engine/translate/RewriterSupport.h"
#include "startup/DatabaseSession.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

// The Oracle expression forms that SQLite writes differently or not at all:
// date literals, pseudo-columns (ROWNUM, SYSDATE, USER), LISTAGG, EXTRACT,
// TRIM with a set, FETCH FIRST, FOR UPDATE, and the ones the engine refuses
// with a clear error.

namespace veld::engine
{
namespace
{

// The date of a DATE or TIMESTAMP literal ('YYYY-MM-DD', for a timestamp
// followed by the time) is checked here: SQLite would carry 2023-02-30 over
// into March, and turn text that is no date into NULL.
void checkDateLiteral(const Token &literal, bool dateOnly)
{
    // The pattern accepts an optional minus, a year of 1 to 4 digits, then month and day of 1 or 2
    // digits each, and the day must be followed by whitespace or the end. For DATE, any text after
    // the day is rejected, so '2023-01-01 10:00' gives ORA-01861. For TIMESTAMP, the time part is
    // not checked here.
    static const QRegularExpression form(QStringLiteral("^\\s*(-?\\d{1,4})-(\\d{1,2})-(\\d{1,2})(\\s|$)"));
    const QRegularExpressionMatch m = form.match(literal.text);
    if (!m.hasMatch() || (dateOnly && !literal.text.mid(m.capturedEnd(3)).trimmed().isEmpty()))
        throw DbError(1861, QStringLiteral("ORA-01861: literal does not match format string"), literal.pos);
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    if (year == 0)
        throw DbError(1841, QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"),
                      literal.pos);
    if (month < 1 || month > 12)
        throw DbError(1843, QStringLiteral("ORA-01843: not a valid month"), literal.pos);
    // QDate supplies the true month length. For '2023-02-30', daysInMonth is 28, so day 30 throws
    // ORA-01847 instead of rolling over into March.
    if (day < 1 || day > QDate(year, month, 1).daysInMonth())
        throw DbError(1847, QStringLiteral("ORA-01847: day of month must be between 1 and last day of month"),
                      literal.pos);
}

// Delegates to `rewriterQuote`, so date literals are quoted exactly as the other rewriters quote
// text.
QString quoteText(const QString &text)
{
    return rewriterQuote(text);
}

} // namespace

// Built once as a function-local static and looked up by exact token text. Several words share one
// handler, which then decides from the surrounding tokens whether the word really starts its form.
const QHash<QString, Rewriter::Handler> &Rewriter::formHandlers()
{
    static const QHash<QString, Handler> table = {
        {QStringLiteral("FETCH"), &Rewriter::formFetch},
        {QStringLiteral("OFFSET"), &Rewriter::formOffset},
        {QStringLiteral("INTERVAL"), &Rewriter::formInterval},
        {QStringLiteral("BETWEEN"), &Rewriter::formBetween},
        {QStringLiteral("PIVOT"), &Rewriter::formUnsupported},
        {QStringLiteral("UNPIVOT"), &Rewriter::formUnsupported},
        {QStringLiteral("MODEL"), &Rewriter::formUnsupported},
        {QStringLiteral("MATCH_RECOGNIZE"), &Rewriter::formUnsupported},
        {QStringLiteral("SAMPLE"), &Rewriter::formUnsupported},
        {QStringLiteral("CONNECT"), &Rewriter::formUnsupported},
        {QStringLiteral("START"), &Rewriter::formUnsupported},
        {QStringLiteral("JSON"), &Rewriter::formUnsupported},
        {QStringLiteral("ON"), &Rewriter::formOnOverflow},
        {QStringLiteral("DATE"), &Rewriter::formDateLiteral},
        {QStringLiteral("TIMESTAMP"), &Rewriter::formDateLiteral},
        {QStringLiteral("ROWNUM"), &Rewriter::formRownum},
        {QStringLiteral("SYSDATE"), &Rewriter::formNow},
        {QStringLiteral("CURRENT_DATE"), &Rewriter::formNow},
        {QStringLiteral("SYSTIMESTAMP"), &Rewriter::formNow},
        {QStringLiteral("CURRENT_TIMESTAMP"), &Rewriter::formNow},
        {QStringLiteral("LOCALTIMESTAMP"), &Rewriter::formNow},
        {QStringLiteral("USER"), &Rewriter::formUser},
        {QStringLiteral("LISTAGG"), &Rewriter::formListagg},
        {QStringLiteral("FOR"), &Rewriter::formForUpdate},
        {QStringLiteral("CAST"), &Rewriter::formCast},
        {QStringLiteral("EXTRACT"), &Rewriter::formExtract},
        {QStringLiteral("TRIM"), &Rewriter::formTrim},
        {QStringLiteral("ANY"), &Rewriter::formQuantified},
        {QStringLiteral("SOME"), &Rewriter::formQuantified},
        {QStringLiteral("ALL"), &Rewriter::formQuantified},
        {QStringLiteral("RATIO_TO_REPORT"), &Rewriter::formRatioToReport},
        {QStringLiteral("IN"), &Rewriter::formInList},
        {QStringLiteral("DECODE"), &Rewriter::formDecode},
    };
    return table;
}

bool Rewriter::emitForm(int &i, int to)
{
    // Only Word tokens can start a form. An unknown word makes `value()` return a null handler, so
    // the result is false and `i` is left as it was.
    if (m_t[i].kind != Token::Word)
        return false;
    const Handler form = formHandlers().value(m_t[i].text);
    return form && (this->*form)(i, to);
}

// Writes no output: the clause disappears from `m_out` and only its count is kept on the current
// level, overwriting any limit already there. With no number, the count stays "1", so FETCH NEXT
// ROW ONLY keeps one row. `i+2 < to` guarantees that `m_t[k]` exists on the first read.
bool Rewriter::formFetch(int &i, int to)
{
    // FETCH FIRST n ROWS ONLY; "FIRST ROW ONLY" is one row.
    if (!(i + 2 < to && (m_t[i + 1].is("FIRST") || m_t[i + 1].is("NEXT"))))
        return false;
    int k = i + 2;
    QString count = QStringLiteral("1");
    if (m_t[k].kind == Token::Number)
        count = m_t[k++].text;
    if (k < to && m_t[k].is("PERCENT"))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support FETCH ... PERCENT"));
    // Accepts any run of ROW/ROWS and makes ONLY optional. PERCENT and WITH TIES are refused
    // because a plain row count cannot express them.
    while (k < to && (m_t[k].is("ROW") || m_t[k].is("ROWS")))
        ++k;
    if (k < to && m_t[k].is("WITH"))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support FETCH ... WITH TIES"));
    if (k < to && m_t[k].is("ONLY"))
        ++k;
    m_levels.last().limit = count;
    i = k;
    return true;
}

// Declines unless a number literal follows, so OFFSET followed by an expression is not taken here.
// The literal's text is stored verbatim, and any trailing ROW or ROWS is swallowed.
bool Rewriter::formOffset(int &i, int to)
{
    // OFFSET n ROWS skips n rows (after the ORDER BY).
    if (!(i + 1 < to && m_t[i + 1].kind == Token::Number))
        return false;
    m_levels.last().offset = m_t[i + 1].text;
    i += 2;
    while (i < to && (m_t[i].is("ROW") || m_t[i].is("ROWS")))
        ++i;
    return true;
}

// Day-to-second literals become a fraction of a day, so they can be added to julianday values. For
// example, '1 12:30:00' DAY TO SECOND has four fields: 1*86400 + 12*3600 + 30*60 + 0 = 131400,
// which is emitted as " (131400 / 86400.0)".
bool Rewriter::formInterval(int &i, int to)
{
    // INTERVAL 'n' DAY | HOUR | MINUTE | SECOND [TO ...]: a number of days,
    // as DATE arithmetic counts.
    if (!(i + 2 < to && m_t[i + 1].kind == Token::String))
        return false;
    if (m_t[i + 2].is("YEAR") || m_t[i + 2].is("MONTH"))
        return yearMonthLiteral(i, to);
    static const QStringList units = {QStringLiteral("DAY"), QStringLiteral("HOUR"), QStringLiteral("MINUTE"),
                                      QStringLiteral("SECOND")};
    static const double seconds[] = {86400, 3600, 60, 1};
    int k = i + 2;
    // The leading unit indexes both `units` and `seconds`. Any other word, such as WEEK, is
    // refused with ORA-01867.
    const int from = int(units.indexOf(m_t[k].text));
    if (from < 0)
        throw DbError(1867, ym::invalidText());
    ++k;
    // A leading precision such as DAY(3) is skipped by jumping to its matching ")" through
    // `m_match`. It does not change the value.
    if (k < to && m_t[k].isOp("("))
        k = m_match[k] + 1;
    int last = from;
    if (k + 1 < to && m_t[k].is("TO")) {
        // An unknown TO unit gives -1, which is always below `from`. Reversed pairs such as SECOND
        // TO DAY fail the same way.
        last = int(units.indexOf(m_t[k + 1].text));
        if (last < from)
            throw DbError(1867, QStringLiteral("ORA-01867: the interval is invalid"));
        k += 2;
        if (k < to && m_t[k].isOp("("))
            k = m_match[k] + 1;
    }
    // 'd hh:mi:ss.ff' read field by field from the leading unit on.
    QString text = m_t[i + 1].text.trimmed();
    // The sign is stripped and applied to the total as a whole, so '-1 06:00:00' yields -108000
    // seconds rather than negating only the day field.
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    // Spaces and colons both separate fields, and empty parts are dropped. The field count must
    // equal the number of units from `from` to `last` inclusive: '90' MINUTE has one field, while
    // '1:30' MINUTE TO SECOND has two.
    const QStringList fields = text.split(QRegularExpression(QStringLiteral("[ :]")), Qt::SkipEmptyParts);
    if (fields.size() != last - from + 1)
        throw DbError(1867, QStringLiteral("ORA-01867: the interval is invalid"));
    double total = 0;
    for (int f = 0; f < fields.size(); ++f) {
        bool ok = false;
        // Fields are parsed as doubles, so fractional seconds such as '05.25' are accepted. A sign
        // inside a field is refused.
        const double v = fields[f].toDouble(&ok);
        if (!ok || v < 0)
            throw DbError(1867, QStringLiteral("ORA-01867: the interval is invalid"));
        total += v * seconds[from + f];
    }
    // Seventeen significant digits keep the total exact when it is written back as text.
    m_out += QStringLiteral(" (%1%2 / 86400.0)").arg(negative ? QStringLiteral("-") : QString()).arg(total, 0, 'g', 17);
    // Closes any wrappers that end within the literal's tokens, including a trailing precision.
    // The cursor then moves to the first token after the literal.
    closeWrappers(i, k - 1);
    i = k;
    return true;
}

// Produces the literal as quoted text in `ym::format` form at the literal's precision, instead of
// a day count. The precision is read only from "(n)" directly after the first unit and must lie in
// 0 to 9.
bool Rewriter::yearMonthLiteral(int &i, int to)
{
    // INTERVAL 'y-m' YEAR[(p)] TO MONTH, 'y' YEAR[(p)], 'm' MONTH[(p)]: the
    // interval's text as a column of YEAR(p) TO MONTH holds it.
    const bool years = m_t[i + 2].is("YEAR");
    int k = i + 3;
    int precision = ym::kDefaultPrecision;
    if (k + 2 < to && m_t[k].isOp("(") && m_t[k + 1].kind == Token::Number && m_t[k + 2].isOp(")")) {
        precision = m_t[k + 1].text.toInt();
        if (precision < 0 || precision > 9)
            throw DbError(30088, QStringLiteral("ORA-30088: datetime/interval precision is out of range"));
        k += 3;
    }
    // TO MONTH counts only after YEAR. Without it, the text must be a single signed integer, so
    // '1-6' YEAR alone fails the single-value pattern with ORA-01867.
    const bool toMonth = years && k + 1 < to && m_t[k].is("TO") && m_t[k + 1].is("MONTH");
    if (toMonth)
        k += 2;
    const QString text = m_t[i + 1].text;
    qint64 months = 0;
    if (toMonth) {
        const ym::Read r = ym::parse(text, &months);
        // A bad month reported by `ym::parse` maps to ORA-01843, and every other failure maps to
        // ORA-01867.
        if (r != ym::Read::Ok)
            throw DbError(r == ym::Read::BadMonth ? 1843 : 1867, ym::readError(r));
    } else {
        static const QRegularExpression single(QStringLiteral("^\\s*([+-]?)\\s*(\\d{1,9})\\s*$"));
        const QRegularExpressionMatch m = single.match(text);
        if (!m.hasMatch())
            throw DbError(1867, ym::invalidText());
        // The digit count is checked against the precision before any scaling. INTERVAL '3' YEAR
        // passes the default check and becomes 36 months, and '-5' MONTH becomes -5.
        if (m.captured(2).size() > precision)
            throw DbError(1873, ym::precisionText());
        months = m.captured(2).toLongLong() * (years ? 12 : 1);
        if (m.captured(1) == QLatin1String("-"))
            months = -months;
    }
    // Checks the month total against the precision again, because a YEAR value multiplied by 12,
    // or a parsed y-m pair, can exceed it.
    if (!ym::fits(months, precision))
        throw DbError(1873, ym::precisionText());
    m_out += u' ' + rewriterQuote(ym::format(months, precision));
    closeWrappers(i, k - 1);
    i = k;
    return true;
}

// Each word throws only in the context that makes it the Oracle clause. Elsewhere it returns
// false, so a column named SAMPLE or MODEL still passes through. CONNECT is the exception and
// always throws, while START throws only when followed by WITH.
bool Rewriter::formUnsupported(int &i, int to)
{
    const QString &w = m_t[i].text;
    const bool hasNext = i + 1 < to;
    const Token *next = hasNext ? &m_t[i + 1] : nullptr;
    auto nextIs = [&](std::initializer_list<const char *> words) {
        if (!next)
            return false;
        for (const char *word : words)
            if (next->is(word))
                return true;
        return false;
    };
    const bool parenthesis = next && next->isOp("(");
    if (((w == QLatin1String("PIVOT") || w == QLatin1String("UNPIVOT")) &&
         (parenthesis || nextIs({"XML", "INCLUDE", "EXCLUDE"}))) ||
        (w == QLatin1String("MODEL") &&
         nextIs({"DIMENSION", "PARTITION", "RETURN", "MAIN", "REFERENCE", "IGNORE", "KEEP", "UNIQUE"})) ||
        (w == QLatin1String("MATCH_RECOGNIZE") && parenthesis))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support %1").arg(w));
    if (w == QLatin1String("SAMPLE") && parenthesis)
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support SAMPLE"));
    if (w == QLatin1String("CONNECT") || (w == QLatin1String("START") && nextIs({"WITH"})))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support hierarchical queries "
                                          "(CONNECT BY)"));
    // JSON is treated as the IS JSON condition only when the previous token is IS or NOT. The `i >
    // 0` check keeps the look-back within the array.
    if (w == QLatin1String("JSON") && i > 0 && (m_t[i - 1].is("IS") || m_t[i - 1].is("NOT")))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support JSON conditions (IS "
                                          "JSON)"));
    return false;
}

// Drops everything from ON OVERFLOW up to, but not including, the ")" that closes the enclosing
// call. Depth counting steps over nested parentheses, and `i` is left on that ")" so the caller
// still sees it.
bool Rewriter::formOnOverflow(int &i, int to)
{
    // LISTAGG(... ON OVERFLOW ...): the overflow handling has no counterpart.
    if (!(i + 1 < to && m_t[i + 1].is("OVERFLOW")))
        return false;
    int d = 0;
    while (i < to && !(d == 0 && m_t[i].isOp(")"))) {
        if (m_t[i].isOp("("))
            ++d;
        else if (m_t[i].isOp(")"))
            --d;
        ++i;
    }
    return true;
}

bool Rewriter::formDateLiteral(int &i, int to)
{
    // Declines when no string follows, so a DATE or TIMESTAMP used as a type name is not
    // rewritten. The literal is validated before anything is written, so a bad date leaves `m_out`
    // unchanged.
    if (!(i + 1 < to && m_t[i + 1].kind == Token::String))
        return false;
    checkDateLiteral(m_t[i + 1], m_t[i].is("DATE"));
    // The literal becomes a julianday number, matching the day-based arithmetic that INTERVAL
    // literals produce.
    m_out += QStringLiteral(" julianday(") + quoteText(m_t[i + 1].text) + u')';
    closeWrappers(i, i + 1);
    i += 2;
    return true;
}

bool Rewriter::formRownum(int &i, int to)
{
    Level &level = m_levels.last();
    const Token &op = m_t[qMin(i + 1, to)];
    // A WHERE-clause comparison of ROWNUM with a number literal is turned into a row limit. Any
    // other use becomes `row_number()`. `rownumLimits` must approve the surrounding condition, or
    // ORA-00900 is thrown.
    if (level.clause == Level::Where && i + 2 < to && m_t[i + 2].kind == Token::Number &&
        (op.isOp("<=") || op.isOp("<") || op.isOp("=") || op.isOp(">") || op.isOp(">="))) {
        if (!rownumLimits(i, to))
            throw DbError(900, QStringLiteral("ORA-00900: the embedded engine supports ROWNUM in a WHERE "
                                              "clause only as a condition joined to the others by AND"));
        // ROWNUM counts the rows that passed so far: a row numbered 2 needs a
        // row 1 before it, so "ROWNUM > 1" and "ROWNUM = 2" keep none.
        const double n = m_t[i + 2].text.toDouble();
        qint64 limit = -1;
        // Maps the comparison to a row count, where -1 means no limit. For example, ROWNUM <= 3.7
        // gives floor 3; ROWNUM < 3 gives ceil 3 - 1 = 2; = 1 gives 1 and = 2 gives 0; > 0 and >=
        // 1 give -1; > 1 and >= 2 give 0.
        if (op.isOp("<="))
            limit = qint64(std::floor(n));
        else if (op.isOp("<"))
            limit = qint64(std::ceil(n)) - 1;
        else if (op.isOp("="))
            limit = n == 1 ? 1 : 0;
        else if (op.isOp(">"))
            limit = n >= 1 ? 0 : -1;
        else
            limit = n > 1 ? 0 : -1;
        // When several conditions or a FETCH set limits, the smallest wins. For instance, an
        // existing 10 followed by ROWNUM <= 5 stores "5".
        if (limit >= 0 && (level.limit.isEmpty() || limit < level.limit.toLongLong()))
            level.limit = QString::number(qMax<qint64>(0, limit));
        // The comparison is replaced by a condition that is always true, so the AND chain around
        // it stays well formed. The three tokens ROWNUM, the operator and the number are consumed.
        m_out += QStringLiteral(" 1 = 1");
        i += 3;
        return true;
    }
    m_out += QStringLiteral(" row_number() OVER ()");
    closeWrappers(i, i);
    ++i;
    return true;
}

bool Rewriter::formNow(int &i, int to)
{
    // SYSDATE and CURRENT_DATE take no parentheses. The three timestamp forms may carry "(n)",
    // which is skipped only when exactly one token sits between the parentheses.
    const bool timestamp = !m_t[i].is("SYSDATE") && !m_t[i].is("CURRENT_DATE");
    m_out += QStringLiteral(" veld_now()");
    closeWrappers(i, i);
    ++i;
    // SYSTIMESTAMP(n): the precision changes nothing here.
    if (timestamp && i + 2 < to && m_t[i].isOp("(") && m_t[i + 2].isOp(")"))
        i += 3;
    return true;
}

bool Rewriter::formUser(int &i, int to)
{
    // Declines when a "." follows, so a qualified name that starts with USER keeps its original
    // text.
    if (i + 1 < to && m_t[i + 1].isOp("."))
        return false;
    m_out += QStringLiteral(" veld_user()");
    closeWrappers(i, i);
    ++i;
    return true;
}

bool Rewriter::formListagg(int &i, int to)
{
    // LISTAGG([DISTINCT] value [, separator]) WITHIN GROUP (ORDER BY
    // keys) is ora_listagg(value, separator, flags, keys...).
    if (!(i + 1 < to && m_t[i + 1].isOp("(")))
        return false;
    // Emits `ora_listagg(value, separator, flags, keys...)`. For example, LISTAGG(DISTINCT name,
    // ', ') WITHIN GROUP (ORDER BY name DESC) gives flags 'UDF' and one key, `name`.
    const int close = m_match[i + 1];
    QString flags;
    int j = i + 2;
    m_out += QStringLiteral(" ora_listagg(");
    if (j < close && m_t[j].is("DISTINCT")) {
        flags += u'U';
        ++j;
    }
    int commas = 0;
    // Counts only top-level commas by jumping over parenthesised groups. With no comma, the
    // separator is missing and ", NULL" is supplied in its place.
    for (int k = j; k < close; k = m_t[k].isOp("(") ? m_match[k] + 1 : k + 1)
        if (m_t[k].isOp(","))
            ++commas;
    // The arguments are emitted into an empty `m_out`, and `m_gen` is bumped around the detour.
    // Output positions recorded meanwhile therefore carry a generation that `formQuantified`
    // rejects, instead of slicing the wrong text.
    QString saved = m_out;
    m_out.clear();
    ++m_gen;
    // Limits or offsets set by handlers inside the arguments go to this pushed level, which is
    // discarded afterwards.
    m_levels.push_back(Level()); // the arguments' own level, as "(" gives
    while (j < close)
        emitToken(j, to);
    m_levels.pop_back();
    saved += m_out;
    m_out = saved;
    ++m_gen;
    if (commas == 0)
        m_out += QStringLiteral(", NULL");
    int last = close;
    QStringList keys;
    // Without WITHIN GROUP, no keys are added and the flags hold at most 'U'. With it, `last`
    // becomes the ")" of the ORDER BY group, so those tokens are consumed too.
    if (close + 3 < to && m_t[close + 1].is("WITHIN") && m_t[close + 2].is("GROUP") && m_t[close + 3].isOp("(")) {
        last = m_match[close + 3];
        keys = listaggKeys(close + 4, last, flags);
    }
    m_out += QStringLiteral(", '") + flags + u'\'';
    for (const QString &key : std::as_const(keys))
        m_out += u',' + key;
    m_out += u')';
    // Wrappers that end on the tokens taken here.
    closeWrappers(close, last);
    i = last + 1;
    return true;
}

// Splits the ORDER BY list at top-level commas, and the closing ")" at `last` ends the final key.
// Each key adds two flag letters: A or D for the direction, then F or L for where NULLs go.
QStringList Rewriter::listaggKeys(int s, int last, QString &flags)
{
    QStringList keys;
    if (s + 1 < last && m_t[s].is("ORDER") && m_t[s + 1].is("BY"))
        s += 2;
    for (int k = s; k <= last; k = k < last && m_t[k].isOp("(") ? m_match[k] + 1 : k + 1) {
        if (k < last && !m_t[k].isOp(","))
            continue;
        int e = k;
        bool descending = false;
        int nulls = 0; // 1 first, 2 last
        // Strips trailing ASC, DESC, NULLS FIRST and NULLS LAST words from the end of the key,
        // scanning backwards. Only the expression before them is emitted.
        while (e > s && (m_t[e - 1].is("ASC") || m_t[e - 1].is("DESC") || m_t[e - 1].is("FIRST") ||
                         m_t[e - 1].is("LAST") || m_t[e - 1].is("NULLS"))) {
            --e;
            if (m_t[e].is("DESC"))
                descending = true;
            else if (m_t[e].is("FIRST"))
                nulls = 1;
            else if (m_t[e].is("LAST"))
                nulls = 2;
        }
        flags += descending ? u'D' : u'A';
        // Without NULLS, descending keys put NULLs first and ascending keys put them last. So "a,
        // b DESC NULLS LAST" yields "ALDL".
        flags += nulls == 1 || (nulls == 0 && descending) ? u'F' : u'L';
        keys << emitRange(s, e);
        s = k + 1;
    }
    return keys;
}

// Declines unless UPDATE follows. Otherwise it discards every token up to a ")" or ";", which is
// left in place, or up to the bound. This covers OF columns, NOWAIT, WAIT n and SKIP LOCKED.
bool Rewriter::formForUpdate(int &i, int to)
{
    // Row locks mean nothing to a single-writer file: FOR UPDATE [OF ...] [NOWAIT | WAIT n | SKIP LOCKED].
    if (!(i + 1 < to && m_t[i + 1].is("UPDATE")))
        return false;
    i += 2;
    while (i < to && !m_t[i].isOp(")") && !m_t[i].isOp(";"))
        ++i;
    return true;
}

bool Rewriter::formCast(int &i, int to)
{
    // CAST(value AS type) converts as Oracle converts: to text in Oracle's
    // forms, to a number with ORA-01722 for bad text (rounded to the
    // type's scale), to a date by NLS_DATE_FORMAT.
    if (!(i + 1 < to && m_t[i + 1].isOp("(")))
        return false;
    // Finds the top-level AS by stepping over parenthesised groups, so a nested CAST in the value
    // does not stop the scan early. A missing AS, or a missing type after it, gives ORA-00905.
    const int close = m_match[i + 1];
    int as = i + 2;
    while (as < close && !m_t[as].is("AS"))
        as = m_t[as].isOp("(") ? m_match[as] + 1 : as + 1;
    if (as >= close || as + 1 >= close)
        throw DbError(905, QStringLiteral("ORA-00905: missing keyword"));
    const QString value = emitRange(i + 2, as);
    const Token &type = m_t[as + 1];
    QString cast;
    if (type.is("VARCHAR2") || type.is("VARCHAR") || type.is("NVARCHAR2") || type.is("CHAR") || type.is("NCHAR") ||
        type.is("CLOB") || type.is("NCLOB")) {
        // Date-like sources go through `ora_to_char_date`, and all other sources go through
        // `ora_to_char`.
        cast = QStringLiteral("%1(%2)").arg(
            typeOf(i + 2, as).isDateLike() ? QStringLiteral("ora_to_char_date") : QStringLiteral("ora_to_char"), value);
    } else if (type.is("NUMBER") || type.is("INTEGER") || type.is("INT") || type.is("SMALLINT") || type.is("DECIMAL") ||
               type.is("NUMERIC") || type.is("FLOAT")) {
        cast = QStringLiteral("ora_to_number(%1)").arg(value);
        // NUMBER(p, s) rounds to s places; INTEGER to whole numbers.
        int scale = type.is("NUMBER") || type.is("DECIMAL") || type.is("NUMERIC") || type.is("FLOAT") ? -1 : 0;
        int precision = 0;
        if (scale < 0 && as + 2 < close && m_t[as + 2].isOp("(") && !type.is("FLOAT")) {
            const int typeClose = m_match[as + 2];
            scale = 0;
            if (m_t[as + 3].kind == Token::Number)
                precision = m_t[as + 3].text.toInt();
            // The scale is the token after a top-level comma, with a "-" token making it negative.
            // NUMBER(5,2) gives precision 5 and scale 2; NUMBER(5) gives precision 5 and scale 0;
            // NUMBER(*,2) has no numeric precision, so it is only rounded to 2 places.
            for (int k = as + 3; k < typeClose; ++k)
                if (m_t[k].isOp(",") && k + 1 < typeClose)
                    scale = (m_t[k + 1].isOp("-") && k + 2 < typeClose ? -m_t[k + 2].text.toInt()
                                                                       : m_t[k + 1].text.toInt());
        }
        // A value beyond the precision is ORA-01438, as when it is stored.
        if (precision > 0)
            cast = QStringLiteral("ora_check_number(%1, %2, %3, NULL)").arg(cast).arg(precision).arg(scale);
        else if (scale != -1)
            cast = QStringLiteral("ora_round(%1, %2)").arg(cast).arg(scale);
    } else if (type.is("DATE") || type.is("TIMESTAMP")) {
        cast = QStringLiteral("veld_text_date(%1)").arg(value);
    } else if (type.is("INTERVAL") && as + 2 < close && m_t[as + 2].is("YEAR")) {
        // Only INTERVAL YEAR is handled here. A precision in "(p)" directly after YEAR is passed
        // to `ora_ym_cast`, and the default precision applies otherwise.
        int precision = ym::kDefaultPrecision;
        if (as + 4 < close && m_t[as + 3].isOp("(") && m_t[as + 4].kind == Token::Number)
            precision = m_t[as + 4].text.toInt();
        cast = QStringLiteral("ora_ym_cast(%1, %2)").arg(value).arg(precision);
    } else {
        // Any other type is copied from the original SQL text, from the type word to the token
        // before ")", so its arguments are kept verbatim.
        cast = QStringLiteral("CAST(%1 AS %2)").arg(value, sourceBetween(m_sql, m_t[as + 1], m_t[close - 1]));
    }
    m_out += u' ' + cast;
    closeWrappers(i, close);
    i = close + 1;
    return true;
}

bool Rewriter::formExtract(int &i, int to)
{
    // EXTRACT(unit FROM value) is ora_extract('UNIT', value), or
    // ora_extract_interval for a day-to-second interval, ora_extract_ym for a
    // year-month one.
    if (!(i + 3 < to && m_t[i + 1].isOp("(") && m_t[i + 3].is("FROM")))
        return false;
    const int close = m_match[i + 1];
    const ExprType source = typeOf(i + 4, close);
    // The source's inferred type chooses the function. An INTERVAL literal directly after FROM
    // also selects the day-to-second variant, unless the inferred type is year-month.
    const QString function = source.kind == ExprType::YearMonth ? QStringLiteral("ora_extract_ym")
                             : source.kind == ExprType::Interval || m_t[i + 4].is("INTERVAL")
                                 ? QStringLiteral("ora_extract_interval")
                                 : QStringLiteral("ora_extract");
    m_out += QStringLiteral(" %1('%2',%3)").arg(function, m_t[i + 2].text, emitRange(i + 4, close));
    closeWrappers(i, close);
    i = close + 1;
    return true;
}

bool Rewriter::formTrim(int &i, int to)
{
    // TRIM([LEADING | TRAILING | BOTH] [set] FROM value); TRIM(value) is the plain function.
    if (!(i + 1 < to && m_t[i + 1].isOp("(")))
        return false;
    const int open = i + 1;
    const int close = m_match[open];
    int fromAt = -1;
    int d = 0;
    // Records the last FROM found at depth 0, ignoring any FROM inside nested parentheses. With no
    // FROM, the plain TRIM(value) is left to the normal path.
    for (int k = open + 1; k < close; ++k) {
        if (m_t[k].isOp("("))
            ++d;
        else if (m_t[k].isOp(")"))
            --d;
        else if (d == 0 && m_t[k].is("FROM"))
            fromAt = k;
    }
    if (fromAt < 0)
        return false;
    int s = open + 1;
    QString mode = QStringLiteral("BOTH");
    // The mode defaults to BOTH and the set defaults to a quoted space. TRIM(LEADING '0' FROM x)
    // becomes `ora_trim('LEADING', '0', x)`, and TRIM(BOTH FROM x) trims spaces.
    if (m_t[s].is("LEADING") || m_t[s].is("TRAILING") || m_t[s].is("BOTH"))
        mode = m_t[s++].text;
    const QString set = s < fromAt ? emitRange(s, fromAt) : QStringLiteral(" ' '");
    const QString value = emitRange(fromAt + 1, close);
    m_out += QStringLiteral(" ora_trim('%1',%2,%3)").arg(mode, set, value);
    closeWrappers(i, close);
    i = close + 1;
    return true;
}

bool Rewriter::formQuantified(int &i, int to)
{
    static const QSet<QString> comparisons = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                              QStringLiteral("^="), QStringLiteral("<"),  QStringLiteral(">"),
                                              QStringLiteral("<="), QStringLiteral(">=")};
    // Requires a comparison operator immediately before the word and "(" immediately after it.
    // Otherwise ANY, SOME and ALL are left alone.
    if (!(i >= 2 && i + 1 < to && m_t[i + 1].isOp("(") && m_t[i - 1].kind == Token::Op &&
          comparisons.contains(m_t[i - 1].text)))
        return false;
    const int left = operandBegin(i - 1, 0);
    // The left operand's text is cut back out of `m_out`. This is done only when its recorded
    // output positions come from the current generation and lie in order within `m_out`; otherwise
    // ORA-00900 is thrown at the quantifier.
    if (!(left >= 0 && m_outGen[left] == m_gen && m_outGen[i - 1] == m_gen && m_outPos[left] >= 0 &&
          m_outPos[left] <= m_outPos[i - 1] && m_outPos[i - 1] <= m_out.size()))
        throw DbError(
            900, QStringLiteral("ORA-00900: the embedded engine does not support this operand of %1").arg(m_t[i].text),
            m_t[i].pos);
    // != and ^= are normalised to <>, so the rest of the code and the emitted SQL see one
    // inequality form.
    const QString op = m_t[i - 1].isOp("!=") || m_t[i - 1].isOp("^=") ? QStringLiteral("<>") : m_t[i - 1].text;
    const QString operand = m_out.mid(m_outPos[left], m_outPos[i - 1] - m_outPos[left]);
    const bool all = m_t[i].is("ALL");
    m_out.truncate(m_outPos[left]);
    const int open = i + 1;
    const int close = m_match[open];
    // For a subquery, the operand and operator are saved as pending state. The cursor is left on
    // "(", so the subquery is emitted by the normal path.
    if (m_t[open + 1].is("SELECT") || m_t[open + 1].is("WITH")) {
        m_quantifiedLeft = QStringLiteral("(%1) %2").arg(operand, op);
        m_quantifiedAll = all;
        m_quantifiedPending = true;
        i = open;
        return true;
    }
    // A list compares with each value: ALL joins the comparisons by AND, ANY
    // by OR. NUMBER values are ordered exactly (as ora_num_cmp orders them).
    const bool ordering = op != QLatin1String("=") && op != QLatin1String("<>");
    // Ordering comparisons of NUMBER values use `ora_num_cmp` when both sides are numbers. For
    // example, x > ALL (1, 2) becomes `(ora_num_cmp((x), (1)) > 0 AND ora_num_cmp((x), (2)) > 0)`.
    const bool numberLeft = ordering && typeOf(left, i - 1).kind == ExprType::Number;
    QStringList terms;
    for (int s = open + 1; s < close;) {
        // Each item runs to the next top-level comma. An empty item, such as in "(1,,2)", or an
        // empty list gives ORA-00936.
        const int e = argumentEnd(s, close);
        if (e == s)
            throw DbError(936, QStringLiteral("ORA-00936: missing expression"), m_t[s].pos);
        if (numberLeft && typeOf(s, e).kind == ExprType::Number)
            terms << QStringLiteral("ora_num_cmp((%1), (%3)) %2 0").arg(operand, op, emitRange(s, e));
        else
            terms << QStringLiteral("(%1) %2 (%3)").arg(operand, op, emitRange(s, e));
        s = e + 1;
    }
    if (terms.isEmpty())
        throw DbError(936, QStringLiteral("ORA-00936: missing expression"), m_t[close].pos);
    m_out += QStringLiteral(" (") + terms.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + u')';
    closeWrappers(close, close);
    i = close + 1;
    return true;
}

bool Rewriter::formRatioToReport(int &i, int to)
{
    // RATIO_TO_REPORT(x) OVER (...) is x over the SUM of x in the window;
    // NULL when that sum is 0.
    if (!(i + 1 < to && m_t[i + 1].isOp("(")))
        return false;
    const int close = m_match[i + 1];
    // The OVER clause is required, and its absence gives ORA-30484. The window text includes its
    // own parentheses.
    if (!(close + 2 < to && m_t[close + 1].is("OVER") && m_t[close + 2].isOp("(")))
        throw DbError(30484, QStringLiteral("ORA-30484: missing window specification for this function"), m_t[i].pos);
    const int overClose = m_match[close + 2];
    const QString value = emitRange(i + 2, close);
    const QString window = emitRange(close + 2, overClose + 1);
    // The value is emitted once but inserted twice. RATIO_TO_REPORT(sal) OVER (PARTITION BY d)
    // becomes `sal` divided by its window sum, and NULLIF turns a zero sum into NULL.
    m_out += QStringLiteral(" ora_divide((%1), NULLIF(veld_sum(%1) OVER%2, 0))").arg(value, window);
    closeWrappers(overClose, overClose);
    i = overClose + 1;
    return true;
}

} // namespace veld::engine
