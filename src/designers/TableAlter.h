#pragma once
// The table alteration screen's decisions: its column rows, the statements
// that add and drop columns and drop constraints, and the order in which the
// pending changes are applied.

#include "designers/ColumnAttribute.h"
#include "startup/ObjectNames.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace veld
{

struct TableDefinition;
struct ColumnDefinition;
struct ConstraintEntry;

inline const QString kAlterAdded = QStringLiteral("追加");
inline const QString kAlterDropped = QStringLiteral("削除");

// One row of the column list: nine cells (change mark, name, type, size,
// primary key, NULL, DEFAULT, unique, referenced table).
using AlterRow = QStringList;

// The row of an existing column; its default as one line.
AlterRow AlterRowFromColumn(const ColumnDefinition &column);
// The row of a column added on the screen.
AlterRow AlterRowFromAttributes(const ColumnAttributes &attributes);
// The six ColumnAttributeText fields of a row (cells 1, 2, 3, 5, 6, 7).
ColumnAttributes AlterRowAttributes(const AlterRow &row);
// The index of the row (other than `except`) named `name`, trimmed and
// ignoring case; -1 when none.
int FindAlterRow(const std::vector<AlterRow> &rows, const QString &name, int except = -1);

// "Type TAB Name (filled to 30 bytes) TAB Columns".
QString ConstraintListLine(const ConstraintEntry &entry);

// "ALTER TABLE "OWNER"."NAME" ", the table exactly as the catalogue names it.
QString AlterStatementHead(const ObjectId &table);
// A column the catalogue named is dropped by its exact name.
QString AlterDropColumnStatement(const ObjectId &table, const QString &exactColumnName);
QString AlterAddColumnStatement(const ObjectId &table, const AlterRow &row);
// "P": DROP PRIMARY KEY; "U": DROP UNIQUE over the exact column names; every
// other type: DROP CONSTRAINT with the exact name quoted. " CASCADE" added
// when asked.
QString AlterDropConstraintStatement(const ObjectId &table, const ConstraintEntry &entry,
                                     const QStringList &exactColumns, bool cascade);

// The checks before applying: the warning to show, or "" when there is work.
QString AlterApplyRefusal(const std::vector<AlterRow> &rows);

// Applies the pending changes: drops from the last row up (removing each
// dropped row, stopping at the first failure), then additions from the first
// row down (clearing each mark, stopping at the first failure). `execute` runs
// one statement and reports success. Returns whether the last statement run
// succeeded.
bool ApplyAlterRows(const ObjectId &table, std::vector<AlterRow> &rows,
                    const std::function<bool(const QString &)> &execute);

} // namespace veld
