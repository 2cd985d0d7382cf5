// Character functions. Positions and lengths count characters (code points),
// LENGTHB, SUBSTRB and INSTRB count UTF-8 bytes, as an AL32UTF8 database does.

#include "engine/functions/FunctionSupport.h"

namespace veld::engine::fn
{
namespace
{

using Chars = QList<uint>;

Chars chars(sqlite3_context *ctx, sqlite3_value *v)
{
    return text(ctx, v).toUcs4();
}

QString fromChars(const Chars &c, qsizetype from = 0, qsizetype count = -1)
{
    if (count < 0 || from + count > c.size())
        count = c.size() - from;
    if (count <= 0)
        return QString();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(c.constData() + from), count);
}

// SUBSTR(s, position [, length]): position 0 counts as 1, a negative one from the end.
void substr(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const Chars s = chars(ctx, a[0]);
    qint64 pos = 0, len = 0;
    if (!getInteger(ctx, a[1], pos))
        return;
    if (n > 2 && !getInteger(ctx, a[2], len))
        return;
    qint64 start = pos > 0 ? pos - 1 : (pos == 0 ? 0 : s.size() + pos);
    if (start < 0 || start >= s.size() || (n > 2 && len < 1)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, fromChars(s, start, n > 2 ? qsizetype(std::min<qint64>(len, s.size())) : -1));
}

// INSTR(s, sub [, position [, occurrence]]): a negative position searches backward from the end.
// INSTR's and INSTRB's position and occurrence (1 when left out); false
// when an argument is not a number or the occurrence is below 1 (the error
// is set).
bool instrArguments(sqlite3_context *ctx, int n, sqlite3_value **a, qint64 &pos, qint64 &occurrence)
{
    if (n > 2 && !getInteger(ctx, a[2], pos))
        return false;
    if (n > 3 && !getInteger(ctx, a[3], occurrence))
        return false;
    if (occurrence < 1) {
        resultOutOfRange(ctx, occurrence);
        return false;
    }
    return true;
}

void instr(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const Chars s = chars(ctx, a[0]);
    const Chars sub = chars(ctx, a[1]);
    qint64 pos = 1, occurrence = 1;
    if (!instrArguments(ctx, n, a, pos, occurrence))
        return;
    if (pos == 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    auto matchesAt = [&](qsizetype i) {
        if (i < 0 || i + sub.size() > s.size())
            return false;
        for (qsizetype k = 0; k < sub.size(); ++k)
            if (s[i + k] != sub[k])
                return false;
        return true;
    };
    qint64 found = 0;
    if (pos > 0) {
        for (qsizetype i = pos - 1; i + sub.size() <= s.size(); ++i)
            if (matchesAt(i) && ++found == occurrence) {
                sqlite3_result_int64(ctx, i + 1);
                return;
            }
    } else {
        for (qsizetype i = s.size() + pos; i >= 0; --i)
            if (matchesAt(i) && ++found == occurrence) {
                sqlite3_result_int64(ctx, i + 1);
                return;
            }
    }
    sqlite3_result_int(ctx, 0);
}

void length(sqlite3_context *ctx, int, sqlite3_value **a)
{
    sqlite3_result_int64(ctx, chars(ctx, a[0]).size());
}

void lengthb(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_BLOB)
        sqlite3_result_int(ctx, sqlite3_value_bytes(a[0]));
    else
        sqlite3_result_int64(ctx, text(ctx, a[0]).toUtf8().size());
}

// SUBSTRB(s, position [, length]) over the UTF-8 bytes of s: a character
// cut by either end becomes one blank per byte kept, so the result has the
// bytes asked for.
void substrb(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const QByteArray s = text(ctx, a[0]).toUtf8();
    qint64 pos = 0, len = 0;
    if (!getInteger(ctx, a[1], pos))
        return;
    if (n > 2 && !getInteger(ctx, a[2], len))
        return;
    const qint64 size = s.size();
    const qint64 start = pos > 0 ? pos - 1 : (pos == 0 ? 0 : size + pos);
    if (start < 0 || start >= size || (n > 2 && len < 1)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 end = n > 2 ? std::min(size, start + len) : size;
    auto continuation = [&](qint64 k) { return (uchar(s[k]) & 0xC0) == 0x80; };
    QByteArray out;
    qint64 k = start;
    for (; k < end && continuation(k); ++k)
        out += ' ';
    while (k < end) {
        qint64 next = k + 1;
        while (next < size && continuation(next))
            ++next;
        if (next > end) {
            out += QByteArray(int(end - k), ' ');
            break;
        }
        out += s.mid(k, next - k);
        k = next;
    }
    resultText(ctx, QString::fromUtf8(out));
}

// INSTRB(s, sub [, position [, occurrence]]): INSTR over UTF-8 bytes.
void instrb(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const QByteArray s = text(ctx, a[0]).toUtf8();
    const QByteArray sub = text(ctx, a[1]).toUtf8();
    qint64 pos = 1, occurrence = 1;
    if (!instrArguments(ctx, n, a, pos, occurrence))
        return;
    if (pos == 0 || sub.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    qint64 found = 0;
    if (pos > 0) {
        for (qsizetype i = s.indexOf(sub, pos - 1); i >= 0; i = s.indexOf(sub, i + 1))
            if (++found == occurrence) {
                sqlite3_result_int64(ctx, i + 1);
                return;
            }
    } else {
        for (qsizetype i = s.size() + pos; i >= 0; --i)
            if (s.mid(i, sub.size()) == sub && ++found == occurrence) {
                sqlite3_result_int64(ctx, i + 1);
                return;
            }
    }
    sqlite3_result_int(ctx, 0);
}

void upper(sqlite3_context *ctx, int, sqlite3_value **a)
{
    resultText(ctx, text(ctx, a[0]).toUpper());
}

void lower(sqlite3_context *ctx, int, sqlite3_value **a)
{
    resultText(ctx, text(ctx, a[0]).toLower());
}

// Words are runs of letters and digits; each starts upper case, the rest lower.
void initcap(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QString s = text(ctx, a[0]).toLower();
    bool inWord = false;
    for (QChar &c : s) {
        if (c.isLetterOrNumber()) {
            if (!inWord)
                c = c.toUpper();
            inWord = true;
        } else {
            inWord = false;
        }
    }
    resultText(ctx, s);
}

void pad(sqlite3_context *ctx, int n, sqlite3_value **a, bool left)
{
    const Chars s = chars(ctx, a[0]);
    qint64 width = 0;
    if (!getInteger(ctx, a[1], width))
        return;
    const Chars fill = n > 2 ? chars(ctx, a[2]) : Chars{' '};
    // A text value holds at most 4000 characters: a wider pad stops there.
    width = qMin<qint64>(width, 4000);
    if (width <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (width <= s.size()) {
        resultText(ctx, fromChars(s, 0, width));
        return;
    }
    Chars padding;
    while (padding.size() < width - s.size())
        padding.append(fill[padding.size() % fill.size()]);
    resultText(ctx, left ? fromChars(padding) + fromChars(s) : fromChars(s) + fromChars(padding));
}

void lpad(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    pad(ctx, n, a, true);
}

void rpad(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    pad(ctx, n, a, false);
}

QString trimSet(const Chars &s, const Chars &set, bool leading, bool trailing)
{
    qsizetype from = 0, to = s.size();
    if (leading)
        while (from < to && set.contains(s[from]))
            ++from;
    if (trailing)
        while (to > from && set.contains(s[to - 1]))
            --to;
    return fromChars(s, from, to - from);
}

// ora_trim(s) or ora_trim(mode, c, s) with mode LEADING, TRAILING or BOTH.
void trim(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    if (n == 1) {
        isNull(a[0]) ? sqlite3_result_null(ctx) : resultText(ctx, trimSet(chars(ctx, a[0]), {' '}, true, true));
        return;
    }
    if (n != 3) {
        resultError(ctx, QStringLiteral("ORA-00909: invalid number of arguments"));
        return;
    }
    if (isNull(a[1]) || isNull(a[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Chars set = chars(ctx, a[1]);
    if (set.size() != 1) {
        resultError(ctx, QStringLiteral("ORA-30001: trim set should have only one character"));
        return;
    }
    const QString mode = text(ctx, a[0]).trimmed().toUpper();
    const bool leading = mode != QLatin1String("TRAILING");
    const bool trailing = mode != QLatin1String("LEADING");
    resultText(ctx, trimSet(chars(ctx, a[2]), set, leading, trailing));
}

void ltrim(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    resultText(ctx, trimSet(chars(ctx, a[0]), n > 1 ? chars(ctx, a[1]) : Chars{' '}, true, false));
}

void rtrim(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    resultText(ctx, trimSet(chars(ctx, a[0]), n > 1 ? chars(ctx, a[1]) : Chars{' '}, false, true));
}

void replace(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    QString s = text(ctx, a[0]);
    if (!isNull(a[1]))
        s.replace(text(ctx, a[1]), n > 2 ? text(ctx, a[2]) : QString());
    resultText(ctx, s);
}

// Characters of `from` beyond the length of `to` are removed.
void translate(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const Chars s = chars(ctx, a[0]);
    const Chars from = chars(ctx, a[1]);
    const Chars to = chars(ctx, a[2]);
    Chars out;
    out.reserve(s.size());
    for (uint c : s) {
        const qsizetype i = from.indexOf(c);
        if (i < 0)
            out.append(c);
        else if (i < to.size())
            out.append(to[i]);
    }
    resultText(ctx, fromChars(out));
}

// CONCAT and ||: NULL counts as the empty string.
void concat(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    QString s;
    for (int i = 0; i < n; ++i)
        if (!isNull(a[i]))
            s += text(ctx, a[i]);
    resultText(ctx, s);
}

// A CLOB is held as text.
void toClob(sqlite3_context *ctx, int, sqlite3_value **a)
{
    resultText(ctx, text(ctx, a[0]));
}

// A RAW value travels as its hexadecimal text until a RAW, LONG RAW or BLOB
// column stores it as bytes.
void hexToRaw(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const QString hex = text(ctx, a[0]);
    for (QChar c : hex)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) {
            resultError(ctx, QStringLiteral("ORA-01465: invalid hex number"));
            return;
        }
    resultText(ctx, (hex.size() % 2 ? QStringLiteral("0") : QString()) + hex.toUpper());
}

const Entry kText[] = {
    {"substr", 2, 3, substr, true, NullArgs::Any},
    {"instr", 2, 4, instr, true, NullArgs::Any},
    {"length", 1, 1, length, true, NullArgs::First},
    {"lengthb", 1, 1, lengthb, true, NullArgs::First},
    {"substrb", 2, 3, substrb, true, NullArgs::Any},
    {"instrb", 2, 4, instrb, true, NullArgs::Any},
    {"upper", 1, 1, upper, true, NullArgs::First},
    {"lower", 1, 1, lower, true, NullArgs::First},
    {"initcap", 1, 1, initcap, true, NullArgs::First},
    {"lpad", 2, 3, lpad, true, NullArgs::Any},
    {"rpad", 2, 3, rpad, true, NullArgs::Any},
    {"trim", 1, 3, trim, true, NullArgs::None},
    {"ltrim", 1, 2, ltrim, true, NullArgs::Any},
    {"rtrim", 1, 2, rtrim, true, NullArgs::Any},
    // A NULL search leaves the text as it is; a NULL replacement removes the search.
    {"replace", 2, 3, replace, true, NullArgs::First},
    {"translate", 3, 3, translate, true, NullArgs::Any},
    {"concat", 2, 2, concat, true, NullArgs::None},
    {"concat", 0, -1, concat, true, NullArgs::None},
    {"to_clob", 1, 1, toClob, true, NullArgs::First},
    {"hextoraw", 1, 1, hexToRaw, true, NullArgs::First},
};

} // namespace

bool registerTextFunctions(sqlite3 *db, FunctionContext *context, QString *error)
{
    return registerEntries(db, context, kText, std::size(kText), error);
}

} // namespace veld::engine::fn
