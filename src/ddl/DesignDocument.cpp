/*
 * Renders the current table definition's columns as a ten-column design document, either as
 * separated text lines or as one workbook sheet. Both forms write the same cells: a number from 1,
 * the name, the upper-case type name, the size, the scale (blank when zero), ○ on key columns, ×
 * on columns that refuse NULL, then the default, the unique group and the referenced table.
 * WriteDesignDocumentWorkbook reads the state's current definition, so that definition must be
 * loaded before it is called.
 */
#include "ddl/DesignDocument.h"

#include "ddl/XlsxWorkbook.h"
#include "util/CsvText.h"
#include "util/Prompts.h"

namespace veld
{
namespace
{

// Headings in cell order, shared by the text and the sheet; the ten entries must stay in step with
// the cells each row writes.
const QString kHeaders[10] = {QStringLiteral("No"),      QStringLiteral("カラム名"), QStringLiteral("データ型"),
                              QStringLiteral("桁数"),    QStringLiteral("小数"),     QStringLiteral("主キー"),
                              QStringLiteral("NULL"),    QStringLiteral("初期値"),   QStringLiteral("一意"),
                              QStringLiteral("外部参照")};
// Sheet column widths by cell position, applied only when the header row is written.
constexpr double kWidths[10] = {4, 15, 17, 5, 5, 6.5, 6.5, 10, 5, 20};

// An empty value gives an empty cell without quotes, so the blank scale, key and NULL marks stay
// truly empty in the text.
QString optionalQuoted(const QString &value)
{
    return value.isEmpty() ? QString() : csv::quoted(value);
}

// A zero scale is shown as blank: NUMBER(10) has no scale cell, while NUMBER(10,2) shows 2.
QString scaleText(const ColumnDefinition &c)
{
    return c.Scale != 0 ? QString::number(c.Scale) : QString();
}

} // namespace

QString BuildDesignDocumentText(const TableDefinition &definition, bool header, const QString &separator)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (header) {
        QStringList cells;
        for (const QString &h : kHeaders)
            cells << csv::quoted(h);
        text += cells.join(separator) + crlf;
    }
    // Rows are numbered from 1 in definition order, so a table of three columns gives 1, 2 and 3.
    int position = 0;
    for (const ColumnDefinition &c : definition.Columns) {
        ++position;
        // The size cell is always quoted, even when it is 0; the type comes from the code as
        // OracleTypeName spells it, upper-cased.
        const QStringList cells = {csv::quoted(QString::number(position)),
                                   csv::quoted(c.Name),
                                   csv::quoted(OracleTypeName(c.DataTypeCode, 0).toUpper()),
                                   csv::quoted(QString::number(c.Size)),
                                   optionalQuoted(scaleText(c)),
                                   optionalQuoted(c.IsPrimaryKey ? QStringLiteral("○") : QString()),
                                   optionalQuoted(c.IsNullable ? QString() : QStringLiteral("×")),
                                   csv::quoted(c.DefaultText),
                                   csv::quoted(c.UniqueGroup),
                                   csv::quoted(c.ReferencedTable)};
        text += cells.join(separator) + crlf;
    }
    // The extra CR LF leaves one empty line after the last row; with no columns and no header the
    // text is a lone CR LF.
    return text + crlf;
}

bool AddDesignDocumentSheet(XlsxWorkbook &book, const TableDefinition &definition, const QString &sheetName,
                            bool header, bool border)
{
    if (!book.addSheet(sheetName))
        return false;
    // The border style is added to every cell's style, so header and data cells get the same
    // lines.
    const int lines = border ? kStyleBorder : kStylePlain;
    qint64 row = 0;
    if (header) {
        // Column widths belong to the header; a sheet written without a header keeps the
        // workbook's default widths.
        for (int c = 0; c < 10; ++c)
            book.setColumnWidth(c, kWidths[c]);
        for (int c = 0; c < 10; ++c)
            book.writeText(row, c, kHeaders[c], kStyleHeader | lines);
        ++row;
    }
    int position = 0;
    for (const ColumnDefinition &col : definition.Columns) {
        // The position is incremented before it is written, so the first data row holds 1.
        book.writeNumber(row, 0, ++position, lines);
        book.writeText(row, 1, col.Name, lines);
        book.writeText(row, 2, OracleTypeName(col.DataTypeCode, 0).toUpper(), lines);
        book.writeNumber(row, 3, col.Size, lines);
        // A zero scale still gets a styled blank cell, so a bordered sheet has no gap in its grid.
        if (col.Scale != 0)
            book.writeNumber(row, 4, col.Scale, lines);
        else
            book.writeBlank(row, 4, lines);
        book.writeText(row, 5, col.IsPrimaryKey ? QStringLiteral("○") : QString(), lines | kStyleCenter);
        book.writeText(row, 6, col.IsNullable ? QString() : QStringLiteral("×"), lines | kStyleCenter);
        book.writeText(row, 7, col.DefaultText, lines);
        book.writeText(row, 8, col.UniqueGroup, lines);
        book.writeText(row, 9, col.ReferencedTable, lines);
        ++row;
    }
    // The single writes are not checked one by one; the workbook's collected error decides the
    // result.
    return book.error().isEmpty();
}

bool WriteDesignDocumentWorkbook(AppState &state, const QString &path, const QString &sheetName, bool header,
                                 bool border, bool quiet)
{
    XlsxWorkbook book(path);
    QStringList used;
    QString error;
    // SheetNameFor gets a fresh used list because this workbook holds only the one sheet; close()
    // runs only when the sheet was added, and its error text decides the outcome.
    if (!AddDesignDocumentSheet(book, CurrentTableDefinition(state), SheetNameFor(sheetName, used), header, border))
        error = book.error();
    else
        error = book.close();
    if (!error.isEmpty()) {
        state.services.prompts->warning(OutputFailureText(path, error));
        return false;
    }
    if (!state.options.NoMessages && !quiet)
        state.services.prompts->information(QStringLiteral("出力しました。"));
    return true;
}

} // namespace veld
