#pragma once
// One table row between the data browser and the record editor, and the
// statements that read and change it. Values travel as fetched (exact decimal
// text for numbers, dates to the second), never through their display form.

#include "ddl/TableDefinition.h"
#include "startup/DatabaseSession.h"
#include "startup/ObjectNames.h"

#include <QStringList>

#include <vector>

namespace veld
{

// A row as a query read it: one value per column of the definition, and the
// row's ROWID when the query read one ("" otherwise).
struct DataRow {
    std::vector<Value> values;
    QString rowId;
};

// The text a list cell shows: "未対応" for a column of DataClass 0, "NULL" for
// a null value, a date as "yyyy/mm/dd" at midnight and "yyyy/mm/dd hh:mm:ss"
// otherwise, any other value as delivered; U+301C shown as U+FF5E.
QString ListCellText(const ColumnDefinition &column, const Value &value);
QStringList ListRowTexts(const std::vector<ColumnDefinition> &columns, const DataRow &row);

// Reads the current row of a result set whose fields are the ROWID when
// `withRowId`, then the definition's columns in order (fields beyond them,
// such as a column added since the definition was read, are left alone).
DataRow ReadDataRow(FieldCollection &fields, int columnCount, bool withRowId);

// A value in VALUES and SET: NULL; a text quoted with inner quotes doubled;
// a date through TO_DATE with the mask 'YYYY-MM-DD HH24:MI:SS'; a number as
// its exact decimal text (a value that is no number is quoted, so it cannot
// change the statement).
QString ValueLiteral(const ColumnDefinition &column, const Value &value);
// " = " + literal, or `nullForm` for a null value.
QString ValueComparison(const ColumnDefinition &column, const Value &value,
                        const QString &nullForm = QStringLiteral(" IS NULL"));

// The columns that identify a row: the primary-key columns when the table has
// a primary key; otherwise every column that holds a comparable value
// (DataClass 0 columns, such as LOBs and LONG, are left out).
std::vector<int> KeyColumns(const TableDefinition &definition);

// The row condition: " WHERE ROWID = '...'" when `rowId` is set; otherwise
// " WHERE " + C + comparison for the first key column and CR LF + "   AND " +
// C + comparison for every further one. "" when there is nothing to compare.
QString BuildRowCondition(const TableDefinition &definition, const std::vector<Value> &values, const QString &rowId,
                          const QString &nullForm = QStringLiteral(" IS NULL"));

// The select list of a query that reads rows to be changed later: the ROWID
// first when `withRowId` (so that its place never depends on the number of
// columns), then "*" (qualified by the table's name alone after the ROWID, as
// the unaliased table allows). Without `readLargeObjects` the columns are
// named one by one with NULL in place of their large objects
// (SelectListWithoutLargeObjects) when the table has any.
QString RowSelectList(const ObjectId &table, const std::vector<ColumnDefinition> &columns, bool withRowId,
                      bool readLargeObjects);

// "SELECT ..." CR LF "  FROM " Q CR LF + the row condition (nulls compared
// with " Is Null"); "" when the condition is empty. The one row is read whole,
// large objects included.
QString BuildFetchStatement(const ObjectId &table, const TableDefinition &definition, const DataRow &row,
                            bool withRowId);

QString BuildInsertStatement(const ObjectId &table, const QStringList &literals);
// `assignments` are "C = literal" texts in column order.
QString BuildUpdateStatement(const ObjectId &table, const QStringList &assignments, const QString &rowCondition);
QString BuildDeleteStatement(const ObjectId &table, const QString &rowCondition);

} // namespace veld
