#pragma once
// The statements of the view designer: the items of its table list (a bare
// name, or the name, a TAB and an alias), the proposed query with its join
// conditions on equally named columns, and the CREATE VIEW statement.

#include "startup/AppState.h"

#include <QStringList>

#include <vector>

namespace veld
{

struct ViewTableItem {
    QString name; // as the catalogue holds it
    QString alias;
    bool checked = false;
};

QString ViewTableItemText(const ViewTableItem &item);
ViewTableItem ParseViewTableItem(const QString &text);
// The alias as kept: trimmed, without the characters a quoted name cannot hold.
QString CleanViewAlias(const QString &typed);

// "CREATE VIEW " + the quoted name + " AS".
QString ViewStatementHead(const QString &viewName);

// The column list's items for the ticked tables, in list order: per table its
// quoted name (with its quoted alias), then its columns qualified by the
// alias, or by the name without one.
QStringList BuildViewFieldItems(AppState &state, const std::vector<ViewTableItem> &items);

// "a = b" lines (each with CR LF, all but the first led by "   AND ") for every
// pair of column items with the same column part, in list order.
QString ViewJoinConditions(const QStringList &fieldItems);

// SELECT * over the ticked tables, one per line, and " WHERE " with the joins.
// An alias is quoted as in the column items, so both name the same alias.
QString ProposeViewQuery(const std::vector<ViewTableItem> &items, const QStringList &fieldItems);

// True when the query holds nothing but blanks and line breaks.
bool ViewQueryIsBlank(const QString &query);
// The head, CR LF and the query exactly as typed.
QString BuildCreateViewStatement(const QString &head, const QString &query);

} // namespace veld
