#pragma once
// What the data browser runs and writes: its queries, the count question and
// the path of a table's condition file.

#include "startup/ObjectNames.h"

#include <QString>

namespace veld
{

// The list stops after this many rows; the question asked from 10,000 rows
// on tells the user so.
inline constexpr int kMaxListedRows = 9999;

// "SELECT *" (or the columns and the ROWID, see RowSelectList) CR LF "  FROM " Q.
QString BrowserBaseQuery(const ObjectId &table, bool withRowId);
// "SELECT COUNT(*)" CR LF "  FROM " Q.
QString BrowserBaseCountQuery(const ObjectId &table);

struct SearchStatements {
    QString rowQuery;
    QString countQuery;
};

// The statements of a search. `conditionText` is the condition box's text,
// used only when ConditionInUse; it is split at its ORDER part
// (SplitOrderClause) and both parts tidied. With `orderByKey` the key order
// " ORDER BY " + `primaryKeyColumnList` follows on its own line.
SearchStatements BuildSearchStatements(const ObjectId &table, bool withRowId, const QString &conditionText,
                                       bool orderByKey, const QString &primaryKeyColumnList);

// The question to ask before listing `rows` rows; "" when none is needed.
QString RowCountQuestion(qint64 rows);

// The condition file of a table: the condition folder, the connection's
// folder and the table's display name with ".WHERE", both names made safe as
// file names. `folder` ends with the separator.
QString ConditionFileFolder(const QString &whereFileFolder, const QString &connectionLabel);
QString ConditionFilePath(const QString &whereFileFolder, const QString &connectionLabel, const ObjectId &table);

} // namespace veld
