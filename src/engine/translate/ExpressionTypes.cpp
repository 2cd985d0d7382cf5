/*
 * Infers the SQL result type of an expression from its tokens, without evaluating it. ExprType
 * converts between kinds and type names, functionType classifies built-in functions by how their
 * result type is found, and additiveType and multiplicativeType combine operand types. The
 * Rewriter methods descend by precedence: typeOf splits a range at + - and ||, termType at * and
 * /, and primaryType types literals, binds, CASE, CAST, calls and column names, recursing into
 * typeOf for parentheses, arguments and results. All of them jump over groups through m_match, the
 * partner index of each parenthesis, and the subquery methods push a Level on m_levels so names
 * resolve against the inner FROM.
 */
#include "engine/catalog/DictionaryColumns.h"
#include "engine/translate/ExpressionTypes.h"

#include "engine/session/Engine.h"
#include "engine/translate/Rewriter.h"
#include "engine/translate/RewriterSupport.h"

#include <QHash>

namespace veld::engine
{

// Groups kinds whose values compare with each other: NUMBER and BINARY_DOUBLE share one family,
// text and ROWID another, DATE and TIMESTAMP a third; kinds not listed, such as Null and Unknown,
// give -1.
int ExprType::family() const
{
    switch (kind) {
    case Number:
    case Binary: return 0;
    case Text:
    case RowId: return 1;
    case Date:
    case Timestamp: return 2;
    case Interval: return 3;
    case Raw: return 4;
    case YearMonth: return 5;
    default: return -1;
    }
}

// Names the kind as a column type; kinds not listed here, among them Interval and Raw, give an
// empty string.
QString ExprType::dataType() const
{
    switch (kind) {
    case Number: return QStringLiteral("NUMBER");
    case Binary: return QStringLiteral("BINARY_DOUBLE");
    case Text: return QStringLiteral("VARCHAR2");
    case Date: return QStringLiteral("DATE");
    case Timestamp: return QStringLiteral("TIMESTAMP(6)");
    case RowId: return QStringLiteral("ROWID");
    case YearMonth: return QStringLiteral("INTERVAL YEAR(9) TO MONTH");
    default: return {};
    }
}

ExprType ExprType::fromDataType(const QString &t)
{
    if (t.isEmpty())
        return Unknown;
    if (t == QLatin1String("DATE"))
        return Date;
    // Prefix tests cover the precision and zone forms, so TIMESTAMP(3) WITH TIME ZONE is a
    // Timestamp.
    if (t.startsWith(QLatin1String("TIMESTAMP")))
        return Timestamp;
    // INTERVAL YEAR must be tested before the plain INTERVAL prefix, which would otherwise take
    // INTERVAL YEAR(2) TO MONTH as a day-second interval.
    if (t.startsWith(QLatin1String("INTERVAL YEAR")))
        return YearMonth;
    if (t.startsWith(QLatin1String("INTERVAL")))
        return Interval;
    if (t == QLatin1String("BINARY_FLOAT") || t == QLatin1String("BINARY_DOUBLE"))
        return Binary;
    static const QStringList numbers = {
        QStringLiteral("NUMBER"),  QStringLiteral("FLOAT"),    QStringLiteral("INTEGER"),
        QStringLiteral("INT"),     QStringLiteral("SMALLINT"), QStringLiteral("DECIMAL"),
        QStringLiteral("NUMERIC"), QStringLiteral("REAL"),     QStringLiteral("DOUBLE")};
    // A number name matches whole or with a precision, as NUMBER(10,2); a longer word that merely
    // starts with NUMBER matches neither test.
    for (const QString &n : numbers)
        if (t == n || t.startsWith(n + u'('))
            return Number;
    // CHAR anywhere covers CHAR, NCHAR, VARCHAR2 and NVARCHAR2; LONG must match whole, so LONG RAW
    // falls through to Raw below.
    if (t.contains(QLatin1String("CHAR")) || t.endsWith(QLatin1String("CLOB")) || t == QLatin1String("LONG"))
        return Text;
    if (t.contains(QLatin1String("RAW")) || t == QLatin1String("BLOB"))
        return Raw;
    // The suffix test takes both ROWID and UROWID.
    if (t.endsWith(QLatin1String("ROWID")))
        return RowId;
    return Unknown;
}

FunctionType functionType(const QString &name)
{
    // Built once on first use as a function-local static and only read afterwards; the lookup
    // matches the text exactly against the upper-case keys, and a name not in the table yields a
    // default-constructed FunctionType.
    static const QHash<QString, FunctionType> table = [] {
        QHash<QString, FunctionType> m;
        // fixed records a result kind that holds whatever the arguments are.
        auto fixed = [&](ExprType::Kind kind, std::initializer_list<const char *> names) {
            for (const char *n : names)
                m.insert(QLatin1String(n), {FunctionResult::Fixed, kind});
        };
        // rule records only how the result follows from the arguments; the kind stays empty and
        // callType works it out at each call.
        auto rule = [&](FunctionResult r, std::initializer_list<const char *> names) {
            for (const char *n : names)
                m.insert(QLatin1String(n), {r, {}});
        };
        fixed(ExprType::Number, {"COUNT",
                                 "SUM",
                                 "AVG",
                                 "ABS",
                                 "CEIL",
                                 "FLOOR",
                                 "MOD",
                                 "REMAINDER",
                                 "POWER",
                                 "SQRT",
                                 "SIGN",
                                 "EXP",
                                 "LN",
                                 "LOG",
                                 "SIN",
                                 "COS",
                                 "TAN",
                                 "ASIN",
                                 "ACOS",
                                 "ATAN",
                                 "ATAN2",
                                 "SINH",
                                 "COSH",
                                 "TANH",
                                 "LENGTH",
                                 "LENGTHB",
                                 "LENGTHC",
                                 "INSTR",
                                 "INSTRB",
                                 "INSTRC",
                                 "ASCII",
                                 "TO_NUMBER",
                                 "BITAND",
                                 "ROW_NUMBER",
                                 "RANK",
                                 "DENSE_RANK",
                                 "NTILE",
                                 "PERCENT_RANK",
                                 "CUME_DIST",
                                 "RATIO_TO_REPORT",
                                 "MEDIAN",
                                 "STDDEV",
                                 "STDDEV_POP",
                                 "STDDEV_SAMP",
                                 "VARIANCE",
                                 "VAR_POP",
                                 "VAR_SAMP",
                                 "CORR",
                                 "COVAR_POP",
                                 "COVAR_SAMP",
                                 "GROUPING",
                                 "GROUPING_ID",
                                 "REGEXP_INSTR",
                                 "REGEXP_COUNT",
                                 "MONTHS_BETWEEN",
                                 "VSIZE",
                                 "WIDTH_BUCKET",
                                 "UID",
                                 "ORA_HASH",
                                 "PERCENTILE_CONT",
                                 "PERCENTILE_DISC",
                                 "APPROX_COUNT_DISTINCT"});
        fixed(ExprType::Text, {"TO_CHAR",       "SUBSTR",          "SUBSTRB",     "SUBSTRC",
                               "UPPER",         "LOWER",           "INITCAP",     "LPAD",
                               "RPAD",          "LTRIM",           "RTRIM",       "TRIM",
                               "REPLACE",       "TRANSLATE",       "CONCAT",      "CHR",
                               "REGEXP_SUBSTR", "REGEXP_REPLACE",  "SOUNDEX",     "DUMP",
                               "RAWTOHEX",      "ROWIDTOCHAR",     "USERENV",     "SYS_CONTEXT",
                               "NLS_UPPER",     "NLS_LOWER",       "NLS_INITCAP", "ASCIISTR",
                               "UNISTR",        "TO_NCHAR",        "TO_CLOB",     "LISTAGG",
                               "DBTIMEZONE",    "SESSIONTIMEZONE", "USER",        "NCHR",
                               "TO_MULTI_BYTE", "TO_SINGLE_BYTE"});
        fixed(ExprType::Date, {"TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "SYSDATE", "CURRENT_DATE", "NEW_TIME"});
        fixed(ExprType::Timestamp, {"TO_TIMESTAMP", "TO_TIMESTAMP_TZ", "SYSTIMESTAMP", "CURRENT_TIMESTAMP",
                                    "LOCALTIMESTAMP", "FROM_TZ", "SYS_EXTRACT_UTC"});
        fixed(ExprType::Interval, {"NUMTODSINTERVAL", "TO_DSINTERVAL"});
        fixed(ExprType::YearMonth, {"NUMTOYMINTERVAL", "TO_YMINTERVAL"});
        fixed(ExprType::Raw, {"HEXTORAW", "SYS_GUID"});
        fixed(ExprType::RowId, {"CHARTOROWID"});
        // These take the first argument's type, so ROUND on a DATE is a DATE and MAX over text is
        // text.
        rule(FunctionResult::FirstArgument, {"TRUNC", "ROUND", "MIN", "MAX", "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE",
                                             "NTH_VALUE", "ANY_VALUE", "NANVL"});
        // The first argument whose type is not NULL decides: NVL(NULL, 5) is a NUMBER.
        rule(FunctionResult::FirstKnown, {"NVL", "COALESCE", "GREATEST", "LEAST", "NULLIF"});
        // NVL2(x, a, b) returns a or b, so the second argument decides, and the third when the
        // second is NULL.
        rule(FunctionResult::SecondArgument, {"NVL2"});
        // DECODE takes the type of its first result, the third argument.
        rule(FunctionResult::Decode, {"DECODE"});
        return m;
    }();
    return table.value(name);
}

ExprType additiveType(const ExprType &l, const QString &op, const ExprType &r)
{
    // Concatenation gives text whatever the operands are, before any NULL rule; NULL + NULL is
    // typed as NUMBER.
    if (op == QLatin1String("||"))
        return ExprType::Text;
    const bool minus = op == QLatin1String("-");
    // NULL takes the type of the other operand.
    if (l.kind == ExprType::Null)
        return r.kind == ExprType::Null ? ExprType(ExprType::Number) : r;
    if (r.kind == ExprType::Null)
        return l;
    // A year-month interval moves a date or a timestamp and keeps its type;
    // two of them add up to another.
    if (l.kind == ExprType::YearMonth || r.kind == ExprType::YearMonth) {
        // Worked cases: DATE - year-month keeps DATE; year-month + TIMESTAMP gives TIMESTAMP;
        // year-month - DATE and NUMBER + year-month fall to Unknown.
        if (l.isDateLike() && r.kind == ExprType::YearMonth)
            return l;
        if (r.isDateLike() && !minus)
            return r;
        if (l.kind == r.kind)
            return ExprType::YearMonth;
        return ExprType::Unknown;
    }
    // DATE - DATE counts days as a NUMBER; when either side is a TIMESTAMP the difference is a
    // day-second interval; adding two date-likes has no type.
    if (l.isDateLike() && r.isDateLike())
        return minus ? (l.kind == ExprType::Date && r.kind == ExprType::Date ? ExprType::Number : ExprType::Interval)
                     : ExprType::Unknown;
    if (l.isDateLike()) {
        // DATE ± number or interval is a DATE; TIMESTAMP ± interval stays a
        // TIMESTAMP, TIMESTAMP ± number becomes a DATE.
        if (r.kind == ExprType::Interval)
            return l;
        return ExprType::Date;
    }
    // Only addition works with the date on the right: interval + TIMESTAMP keeps TIMESTAMP, 1 +
    // DATE is a DATE, and a non-date minus a date is Unknown.
    if (r.isDateLike())
        return minus ? ExprType::Unknown : (l.kind == ExprType::Interval ? r : ExprType::Date);
    // The rest as for * and /; text in arithmetic converts to a number.
    return multiplicativeType(l, r);
}

ExprType multiplicativeType(const ExprType &l, const ExprType &r)
{
    // The checks are ordered so a year-month operand wins even over Unknown, then a day-second
    // interval, then Unknown, then BINARY_DOUBLE; everything else, text and NULL included, is
    // NUMBER. So 2 * 1.5d is Binary, and an interval times an untyped value stays Interval.
    if (l.kind == ExprType::YearMonth || r.kind == ExprType::YearMonth)
        return ExprType::YearMonth;
    if (l.kind == ExprType::Interval || r.kind == ExprType::Interval)
        return ExprType::Interval;
    if (l.kind == ExprType::Unknown || r.kind == ExprType::Unknown)
        return ExprType::Unknown;
    if (l.kind == ExprType::Binary || r.kind == ExprType::Binary)
        return ExprType::Binary;
    return ExprType::Number;
}

// The Rewriter's walk over token ranges.

int Rewriter::caseEnd(int k, int to) const
{
    // Returns the index of the END closing the CASE at k, counting nested CASEs and jumping over
    // parenthesised groups; with no closing END before to it returns to - 1.
    int depth = 0;
    for (; k < to; ++k) {
        if (m_t[k].isOp("(")) {
            k = m_match[k];
            continue;
        }
        if (m_t[k].is("CASE"))
            ++depth;
        else if (m_t[k].is("END") && --depth == 0)
            return k;
    }
    return to - 1;
}

int Rewriter::skipGroup(int k, int to) const
{
    // Returns the last index of a group starting at k, a parenthesis pair clamped to the range or
    // a whole CASE ... END, or k itself when none starts there; callers compare the result with k.
    // A parenthesis whose recorded match does not lie after it is not a group.
    if (m_t[k].isOp("(") && m_match[k] > k)
        return qMin(m_match[k], to - 1);
    if (m_t[k].is("CASE"))
        return caseEnd(k, to);
    return k;
}

ExprType Rewriter::typeOf(int from, int to)
{
    // Strips parentheses only when they wrap the whole range, as ((a + b)); in (a) + (b) the first
    // match is not to - 1, so nothing is stripped. A wrapped SELECT or WITH is a scalar subquery,
    // typed by its select list.
    while (to - from >= 2 && m_t[from].isOp("(") && m_match[from] == to - 1) {
        if (from + 1 < to && (m_t[from + 1].is("SELECT") || m_t[from + 1].is("WITH")))
            return subqueryType(from, to - 1);
        ++from;
        --to;
    }
    if (from >= to)
        return ExprType::Unknown;
    // Additive operators (+, -, ||) bind loosest and group from the left;
    // conditions have no type here.
    ExprType result;
    int termStart = from;
    QString pendingOp;
    bool any = false;
    for (int k = from; k < to; ++k) {
        const Token &t = m_t[k];
        // Conditions, comparisons and comma lists have no single value type, so the whole range is
        // Unknown; words inside parentheses or a CASE never reach these tests because the group is
        // skipped below.
        if (t.kind == Token::Word && (t.is("AND") || t.is("OR") || t.is("NOT") || t.is("IS") || t.is("IN") ||
                                      t.is("LIKE") || t.is("BETWEEN") || t.is("EXISTS")))
            return ExprType::Unknown;
        if (t.kind == Token::Op && (t.isOp("=") || t.isOp("<") || t.isOp(">") || t.isOp("<=") || t.isOp(">=") ||
                                    t.isOp("<>") || t.isOp("!=") || t.isOp("^=") || t.isOp(",")))
            return ExprType::Unknown;
        const int skipped = skipGroup(k, to);
        if (skipped != k) {
            k = skipped;
            continue;
        }
        // A + or - is binary only after a term has started, when it is not a unary sign and does
        // not follow * or /, so in a * -b the minus stays in the factor for primaryType to read
        // past.
        const bool binary = k > termStart && (t.isOp("||") || ((t.isOp("+") || t.isOp("-")) && !isUnaryMinus(m_t, k) &&
                                                               !m_t[k - 1].isOp("*") && !m_t[k - 1].isOp("/")));
        if (!binary)
            continue;
        // Terms fold from the left with the previous operator: in d + 1 || 'x' with d a DATE, DATE
        // + NUMBER gives DATE, then DATE || text gives text.
        const ExprType term = termType(termStart, k);
        result = any ? additiveType(result, pendingOp, term) : term;
        any = true;
        pendingOp = t.text;
        termStart = k + 1;
    }
    const ExprType term = termType(termStart, to);
    return any ? additiveType(result, pendingOp, term) : term;
}

ExprType Rewriter::termType(int from, int to)
{
    if (from >= to)
        return ExprType::Unknown;
    // Splits the term at top-level * and / and folds the factors left to right; the k >
    // factorStart test keeps a leading *, as in a bare star, from splitting off an empty factor.
    ExprType result;
    int factorStart = from;
    bool any = false;
    for (int k = from; k < to; ++k) {
        const int skipped = skipGroup(k, to);
        if (skipped != k) {
            k = skipped;
            continue;
        }
        if (k > factorStart && (m_t[k].isOp("*") || m_t[k].isOp("/"))) {
            const ExprType factor = primaryType(factorStart, k);
            result = any ? multiplicativeType(result, factor) : factor;
            any = true;
            factorStart = k + 1;
        }
    }
    const ExprType factor = primaryType(factorStart, to);
    return any ? multiplicativeType(result, factor) : factor;
}

ExprType Rewriter::primaryType(int from, int to)
{
    if (from >= to)
        return ExprType::Unknown;
    const Token &t = m_t[from];
    // Unary signs do not change the type, so they are read past.
    if (t.isOp("-") || t.isOp("+"))
        return primaryType(from + 1, to);
    // A parenthesis at the start types as its whole group, and tokens after its close are not
    // looked at; a close outside the range gives Unknown.
    if (t.isOp("(")) {
        const int close = m_match[from];
        return close > from && close < to ? typeOf(from, close + 1) : ExprType::Unknown;
    }
    // Numeric literals ending in f or d, as 1.5f or 2d, are binary floating point; all others are
    // NUMBER.
    if (t.kind == Token::Number) {
        return t.text.endsWith(u'f', Qt::CaseInsensitive) || t.text.endsWith(u'd', Qt::CaseInsensitive)
                   ? ExprType::Binary
                   : ExprType::Number;
    }
    // An empty string literal is NULL in this dialect, so '' types as Null.
    if (t.kind == Token::String)
        return t.text.isEmpty() ? ExprType::Null : ExprType::Text;
    // A bind :name takes the type recorded for that name in m_parameterTypes, and Unknown when
    // none is recorded.
    if (t.isOp(":") && from + 1 < to)
        return m_parameterTypes.value(m_t[from + 1].text, ExprType::Unknown);
    if (!t.isName())
        return ExprType::Unknown;
    const bool word = t.kind == Token::Word;
    const bool call = from + 1 < to && m_t[from + 1].isOp("(");
    if (word) {
        if (t.is("NULL"))
            return ExprType::Null;
        // A DATE or TIMESTAMP keyword is a typed literal only with a string right after it;
        // otherwise it is read as a name below.
        if ((t.is("DATE") || t.is("TIMESTAMP")) && from + 1 < to && m_t[from + 1].kind == Token::String)
            return t.is("DATE") ? ExprType::Date : ExprType::Timestamp;
        // INTERVAL '2' YEAR or MONTH is year-month; any other unit, as INTERVAL '5' DAY, is
        // day-second.
        if (t.is("INTERVAL") && from + 1 < to && m_t[from + 1].kind == Token::String)
            return from + 2 < to && (m_t[from + 2].is("YEAR") || m_t[from + 2].is("MONTH")) ? ExprType::YearMonth
                                                                                            : ExprType::Interval;
        if (t.is("CASE"))
            return caseType(from, caseEnd(from, to));
        // Finds AS at the top level of the CAST parentheses, jumping over nested groups, then
        // types the single token after it: CAST(x AS VARCHAR2(10)) reads VARCHAR2 as Text, and
        // INTERVAL DAY TO SECOND reads INTERVAL as Interval.
        if (t.is("CAST") && call) {
            const int close = m_match[from + 1];
            int as = from + 2;
            while (as < close && !m_t[as].is("AS"))
                as = m_t[as].isOp("(") ? m_match[as] + 1 : as + 1;
            if (as + 2 < close && m_t[as + 1].is("INTERVAL") && m_t[as + 2].is("YEAR"))
                return ExprType::YearMonth;
            return as + 1 < close ? ExprType::fromDataType(m_t[as + 1].text) : ExprType::Unknown;
        }
        if (t.is("EXTRACT") && call)
            return ExprType::Number;
        if (t.is("ROWNUM") || t.is("LEVEL"))
            return ExprType::Number;
        if (t.is("ROWID") && !call)
            return ExprType::RowId;
        // These are written without parentheses and typed from the function table; USER followed
        // by a dot is a schema name, so it is left to the name rules below.
        if (!call && (t.is("SYSDATE") || t.is("CURRENT_DATE") || t.is("SYSTIMESTAMP") || t.is("CURRENT_TIMESTAMP") ||
                      t.is("LOCALTIMESTAMP") || (t.is("USER") && !(from + 1 < to && m_t[from + 1].isOp(".")))))
            return functionType(t.text).fixed;
        // Any other call is typed by its function name, with the close index taken from the
        // parenthesis after the name.
        if (call)
            return callType(from, m_match[from + 1]);
    }
    // Names: column, alias.column, owner.table.column, sequence.NEXTVAL.
    int last = from;
    // Walks the dotted chain so last is the final name: for s.t.c, last points at c.
    while (last + 2 < to && m_t[last + 1].isOp(".") && m_t[last + 2].isName())
        last += 2;
    // Only a dotted name ending in NEXTVAL or CURRVAL is a sequence value; a bare NEXTVAL is read
    // as a column.
    if (last > from && (m_t[last].is("NEXTVAL") || m_t[last].is("CURRVAL")))
        return ExprType::Number;
    // A dotted name followed by a parenthesis, such as a packaged function call, has no known
    // type, nor has a call on a name that is not a plain word.
    if (last + 1 < to && m_t[last + 1].isOp("("))
        return ExprType::Unknown;
    // The qualifier is the name just before the last dot, the table or alias for t.c and for
    // owner.t.c alike; columnType turns it and the column into a type name.
    const QString qualifier = last > from ? m_t[last - 2].text : QString();
    return ExprType::fromDataType(columnType(qualifier, m_t[last].text));
}

ExprType Rewriter::callType(int name, int close)
{
    const int open = name + 1;
    const FunctionType f = functionType(m_t[name].text);
    QVector<int> starts;
    QVector<int> ends;
    // Each argument runs from k to the index argumentEnd returns and the next starts after it; a
    // leading DISTINCT, ALL or UNIQUE is left out of the typed range, as in COUNT(DISTINCT x).
    // With no arguments the lists stay empty.
    for (int k = open + 1; k < close;) {
        int s = k;
        if (m_t[s].is("DISTINCT") || m_t[s].is("ALL") || m_t[s].is("UNIQUE"))
            ++s;
        const int e = argumentEnd(k, close);
        starts << s;
        ends << e;
        k = e + 1;
    }
    // Arguments are typed only when a rule asks for them; a missing position gives Unknown.
    auto argument = [&](int n) { return n < starts.size() ? typeOf(starts[n], ends[n]) : ExprType(ExprType::Unknown); };
    switch (f.rule) {
    case FunctionResult::Fixed: return f.fixed;
    case FunctionResult::FirstArgument: return argument(0);
    // Unknown counts as known here: NVL(x, 0) with x untyped is Unknown, since only NULL arguments
    // are passed over; all NULL gives Null.
    case FunctionResult::FirstKnown:
        for (int n = 0; n < starts.size(); ++n) {
            const ExprType a = argument(n);
            if (a.kind != ExprType::Null)
                return a;
        }
        return ExprType::Null;
    case FunctionResult::SecondArgument: {
        const ExprType a = argument(1);
        return a.kind == ExprType::Null ? argument(2) : a;
    }
    // DECODE(x, 1, 'a', 'b') takes 'a', argument 2, as Text; a NULL first result is typed as text.
    case FunctionResult::Decode: {
        const ExprType a = argument(2);
        return a.kind == ExprType::Null ? ExprType(ExprType::Text) : a;
    }
    case FunctionResult::Unknown: break;
    }
    return ExprType::Unknown;
}

ExprType Rewriter::caseType(int from, int end)
{
    // The first THEN or ELSE result that is not NULL.
    int depth = 0;
    // Only THEN and ELSE at depth 0 of this CASE start a result; the THENs of nested CASEs and of
    // parenthesised groups are passed over.
    for (int k = from + 1; k < end; ++k) {
        if (m_t[k].isOp("(")) {
            k = m_match[k];
            continue;
        }
        if (m_t[k].is("CASE"))
            ++depth;
        else if (m_t[k].is("END"))
            --depth;
        if (depth != 0 || !(m_t[k].is("THEN") || m_t[k].is("ELSE")))
            continue;
        // A result runs to the next WHEN or ELSE of this CASE, or for the last one to end, the
        // closing END.
        int e = k + 1;
        int inner = 0;
        for (; e < end; ++e) {
            if (m_t[e].isOp("(")) {
                e = m_match[e];
                continue;
            }
            if (m_t[e].is("CASE"))
                ++inner;
            else if (m_t[e].is("END"))
                --inner;
            else if (inner == 0 && (m_t[e].is("WHEN") || m_t[e].is("ELSE")))
                break;
        }
        // CASE WHEN a THEN NULL ELSE 1 END passes over the NULL result and returns NUMBER from
        // ELSE; with every result NULL the CASE is Null.
        const ExprType result = typeOf(k + 1, e);
        if (result.kind != ExprType::Null)
            return result;
        // Resumes one before the WHEN or ELSE that ended the result, so the loop's increment lands
        // on it.
        k = e - 1;
    }
    return ExprType::Null;
}

ExprType Rewriter::subqueryType(int open, int close)
{
    // Only a plain SELECT is typed, and a subquery starting with WITH gives Unknown; a scalar
    // subquery takes a type only with exactly one select item.
    int select = open + 1;
    if (!m_t[select].is("SELECT"))
        return ExprType::Unknown;
    const QVector<ExprType> types = selectListTypes(select, close);
    return types.size() == 1 ? types.first() : ExprType(ExprType::Unknown);
}

QVector<ExprType> Rewriter::selectListTypes(int select, int to)
{
    // The list is typed against its own FROM clause.
    m_levels.push_back(Level());
    // The pushed Level holds the tables prescanFrom finds in this query's FROM, so names in the
    // list resolve against them; the pop after the loop pairs with this push.
    prescanFrom(select, to);
    QVector<ExprType> types;
    int s = select + 1;
    if (s < to && (m_t[s].is("DISTINCT") || m_t[s].is("UNIQUE") || m_t[s].is("ALL")))
        ++s;
    // k runs up to to inclusive so the last item, with no comma after it, is typed when k reaches
    // the end; skipGroup keeps commas inside calls and CASE from splitting items.
    for (int k = s; k <= to; ++k) {
        if (k < to) {
            const int skipped = skipGroup(k, to);
            if (skipped != k) {
                k = skipped;
                continue;
            }
        }
        if (k < to && !m_t[k].isOp(",") && !m_t[k].is("FROM"))
            continue;
        // itemExpressionEnd cuts off any alias, so in SELECT a + 1 total only a + 1 is typed.
        types << typeOf(s, itemExpressionEnd(s, k));
        if (k == to || m_t[k].is("FROM"))
            break;
        s = k + 1;
    }
    m_levels.pop_back();
    return types;
}

QVector<QPair<QString, ExprType>> Rewriter::derivedColumns(int open)
{
    const int close = m_match[open];
    int select = open + 1;
    // A subquery with its own WITH, or anything not a SELECT, yields no columns.
    if (m_t[select].is("WITH") || !m_t[select].is("SELECT"))
        return {};
    QVector<QPair<QString, ExprType>> columns;
    m_levels.push_back(Level());
    prescanFrom(select, close);
    int s = select + 1;
    if (s < close && (m_t[s].is("DISTINCT") || m_t[s].is("UNIQUE") || m_t[s].is("ALL")))
        ++s;
    for (int k = s; k <= close; ++k) {
        if (k < close) {
            const int skipped = skipGroup(k, close);
            if (skipped != k) {
                k = skipped;
                continue;
            }
        }
        if (k < close && !m_t[k].isOp(",") && !m_t[k].is("FROM"))
            continue;
        const int end = itemExpressionEnd(s, k);
        // A bare * or t.* expands to the columns of this level's tables: a derived table gives the
        // columns already typed for it, a catalog table those of its id, a dictionary view its
        // fixed column list. The qualifier must equal the alias exactly.
        if (end > s && m_t[end - 1].isOp("*") && (end == s + 1 || (end == s + 3 && m_t[s + 1].isOp(".")))) {
            // The columns of every table of the subquery, or of the one named.
            const QString qualifier = end == s + 3 ? m_t[s].text : QString();
            for (const TableRef &ref : m_levels.last().tables) {
                if (!qualifier.isEmpty() && ref.alias != qualifier)
                    continue;
                if (ref.derived)
                    columns += ref.columns;
                else if (ref.dictionary.isEmpty())
                    for (const ColumnInfo &c : m_engine.columnsOf(ref.id))
                        columns.push_back({c.name, ExprType::fromDataType(c.dataType)});
                else
                    for (const DictionaryColumn &c : dictionaryViewColumns(ref.dictionary))
                        columns.push_back({c.name, ExprType::fromDataType(c.type)});
            }
        } else if (end < k || (end > s && m_t[end - 1].isName())) {
            // An alias, or a column (t.c) named as itself.
            QString name = m_t[k - 1].text;
            // With no alias an item is named only when it is one name or t.c; a + b ends in the
            // name b but is no column b, so its name is cleared and the item is left out.
            if (end == k && end - s > 1 && !(end - s == 3 && m_t[s + 1].isOp(".")))
                name.clear();
            if (!name.isEmpty())
                columns.push_back({name, typeOf(s, end)});
        }
        if (k == close || m_t[k].is("FROM"))
            break;
        s = k + 1;
    }
    m_levels.pop_back();
    return columns;
}

QVector<QPair<QString, ExprType>> Rewriter::withColumns(int name)
{
    const int to = int(m_t.size());
    QStringList names;
    // name is the index of the WITH entry's name; an optional column list after it, as t (x, y),
    // supplies the names.
    int j = name + 1;
    if (j < to && m_t[j].isOp("(")) {
        for (int k = j + 1; k < m_match[j]; ++k)
            if (m_t[k].isName())
                names << m_t[k].text;
        j = m_match[j] + 1;
    }
    // Anything but AS followed by a parenthesis after the name gives no columns.
    if (!(j + 1 < to && m_t[j].is("AS") && m_t[j + 1].isOp("(")))
        return {};
    const int open = j + 1;
    const QVector<QPair<QString, ExprType>> derived = derivedColumns(open);
    if (names.isEmpty())
        return derived;
    // The list names the select items in order, whether they have names or not.
    QVector<ExprType> types;
    // Types come from the select list by position, so unnamed items count: in t (x, y) AS (SELECT
    // 1, 'a' FROM s), derivedColumns names neither item, but the list gives NUMBER and text. When
    // counts differ the derived types are tried, and failing those each column gets a default
    // ExprType.
    if (m_t[open + 1].is("SELECT"))
        types = selectListTypes(open + 1, m_match[open]);
    if (types.size() != names.size()) {
        types.clear();
        for (const auto &column : derived)
            types << column.second;
    }
    QVector<QPair<QString, ExprType>> columns;
    for (int n = 0; n < names.size(); ++n)
        columns.push_back({names[n], types.size() == names.size() ? types[n] : ExprType()});
    return columns;
}

int Rewriter::itemExpressionEnd(int s, int end) const
{
    // Returns where the expression of a select item from s to end stops, before any alias; an item
    // of fewer than two tokens has none.
    const int count = end - s;
    if (count < 2)
        return end;
    const Token &last = m_t[end - 1];
    // A last token that is not a name, or is END, NULL or a clause word, belongs to the
    // expression, as in CASE ... END.
    if (!last.isName() ||
        (last.kind == Token::Word && (last.text == QLatin1String("END") || rewriterClauseWords().contains(last.text) ||
                                      last.text == QLatin1String("NULL"))))
        return end;
    const Token &before = m_t[end - 2];
    // x AS y drops the last two tokens.
    if (before.is("AS"))
        return end - 2;
    // The unit that ends an interval literal (INTERVAL '1' YEAR, ... TO MONTH).
    if (before.is("TO") || (before.kind == Token::String && end - 3 >= s && m_t[end - 3].is("INTERVAL")))
        return end;
    // A bare alias follows a token that can end an expression, so a b and f(x) y give end - 1; in
    // t.c the token before c is the dot, so the whole item is the expression.
    if (before.is("END") || before.isOp(")") || before.kind == Token::String || before.kind == Token::Number ||
        (before.isName() && !before.isOp(".")))
        return end - 1;
    return end;
}

} // namespace veld::engine
