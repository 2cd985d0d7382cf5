/*
 * Implements Oracle's general value functions (NVL, DECODE, GREATEST and others), the column check
 * and padding helpers, and two aggregates, then registers them on one connection together with the
 * other function families. Scalar functions read their sqlite3_value arguments and answer through
 * the shared result helpers, with Oracle's message text on error. The aggregates keep per-group
 * state in SQLite's zeroed aggregate context. LISTAGG collects rows and sorts and joins them in
 * its final call. single_value keeps a copy of one value and refuses a second row.
 */
#include "engine/functions/OracleFunctions.h"

#include "engine/functions/FunctionSupport.h"
#include "util/Prompts.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

#include <QStringList>

namespace veld::engine
{
namespace
{
using namespace fn;

void nvl(sqlite3_context *ctx, int, sqlite3_value **a)
{
    resultValue(ctx, isNull(a[0]) ? a[1] : a[0]);
}

void nvl2(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // The first argument only chooses: a non-NULL value gives a[1] and NULL gives a[2], so a[0]
    // itself is never returned.
    resultValue(ctx, isNull(a[0]) ? a[2] : a[1]);
}

void coalesce(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    // The table accepts any argument count for coalesce, so Oracle's minimum of two is checked
    // here.
    if (n < 2) {
        resultError(ctx, QStringLiteral("ORA-00938: not enough arguments for function"));
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (!isNull(a[i])) {
            resultValue(ctx, a[i]);
            return;
        }
    }
    // Every argument was NULL.
    sqlite3_result_null(ctx);
}

// DECODE(expr, search1, result1, ..., [default]): NULL matches NULL; expr and
// every search compare as the type of the first search.
void decode(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    if (n < 3) {
        resultError(ctx, QStringLiteral("ORA-00938: not enough arguments for function"));
        return;
    }
    const bool exprNull = isNull(a[0]);
    const bool numeric = isNumeric(a[1]);
    // Pairs start at a[1], and the loop stops when fewer than two arguments remain. For DECODE(x,
    // 1, 'a', 2, 'b', 'z') n is 6: i takes 1 and 3, then stops at 5, and a[5] is the default. With
    // n == 5 it stops at 5 == n and the result is NULL.
    int i = 1;
    for (; i + 1 < n; i += 2) {
        bool match = false;
        // Unlike =, a NULL expr matches a NULL search, and NULL never matches a non-NULL value, so
        // compareAs only sees two non-NULL values.
        if (exprNull || isNull(a[i])) {
            match = exprNull && isNull(a[i]);
        } else {
            int cmp = 0;
            // When compareAs reports failure, the function returns without a result of its own.
            if (!compareAs(ctx, a[0], a[i], numeric, &cmp))
                return;
            match = cmp == 0;
        }
        if (match) {
            resultValue(ctx, a[i + 1]);
            return;
        }
    }
    if (i < n)
        resultValue(ctx, a[i]);
    else
        sqlite3_result_null(ctx);
}

void nullif(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // With a NULL on either side the first argument is returned as it is, NULL included.
    if (isNull(a[0]) || isNull(a[1])) {
        resultValue(ctx, a[0]);
        return;
    }
    int cmp = 0;
    if (!compareAs(ctx, a[0], a[1], isNumeric(a[0]), &cmp))
        return;
    if (cmp == 0)
        sqlite3_result_null(ctx);
    else
        resultValue(ctx, a[0]);
}

// GREATEST / LEAST (no argument NULL): all compare as the type of the first.
void extreme(sqlite3_context *ctx, int n, sqlite3_value **a, int sign)
{
    if (n < 1) {
        resultError(ctx, QStringLiteral("ORA-00938: not enough arguments for function"));
        return;
    }
    // best holds the index of the current winner; ties keep the earlier argument.
    int best = 0;
    const bool textual = sqlite3_value_type(a[0]) == SQLITE_TEXT;
    for (int i = 1; i < n; ++i) {
        int cmp = 0;
        if (!compareAs(ctx, a[best], a[i], !textual, &cmp))
            return;
        // With sign 1 (GREATEST), cmp < 0 means a[best] sorts below a[i], so a[i] wins; with -1
        // (LEAST) a positive cmp does. For LEAST(3, 1, 2), 3 against 1 gives cmp 1, times -1 is
        // negative, so best becomes 1. Then 1 against 2 gives -1, times -1 is positive, and best
        // stays.
        if (cmp * sign < 0)
            best = i;
    }
    // A text first argument makes the result text even when a non-text argument wins.
    if (textual && sqlite3_value_type(a[best]) != SQLITE_TEXT)
        resultText(ctx, text(ctx, a[best]));
    else
        resultValue(ctx, a[best]);
}

void greatest(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    extreme(ctx, n, a, 1);
}

void least(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    extreme(ctx, n, a, -1);
}

// ora_check_number(value, precision, scale, column)
void checkNumber(sqlite3_context *ctx, int, sqlite3_value **a)
{
    numtext::Decimal d;
    if (!getDecimal(ctx, a[0], d))
        return;
    // A NULL precision is an unconstrained NUMBER: only a given scale rounds it, and nothing is
    // checked.
    if (sqlite3_value_type(a[1]) == SQLITE_NULL) {
        if (sqlite3_value_type(a[2]) != SQLITE_NULL)
            d = numtext::roundToScale(d, sqlite3_value_int(a[2]));
        resultDecimal(ctx, d);
        return;
    }
    const int precision = sqlite3_value_int(a[1]);
    const int scale = sqlite3_value_type(a[2]) == SQLITE_NULL ? 0 : sqlite3_value_int(a[2]);
    d = numtext::roundToScale(d, scale);
    // precision - scale is the number of digits allowed before the point: NUMBER(5,2) allows 3.
    // Rounding comes first, so 99.96 in NUMBER(3,1) is checked as 100.0. Zero always passes.
    if (!d.isZero() && d.magnitude() + 1 > precision - scale) {
        resultError(ctx, QStringLiteral("ORA-01438: value larger than specified precision allowed for this column"));
        return;
    }
    resultDecimal(ctx, d);
}

QString quotedColumn(const QString &qualified)
{
    QStringList parts = qualified.split(QLatin1Char('.'));
    // With more than three parts, everything between the first and last part stays one middle
    // part: A.B.C.D gives "A"."B.C"."D".
    if (parts.size() > 3)
        parts = {parts.front(), parts.mid(1, parts.size() - 2).join(QLatin1Char('.')), parts.back()};
    for (QString &p : parts)
        p = QLatin1Char('"') + p + QLatin1Char('"');
    return parts.join(QLatin1Char('.'));
}

qint64 lengthIn(const QString &s, bool bytes)
{
    // BYTE counts UTF-8 bytes and CHAR counts code points, so "é" is 2 in BYTE and 1 in CHAR, and
    // a supplementary character counts once in CHAR.
    return bytes ? s.toUtf8().size() : s.toUcs4().size();
}

bool byteSemantics(sqlite3_context *ctx, sqlite3_value *v)
{
    // Only the word BYTE, in any case and with surrounding blanks, selects bytes; anything else,
    // NULL included, means CHAR.
    return text(ctx, v).trimmed().compare(QLatin1String("BYTE"), Qt::CaseInsensitive) == 0;
}

// ora_check_length(value, max, 'CHAR'|'BYTE', 'OWNER.TABLE.COLUMN')
void checkLength(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    const QString s = text(ctx, a[0]);
    const qint64 max = sqlite3_value_int64(a[1]);
    const qint64 actual = lengthIn(s, byteSemantics(ctx, a[2]));
    if (actual > max) {
        resultError(ctx, QStringLiteral("ORA-12899: value too large for column %1 (actual: %2, maximum: %3)")
                             .arg(quotedColumn(text(ctx, a[3])))
                             .arg(actual)
                             .arg(max));
        return;
    }
    // A text value is returned unchanged; any other type is returned as its text form.
    if (t == SQLITE_TEXT)
        resultValue(ctx, a[0]);
    else
        resultText(ctx, s);
}

// ora_char_pad(value, size, 'CHAR'|'BYTE')
void charPad(sqlite3_context *ctx, int, sqlite3_value **a)
{
    QString s = text(ctx, a[0]);
    const qint64 size = qMin<qint64>(sqlite3_value_int64(a[1]), 4000); // CHAR holds at most 2000 bytes
    // Each blank is one byte and one character, so appending size - have blanks reaches exactly
    // size in either unit. A value at or over size is returned neither padded nor cut.
    const qint64 have = lengthIn(s, byteSemantics(ctx, a[2]));
    if (have < size)
        s += QString(size - have, QLatin1Char(' '));
    resultText(ctx, s);
}

// LISTAGG(value, separator, flags, key...): the values of a group joined in
// the order of the keys. `flags` holds "U" for DISTINCT, then per key "A" or
// "D" and "F" or "L" for where NULLs go. NULL values are left out; the result
// holds at most 4000 bytes (ORA-01489).
struct ListAggKey {
    int kind = 0; // 0 NULL, 1 number, 2 text
    double number = 0;
    QByteArray text;
};

struct ListAggRow {
    QByteArray value;
    QVector<ListAggKey> keys;
};

struct ListAggState {
    std::vector<ListAggRow> rows;
    QByteArray separator;
    QByteArray flags;
};

// The aggregate context is raw zeroed memory, so it holds only a pointer. The vectors and byte
// arrays live in a heap ListAggState created on the first step and deleted in the final call.
struct ListAgg {
    ListAggState *state;
};

// Returns a negative value when x sorts first. NULL placement is settled before direction, so
// descending does not move NULLs: with nullsFirst false, a NULL x gives 1. Numbers sort before
// text, and text compares bytewise on UTF-8.
int compareKeys(const ListAggKey &x, const ListAggKey &y, bool descending, bool nullsFirst)
{
    if (x.kind == 0 || y.kind == 0) {
        if (x.kind == y.kind)
            return 0;
        return (x.kind == 0) == nullsFirst ? -1 : 1;
    }
    int c = 0;
    if (x.kind != y.kind)
        c = x.kind < y.kind ? -1 : 1; // numbers before text
    else if (x.kind == 1)
        c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
    else
        c = x.text < y.text ? -1 : (x.text > y.text ? 1 : 0);
    return descending ? -c : c;
}

void listaggStep(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    if (n < 1) {
        resultError(ctx, QStringLiteral("ORA-00938: not enough arguments for function"));
        return;
    }
    auto *agg = static_cast<ListAgg *>(sqlite3_aggregate_context(ctx, sizeof(ListAgg)));
    if (!agg) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // Separator and flags come from the group's first row only. The state is created before the
    // NULL check, so a NULL first value still records them. Without a separator, values are joined
    // with nothing between them.
    if (!agg->state) {
        agg->state = new ListAggState;
        if (n > 1 && !isNull(a[1]))
            agg->state->separator = text(ctx, a[1]).toUtf8();
        if (n > 2 && !isNull(a[2]))
            agg->state->flags = text(ctx, a[2]).toLatin1();
    }
    if (isNull(a[0]))
        return;
    ListAggRow row;
    row.value = text(ctx, a[0]).toUtf8();
    for (int k = 3; k < n; ++k) {
        ListAggKey key;
        if (!isNull(a[k])) {
            // isNumeric decides per row, so one key may mix numbers and text.
            if (isNumeric(a[k])) {
                key.kind = 1;
                key.number = sqlite3_value_double(a[k]);
            } else {
                key.kind = 2;
                key.text = text(ctx, a[k]).toUtf8();
            }
        }
        row.keys.push_back(key);
    }
    agg->state->rows.push_back(std::move(row));
}

void listaggFinal(sqlite3_context *ctx)
{
    // Size 0 allocates nothing. A null pointer means no step ran (an empty group).
    auto *agg = static_cast<ListAgg *>(sqlite3_aggregate_context(ctx, 0));
    if (!agg || !agg->state) {
        sqlite3_result_null(ctx);
        return;
    }
    // The unique_ptr frees the state on every return below, the length error included.
    std::unique_ptr<ListAggState> state(agg->state);
    agg->state = nullptr;
    QByteArray flags = state->flags;
    const bool distinct = flags.startsWith('U');
    if (distinct)
        flags.remove(0, 1);
    // stable_sort keeps input order among rows whose keys are all equal.
    std::stable_sort(state->rows.begin(), state->rows.end(), [&](const ListAggRow &x, const ListAggRow &y) {
        for (int k = 0; k < x.keys.size() && k < y.keys.size(); ++k) {
            // Key k reads its flags at 2k and 2k+1. A missing direction means ascending, and a
            // missing NULLs flag follows the direction: NULLs go last when ascending and first
            // when descending. With flags "DL", key 0 is descending with NULLs last.
            const bool descending = flags.size() > 2 * k && flags[2 * k] == 'D';
            const bool nullsFirst = flags.size() > 2 * k + 1 ? flags[2 * k + 1] == 'F' : descending;
            const int c = compareKeys(x.keys[k], y.keys[k], descending, nullsFirst);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    QByteArray joined;
    QSet<QByteArray> seen;
    bool first = true;
    for (const ListAggRow &row : state->rows) {
        // DISTINCT keeps the first occurrence in sorted order, comparing the value bytes exactly.
        if (distinct && seen.contains(row.value))
            continue;
        seen.insert(row.value);
        if (!first)
            joined += state->separator;
        joined += row.value;
        first = false;
        // The size is checked after each append, separators included, so the error comes as soon
        // as 4000 bytes are passed.
        if (joined.size() > 4000) {
            resultError(ctx, QStringLiteral("ORA-01489: result of string concatenation is too long"));
            return;
        }
    }
    // Every value was NULL.
    if (first) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_text(ctx, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
}

struct SingleValue {
    sqlite3_value *value; // a copy of the first row's value, freed by the final call
    bool seen;
};

void singleValueStep(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    if (n != 1) {
        resultError(ctx, QStringLiteral("ORA-00909: invalid number of arguments"));
        return;
    }
    auto *single = static_cast<SingleValue *>(sqlite3_aggregate_context(ctx, sizeof(SingleValue)));
    if (!single) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (single->seen) {
        resultError(ctx, QStringLiteral("ORA-01427: single-row subquery returns more than one row"));
        return;
    }
    single->seen = true;
    // A copy is needed because argument values live only for the call. A NULL argument still gives
    // a copy, whose NULL the final call returns.
    single->value = sqlite3_value_dup(a[0]);
    if (!single->value)
        sqlite3_result_error_nomem(ctx);
}

// Also called when a step failed, to free the copy.
void singleValueFinal(sqlite3_context *ctx)
{
    auto *single = static_cast<SingleValue *>(sqlite3_aggregate_context(ctx, 0));
    if (!single || !single->value) {
        sqlite3_result_null(ctx);
        return;
    }
    resultValue(ctx, single->value);
    sqlite3_value_free(single->value);
    single->value = nullptr;
}

// Each entry gives the name, the accepted argument counts (-1 for no upper bound) and the
// function.
const Entry kGeneral[] = {
    {"nvl", 2, 2, nvl, true, NullArgs::None},
    {"nvl2", 3, 3, nvl2, true, NullArgs::None},
    {"coalesce", 0, -1, coalesce, true, NullArgs::None},
    {"decode", 0, -1, decode, true, NullArgs::None},
    {"nullif", 2, 2, nullif, true, NullArgs::None},
    {"greatest", 0, -1, greatest, true, NullArgs::Any},
    {"least", 0, -1, least, true, NullArgs::Any},
    {"check_number", 4, 4, checkNumber, true, NullArgs::First},
    {"check_length", 4, 4, checkLength, true, NullArgs::First},
    {"char_pad", 3, 3, charPad, true, NullArgs::First},
};

} // namespace

QDateTime wallClockNow(const FunctionContext &context)
{
    // A clock at 00:00 UTC in a zone of UTC+9 reads 09:00 local, which is returned as 09:00 UTC.
    const QDateTime now = (context.clock ? context.clock->now() : QDateTime::currentDateTime()).toLocalTime();
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

bool registerOracleFunctions(sqlite3 *db, FunctionContext *context, QString *error)
{
    // Registration stops at the first family that fails; later families and the aggregates stay
    // unregistered.
    if (!registerEntries(db, context, kGeneral, std::size(kGeneral), error) ||
        !registerTextFunctions(db, context, error) || !registerNumberFunctions(db, context, error) ||
        !registerExactNumberFunctions(db, context, error) || !registerDateFunctions(db, context, error) ||
        !registerIntervalFunctions(db, context, error) || !registerRegexpFunctions(db, context, error))
        return false;
    return registerAggregate(db, context, "listagg", listaggStep, listaggFinal, error) &&
           registerAggregate(db, context, "single_value", singleValueStep, singleValueFinal, error);
}

} // namespace veld::engine
