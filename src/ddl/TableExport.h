#pragma once
// Exporting one table's or view's rows: the export query, the texts of a CSV,
// TXT or INSERT line, and the streaming exports to text files and workbooks.
// Rows are fetched one at a time and written in blocks; nothing holds the
// whole result.

#include "ddl/OutputFile.h"
#include "ddl/TableDefinition.h"

#include <functional>

namespace veld
{

// SELECT `selectList` FROM "OWNER"."NAME" [WHERE condition] [ORDER part]: the
// WHERE box's text split and tidied as the data browser does it
// (BuildConditionClauses), line breaks kept, so that the file holds the rows
// the browser lists, in its order; the key columns end the ORDER BY list.
// The ORDER part follows after a blank, or on its own line when the
// condition ends in a -- comment.
QString BuildExportQuery(const ObjectId &table, const QString &whereText, const QString &primaryKeyColumnList,
                         const QString &selectList = QStringLiteral("*"));

// The substitution every character value gets: U+301C becomes U+FF5E.
QString FixWaveDash(QString text);

// One field of a CSV/TXT line: nothing for NULL and for columns without text
// form (DataClass 0), else the value's text in double quotes. Dates are
// "yyyy/MM/dd HH:mm:ss"; numbers their exact decimal text.
QString ExportFieldText(const ColumnDefinition &column, const Value &value);

// One value of an INSERT statement: NULL for NULL; text as literals of at most
// 1,000 characters each (so no literal passes 4,000 bytes), joined by CONCAT, with
// line breaks as CHR(13) and CHR(10) and, for CLOB, each part through TO_CLOB;
// RAW, LONG RAW and BLOB as HEXTORAW('...'); dates through TO_DATE; numbers
// as their exact decimal text.
QString InsertValueText(const ColumnDefinition &column, const Value &value);
// INSERT INTO "OWNER"."NAME" VALUES(v1, v2, ...); without line end. A row
// with a BLOB longer than one RAW literal holds (2,000 bytes) becomes a
// PL/SQL block ended by "/" on its own line: each such value is built in a
// temporary LOB by DBMS_LOB.WRITEAPPEND calls of at most 2,000 bytes, and the
// INSERT inside the block takes the LOB.
QString BuildInsertLine(const ObjectId &table, const std::vector<ColumnDefinition> &columns,
                        const std::vector<Value> &values);

enum class ExportFormat { Csv, Tsv, Xlsx, Insert };

struct ExportRequest {
    ObjectId table;
    QString whereText;
    QString path;
    ExportFormat format = ExportFormat::Csv;
    bool header = true;
    bool border = true;    // workbook only
    bool progress = false; // count the rows first, so that a percentage can be given
    Encoding encoding = Encoding::Cp932;
    QString sheetName; // workbook only; the table's name when empty
    // No rows still write the file (the heading alone, or nothing), instead of
    // only saying that there is no data: scripts expect the file they named.
    bool writeWhenEmpty = false;
};

// Called once per block of rows: `keepGoing` lets pending events run and
// says whether to go on; `progress` gets 0 to 100 (only with progress on).
struct ExportHooks {
    std::function<bool()> keepGoing;
    std::function<void(int)> progress;
    int blockRows = 512;
};

enum class ExportEnd { Written, Stopped, NoRows, Failed };
struct ExportOutcome {
    ExportEnd end = ExportEnd::Failed;
    qint64 rows = 0;
};

// Runs the export of the current table definition's table and shows its
// closing message ("出力しました。" unless NoMessages, the stop message, "データ
// はありません！", or the failure alone). The target file is replaced, and
// only once something is to be written; a failure leaves it as it was.
ExportOutcome ExportTableData(AppState &state, const ExportRequest &request, const ExportHooks &hooks = {});

} // namespace veld
