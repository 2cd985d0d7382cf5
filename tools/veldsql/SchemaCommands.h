#pragma once
// The schema commands of veldsql: DESCRIBE and DDL inside scripts, and the
// exports run from the command line (every object's CREATE script of one
// owner, one table's data as CSV). They reuse the program's own builders.

#include "startup/DatabaseSession.h"
#include "util/CsvText.h"

#include <QTextStream>

#include <memory>

namespace veld::veldsql
{

// The column list of a table or view as SQL*Plus's DESCRIBE shows it; a
// message "ERROR: ..." when the object does not exist.
QString describeObject(std::unique_ptr<Database> &database, const QString &name, QTextStream &err);
// The CREATE script of any object (tables, views, indexes, stored code,
// triggers, sequences, synonyms); "" after an error written to `err`.
QString objectDdl(std::unique_ptr<Database> &database, const QString &name, QTextStream &err);

// Writes every object of `owner` into `folder`, one CREATE script per object
// in a subfolder per kind (tables/, views/, ...). Returns the process exit code.
int exportDdl(std::unique_ptr<Database> &database, const QString &owner, const QString &folder, csv::Encoding encoding,
              QTextStream &err);
// Writes the rows of OWNER.TABLE as CSV with a heading line. Returns the exit code.
int exportCsv(std::unique_ptr<Database> &database, const QString &table, const QString &file, csv::Encoding encoding,
              QTextStream &err);

} // namespace veld::veldsql
