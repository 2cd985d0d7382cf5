// Arithmetic and comparisons of NUMBER operands, written as the engine's exact
// decimal functions (ExactNumberFunctions.cpp): SQLite's own operators work
// in binary doubles, so 0.1 + 0.2 would not be 0.3 and digits beyond 15
// would be lost. Only operands both typed NUMBER are rewritten; dates, binary
// floating point and operands of unknown type keep SQLite's operators.
//
// = and <> stay SQLite's: every number has exactly one storage form, so
// equal numbers are equal as stored, and an index still serves them. < > <=
// >= go through ora_num_cmp, since SQLite orders every number kept as exact
// text (more than 15 digits) after all INTEGER and REAL values.

#include "engine/session/Engine.h"
#include "engine/translate/Rewriter.h"

namespace veld::engine
{
namespace
{

bool isAdditive(const Token &t)
{
    return t.isOp("+") || t.isOp("-");
}

bool isRangeComparison(const Token &t)
{
    return t.isOp("<") || t.isOp(">") || t.isOp("<=") || t.isOp(">=");
}

} // namespace

bool Rewriter::emitNumberOperator(int &i, int to)
{
    const Token &t = m_t[i];
    const bool comparison = isRangeComparison(t);
    const bool unary = isUnaryMinus(m_t, i);
    if (!(comparison || isAdditive(t) || t.isOp("*")) || (isAdditive(t) && !unary && i == 0) ||
        !m_engine.hasFunction(QStringLiteral("ora_num_add")))
        return false;
    if (i + 1 >= to || m_t[i + 1].is("ANY") || m_t[i + 1].is("ALL") || m_t[i + 1].is("SOME"))
        return false;
    if (unary) {
        // A literal keeps its sign itself (an index can still serve it).
        const int right = primaryEnd(i + 1, to);
        if (m_t[i + 1].kind == Token::Number || right >= to || typeOf(i + 1, right + 1).kind != ExprType::Number)
            return false;
        m_out += QStringLiteral(" ora_num_neg(");
        m_diffClose[right]++;
        ++i;
        return true;
    }
    if (t.isOp("+") && isUnaryMinus(m_t, i - 1))
        return false;
    // Operands: a comparison takes whole sums; + and - the sum before and the
    // product after; * the product before and the factor after.
    const int level = comparison ? 0 : operatorLevel(i);
    const int left = operandBegin(i, level);
    const int right = operandFinish(i, to, level);
    if (left < 0 || left >= i || right <= i || right >= to || !emitted(left))
        return false;
    if (typeOf(left, i).kind != ExprType::Number || typeOf(i + 1, right + 1).kind != ExprType::Number)
        return false;
    const int at = insertionPoint(left, i);
    if (comparison) {
        m_out.insert(at, QStringLiteral(" ora_num_cmp("));
        m_after[right] += QStringLiteral(") ") + t.text + QStringLiteral(" 0");
    } else {
        m_out.insert(at, t.isOp("*")   ? QStringLiteral(" ora_num_mul(")
                         : t.isOp("+") ? QStringLiteral(" ora_num_add(")
                                       : QStringLiteral(" ora_num_sub("));
        m_diffClose[right]++;
    }
    m_out += u',';
    closeWrappers(i, i);
    ++i;
    return true;
}

bool Rewriter::shortNumber(int from, int to)
{
    if (to == from + 1 && m_t[from].kind == Token::Number) {
        int digits = 0;
        for (QChar c : m_t[from].text)
            digits += c.isDigit() ? 1 : 0;
        return digits <= 15;
    }
    const bool column = to == from + 1 || (to == from + 3 && m_t[from + 1].isOp("."));
    if (!column || !m_t[to - 1].isName())
        return false;
    const int precision = numberPrecision(to == from + 1 ? QString() : m_t[from].text, m_t[to - 1].text);
    return precision >= 1 && precision <= 15;
}

bool Rewriter::formBetween(int &i, int to)
{
    // x [NOT] BETWEEN a AND b on NUMBER operands compares their sort keys
    // (ora_num_key), unless every operand is known to stay within 15 digits.
    const bool negated = i >= 2 && m_t[i - 1].is("NOT");
    const int leftEnd = negated ? i - 2 : i - 1;
    if (leftEnd < 0 || !m_engine.hasFunction(QStringLiteral("ora_num_key")))
        return false;
    const int left = operandBegin(leftEnd + 1, 1);
    int andAt = i + 1;
    while (andAt < to && !m_t[andAt].is("AND"))
        andAt = skipGroup(andAt, to) + 1;
    if (left < 0 || left > leftEnd || !emitted(left) || andAt + 1 >= to || andAt == i + 1)
        return false;
    const int highEnd = operandFinish(andAt, to, 1);
    if (highEnd < andAt + 1 || highEnd >= to)
        return false;
    if (typeOf(left, leftEnd + 1).kind != ExprType::Number || typeOf(i + 1, andAt).kind != ExprType::Number ||
        typeOf(andAt + 1, highEnd + 1).kind != ExprType::Number)
        return false;
    if (shortNumber(left, leftEnd + 1) && shortNumber(i + 1, andAt) && shortNumber(andAt + 1, highEnd + 1))
        return false;
    const int leftClose = negated ? m_outPos[i - 1] : int(m_out.size());
    if (leftClose < insertionPoint(left, leftEnd + 1) || leftClose > m_out.size())
        return false;
    const QString low = emitRange(i + 1, andAt);
    const QString high = emitRange(andAt + 1, highEnd + 1);
    m_out.insert(leftClose, u')');
    m_out.insert(insertionPoint(left, leftEnd + 1), QStringLiteral(" ora_num_key("));
    m_out += QStringLiteral(" BETWEEN ora_num_key(%1) AND ora_num_key(%2)").arg(low, high);
    closeWrappers(highEnd, highEnd);
    i = highEnd + 1;
    return true;
}

} // namespace veld::engine
