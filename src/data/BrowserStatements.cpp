#include "data/BrowserStatements.h"

#include "data/ConditionText.h"
#include "data/RowStatements.h"
#include "startup/SqlTraceLog.h"
#include "util/Paths.h"

namespace veld
{
namespace
{
const QString kCrLf = QStringLiteral("\r\n");
}

QString BrowserBaseQuery(const ObjectId &table, bool withRowId)
{
    return QStringLiteral("SELECT ") + RowSelectList(table, withRowId) + kCrLf + QStringLiteral("  FROM ") +
           QuoteObjectId(table);
}

QString BrowserBaseCountQuery(const ObjectId &table)
{
    return QStringLiteral("SELECT COUNT(*)") + kCrLf + QStringLiteral("  FROM ") + QuoteObjectId(table);
}

SearchStatements BuildSearchStatements(const ObjectId &table, bool withRowId, const QString &conditionText,
                                       bool orderByKey, const QString &primaryKeyColumnList)
{
    SearchStatements s{BrowserBaseQuery(table, withRowId), BrowserBaseCountQuery(table)};
    if (ConditionInUse(conditionText)) {
        const ConditionParts parts = SplitOrderClause(conditionText);
        const QString condition = TidyConditionPart(parts.condition);
        const QString tail = TidyConditionPart(parts.tail);
        if (!condition.isEmpty()) {
            s.rowQuery += kCrLf + QStringLiteral(" WHERE ") + condition;
            s.countQuery += kCrLf + QStringLiteral(" WHERE ") + condition;
        }
        if (!tail.isEmpty())
            s.rowQuery += kCrLf + tail;
    }
    if (orderByKey)
        s.rowQuery += kCrLf + QStringLiteral(" ORDER BY ") + primaryKeyColumnList;
    return s;
}

QString RowCountQuestion(qint64 rows)
{
    const QString slow = QStringLiteral("かなり時間がかかる可能性がありますが検索しますか？");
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
    return ConditionFileFolder(whereFileFolder, connectionLabel) + paths::safeFileName(table.displayText()) +
           QStringLiteral(".WHERE");
}

} // namespace veld
