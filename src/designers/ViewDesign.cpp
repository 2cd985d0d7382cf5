/*
 * Builds the texts of the view designer: its table list items, the proposed SELECT and the CREATE
 * VIEW statement. Column items from BuildViewFieldItems feed ViewJoinConditions, which pairs items
 * with equal column parts. ProposeViewQuery then puts those pairs after WHERE.
 */
#include "designers/ViewDesign.h"

#include "ddl/TableDefinition.h"
#include "startup/ObjectNames.h"

namespace veld
{
namespace
{

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString ViewTableItemText(const ViewTableItem &item)
{
    // Round trip with ParseViewTableItem: {"EMP", "E"} gives "EMP\tE", which parses back by
    // splitting at the first TAB.
    return item.alias.isEmpty() ? item.name : item.name + u'\t' + item.alias;
}

ViewTableItem ParseViewTableItem(const QString &text)
{
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0)
        return {text, QString()};
    return {text.left(tab), text.mid(tab + 1)};
}

QString CleanViewAlias(const QString &typed)
{
    QString alias = typed;
    // Quotes and brackets are dropped before trimming, so ' "E" ' becomes "E".
    alias.remove(u'"').remove(u'[').remove(u']');
    return alias.trimmed();
}

QString ViewStatementHead(const QString &viewName)
{
    return QStringLiteral("CREATE VIEW ") + QuoteIdentifier(viewName) + QStringLiteral(" AS");
}

QStringList BuildViewFieldItems(AppState &state, const std::vector<ViewTableItem> &items)
{
    QStringList fields;
    for (const ViewTableItem &item : items)
        if (item.checked)
            fields << ListQualifiedColumnNames(state, item.name, item.alias);
    return fields;
}

QString ViewJoinConditions(const QStringList &fieldItems)
{
    auto columnPart = [](const QString &item) {
        // Takes the part after the last dot. An item with no dot gives "" and is never paired.
        const qsizetype dot = item.lastIndexOf(u'.');
        return dot < 0 ? QString() : item.mid(dot + 1);
    };
    QString text;
    for (qsizetype i = 0; i < fieldItems.size(); ++i) {
        const QString column = columnPart(fieldItems[i]);
        if (column.isEmpty())
            continue;
        // Every later item is compared, case-sensitively. So three items ending ".ID" give three
        // lines: 1 = 2, 1 = 3 and 2 = 3.
        for (qsizetype j = i + 1; j < fieldItems.size(); ++j)
            if (columnPart(fieldItems[j]) == column)
                text += (text.isEmpty() ? QString() : QStringLiteral("   AND ")) + fieldItems[i] +
                        QStringLiteral(" = ") + fieldItems[j] + kCrLf;
    }
    return text;
}

QString ProposeViewQuery(const std::vector<ViewTableItem> &items, const QStringList &fieldItems)
{
    QString from;
    for (const ViewTableItem &item : items) {
        if (!item.checked)
            continue;
        if (!from.isEmpty())
            from += QStringLiteral(",") + kCrLf + QString(7, u' ');
        from += QuoteIdentifier(item.name);
        if (!item.alias.isEmpty())
            from += u' ' + QuoteIdentifier(item.alias);
    }
    // With no equal column parts, the text ends at " WHERE ".
    return QStringLiteral("SELECT *") + kCrLf + QStringLiteral("  FROM ") + from + kCrLf + QStringLiteral(" WHERE ") +
           ViewJoinConditions(fieldItems);
}

bool ViewQueryIsBlank(const QString &query)
{
    // Only CR LF pairs and blanks are removed, so a lone LF or a TAB counts as content.
    return QString(query).remove(kCrLf).remove(u' ').isEmpty();
}

QString BuildCreateViewStatement(const QString &head, const QString &query)
{
    return head + kCrLf + query;
}

} // namespace veld
