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

// UPDATE or DELETE (tokens `t`) through a view that joins tables, as a
// statement on its one key-preserved table; a null string when the view is
// not such a join. `k` is the token after the view's name in the statement.
// Throws ORA-01776 for changes to two tables, ORA-01779 (update) or ORA-01752
// (delete) when no table the statement changes is key-preserved.
QString rewriteJoinViewDml(Engine &engine, const QString &sql, const QVector<Token> &t, qint64 viewId,
                           const QString &viewName, int k);

} // namespace veld::engine
