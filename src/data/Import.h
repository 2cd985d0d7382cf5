#pragma once
// Importing the rows of a comma- or tab-separated file into one table. The
// file is read once, record by record, inside one transaction: each record is
// checked (field count, numbers, dates, required values) and added through an
// updatable result set, and a record refused anywhere in the file undoes
// every row added before it, so nothing is added unless all pass. A driver
// without transactions gets a checking pass first. Memory does not grow with
// the file.

#include "ddl/TableDefinition.h"
#include "util/CsvText.h"

#include <functional>

namespace veld
{

struct ImportRequest {
    ObjectId table;
    QString path;
    QChar separator = u',';
    bool skipHeader = false; // the first record is a heading
    csv::Encoding encoding = csv::Encoding::Cp932;
};

// Called once per block of records: lets pending events run and says whether to go on.
struct ImportHooks {
    std::function<bool()> keepGoing;
    int blockRows = 500;
};

enum class ImportEnd { Completed, Stopped, Refused, Failed };
struct ImportOutcome {
    ImportEnd end = ImportEnd::Refused;
    qint64 added = 0;
};

// The value a field gives its column. `set` is false for columns whose type
// has no text form (DataClass 0): the new row gets the database's default.
struct ImportValue {
    bool ok = true;
    bool set = true;
    Value value;
    QString problem; // why the field is refused, when not ok
};
ImportValue ImportFieldValue(const ColumnDefinition &column, const QString &field);

// SELECT * FROM "OWNER"."NAME" WHERE 1 = 0: the result set rows are added through.
QString ImportTargetStatement(const ObjectId &table);

// Runs the import into the table of the current table definition and shows
// every message of it.
ImportOutcome ImportFile(AppState &state, const ImportRequest &request, const ImportHooks &hooks = {});

} // namespace veld
