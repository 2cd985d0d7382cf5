/*
 * Turns the output screens' texts into files: encoding them as UTF-8 or strict CP932, trimming
 * trailing empty lines, and reporting the outcome through the prompts. WriteOutputFile handles a
 * whole text in one call. BlockFileWriter instead collects text, encodes each block into a
 * QSaveFile, and must be opened before flushing and committed at the end. The path helpers swap or
 * add extensions, and LoadOutputDefinition fills the current table definition for the output
 * screens.
 */
#include "ddl/OutputFile.h"

#include "ddl/CreateScripts.h"
#include "ddl/TableDefinition.h"

#include "util/Cp932.h"
#include "util/Prompts.h"
#include "util/TextFile.h"

#include <QDir>

namespace veld
{
namespace
{

QString ioError(const QFileDevice &file)
{
    // The device's message, then its numeric error code on a second line.
    return file.errorString() + QStringLiteral("\r\n") + QString::number(int(file.error()));
}

} // namespace

QString EncodeOutputText(const QString &text, Encoding encoding, QByteArray &out)
{
    if (encoding == Encoding::Utf8) {
        // Converting to UTF-8 has no failure case here, so only the CP932 branch can return an
        // error.
        out = text.toUtf8();
        return {};
    }
    cp932::EncodeFailure failure;
    if (!cp932::encode(text, out, &failure))
        return cp932::encodeFailureMessage(failure);
    return {};
}

QString TrimTrailingEmptyLines(QString text)
{
    // Each pass drops one CR LF while two remain at the end: "a\r\n\r\n\r\n" becomes "a\r\n", and
    // a text ending in a single CR LF is left alone.
    while (text.endsWith(QLatin1String("\r\n\r\n")))
        text.chop(2);
    return text;
}

bool WriteOutputFile(AppState &state, const QString &path, const QString &text, Encoding encoding, bool quiet)
{
    const QString content = TrimTrailingEmptyLines(text);
    QString error;
    // The CP932 path goes through F_WriteText; the UTF-8 path checks for a read-only target itself
    // and then writes the bytes atomically.
    if (encoding == Encoding::Cp932) {
        error = F_WriteText(path, content, false, false);
    } else if (isReadOnlyFile(path)) {
        error = QStringLiteral("読取専用ファイルです。");
    } else {
        error = writeFileAtomically(path, content.toUtf8());
    }
    if (!error.isEmpty()) {
        state.services.prompts->warning(OutputFailureText(path, error));
        return false;
    }
    if (!state.options.NoMessages && !quiet)
        state.services.prompts->information(QStringLiteral("出力しました。"));
    return true;
}

QString OutputFailureText(const QString &path, const QString &error)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + error;
}

BlockFileWriter::BlockFileWriter(QString path, Encoding encoding) : m_path(std::move(path)), m_encoding(encoding) {}

BlockFileWriter::~BlockFileWriter()
{
    // A file still held here was never committed; cancelling discards what was written, so the
    // target stays as it was.
    if (m_file)
        m_file->cancelWriting();
}

QString BlockFileWriter::open()
{
    if (isReadOnlyFile(m_path))
        return QStringLiteral("読取専用ファイルです。");
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        QString error = ioError(*m_file);
        // Dropping the file makes later flush and commit calls answer that no file is open.
        m_file.reset();
        return error;
    }
    return {};
}

QString BlockFileWriter::flush()
{
    if (!m_file)
        return QStringLiteral("ファイルが開かれていません。");
    // An empty buffer writes nothing and is not an error.
    if (m_text.isEmpty())
        return {};
    QByteArray bytes;
    QString error = EncodeOutputText(m_text, m_encoding, bytes);
    if (!error.isEmpty()) {
        // The line number counts from the start of the file, not of the block.
        cp932::EncodeFailure failure;
        cp932::encode(m_text, bytes, &failure);
        failure.line += int(m_lines);
        return cp932::encodeFailureMessage(failure);
    }
    if (m_file->write(bytes) != bytes.size())
        return ioError(*m_file);
    m_written += bytes.size();
    // Counted only after a successful write, so the next block's messages start from here.
    m_lines += m_text.count(u'\n');
    m_text.clear();
    return {};
}

QString BlockFileWriter::commit()
{
    QString error = flush();
    if (!error.isEmpty())
        return error;
    if (!m_file->commit()) {
        error = ioError(*m_file);
        // The file is dropped whether commit succeeds or fails, so a second commit reports that no
        // file is open.
        m_file.reset();
        return error;
    }
    m_file.reset();
    return {};
}

} // namespace veld

namespace veld
{

QString ReplaceOutputExtension(const QString &path, const QString &extension)
{
    static const char *const known[] = {".xlsx", ".csv", ".txt", ".xls", ".sql"};
    // The size test keeps a bare ".csv" from turning into the new extension alone; "out.CSV" with
    // ".xlsx" gives "out.xlsx".
    for (const char *k : known)
        if (path.endsWith(QLatin1String(k), Qt::CaseInsensitive) && path.size() > qsizetype(qstrlen(k)))
            return path.chopped(qsizetype(qstrlen(k))) + extension;
    return path;
}

QString EnsureOutputExtension(const QString &path, const QString &extension)
{
    // A blank path comes back as it is, so a name made only of the extension is never produced.
    if (path.trimmed().isEmpty() || path.endsWith(extension, Qt::CaseInsensitive))
        return path;
    return path + extension;
}

void LoadOutputDefinition(AppState &state, const ObjectId &object, bool isTable)
{
    // Set before loading, because the reset inside the load leaves IsTable as it was.
    CurrentTableDefinition(state).IsTable = isTable;
    LoadTableDefinition(state, object);
    if (!isTable)
        LoadViewText(state, object);
}

} // namespace veld
