#pragma once
// The table design document: the columns of the current table definition
// with type, size, scale, key, nullability, default, unique and foreign-key
// marks, as comma- or tab-separated text or as a workbook sheet.

#include "ddl/OutputFile.h"
#include "ddl/TableDefinition.h"

namespace veld
{

class XlsxWorkbook;

// CR LF line ends; the document ends with one empty line.
QString BuildDesignDocumentText(const TableDefinition &definition, bool header, const QString &separator);

// Adds one sheet named `sheetName` with the document to an open workbook;
// false when the sheet cannot be added (the workbook's error() says why).
bool AddDesignDocumentSheet(XlsxWorkbook &book, const TableDefinition &definition, const QString &sheetName,
                            bool header, bool border);

// A workbook of one sheet. Failures are shown as warnings and give false; success
// shows "出力しました。" unless NoMessages is on or `quiet`.
bool WriteDesignDocumentWorkbook(AppState &state, const QString &path, const QString &sheetName, bool header,
                                 bool border, bool quiet = false);

} // namespace veld
