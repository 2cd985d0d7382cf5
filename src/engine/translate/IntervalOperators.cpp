#include "engine/translate/IntervalOperators.h"

#include <QStringList>

namespace veld::engine
{

QString yearMonthOperatorFunction(const ExprType &left, const QString &op, const ExprType &right)
{
    const bool l = left.kind == ExprType::YearMonth, r = right.kind == ExprType::YearMonth;
    if (!l && !r)
        return {};
    const ExprType &other = l ? right : left;
    const bool plus = op == QLatin1String("+");
    if (plus || op == QLatin1String("-")) {
        if (left.isDateLike())
            return plus ? QStringLiteral("ora_date_add_ym") : QStringLiteral("ora_date_sub_ym");
        if (right.isDateLike())
            return plus ? QStringLiteral("ora_ym_add_date") : QString();
        // An operand of unknown type (an inline view's column, a bind
        // variable) may be a date or an interval: chosen per row. Any other
        // type is refused by the interval functions (ORA-00932).
        if (!other.known())
            return plus ? QStringLiteral("ora_ym_plus") : QStringLiteral("ora_ym_minus");
        return plus ? QStringLiteral("ora_ym_add") : QStringLiteral("ora_ym_sub");
    }
    if (op == QLatin1String("*"))
        return l ? QStringLiteral("ora_ym_mul") : QStringLiteral("ora_num_mul_ym");
    if (op == QLatin1String("/"))
        return QStringLiteral("ora_ym_div");
    static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    return comparisons.contains(op) ? QStringLiteral("ora_ym_cmp") : QString();
}

} // namespace veld::engine
