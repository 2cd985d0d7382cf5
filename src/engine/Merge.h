#pragma once
// MERGE as the plain statements it stands for, run in order as one unit:
// the UPDATE of the matched rows, the INSERT of the source rows that match
// none, then the DELETE of updated rows that its DELETE WHERE names.

#include "engine/Lexer.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace veld::engine
{

// The statements of MERGE `sql`; throws DbError for what Oracle refuses
// (ORA-38104 for an updated column of the ON condition) and for forms the
// engine does not take.
QStringList mergeStatements(const QString &sql, const QVector<Token> &tokens);

} // namespace veld::engine
