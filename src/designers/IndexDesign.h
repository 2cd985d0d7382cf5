#pragma once
// The statement of the index designer: its column items carry an order
// prefix ("昇順" or "降順" and a full-width blank) before the column name.

#include "startup/ObjectNames.h"

#include <QString>

#include <optional>
#include <vector>

namespace veld
{

inline const QString kAscendingPrefix = QStringLiteral("昇順\u3000");
inline const QString kDescendingPrefix = QStringLiteral("降順\u3000");

// The item with its order switched.
QString ToggleIndexOrder(const QString &item);

struct IndexColumn {
    QString name; // as the catalogue holds it
    bool descending = false;
};
// The column an item names, and its order.
IndexColumn IndexColumnOfItem(const QString &item);

// The refusal of a typed index name (trimmed): empty, or longer than 30 CP932 bytes.
std::optional<QString> IndexNameRefusal(const QString &name);

// "CREATE [UNIQUE ]INDEX " + the name upper-cased and quoted, CR LF, "ON " +
// the table exactly as listed, and the quoted columns with ASC or DESC.
QString BuildCreateIndexStatement(const QString &indexName, const ObjectId &table,
                                  const std::vector<IndexColumn> &columns, bool unique);

} // namespace veld
