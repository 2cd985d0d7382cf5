#pragma once
// Spreadsheet workbooks (.xlsx) written row by row in constant memory: a
// sheet's rows go to a temporary file as they are written, so memory does not
// grow with rows. Rows of a sheet must be written in increasing order. The
// workbook is written to a temporary file beside the target and renamed over
// it on close; an abandoned workbook leaves the target untouched.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace veld
{

// Rows of a sheet below a heading row.
inline constexpr qint64 kSheetRows = 1048576;

// A sheet name made from an object name: each of : \ / ? * [ ] becomes "_",
// apostrophes at either end are dropped, the name is cut to 31 characters
// and, when it equals (without case) a name in `used`, it is cut further and
// gets "~2", "~3", ... until it is unique. The result is added to `used`.
QString SheetNameFor(const QString &objectName, QStringList &used);

// Cell looks; combined as flags.
enum CellStyle : int {
    kStylePlain = 0,
    kStyleHeader = 1, // fill colour (light blue, solid) and centred
    kStyleBorder = 2, // thin lines on all four sides
    kStyleCenter = 4,
    kStyleText = 8,  // the text number format "@"
    kStyleDate = 16, // yyyy/mm/dd hh:mm:ss
};

class XlsxWorkbook
{
public:
    explicit XlsxWorkbook(QString path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    // Adds a sheet and makes it current; false (see error()) when the name is refused.
    bool addSheet(const QString &name);
    void setColumnWidth(int column, double width);
    void writeText(qint64 row, int column, const QString &text, int style);
    void writeNumber(qint64 row, int column, double number, int style);
    // A decimal text: a number cell when it has at most 15 significant digits
    // (a double holds them exactly as shown), else a text cell, so that it reads
    // back unchanged.
    void writeDecimal(qint64 row, int column, const QString &decimalText, int style);
    // A date cell; a date before 1900-03-01 goes in as text of the date
    // cells' form (yyyy/MM/dd HH:mm:ss). The 1900 date system counts a
    // 29 February 1900 that never was and has no days before 1900, so
    // spreadsheet programs show such serials differently (LibreOffice a day
    // early) or not at all.
    void writeDate(qint64 row, int column, const QDateTime &dateTime, int style);
    void writeBlank(qint64 row, int column, int style);
    // Writes the file; "" on success, else the error text.
    QString close();
    // The first error met while writing cells ("" when none).
    const QString &error() const { return m_error; }

private:
    lxw_format *format(int style);
    void check(int result);

    QString m_path;
    QString m_tempPath;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<int, lxw_format *> m_formats;
    QString m_error;
};

} // namespace veld
