#include "engine/translate/IntervalOperators.h"
#include "engine/translate/NumberOperators.h"
#include "engine/translate/Rewriter.h"
#include "engine/translate/RewriterSupport.h"

// Oracle's implicit conversions around operators: text meeting a number in a
// comparison or in arithmetic is read as a number (ORA-01722 when it is not
// one), text compared with a date is read as a date, and numbers and dates
// concatenated are written as Oracle writes them. Operators on two NUMBER
// operands go to the exact decimal functions where they are plugged in.

namespace veld::engine
{
namespace
{

bool isComparison(const Token &t)
{
    return t.kind == Token::Op && (t.isOp("=") || t.isOp("<>") || t.isOp("!=") || t.isOp("^=") || t.isOp("<") ||
                                   t.isOp(">") || t.isOp("<=") || t.isOp(">="));
}

const QSet<QString> &intervalUnits()
{
    static const QSet<QString> units = {QStringLiteral("YEAR"), QStringLiteral("MONTH"),  QStringLiteral("DAY"),
                                        QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
    return units;
}

} // namespace

// Operands are found on the tokens, as Oracle groups them: a sign binds
// tightest, then * and /, then + - and || (all three alike, from the left),
// then the comparisons.

int Rewriter::operatorLevel(int k) const
{
    const Token &t = m_t[k];
    if (t.kind != Token::Op)
        return -1;
    if (t.isOp("*") || t.isOp("/"))
        return 2;
    if (t.isOp("||") || ((t.isOp("+") || t.isOp("-")) && !isSign(m_t, k)))
        return 1;
    return -1;
}

int Rewriter::primaryStart(int j) const
{
    if (j < 0)
        return 0;
    int s = j;
    const Token &t = m_t[j];
    // INTERVAL '1' DAY, INTERVAL '1 2' DAY(2) TO HOUR
    const bool unit = t.kind == Token::Word && intervalUnits().contains(t.text);
    int literal = -1;
    if (unit || (t.isOp(")") && m_match[j] > 0 && m_t[m_match[j] - 1].kind == Token::Word &&
                 intervalUnits().contains(m_t[m_match[j] - 1].text))) {
        for (int k = j - 1; k >= 0 && k >= j - 8 && literal < 0; --k)
            if (m_t[k].is("INTERVAL") && m_t[k + 1].kind == Token::String && primaryEnd(k, j + 1) == j)
                literal = k;
    }
    if (literal >= 0) {
        s = literal; // its sign, if any, is taken below
    } else if (t.is("END")) {
        for (int depth = 0; s >= 0; --s) {
            if (m_t[s].isOp(")"))
                s = m_match[s];
            else if (m_t[s].is("END"))
                ++depth;
            else if (m_t[s].is("CASE") && --depth == 0)
                break;
        }
        s = qMax(s, 0);
    } else if (t.isOp(")") && m_match[j] >= 0) {
        s = m_match[j];
        // An analytic or ordered-set clause belongs to the call before it.
        if (s >= 2 && (m_t[s - 1].is("OVER") || m_t[s - 1].is("KEEP")) && m_t[s - 2].isOp(")"))
            return primaryStart(s - 2);
        if (s >= 3 && m_t[s - 1].is("GROUP") && m_t[s - 2].is("WITHIN") && m_t[s - 3].isOp(")"))
            return primaryStart(s - 3);
        if (s > 0 && m_t[s - 1].isName() &&
            !(m_t[s - 1].kind == Token::Word && rewriterClauseWords().contains(m_t[s - 1].text)))
            --s;
    } else if (t.kind == Token::String && j > 0 &&
               (m_t[j - 1].is("DATE") || m_t[j - 1].is("TIMESTAMP") || m_t[j - 1].is("INTERVAL"))) {
        s = j - 1;
    } else if (j > 0 && m_t[j - 1].isOp(":") && m_t[j - 1].end == t.pos) {
        s = j - 1; // a bind variable
    }
    while (s >= 2 && m_t[s - 1].isOp(".") && m_t[s - 2].isName())
        s -= 2;
    while (s > 0 && isSign(m_t, s - 1))
        --s;
    return s;
}

int Rewriter::primaryEnd(int j, int to) const
{
    const int n = int(m_t.size());
    to = qMin(to, n);
    while (j + 1 < to && isSign(m_t, j))
        ++j;
    if (j >= to - 1)
        return qMin(j, to - 1);
    const Token &t = m_t[j];
    if (t.is("CASE"))
        return caseEnd(j, to);
    if (t.isOp("("))
        return m_match[j] > j ? qMin(m_match[j], to - 1) : j;
    if ((t.is("DATE") || t.is("TIMESTAMP")) && m_t[j + 1].kind == Token::String)
        return j + 1;
    if (t.is("INTERVAL") && m_t[j + 1].kind == Token::String) {
        int e = j + 1;
        while (e + 1 < to) {
            const Token &next = m_t[e + 1];
            if (next.kind == Token::Word && (intervalUnits().contains(next.text) || next.is("TO")))
                ++e;
            else if (next.isOp("(") && m_t[e].kind == Token::Word && intervalUnits().contains(m_t[e].text))
                e = m_match[e + 1];
            else
                break;
        }
        return qMin(e, to - 1);
    }
    if (t.isOp(":") && m_t[j + 1].pos == t.end && (m_t[j + 1].kind == Token::Word || m_t[j + 1].kind == Token::Number))
        return j + 1; // a bind variable
    if (!t.isName())
        return j;
    int e = j;
    while (e + 2 < to && m_t[e + 1].isOp(".") && m_t[e + 2].isName())
        e += 2;
    if (!(e + 1 < to && m_t[e + 1].isOp("(") && m_match[e + 1] > e))
        return e;
    e = m_match[e + 1];
    // SUM(x) OVER (...), MIN(x) KEEP (...), LISTAGG(x) WITHIN GROUP (...)
    for (;;) {
        if (e + 2 < to && (m_t[e + 1].is("OVER") || m_t[e + 1].is("KEEP")) && m_t[e + 2].isOp("("))
            e = m_match[e + 2];
        else if (e + 3 < to && m_t[e + 1].is("WITHIN") && m_t[e + 2].is("GROUP") && m_t[e + 3].isOp("("))
            e = m_match[e + 3];
        else
            break;
    }
    return qMin(e, to - 1);
}

int Rewriter::operandBegin(int op, int level) const
{
    if (op <= 0)
        return op;
    int s = primaryStart(op - 1);
    // Operators of the same level group from the left: a - b - c is (a - b) - c.
    while (s >= 2 && operatorLevel(s - 1) >= qMax(level, 1))
        s = primaryStart(s - 2);
    return s;
}

int Rewriter::operandFinish(int op, int to, int level) const
{
    if (op + 1 >= to)
        return op;
    int e = primaryEnd(op + 1, to);
    while (e + 2 < to && operatorLevel(e + 1) > level)
        e = primaryEnd(e + 2, to);
    return e;
}

int Rewriter::insertionPoint(int start, int op) const
{
    // Inside the || operands that start there and hold the operator too.
    int at = m_outPos[start];
    for (int n : m_concatByStart.value(start)) {
        const ConcatOperand &c = m_concat[n];
        if (c.end < op || c.inner < 0)
            break;
        at = c.inner;
    }
    return at;
}

void Rewriter::wrapEmitted(int start, int op, const QString &function)
{
    m_out.insert(insertionPoint(start, op), u' ' + function + u'(');
    m_out += u')';
}

bool Rewriter::emitted(int start) const
{
    return start >= 0 && m_outGen[start] == m_gen && m_outPos[start] >= 0 && m_outPos[start] <= m_out.size();
}

bool Rewriter::emitComparison(int &i, int to)
{
    const Token &t = m_t[i];
    if (!isComparison(t) || i == 0 || i + 1 >= to)
        return false;
    const Token &next = m_t[i + 1];
    if (next.is("ANY") || next.is("ALL") || next.is("SOME"))
        return false;
    const int start = operandBegin(i, 0);
    const int end = operandFinish(i, to, 0);
    if (start >= i || end <= i || !emitted(start))
        return false;
    const ExprType left = typeOf(start, i);
    const ExprType right = typeOf(i + 1, end + 1);
    QString rightFunction;
    if (left.kind == ExprType::Text && right.isNumeric())
        wrapEmitted(start, i, QStringLiteral("ora_to_number"));
    else if (right.kind == ExprType::Text && left.isNumeric())
        rightFunction = QStringLiteral("ora_to_number");
    else if (left.kind == ExprType::Text && right.isDateLike())
        wrapEmitted(start, i, QStringLiteral("veld_text_date"));
    else if (right.kind == ExprType::Text && left.isDateLike())
        rightFunction = QStringLiteral("veld_text_date");
    const QString op = t.isOp("!=") || t.isOp("^=") ? QStringLiteral("<>") : t.text;
    const QString interval = yearMonthOperatorFunction(left, op, right);
    if (!interval.isEmpty()) {
        m_out.insert(insertionPoint(start, i), u' ' + interval + u'(');
        m_out += u',';
        m_after[end] += QStringLiteral(") %1 0").arg(op);
    } else {
        m_out += u' ' + op;
    }
    if (!rightFunction.isEmpty()) {
        // Closed after the right operand's own wrappers (|| operands among them).
        m_out += u' ' + rightFunction + u'(';
        m_after[end] += u')';
    }
    closeWrappers(i, i);
    ++i;
    return true;
}

bool Rewriter::emitArithmetic(int &i, int to)
{
    const Token &t = m_t[i];
    if (isUnaryMinus(m_t, i) && i + 1 < to) {
        // SQLite would negate the interval's text as a number.
        const int right = primaryEnd(i + 1, to);
        if (right >= to || typeOf(i + 1, right + 1).kind != ExprType::YearMonth)
            return false;
        m_out += QStringLiteral(" ora_ym_neg(");
        m_diffClose[right]++;
        ++i;
        return true;
    }
    if (!(t.isOp("+") || t.isOp("-") || t.isOp("*")) || operatorLevel(i) < 0 || i + 1 >= to)
        return false;
    const int level = operatorLevel(i);
    const int start = operandBegin(i, level);
    const int end = operandFinish(i, to, level);
    if (start >= i || end <= i || !emitted(start))
        return false;
    // Text in arithmetic is read as a number.
    const ExprType left = typeOf(start, i);
    const ExprType right = typeOf(i + 1, end + 1);
    if (left.kind == ExprType::Text)
        wrapEmitted(start, i, QStringLiteral("ora_to_number"));
    const QString interval = yearMonthOperatorFunction(left, t.text, right);
    if (!interval.isEmpty()) {
        m_out.insert(insertionPoint(start, i), u' ' + interval + u'(');
        m_out += u',';
        m_diffClose[end]++;
    } else {
        m_out += u' ' + t.text;
    }
    if (right.kind == ExprType::Text) {
        m_out += QStringLiteral(" ora_to_number(");
        m_diffClose[end]++;
    }
    closeWrappers(i, i);
    ++i;
    return true;
}

void Rewriter::concatWraps(int from, int to)
{
    auto add = [&](int start, int end) {
        if (start > end)
            return;
        const int n = int(m_concat.size());
        m_concat.push_back({start, end});
        QVector<int> &byStart = m_concatByStart[start];
        auto s = byStart.begin();
        while (s != byStart.end() && m_concat[*s].end > end)
            ++s;
        byStart.insert(s, n);
        QVector<int> &byEnd = m_concatByEnd[end];
        auto e = byEnd.begin();
        while (e != byEnd.end() && m_concat[*e].start > start)
            ++e;
        byEnd.insert(e, n);
    };
    for (int k = from; k < to; ++k) {
        if (!m_t[k].isOp("||") || k == 0)
            continue;
        // || binds as + and - do: its operands are the sum before it (a - b
        // || c is (a - b) || c) and the product after it.
        const int start = operandBegin(k, 1);
        int lastAdditive = -1;
        for (int e = primaryEnd(start, k); e + 1 < k; e = primaryEnd(e + 2, k))
            if (operatorLevel(e + 1) == 1)
                lastAdditive = e + 1;
        // A concatenation on the left is text already, and never NULL.
        if (lastAdditive < 0 || !m_t[lastAdditive].isOp("||"))
            add(start, k - 1);
        add(k + 1, operandFinish(k, to, 1));
    }
}

void Rewriter::openConcatOperands(int i)
{
    const auto operands = m_concatByStart.constFind(i);
    if (operands == m_concatByStart.constEnd())
        return;
    for (int n : *operands) {
        ConcatOperand &c = m_concat[n];
        m_out += QStringLiteral(" IFNULL(");
        const ExprType type = typeOf(c.start, c.end + 1);
        c.converted = type.isDateLike() || type.kind == ExprType::Number;
        if (type.isDateLike())
            m_out += QStringLiteral(" ora_to_char_date(");
        else if (type.kind == ExprType::Number)
            m_out += QStringLiteral(" ora_to_char(");
        c.inner = int(m_out.size());
    }
}

void Rewriter::closeConcatOperands(int k)
{
    const auto operands = m_concatByEnd.constFind(k);
    if (operands == m_concatByEnd.constEnd())
        return;
    for (int n : *operands)
        m_out += m_concat[n].converted ? QStringLiteral("),'')") : QStringLiteral(",'')");
}

} // namespace veld::engine

namespace veld::engine
{

void Rewriter::convertArgument(int start, int end, const QString &function)
{
    if (start > end || m_converted.contains(start))
        return;
    m_converted.insert(start);
    m_before[start] = u' ' + function + u'(';
    m_argumentClose[end]++;
}

bool Rewriter::formInList(int &i, int to)
{
    if (!(i > 0 && i + 2 < to && m_t[i + 1].isOp("(") && !m_t[i + 2].is("SELECT") && !m_t[i + 2].is("WITH")))
        return false;
    const int op = m_t[i - 1].is("NOT") ? i - 1 : i;
    const int left = operandBegin(op, 0);
    if (left >= op || !emitted(left))
        return false;
    // Each value compares with the left operand as = does: text meeting a
    // number is read as a number, text meeting a date as a date, pair by pair.
    const ExprType leftType = typeOf(left, op);
    const int close = m_match[i + 1];
    QVector<QPair<int, int>> items;
    QVector<ExprType> types;
    for (int s = i + 2; s < close;) {
        const int e = argumentEnd(s, close);
        items.push_back({s, e});
        types.push_back(typeOf(s, e));
        s = e + 1;
    }
    if (leftType.kind == ExprType::Text) {
        // A text operand is converted for the values that need it: numbers
        // and dates. When the list mixes kinds, x IN (a, b) is split into one
        // IN per conversion, joined by OR, which keeps the three-valued result.
        // A value of unknown type goes with the numbers, if any.
        bool numbers = false;
        for (const ExprType &type : types)
            numbers = numbers || type.isNumeric();
        auto conversion = [numbers](const ExprType &type) {
            return type.isNumeric() || (numbers && type.kind == ExprType::Unknown) ? QStringLiteral("ora_to_number")
                   : type.isDateLike()                                             ? QStringLiteral("veld_text_date")
                                                                                   : QString();
        };
        QStringList functions;
        for (const ExprType &type : types)
            if (!functions.contains(conversion(type)))
                functions << conversion(type);
        const int at = insertionPoint(left, op);
        const bool negated = op != i;
        // The left operand's translation ends where NOT was written.
        const int leftEnd = negated ? m_outPos[op] : int(m_out.size());
        if (functions.size() == 1) {
            if (!functions.first().isEmpty()) {
                m_out.insert(leftEnd, u')');
                m_out.insert(at, u' ' + functions.first() + u'(');
            }
            return false;
        }
        const QString leftSql = m_out.mid(at, leftEnd - at);
        m_out.truncate(at);
        QStringList groups;
        for (const QString &function : functions) {
            QStringList values;
            for (int n = 0; n < items.size(); ++n)
                if (conversion(types[n]) == function)
                    values << emitRange(items[n].first, items[n].second);
            const QString operand = function.isEmpty() ? leftSql : u' ' + function + u'(' + leftSql + u')';
            groups << operand + QStringLiteral(" IN (") + values.join(u',') + u')';
        }
        m_out += (negated ? QStringLiteral(" NOT ((") : QStringLiteral(" ((")) + groups.join(QStringLiteral(" OR")) +
                 QStringLiteral("))");
        closeWrappers(i + 1, close);
        i = close + 1;
        return true;
    }
    for (int n = 0; n < items.size(); ++n) {
        if (types[n].kind != ExprType::Text)
            continue;
        if (leftType.isNumeric())
            convertArgument(items[n].first, items[n].second - 1, QStringLiteral("ora_to_number"));
        else if (leftType.isDateLike())
            convertArgument(items[n].first, items[n].second - 1, QStringLiteral("veld_text_date"));
    }
    return false;
}

bool Rewriter::formDecode(int &i, int to)
{
    if (!(i + 1 < to && m_t[i + 1].isOp("(")))
        return false;
    const int close = m_match[i + 1];
    QVector<QPair<int, int>> args;
    for (int s = i + 2; s < close;) {
        const int e = argumentEnd(s, close);
        args.push_back({s, e});
        s = e + 1;
    }
    if (args.size() < 3)
        return false;
    auto type = [&](int n) { return typeOf(args[n].first, args[n].second); };
    auto convert = [&](int n, const ExprType &from, const ExprType &as) {
        QString function;
        if (as.kind == ExprType::Number && from.kind == ExprType::Text)
            function = QStringLiteral("ora_to_number");
        else if (as.kind == ExprType::Text && from.kind == ExprType::Number)
            function = QStringLiteral("ora_to_char");
        else if (as.kind == ExprType::Text && from.isDateLike())
            function = QStringLiteral("ora_to_char_date");
        else if (as.isDateLike() && from.kind == ExprType::Text)
            function = QStringLiteral("veld_text_date");
        if (!function.isEmpty())
            convertArgument(args[n].first, args[n].second - 1, function);
    };
    // The expression and every search value compare as the first search
    // value's type; every result is returned as the first result's type
    // (VARCHAR2 when that is NULL).
    const ExprType search = type(1);
    if (search.known()) {
        convert(0, type(0), search);
        for (int n = 3; n + 1 < args.size(); n += 2)
            convert(n, type(n), search);
    }
    ExprType result = type(2);
    if (result.kind == ExprType::Null)
        result = ExprType::Text;
    if (result.known()) {
        for (int n = 4; n < args.size(); n += 2)
            convert(n, type(n), result);
        if (args.size() % 2 == 0)
            convert(int(args.size()) - 1, type(int(args.size()) - 1), result);
    }
    return false;
}

} // namespace veld::engine
