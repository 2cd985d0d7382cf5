/*
 * Reads, writes and extends the column dictionary text. Text is split at CR LF, LF or CR alike,
 * then ParseDictionaryEntries turns lines into ColumnAttributes with normalised marks, while
 * DictionaryNames keeps only first fields for the duplicate tests. SaveDictionary rewrites the
 * whole file from its entries; AppendToDictionary only adds text after checking how the file ends.
 * AddColumnsToDictionary reads the existing names first, builds lines for the columns not yet
 * named with ColumnInfoDictionaryLine, and appends them, stopping before any write when the read
 * fails.
 */
#include "designers/ColumnDictionary.h"

#include "ddl/TableDefinition.h"
#include "util/Prompts.h"
#include "util/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace veld
{
namespace
{

QStringList fileLines(const QString &text)
{
    // "\r\n" comes first in the alternation so a CR LF pair is one break: "A\r\nB" splits into
    // ["A","B"], not ["A","","B"]. A text ending in a break yields a last empty element, which the
    // callers skip.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

// Returns "" when the folder holding `path` exists and is writable, else a warning naming that
// folder with native separators.
QString folderWriteError(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || !folderInfo.isWritable())
        return QStringLiteral("フォルダに書き込めません（") + QDir::toNativeSeparators(folder) +
               QStringLiteral("）。プログラムのフォルダへの書き込みが許可されていません。");
    return {};
}

} // namespace

std::vector<ColumnAttributes> ParseDictionaryEntries(const QString &text)
{
    std::vector<ColumnAttributes> entries;
    for (const QString &line : fileLines(text)) {
        // Skips blank lines as well, including the empty element after the final CR LF and the
        // extra blank line a save writes.
        if (!line.contains(u'\t'))
            continue;
        const QStringList fields = line.split(u'\t');
        // A line of five fields is kept; fromCells leaves its unique cell empty.
        if (fields.size() < 5)
            continue;
        ColumnAttributes a = ColumnAttributes::fromCells(fields);
        // A field written as "NOT NULL" or "UNIQUE" reads back as the mark; the second argument
        // picks which mark applies.
        a.notNull = NormalizeColumnMark(a.notNull, 0);
        a.unique = NormalizeColumnMark(a.unique, 1);
        entries.push_back(a);
    }
    return entries;
}

QStringList DictionaryNames(const QString &text)
{
    QStringList names;
    for (const QString &line : fileLines(text)) {
        // section returns the whole line when it has no TAB, so such a line counts as its own
        // name.
        const QString name = line.section(u'\t', 0, 0).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool DictionaryHasName(const QStringList &names, const QString &name)
{
    // `names` needs no trimming here, since DictionaryNames already trimmed each entry.
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

QString DictionaryFileText(const std::vector<ColumnAttributes> &entries)
{
    QString text;
    for (const ColumnAttributes &a : entries)
        text += a.text() + QLatin1String("\r\n");
    // Two entries give "a\r\nb\r\n\r\n".
    return text + QLatin1String("\r\n");
}

std::vector<ColumnAttributes> LoadDictionary(const QString &path, QString &error)
{
    error.clear();
    if (!F_ExistFile(path))
        return {};
    QString readError;
    const QString text = F_GetTextB(path, true, readError);
    if (!readError.isEmpty()) {
        error = QStringLiteral("カラム辞書情報の取得失敗！\r\n\r\n") + readError;
        return {};
    }
    return ParseDictionaryEntries(text);
}

QString SaveDictionary(const QString &path, const std::vector<ColumnAttributes> &entries)
{
    QString error = folderWriteError(path);
    // The write is tried only when the folder check passed; either error gets the same heading.
    if (error.isEmpty())
        error = F_WriteText(path, DictionaryFileText(entries), false, false, FileAccess::OwnerOnly);
    if (error.isEmpty())
        return {};
    return QStringLiteral("辞書の保存失敗！\r\n\r\n") + error;
}

QString AppendToDictionary(const QString &path, const QString &lines)
{
    QString text = lines;
    QFile file(path);
    if (file.exists()) {
        // For a non-empty file, the last byte decides: anything but LF makes the new lines start
        // after a CR LF. An empty file, or one that fails to open, gets the text unchanged.
        if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
            file.seek(file.size() - 1);
            const QByteArray last = file.read(1);
            if (last != "\n")
                text.prepend(QLatin1String("\r\n"));
        }
        file.close();
    } else {
        const QString error = folderWriteError(path);
        if (!error.isEmpty())
            return error;
    }
    const QString error = F_WriteText(path, text, true, false, FileAccess::OwnerOnly);
    // The path is added to the message only when the file is not writable after the attempt.
    if (!error.isEmpty() && !QFileInfo(path).isWritable())
        return error + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）");
    return error;
}

QString ColumnInfoDictionaryLine(const ColumnDefinition &column)
{
    ColumnAttributes a;
    a.name = RemoveLineControls(column.Name);
    // Upper-cased so the comparison with "NUMBER" matches; precision 10 and scale 2 give "10,2", a
    // floating NUMBER gives "0".
    a.type = OracleTypeName(column.DataTypeCode, 0).toUpper();
    if (a.type == QLatin1String("NUMBER"))
        a.size = column.IsFloatingNumber ? QStringLiteral("0")
                                         : QString::number(column.Size) + u',' + QString::number(column.Scale);
    else if (TypeHasSize(a.type))
        a.size = QString::number(column.Size);
    else
        a.size = QStringLiteral("0");
    // The unique field is never set, so the line's sixth field is always empty.
    a.notNull = column.IsNullable ? QString() : kNotNullMark;
    a.defaultText = SingleLineDefault(column.DefaultText);
    return a.text();
}

QString ColumnInfoDictionaryText(const TableDefinition &definition, const QStringList &names)
{
    QString text;
    for (const ColumnDefinition &c : definition.Columns)
        if (!DictionaryHasName(names, c.Name))
            text += ColumnInfoDictionaryLine(c) + QLatin1String("\r\n");
    return text;
}

void AddColumnsToDictionary(Prompts &prompts, const QString &dictionaryPath, const TableDefinition &definition)
{
    QStringList names;
    if (F_ExistFile(dictionaryPath)) {
        QString error;
        const QString text = F_GetTextB(dictionaryPath, true, error);
        if (!error.isEmpty()) {
            // Appending without knowing the names would add duplicates.
            prompts.warning(QStringLiteral("カラム辞書情報の取得失敗！\r\n\r\n") + error);
            return;
        }
        names = DictionaryNames(text);
    }
    const QString text = ColumnInfoDictionaryText(definition, names);
    // Empty when every column is already named, or the definition has no columns.
    if (text.isEmpty()) {
        prompts.warning(QStringLiteral("既に登録済みです！"));
        return;
    }
    // The extra CR LF ends the batch with a blank line.
    const QString error = AppendToDictionary(dictionaryPath, text + QLatin1String("\r\n"));
    if (!error.isEmpty()) {
        // A write error is shown as information, not as a warning.
        prompts.information(error);
        return;
    }
    prompts.information(QStringLiteral("辞書へ登録しました。"));
}

} // namespace veld
