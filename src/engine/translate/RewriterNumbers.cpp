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

} // namespace veld::engine
