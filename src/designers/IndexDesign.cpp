/*
 * Reads and writes the index designer's order-prefixed items and builds the CREATE INDEX text; the
 * first character of an item alone decides its order.
 */
#include "designers/IndexDesign.h"

#include "util/Cp932.h"

namespace veld
{

QString ToggleIndexOrder(const QString &item)
{
    QString toggled = item;
    if (!toggled.isEmpty())
        toggled[0] = toggled[0] == u'昇' ? u'降' : u'昇';
    return toggled;
}

IndexColumn IndexColumnOfItem(const QString &item)
{
    // mid(3) drops the three-character prefix; any item not starting with 昇 counts as descending.
    return {item.mid(3), !item.startsWith(u'昇')};
}

std::optional<QString> IndexNameRefusal(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("インデックス名を入力して下さい！");
    // Counted in CP932 bytes, so a full-width character counts two.
    if (cp932::byteLength(trimmed) > 30)
        return QStringLiteral("インデックス名が長すぎます！(最大30バイト)");
    return std::nullopt;
}

QString BuildCreateIndexStatement(const QString &indexName, const ObjectId &table,
                                  const std::vector<IndexColumn> &columns, bool unique)
{
    QString list;
    for (const IndexColumn &c : columns) {
        if (!list.isEmpty())
            list += QStringLiteral(", ");
        // Column names are quoted exactly as the catalogue gives them, while the index name is
        // upper-cased first.
        list += QuoteExactIdentifier(c.name) + (c.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    return (unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ")) +
           QuoteIdentifier(indexName.trimmed().toUpper()) + QStringLiteral("\r\nON ") + QuoteObjectId(table) + u'(' +
           list + u')';
}

} // namespace veld
