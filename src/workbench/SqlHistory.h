#pragma once
// The last twenty statements run in the SQL screen, per connection, the most
// recent first (AppState::sqlHistory), and their file "History.dat": each
// entry, CR LF, "[NEXT HISTORY]", CR LF; then every run of up to four line
// breaks collapsed to one; one more CR LF at the end.

#include "startup/AppState.h"

#include <QStringList>

namespace veld
{

inline constexpr int kSqlHistorySize = 20;
inline const QString kHistoryMarker = QStringLiteral("[NEXT HISTORY]");

// The text two statements are compared by: line breaks as blanks, surrounding
// white space removed, upper case.
QString SqlHistoryKey(const QString &statement);
// The position of the first entry equal to `statement`, or -1.
int FindSqlHistory(const QStringList &history, const QString &statement);
// Puts `statement` at position 0, its passwords masked as the trace log masks
// them, dropping an equal entry or the oldest beyond twenty.
void AddSqlHistory(QStringList &history, const QString &statement);

// The entries of a history file's text, at most twenty; each entry as it was
// stored (the line break after the previous marker line is not part of it).
QStringList ParseSqlHistoryText(const QString &text);
// The file text without its final CR LF, passwords masked; "" when no entry
// holds more than blanks.
QString BuildSqlHistoryText(const QStringList &history);

// Replaces the history with the file's entries; a missing or unreadable file gives none.
void LoadSqlHistory(AppState &state);
// Writes the history to its file (readable by its owner only), emptying the file when no entry is left, so
// that deleted statements do not come back. Returns the write's error text.
QString SaveSqlHistory(AppState &state);

} // namespace veld
