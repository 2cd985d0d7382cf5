#pragma once
// The checks Oracle makes on a query's shape before it runs, which SQLite
// would let through with an answer: a select item neither aggregated nor
// grouped (ORA-00979, ORA-00937), a select-list alias used in WHERE, GROUP BY
// or HAVING (ORA-00904), a qualified column of a USING join (ORA-25154), AS
// before a table alias (ORA-00933), an empty select item (ORA-00936), a
// query without FROM (ORA-00923), and NEXTVAL or CURRVAL where a sequence
// value has no single meaning (ORA-02287).

#include "engine/translate/Lexer.h"

#include <QString>
#include <QVector>

namespace veld::engine
{

class Engine;

// Throws the DbError (with the offending token's position) for the first
// refused construct among the statement's tokens [0, to). `match` is
// matchParentheses(tokens).
void checkQueryRules(Engine &engine, const QVector<Token> &tokens, const QVector<int> &match, const QString &schema,
                     int to);

// Throws ORA-02287 when a view's query text uses a sequence value.
void checkViewQueryRules(const QVector<Token> &tokens, int from, int to);

} // namespace veld::engine
