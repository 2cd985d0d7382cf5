#pragma once
// INSERT, UPDATE and DELETE through a view, as Oracle allows them on a view
// that reads one table without grouping, DISTINCT or set operators: the
// statement is rewritten against the table, view columns replaced by what
// they stand for and the view's WHERE added to the rows it may touch.

#include "engine/translate/Lexer.h"

#include <QString>
#include <QVector>

namespace veld::engine
{

class Engine;

// The statement against the view's table, or a null string when its target
// is not a view. Throws ORA-01732 for a view that cannot take the statement,
// ORA-01733 for a column that is not a plain column of the table, ORA-42399
// for a view made WITH READ ONLY.
QString rewriteViewDml(Engine &engine, const QString &sql, const QVector<Token> &tokens);

} // namespace veld::engine
