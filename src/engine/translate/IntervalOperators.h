#pragma once
// Where year-month intervals plug into the translator: the function that
// carries out an operator when one operand is an INTERVAL YEAR TO MONTH
// (IntervalFunctions.cpp). SQLite's own operators would read the interval's
// text as a number.

#include "engine/translate/ExpressionTypes.h"

#include <QString>

namespace veld::engine
{

// The function for `left op right`, or an empty string when no operand is a
// year-month interval or the pair has none. As numberOperatorFunction: for
// arithmetic name(a, b) is the result; for a comparison name(a, b) is -1, 0
// or 1 and the translation reads  name(a, b) <op> 0.
QString yearMonthOperatorFunction(const ExprType &left, const QString &op, const ExprType &right);

} // namespace veld::engine
