#pragma once
// The CREATE TABLE script of one table, rebuilt from its loaded definition:
// the statement with its column lines and key constraints, then the table and
// column comments, each statement followed by a "/" line. CR LF line ends.

#include "ddl/TableDefinition.h"

namespace veld
{

// Needs LoadTableDefinition for the same table just before; reloads the
// column defaults and reads the columns' catalogue types itself. On failure
// (no columns) shows the error and returns the one-line failure comment.
QString BuildCreateTableScript(AppState &state, const ObjectId &table);
// For OWNER.NAME text, split as typed names are; the failure comment shows the text as passed.

// The script text of a loaded definition; widths are counted in CP932 bytes.
// `definition.Columns` must not be empty.
QString FormatCreateTableScript(const TableDefinition &definition, const ObjectId &table);

// A column's type as the script writes it (lower case, with its size):
// from the catalogue's type description when it was read, so that the
// script creates the same type (nvarchar2(10), varchar2(10 char),
// timestamp(3) with time zone, float(63), ...); otherwise from the result
// set's type code.
QString ColumnTypeText(const ColumnDefinition &column);

// The identity clause of an identity column: GENERATED ALWAYS (or BY DEFAULT
// [ON NULL]) AS IDENTITY with the options that differ from a new sequence's
// (START WITH and INCREMENT BY always).
QString IdentityClause(const CatalogColumnType &type);

// The line written in place of a script that could not be built, CR LF included.
QString CreateTableFailureComment(const QString &displayName);

} // namespace veld
