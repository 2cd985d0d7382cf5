#pragma once
// The CREATE TABLE script of one table, rebuilt from its loaded definition:
// the statement with its column lines and key constraints, then the table and
// column comments, each statement followed by a "/" line. CR LF line ends.

#include "ddl/TableDefinition.h"

namespace veld
{

// Needs LoadTableDefinition for the same name just before; reloads the column
// defaults itself. On failure (no columns) shows the error and returns the
// one-line failure comment.
QString BuildCreateTableScript(AppState &state, const ObjectId &object);

// The script text of a loaded definition; widths are counted in CP932 bytes.
// `definition.Columns` must not be empty.
QString FormatCreateTableScript(const TableDefinition &definition, const ObjectId &object);

// The line written in place of a script that could not be built, CR LF included.
QString CreateTableFailureComment(const ObjectId &object);

} // namespace veld
