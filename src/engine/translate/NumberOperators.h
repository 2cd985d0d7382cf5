#pragma once
// Where exact decimal arithmetic plugs into the translator: the SQLite
// function that carries out an operator on two NUMBER operands.

#include <QString>

namespace veld::engine
{

// The function for `op`, or an empty string to leave the operator to SQLite.
//   "+", "-", "*", "/": name(a, b) is the result;
//   "=", "<>", "<", ">", "<=", ">=": name(a, b) is -1, 0 or 1 (NULL when
//   either is NULL), and the translation reads  name(a, b) <op> 0.
// Operands come in the NUMBER storage forms (INTEGER, REAL, or TEXT holding
// an exact decimal); text compared with a number is converted before.
QString numberOperatorFunction(const QString &op);

} // namespace veld::engine
