// REGEXP_LIKE, REGEXP_REPLACE, REGEXP_SUBSTR, REGEXP_INSTR, REGEXP_COUNT, and
// CHR / ASCII. Patterns are Perl-compatible (a superset of the POSIX forms
// Oracle documents); positions count UTF-16 units, which are characters for
// every character outside the supplementary planes.

#include "engine/functions/FunctionSupport.h"

#include <QRegularExpression>

namespace veld::engine::fn
{
namespace
{

// Match parameters: i (ignore case), c (case), n (dot matches newline),
// m (multi-line), x (ignore blanks); the last of i and c wins.
QRegularExpression::PatternOptions optionsOf(const QString &match)
{
    QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
    for (const QChar c : match) {
        switch (c.unicode()) {
        case 'i': o |= QRegularExpression::CaseInsensitiveOption; break;
        case 'c': o &= ~QRegularExpression::CaseInsensitiveOption; break;
        case 'n': o |= QRegularExpression::DotMatchesEverythingOption; break;
        case 'm': o |= QRegularExpression::MultilineOption; break;
        case 'x': o |= QRegularExpression::ExtendedPatternSyntaxOption; break;
        default: break;
        }
    }
    return o;
}

struct Compiled {
    QRegularExpression re;
    QString match;
};

void deleteCompiled(void *p)
{
    delete static_cast<Compiled *>(p);
}

// The compiled pattern, kept with the statement while the pattern argument
// stays the same (SQLite drops it when the argument varies); nullopt, with
// Oracle's error set, when the pattern does not compile.
std::optional<QRegularExpression> regexOf(sqlite3_context *ctx, sqlite3_value **a, int patternArg, int matchArg, int n)
{
    const QString match = matchArg < n && !isNull(a[matchArg]) ? text(ctx, a[matchArg]) : QString();
    if (auto *cached = static_cast<Compiled *>(sqlite3_get_auxdata(ctx, patternArg)); cached && cached->match == match)
        return cached->re;
    const QString pattern = text(ctx, a[patternArg]);
    QRegularExpression re(pattern, optionsOf(match));
    if (!re.isValid()) {
        const bool brackets = pattern.count(QLatin1Char('[')) != pattern.count(QLatin1Char(']'));
        resultError(ctx, brackets ? QStringLiteral("ORA-12726: unmatched bracket in regular expression")
                                  : QStringLiteral("ORA-12725: unmatched parentheses in regular expression"));
        return std::nullopt;
    }
    // QRegularExpression copies share the compiled pattern.
    sqlite3_set_auxdata(ctx, patternArg, new Compiled{re, match}, deleteCompiled);
    return re;
}

bool integerArg(sqlite3_context *ctx, int n, sqlite3_value **a, int index, qint64 fallback, qint64 *out)
{
    *out = fallback;
    if (index >= n || isNull(a[index]))
        return true;
    return getInteger(ctx, a[index], *out);
}

bool positive(sqlite3_context *ctx, qint64 value)
{
    if (value >= 1)
        return true;
    resultOutOfRange(ctx, value);
    return false;
}

// The `occurrence`-th match at or after `position` (1-based); invalid when none.
QRegularExpressionMatch nthMatch(const QRegularExpression &re, const QString &s, qint64 position, qint64 occurrence)
{
    QRegularExpressionMatchIterator it = re.globalMatch(s, qsizetype(position - 1));
    QRegularExpressionMatch m;
    for (qint64 k = 0; k < occurrence; ++k) {
        if (!it.hasNext())
            return QRegularExpressionMatch();
        m = it.next();
    }
    return m;
}

// REGEXP_SUBSTR and REGEXP_INSTR: the `occurrence`-th match of the pattern
// (argument 1, match parameter `matchArg`) in the text; nullopt, with the error
// set, when the pattern does not compile.
std::optional<QRegularExpressionMatch> occurrenceOf(sqlite3_context *ctx, int n, sqlite3_value **a, int matchArg,
                                                    qint64 position, qint64 occurrence)
{
    const std::optional<QRegularExpression> re = regexOf(ctx, a, 1, matchArg, n);
    if (!re)
        return std::nullopt;
    return nthMatch(*re, text(ctx, a[0]), position, occurrence);
}

void regexpLike(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    const std::optional<QRegularExpression> re = regexOf(ctx, a, 1, 2, n);
    if (re)
        sqlite3_result_int(ctx, re->match(text(ctx, a[0])).hasMatch() ? 1 : 0);
}

// REGEXP_REPLACE(s, pattern [, replacement [, position [, occurrence [, match]]]]):
// occurrence 0 replaces every match; \1 to \9 in the replacement name groups.
void regexpReplace(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    if (isNull(a[1])) {
        sqlite3_result_value(ctx, a[0]);
        return;
    }
    qint64 position = 1, occurrence = 0;
    if (!integerArg(ctx, n, a, 3, 1, &position) || !integerArg(ctx, n, a, 4, 0, &occurrence) ||
        !positive(ctx, position))
        return;
    if (occurrence < 0) {
        resultOutOfRange(ctx, occurrence);
        return;
    }
    const std::optional<QRegularExpression> re = regexOf(ctx, a, 1, 5, n);
    if (!re)
        return;
    const QString s = text(ctx, a[0]);
    const QString replacement = n > 2 && !isNull(a[2]) ? text(ctx, a[2]) : QString();
    auto expand = [&](const QRegularExpressionMatch &m) {
        QString out;
        for (qsizetype i = 0; i < replacement.size(); ++i) {
            if (replacement[i] == QLatin1Char('\\') && i + 1 < replacement.size() && replacement[i + 1].isDigit()) {
                out += m.captured(replacement[i + 1].digitValue());
                ++i;
            } else {
                out += replacement[i];
            }
        }
        return out;
    };
    QString out = s.left(qsizetype(std::min<qint64>(position - 1, s.size())));
    qsizetype last = out.size();
    qint64 count = 0;
    QRegularExpressionMatchIterator it = re->globalMatch(s, last);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++count;
        if (occurrence != 0 && count != occurrence)
            continue;
        out += s.mid(last, m.capturedStart() - last) + expand(m);
        last = m.capturedEnd();
        if (occurrence != 0)
            break;
    }
    out += s.mid(last);
    resultText(ctx, out);
}

// REGEXP_SUBSTR(s, pattern [, position [, occurrence [, match [, group]]]])
void regexpSubstr(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    qint64 position = 1, occurrence = 1, group = 0;
    if (!integerArg(ctx, n, a, 2, 1, &position) || !integerArg(ctx, n, a, 3, 1, &occurrence) ||
        !integerArg(ctx, n, a, 5, 0, &group) || !positive(ctx, position) || !positive(ctx, occurrence))
        return;
    const std::optional<QRegularExpressionMatch> m = occurrenceOf(ctx, n, a, 4, position, occurrence);
    if (!m)
        return;
    if (!m->hasMatch() || group > m->lastCapturedIndex())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, m->captured(int(group)));
}

