#pragma once
// Reading and writing whole text files in CP932. Every operation returns an
// error text, empty on success, that the caller shows as a warning.

#include <QString>

namespace veld
{

// Files of this many bytes or more are refused unless large files are allowed.
inline constexpr qint64 kLargeFileBytes = 65537;

// The whole file decoded from CP932. Refuses a missing file ("<path>が見つかりません"),
// a file of 65,537 bytes or more unless `allowLarge`, a UTF-8 file with text
// beyond ASCII (named, so the user can convert it), and a file holding bytes
// that are not CP932 text (so that nothing is shown, and later saved, garbled).
QString F_GetTextB(const QString &path, bool allowLarge, QString &error);

// Who may read a file the program writes: as the user's umask says (exports,
// scripts), or its owner only (settings, history, logs: they hold connection
// details and the user's statements).
enum class FileAccess { Umask, OwnerOnly };

// Writes `text` (plus CR LF when `lineEnd`), replacing the file or appending to
// it (creating it when missing, readable as `access` says). A read-only file is refused. The text is
// encoded strictly: a character CP932 cannot hold is reported and nothing is
// written. A replaced file is written to a temporary file and renamed, and a
// failed append is cut back, so a failure never leaves a half-written file.
QString F_WriteText(const QString &path, const QString &text, bool append, bool lineEnd,
                    FileAccess access = FileAccess::Umask);

bool F_ExistFile(const QString &path);
bool F_ExistFolder(const QString &path);

// True when the file exists and its owner may not write it (the read-only
// attribute, judged by the permission bits so that it holds for root too).
bool isReadOnlyFile(const QString &path);

// Writes bytes to `path` through a temporary file and a rename; "" on success.
QString writeFileAtomically(const QString &path, const QByteArray &bytes, FileAccess access = FileAccess::Umask);

} // namespace veld
