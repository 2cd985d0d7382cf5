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
    if (unit || (t.isOp(")") && m_match[j] > 0 && m_t[m_match[j] - 1].kind == Token::Word &&
                 intervalUnits().contains(m_t[m_match[j] - 1].text))) {
        for (int k = j - 1; k >= 0 && k >= j - 8; --k)
            if (m_t[k].is("INTERVAL") && m_t[k + 1].kind == Token::String && primaryEnd(k, j + 1) == j)
                return k;
    }
    if (t.is("END")) {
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

void Rewriter::wrapEmitted(int start, const QString &function)
{
    m_out.insert(m_outPos[start], u' ' + function + u'(');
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
    const QString op = t.isOp("!=") || t.isOp("^=") ? QStringLiteral("<>") : t.text;
    QString rightFunction;
    if (left.kind == ExprType::Text && right.isNumeric())
        wrapEmitted(start, QStringLiteral("ora_to_number"));
    else if (right.kind == ExprType::Text && left.isNumeric())
        rightFunction = QStringLiteral("ora_to_number");
    else if (left.kind == ExprType::Text && right.isDateLike())
        wrapEmitted(start, QStringLiteral("veld_text_date"));
    else if (right.kind == ExprType::Text && left.isDateLike())
        rightFunction = QStringLiteral("veld_text_date");
    const QString exact =
        left.kind == ExprType::Number && right.kind == ExprType::Number ? numberOperatorFunction(op) : QString();
    if (!exact.isEmpty()) {
        m_out.insert(m_outPos[start], u' ' + exact + u'(');
        m_out += u',';
        m_after[end] += QStringLiteral(") %1 0").arg(op);
    } else {
        m_out += u' ' + op;
    }
    if (!rightFunction.isEmpty()) {
        m_out += u' ' + rightFunction + u'(';
        m_diffClose[end]++;
    }
    closeWrappers(i, i);
    ++i;
    return true;
}

bool Rewriter::emitArithmetic(int &i, int to)
{
    const Token &t = m_t[i];
    if (!(t.isOp("+") || t.isOp("-") || t.isOp("*")) || operatorLevel(i) < 0 || i + 1 >= to)
        return false;
    const int level = operatorLevel(i);
    const int start = operandBegin(i, level);
    const int end = operandFinish(i, to, level);
    if (start >= i || end <= i || !emitted(start))
        return false;
    const ExprType left = typeOf(start, i);
    const ExprType right = typeOf(i + 1, end + 1);
    // Text in arithmetic is read as a number.
    if (left.kind == ExprType::Text)
        wrapEmitted(start, QStringLiteral("ora_to_number"));
    const QString exact =
        left.kind == ExprType::Number && right.kind == ExprType::Number ? numberOperatorFunction(t.text) : QString();
    if (!exact.isEmpty()) {
        m_out.insert(m_outPos[start], u' ' + exact + u'(');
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

void Rewriter::convertConcatOperand(int i)
{
    const auto operand = m_concatOperands.constFind(i);
    if (operand == m_concatOperands.constEnd())
        return;
    const ExprType type = typeOf(i, *operand + 1);
    if (type.isDateLike())
        m_out += QStringLiteral(" ora_to_char_date(");
    else if (type.kind == ExprType::Number)
        m_out += QStringLiteral(" ora_to_char(");
    else
        return;
    m_convertClose[*operand]++;
}

} // namespace veld::engine
