#pragma once
// Statements that stand for several plain ones, run in order as one unit.
// MERGE: the UPDATE of the matched rows, the INSERT of the source rows that
// match none, then the DELETE of updated rows that its DELETE WHERE names.

#include "engine/translate/Lexer.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace veld::engine
{

// The statements of MERGE `sql`; throws DbError for what Oracle refuses
// (ORA-38104 for an updated column of the ON condition) and for forms the
// engine does not take.
QStringList mergeStatements(const QString &sql, const QVector<Token> &tokens);

// INSERT ALL / INSERT FIRST as one INSERT ... SELECT per INTO, each reading
// the source query with the rows its WHEN gives it.
QStringList multiTableInsertStatements(const QString &sql, const QVector<Token> &tokens);

} // namespace veld::engine
