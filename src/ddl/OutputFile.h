#pragma once
// The files the output screens write: whole texts (design documents, CREATE
// scripts) and data streamed in blocks. Either encoding replaces the file
// only when everything was written; a refused write leaves it as it was.

#include "startup/AppState.h"
#include "startup/ObjectNames.h"
#include "util/CsvText.h"

#include <QSaveFile>

#include <memory>

namespace veld
{

using csv::Encoding;

// The text as bytes of the encoding; CP932 strictly (a character it cannot
// hold is an error, with its line and column). Returns the error text.
QString EncodeOutputText(const QString &text, Encoding encoding, QByteArray &out);

// The text with trailing empty lines removed (at most one CR LF at the end).
QString TrimTrailingEmptyLines(QString text);

// The warning of a file that could not be written: the file on its own line,
// then why, so that a run writing many files tells which one failed.
QString OutputFailureText(const QString &path, const QString &error);

// Writes a text file of the output screens: trailing empty lines removed, the
// file replaced. A failure is shown as a warning (OutputFailureText) and gives
// false; success shows "出力しました。" unless NoMessages is on or `quiet`.
bool WriteOutputFile(AppState &state, const QString &path, const QString &text, Encoding encoding = Encoding::Cp932,
                     bool quiet = false);

// A file written in blocks: text is collected and encoded into the file
// whenever it passes the block limit. Nothing replaces the target until
// commit(); a writer destroyed without commit leaves the target untouched.
class BlockFileWriter
{
public:
    static constexpr qsizetype kBlockChars = 65536;

    BlockFileWriter(QString path, Encoding encoding);
    ~BlockFileWriter();
    // "" on success; a read-only target is refused.
    QString open();
    QString &text() { return m_text; }
    // Writes the collected text when it passed the block limit; "" on success.
    QString flushIfFull() { return m_text.size() > kBlockChars ? flush() : QString(); }
    QString flush();
    // Writes the rest and replaces the target; "" on success.
    QString commit();
    qint64 bytesWritten() const { return m_written; }

private:
    QString m_path;
    Encoding m_encoding;
    QString m_text;
    std::unique_ptr<QSaveFile> m_file;
    qint64 m_written = 0;
    qint64 m_lines = 0; // lines written before the current block, for messages
};

} // namespace veld

namespace veld
{

// The path with its extension (one of .csv .txt .xls .xlsx .sql, any case)
// replaced by `extension` (with the dot); a path without one comes back unchanged.
QString ReplaceOutputExtension(const QString &path, const QString &extension);
// The path with `extension` appended unless it already ends with it (any case).
QString EnsureOutputExtension(const QString &path, const QString &extension);

// Loads what the output and import screens need of a table (IsTable set) or
// a view (IsTable false, and its query text).
void LoadOutputDefinition(AppState &state, const ObjectId &object, bool isTable);

} // namespace veld
