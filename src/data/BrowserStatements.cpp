/*
 * Builds the SQL text for browsing a table: a row query and a count query that share one WHERE
 * clause, an optional ORDER BY, the warning asked before fetching many rows, and the path of a
 * table's saved condition file. Each clause starts on a new line joined with CRLF.
 */
#include "data/BrowserStatements.h"

#include "data/RowStatements.h"
#include "startup/ConditionText.h"
#include "startup/SqlTraceLog.h"
#include "util/Paths.h"

namespace veld
{
namespace
{
const QString kCrLf = QStringLiteral("\r\n");
}

QString BrowserBaseQuery(const ObjectId &table, const QString &selectList)
{
    return QStringLiteral("SELECT ") + selectList + kCrLf + QStringLiteral("  FROM ") + QuoteObjectId(table);
}

QString BrowserBaseCountQuery(const ObjectId &table)
{
    return QStringLiteral("SELECT COUNT(*)") + kCrLf + QStringLiteral("  FROM ") + QuoteObjectId(table);
}

SearchStatements BuildSearchStatements(const ObjectId &table, const TableDefinition &definition, bool byRowId,
                                       const QString &conditionText, bool orderByKey)
{
    const QString &primaryKeyColumnList = definition.PrimaryKeyColumnList;
    // The condition text yields a filter part and an order part, used separately below.
    const ConditionClauses clauses = BuildConditionClauses(conditionText, {});
    // Both parts are searched, since a set operator may follow the order text as well as the
    // filter.
    const QString op = FindSetOperator(clauses.condition + kCrLf + clauses.order);
    SearchStatements s{BrowserBaseQuery(table, RowSelectList(table, definition.Columns, byRowId, !op.isEmpty())),
                       BrowserBaseCountQuery(table),
                       {}};
    // Under ROWID identification a set operator is refused: both queries come back empty along
    // with the message for the user.
    if (byRowId) {
        if (!op.isEmpty()) {
            s.refusal = QStringLiteral("主キーのないテーブルは ROWID で行を識別するため、条件に ") + op +
                        QStringLiteral(" などの集合演算子は使用できません。");
            s.rowQuery.clear();
            s.countQuery.clear();
            return s;
        }
    }
    if (!clauses.condition.isEmpty()) {
        s.rowQuery += kCrLf + QStringLiteral(" WHERE ") + clauses.condition;
        // The count query gets the same filter so its number matches the rows, but no ORDER BY,
        // which would not change the count.
        s.countQuery += kCrLf + QStringLiteral(" WHERE ") + clauses.condition;
    }
    // With orderByKey, a user order is extended with the key columns; without any user order, the
    // key columns alone become the order.
    if (!clauses.order.isEmpty())
        s.rowQuery += kCrLf + (orderByKey ? AddKeyOrder(clauses.order, primaryKeyColumnList) : clauses.order);
    else if (orderByKey)
        s.rowQuery += kCrLf + QStringLiteral(" ORDER BY ") + primaryKeyColumnList;
    return s;
}

QString RowCountQuestion(qint64 rows)
{
    const QString slow = QStringLiteral("かなり時間がかかる可能性がありますが検索しますか？");
    // For 1,500 rows the shorter 1,000 warning is returned; from 10,000 on the note that later
    // rows are not listed is added; below 1,000 the text is empty.
    if (rows >= 10000)
        return QStringLiteral("データ件数が10,000件を超えています！") + kCrLf + slow + kCrLf + kCrLf +
               QStringLiteral("(10,000件目以降のデータはリストに表示されません)");
    if (rows >= 1000)
        return QStringLiteral("データ件数が1,000件を超えています！") + kCrLf + slow;
    return {};
}

QString ConditionFileFolder(const QString &whereFileFolder, const QString &connectionLabel)
{
    return paths::withTrailingSeparator(paths::join(whereFileFolder, ConnectionFolderName(connectionLabel)));
}

QString ConditionFilePath(const QString &whereFileFolder, const QString &connectionLabel, const ObjectId &table)
{
    // The table's display text is made usable as a file name and given the .WHERE extension inside
    // its connection's folder.
    return ConditionFileFolder(whereFileFolder, connectionLabel) + paths::safeFileName(table.displayText()) +
           QStringLiteral(".WHERE");
}

} // namespace veld
