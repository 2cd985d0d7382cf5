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

// 1 for + - ||, 2 for * /, 0 for other tokens.
int precedence(const QVector<Token> &t, int k)
{
    if (t[k].kind != Token::Op)
        return 0;
    if (t[k].isOp("*") || t[k].isOp("/"))
        return 2;
    if (t[k].isOp("||") || t[k].isOp("+") || (t[k].isOp("-") && !isUnaryMinus(t, k)))
        return k > 0 && t[k - 1].kind == Token::Op && !t[k - 1].isOp(")") ? 0 : 1;
    return 0;
}

} // namespace

bool Rewriter::operandBoundary(int k) const
{
    const Token &t = m_t[k];
    if (t.kind == Token::Op)
        return t.isOp(",") || t.isOp(";") || isComparison(t);
    return t.kind == Token::Word && rewriterClauseWords().contains(t.text) && !t.is("NULL") && !t.is("CASE") &&
           !t.is("END");
}

int Rewriter::operandBegin(int op, int weakest) const
{
    int k = op - 1;
    for (; k >= 0; --k) {
        const Token &t = m_t[k];
        if (t.isOp(")")) {
            k = m_match[k];
            continue;
        }
        if (t.is("END")) {
            int depth = 0;
            for (; k >= 0; --k) {
                if (m_t[k].isOp(")"))
                    k = m_match[k];
                else if (m_t[k].is("END"))
                    ++depth;
                else if (m_t[k].is("CASE") && --depth == 0)
                    break;
            }
            continue;
        }
        if (t.isOp("(") || operandBoundary(k))
            break;
        const int p = precedence(m_t, k);
        if (p != 0 && p < weakest)
            break;
    }
    return k + 1;
}

int Rewriter::operandFinish(int op, int to, int weakest) const
{
    int k = op + 1;
    // A sign right after the operator belongs to the operand.
    while (k < to && (m_t[k].isOp("-") || m_t[k].isOp("+")))
        ++k;
    for (; k < to; ++k) {
        const int skipped = skipGroup(k, to);
        if (skipped != k) {
            k = skipped;
            continue;
        }
        const Token &t = m_t[k];
        if (t.isOp(")") || operandBoundary(k))
            break;
        const int p = precedence(m_t, k);
        if (p != 0 && p <= weakest && k > op + 1)
            break;
    }
    return k - 1;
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
    const QString exact = left.kind == ExprType::Number && right.kind == ExprType::Number
                              ? numberOperatorFunction(op)
                              : yearMonthOperatorFunction(left, op, right);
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
    if (!(t.isOp("+") || t.isOp("-") || t.isOp("*")) || precedence(m_t, i) == 0 || i + 1 >= to)
        return false;
    const int weakest = precedence(m_t, i);
    const int start = operandBegin(i, weakest);
    const int end = operandFinish(i, to, weakest);
    if (start >= i || end <= i || !emitted(start))
        return false;
    const ExprType left = typeOf(start, i);
    const ExprType right = typeOf(i + 1, end + 1);
    // Text in arithmetic is read as a number.
    if (left.kind == ExprType::Text)
        wrapEmitted(start, QStringLiteral("ora_to_number"));
    const QString exact = left.kind == ExprType::Number && right.kind == ExprType::Number
                              ? numberOperatorFunction(t.text)
                              : yearMonthOperatorFunction(left, t.text, right);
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
