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

bool isMultiplicative(const Token &t)
{
    return t.isOp("*") || t.isOp("/");
}

bool isRangeComparison(const Token &t)
{
    return t.isOp("<") || t.isOp(">") || t.isOp("<=") || t.isOp(">=");
}

} // namespace

int Rewriter::arithmeticStart(int j, bool additive) const
{
    int s = operandStart(j);
    while (s > 0) {
        const int k = s - 1;
        if (isUnaryMinus(m_t, k)) {
            s = k;
            continue;
        }
        if (k == 0 || !(isMultiplicative(m_t[k]) || (additive && isAdditive(m_t[k]))))
            break;
        s = operandStart(k - 1);
    }
    return s;
}

int Rewriter::arithmeticEnd(int j, bool additive) const
{
    const int n = int(m_t.size());
    int e = operandEnd(j);
    while (e + 2 < n && (isMultiplicative(m_t[e + 1]) || (additive && isAdditive(m_t[e + 1]))))
        e = operandEnd(e + 2);
    return e;
}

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
        const int right = operandEnd(i + 1);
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
    const bool additiveLeft = comparison || isAdditive(t);
    const int left = arithmeticStart(i - 1, additiveLeft);
    const int right = t.isOp("*") ? operandEnd(i + 1) : arithmeticEnd(i + 1, comparison);
    if (left < 0 || left >= i || right <= i || right >= to || m_outGen[left] != m_gen || m_outPos[left] < 0 ||
        m_outPos[left] > m_out.size())
        return false;
    // || binds as + and - do: leave mixed text expressions to the other rules.
    if ((left > 0 && m_t[left - 1].isOp("||")) || (right + 1 < to && m_t[right + 1].isOp("||")))
        return false;
    if (typeOf(left, i).kind != ExprType::Number || typeOf(i + 1, right + 1).kind != ExprType::Number)
        return false;
    const int at = m_outPos[left];
    if (comparison) {
        m_out.insert(at, QStringLiteral(" ora_num_cmp("));
        m_compareClose[right] += QStringLiteral(") ") + t.text + QStringLiteral(" 0");
    } else {
        m_out.insert(at, t.isOp("*")   ? QStringLiteral(" ora_num_mul(")
                         : t.isOp("+") ? QStringLiteral(" ora_num_add(")
                                       : QStringLiteral(" ora_num_sub("));
        m_diffClose[right]++;
        // A division that follows takes this product as its left operand.
        m_divisionStart.insert(right, at);
    }
    m_out += u',';
    closeWrappers(i, i);
    ++i;
    return true;
}

} // namespace veld::engine
