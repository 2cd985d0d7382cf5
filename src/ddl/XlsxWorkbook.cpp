/*
 * Wraps libxlsxwriter to write a workbook in constant-memory mode to a hidden ".part" file beside
 * the target, then moves that file over the target on close. Formats are built lazily for each set
 * of style flags and cached. Each cell write records the first library error in m_error, and close
 * refuses to finish while an error is recorded. Callers add a sheet before writing cells; a write
 * with no current sheet does nothing.
 */
#include "ddl/XlsxWorkbook.h"

#include "util/NumberText.h"
#include "util/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cstdio>

namespace veld
{
namespace
{

// The spreadsheet limit on sheet-name length; SheetNameFor cuts to it, counting QString units.
constexpr int kMaxSheetName = 31;
// The fill colour of heading cells: the classic palette's light blue (index 37).
constexpr lxw_color_t kHeaderFill = 0x99CCFF;
// Every format made by format() uses this font.
const char *const kFontName = "ＭＳ ゴシック";

} // namespace

QString SheetNameFor(const QString &objectName, QStringList &used)
{
    QString name;
    for (QChar c : objectName)
        name += QStringLiteral(":\\/?*[]").contains(c) ? QChar(u'_') : c;
    // Apostrophes are stripped only at the ends, and one inside the name stays: "'A'B'" becomes
    // "A'B".
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    // An empty object name, or one made only of apostrophes, falls back to "Sheet", which then
    // goes through the same uniqueness check.
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    name = name.left(kMaxSheetName);
    auto taken = [&](const QString &candidate) {
        for (const QString &u : used)
            if (u.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString result = name;
    // The suffix shortens the base so the result stays within 31 characters: a taken 31-character
    // name becomes its first 29 characters plus "~2", then "~3", and from "~10" on the base loses
    // one more character. The comparison ignores case.
    for (int n = 2; taken(result); ++n) {
        const QString suffix = QStringLiteral("~") + QString::number(n);
        result = name.left(kMaxSheetName - suffix.size()) + suffix;
    }
    used << result;
    return result;
}

XlsxWorkbook::XlsxWorkbook(QString path) : m_path(std::move(path))
{
    const QFileInfo info(m_path);
    // The temporary file is hidden by its leading dot and sits in the target's own folder, so the
    // final rename stays within one folder.
    m_tempPath = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    lxw_workbook_options options{};
    // In constant_memory mode the library flushes a row once a later row is started, which is why
    // rows must come in increasing order; use_zip64 lets the archive grow past 4 GB.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray file = QFile::encodeName(m_tempPath);
    m_book = workbook_new_opt(file.constData(), &options);
    // With m_book null, addSheet returns false, cell writes do nothing because no sheet exists,
    // and close returns this text.
    if (!m_book)
        m_error = QStringLiteral("ワークブックを作成できません。");
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (m_book)
        lxw_workbook_free(m_book);
}

void XlsxWorkbook::check(int result)
{
    // Only the first error is kept, so error() and close report the cause rather than a follow-on
    // failure.
    if (result != LXW_NO_ERROR && m_error.isEmpty())
        m_error = QString::fromUtf8(lxw_strerror(lxw_error(result)));
}

bool XlsxWorkbook::addSheet(const QString &name)
{
    if (!m_book)
        return false;
    const QByteArray utf8 = name.toUtf8();
    // The name is checked before it is added so that a refusal gives a message naming the sheet
    // together with the library's reason.
    const lxw_error valid = workbook_validate_sheet_name(m_book, utf8.constData());
    if (valid != LXW_NO_ERROR) {
        m_error = QStringLiteral("シート名[") + name + QStringLiteral("]は使えません。\r\n") +
                  QString::fromUtf8(lxw_strerror(valid));
        return false;
    }
    m_sheet = workbook_add_worksheet(m_book, utf8.constData());
    if (!m_sheet) {
        m_error = QStringLiteral("シート[") + name + QStringLiteral("]を追加できません。");
        return false;
    }
    return true;
}

lxw_format *XlsxWorkbook::format(int style)
{
    // Each distinct flag combination gets one format, made on first use and then reused;
    // kStyleHeader|kStyleBorder (3) is built once however many heading cells use it.
    auto it = m_formats.constFind(style);
    if (it != m_formats.cend())
        return it.value();
    lxw_format *f = workbook_add_format(m_book);
    format_set_font_name(f, kFontName);
    if (style & kStyleHeader) {
        format_set_bg_color(f, kHeaderFill);
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_align(f, LXW_ALIGN_CENTER);
    }
    if (style & kStyleBorder)
        format_set_border(f, LXW_BORDER_THIN);
    if (style & kStyleCenter)
        format_set_align(f, LXW_ALIGN_CENTER);
    if (style & kStyleText)
        format_set_num_format(f, "@");
    if (style & kStyleDate)
        format_set_num_format(f, "yyyy/mm/dd hh:mm:ss");
    m_formats.insert(style, f);
    return f;
}

void XlsxWorkbook::setColumnWidth(int column, double width)
{
    // The plain format is given as the column's format, so cells in the column without a format of
    // their own use the same font.
    if (m_sheet)
        check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, format(kStylePlain)));
}

void XlsxWorkbook::writeText(qint64 row, int column, const QString &text, int style)
{
    if (!m_sheet)
        return;
    // An empty text becomes a blank cell that still carries the style's border or fill.
    if (text.isEmpty()) {
        writeBlank(row, column, style);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format(style)));
}