// REGEXP_INSTR(s, pattern [, position [, occurrence [, return_option [, match [, group]]]]])
void regexpInstr(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    qint64 position = 1, occurrence = 1, after = 0, group = 0;
    if (!integerArg(ctx, n, a, 2, 1, &position) || !integerArg(ctx, n, a, 3, 1, &occurrence) ||
        !integerArg(ctx, n, a, 4, 0, &after) || !integerArg(ctx, n, a, 6, 0, &group) || !positive(ctx, position) ||
        !positive(ctx, occurrence))
        return;
    const std::optional<QRegularExpressionMatch> m = occurrenceOf(ctx, n, a, 5, position, occurrence);
    if (!m)
        return;
    if (!m->hasMatch() || group > m->lastCapturedIndex())
        sqlite3_result_int(ctx, 0);
    else
        sqlite3_result_int64(ctx, (after ? m->capturedEnd(int(group)) : m->capturedStart(int(group))) + 1);
}

// REGEXP_COUNT(s, pattern [, position [, match]])
void regexpCount(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    qint64 position = 1;
    if (!integerArg(ctx, n, a, 2, 1, &position) || !positive(ctx, position))
        return;
    const std::optional<QRegularExpression> re = regexOf(ctx, a, 1, 3, n);
    if (!re)
        return;
    qint64 count = 0;
    QRegularExpressionMatchIterator it = re->globalMatch(text(ctx, a[0]), qsizetype(position - 1));
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    sqlite3_result_int64(ctx, count);
}

// CHR(n): n is the character's encoding in the database character set
// (UTF-8 bytes, most significant first); below 128 it is the ASCII code.
void chr(sqlite3_context *ctx, int, sqlite3_value **a)
{
    qint64 code = 0;
    if (!getInteger(ctx, a[0], code))
        return;
    if (code < 0 || code > 0xFFFFFFFFLL) {
        resultOutOfRange(ctx, code);
        return;
    }
    QByteArray bytes;
    for (qint64 v = code; v > 0; v >>= 8)
        bytes.prepend(char(v & 0xFF));
    if (bytes.isEmpty())
        bytes.append('\0');
    sqlite3_result_text(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// ASCII(s): the encoding of the first character, as CHR takes it.
void ascii(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const QList<uint> chars = text(ctx, a[0]).toUcs4();
    const QByteArray bytes = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), 1).toUtf8();
    qint64 v = 0;
    for (const char b : bytes)
        v = (v << 8) | quint8(b);
    sqlite3_result_int64(ctx, v);
}

const Entry kRegexp[] = {
    {"regexp_like", 2, 3, regexpLike, true, NullArgs::FirstTwo},
    // A NULL pattern leaves the text as it is.
    {"regexp_replace", 2, 6, regexpReplace, true, NullArgs::First},
    {"regexp_substr", 2, 6, regexpSubstr, true, NullArgs::FirstTwo},
    {"regexp_instr", 2, 7, regexpInstr, true, NullArgs::FirstTwo},
    {"regexp_count", 2, 4, regexpCount, true, NullArgs::FirstTwo},
    {"chr", 1, 1, chr, true, NullArgs::First},
    {"ascii", 1, 1, ascii, true, NullArgs::First},
};

} // namespace

bool registerRegexpFunctions(sqlite3 *db, FunctionContext *context, QString *error)
{
    return registerEntries(db, context, kRegexp, std::size(kRegexp), error);
}

} // namespace veld::engine::fn
