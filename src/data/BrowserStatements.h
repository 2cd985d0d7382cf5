#pragma once
// What the data browser runs and writes: its queries, the count question and
// the path of a table's condition file.

#include "ddl/TableDefinition.h"
#include "startup/ObjectNames.h"

#include <QString>

namespace veld
{

// The list stops after this many rows; the question asked from 10,000 rows
// on tells the user so.
inline constexpr int kMaxListedRows = 9999;

// "SELECT " + `selectList` (RowSelectList) CR LF "  FROM " Q.
QString BrowserBaseQuery(const ObjectId &table, const QString &selectList);
// "SELECT COUNT(*)" CR LF "  FROM " Q.
QString BrowserBaseCountQuery(const ObjectId &table);

struct SearchStatements {
    QString rowQuery;
    QString countQuery;
    // Why the search cannot run ("" when it can): the statements are then empty.
    QString refusal;
};

// The statements of a search. `conditionText` is the condition box's text,
// used only when ConditionInUse; it is split at its ORDER part
// (SplitOrderClause) and both parts tidied. With `orderByKey` the key order
// " ORDER BY " + PrimaryKeyColumnList follows on its own line, or the key
// columns end the user's own ORDER BY list (AddKeyOrder). A table read by
// ROWID (`byRowId`) refuses a set operator in the condition: the rows it
// would bring in have no ROWID of the table.
// The rows are read without their large objects (RowSelectList), unless the
// condition holds a set operator, whose other query reads whole rows.
SearchStatements BuildSearchStatements(const ObjectId &table, const TableDefinition &definition, bool byRowId,
                                       const QString &conditionText, bool orderByKey);

// The question to ask before listing `rows` rows; "" when none is needed.
QString RowCountQuestion(qint64 rows);

// The condition file of a table: the condition folder, the connection's
// folder and the table's display name with ".WHERE", both names made safe as
// file names. `folder` ends with the separator.
QString ConditionFileFolder(const QString &whereFileFolder, const QString &connectionLabel);
QString ConditionFilePath(const QString &whereFileFolder, const QString &connectionLabel, const ObjectId &table);

} // namespace veld
