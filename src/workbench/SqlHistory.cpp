/*
 * Keeps the list of recently run statements and converts it to and from the text of the history
 * file. AddSqlHistory masks a statement, drops an earlier entry with the same key and puts the new
 * one in front. LoadSqlHistory parses the file at the connection's HistoryFilePath into
 * AppState::sqlHistory, and SaveSqlHistory builds the text back from it and writes it. Build ends
 * each entry with CR LF, the marker and CR LF, which is the separator Parse splits on.
 */
#include "workbench/SqlHistory.h"

#include "startup/SqlTraceLog.h"
#include "util/TextFile.h"

namespace veld
{
namespace
{

const QString kCrLf = QStringLiteral("\r\n");

QString collapseLineBreaks(QString text)
{
    // Two passes shrink a run of up to four CR LF pairs to one. Four pairs become two and then
    // one, and three become two and then one. Blank lines inside a stored statement are shrunk the
    // same way.
    for (int i = 0; i < 2; ++i)
        text.replace(QStringLiteral("\r\n\r\n"), kCrLf);
    return text;
}

} // namespace

QString SqlHistoryKey(const QString &statement)
{
    QString key = statement;
    // Only CR LF pairs become blanks, so "a\r\nb" and "a b" share a key, while a bare LF is kept
    // as it is.
    key.replace(kCrLf, QStringLiteral(" "));
    return key.trimmed().toUpper();
}

int FindSqlHistory(const QStringList &history, const QString &statement)
{
    const QString key = SqlHistoryKey(statement);
    for (int i = 0; i < history.size(); ++i)
        if (SqlHistoryKey(history[i]) == key)
            return i;
    return -1;
}

void AddSqlHistory(QStringList &history, const QString &statement)
{
    // Masking comes first, so duplicates are looked up, and entries stored, by their masked text.
    const QString masked = MaskSecrets(statement);
    const int found = FindSqlHistory(history, masked);
    if (found >= 0)
        history.removeAt(found);
    history.prepend(masked);
    while (history.size() > kSqlHistorySize)
        history.removeLast();
}

QStringList ParseSqlHistoryText(const QString &text)
{
    QStringList entries;
    if (text.trimmed().isEmpty())
        return entries;
    const QStringList parts = text.split(kCrLf + kHistoryMarker);
    for (qsizetype i = 0; i < parts.size() && entries.size() < kSqlHistorySize; ++i) {
        QString part = parts[i];
        // Example: "A\r\n[NEXT HISTORY]\r\nB\r\n[NEXT HISTORY]\r\n" splits into "A", "\r\nB" and
        // "\r\n". The third part holds only a line break and ends the loop, and any parts after
        // such a blank one are dropped as well.
        if (QString(part).remove(kCrLf).trimmed().isEmpty())
            break;
        // The line break that ends the previous marker line.
        if (i > 0 && part.startsWith(kCrLf))
            part.remove(0, kCrLf.size());
        entries << part;
    }
    return entries;
}

QString BuildSqlHistoryText(const QStringList &history)
{
    QString text;
    for (const QString &entry : history)
        if (!entry.trimmed().isEmpty())
            text += MaskSecrets(entry) + kCrLf + kHistoryMarker + kCrLf;
    return collapseLineBreaks(text);
}

void LoadSqlHistory(AppState &state)
{
    state.sqlHistory.clear();
    const QString &path = state.connection.HistoryFilePath;
    if (path.isEmpty() || !F_ExistFile(path))
        return;
    QString error;
    const QString text = F_GetTextB(path, true, error);
    if (!error.isEmpty())
        return;
    state.sqlHistory = ParseSqlHistoryText(text);
}

QString SaveSqlHistory(AppState &state)
{
    const QString &path = state.connection.HistoryFilePath;
    if (path.isEmpty())
        return {};
    const QString text = BuildSqlHistoryText(state.sqlHistory);
    if (text.isEmpty()) {
        if (!F_ExistFile(path))
            return {};
        // A file that could not be read gave no entries: it is left as it is.
        QString readError;
        F_GetTextB(path, true, readError);
        // When the read fails, an empty error text is returned, so nothing is reported to the
        // caller.
        return readError.isEmpty() ? F_WriteText(path, QString(), false, false, FileAccess::OwnerOnly) : QString();
    }
    return F_WriteText(path, text, false, true, FileAccess::OwnerOnly);
}

} // namespace veld