void XlsxWorkbook::writeNumber(qint64 row, int column, double number, int style)
{
    if (m_sheet)
        check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), number, format(style)));
}

void XlsxWorkbook::writeDecimal(qint64 row, int column, const QString &decimalText, int style)
{
    numtext::Decimal d;
    // A number cell needs a successful parse, at most 15 significant digits and, unless the value
    // is zero, a magnitude() below 300 in absolute value. "12345678901234567" has 17 digits, so it
    // becomes a cell with the text format instead.
    if (numtext::parse(decimalText, d) && d.significantDigits() <= 15 && (d.isZero() || std::abs(d.magnitude()) < 300))
        writeNumber(row, column, decimalText.toDouble(), style);
    else
        writeText(row, column, decimalText, style | kStyleText);
}

void XlsxWorkbook::writeDate(qint64 row, int column, const QDateTime &dateTime, int style)
{
    if (!m_sheet)
        return;
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    if (d < QDate(1900, 3, 1)) {
        char text[40];
        const int n = std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                    t.hour(), t.minute(), t.second());
        writeText(row, column, QString::fromLatin1(text, n), style | kStyleText);
        return;
    }
    // Seconds go in whole; any milliseconds in the QDateTime are dropped.
    lxw_datetime value{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value, format(style | kStyleDate)));
}

void XlsxWorkbook::writeBlank(qint64 row, int column, int style)
{
    if (m_sheet)
        check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column), format(style)));
}

QString XlsxWorkbook::close()
{
    if (!m_book)
        return m_error;
    if (!m_error.isEmpty())
        return m_error;
    // A read-only target is refused before workbook_close runs, so nothing is written over it.
    if (isReadOnlyFile(m_path))
        return QStringLiteral("読取専用ファイルです。");
    const lxw_error result = workbook_close(m_book);
    // workbook_close frees the workbook whatever its result, so the pointer is cleared to keep the
    // destructor from freeing it a second time.
    m_book = nullptr;
    if (result != LXW_NO_ERROR) {
        QFile::remove(m_tempPath);
        return QString::fromUtf8(lxw_strerror(result)) + QStringLiteral("\r\n") + QString::number(int(result));
    }
    // The old target is removed first because QFile::rename does not overwrite an existing file;
    // each failure removes the part file so no hidden file is left behind.
    if (QFile::exists(m_path) && !QFile::remove(m_path)) {
        QFile::remove(m_tempPath);
        return m_path + QStringLiteral("を置き換えられません。");
    }
    if (!QFile::rename(m_tempPath, m_path)) {
        QFile::remove(m_tempPath);
        return m_path + QStringLiteral("を作成できません。");
    }
    return {};
}

} // namespace veld
