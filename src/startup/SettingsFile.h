#pragma once
// The INI settings file "VELD_O.ini": read and written key by key, nothing
// cached. The file is CP932 text with CR LF line ends; section and key names
// match without regard to case; the first occurrence of a section or key wins.

#include <QString>

namespace veld
{

inline constexpr int kIniValueBytes = 511;

// The key's value in the section, or `defaultValue` when the file, the section
// or the key is missing (an unreadable file, or a folder, reads as missing).
// The result is cut to its first 511 bytes, at its first NUL, and trimmed of
// spaces; a key present with an empty value gives "".
QString ReadIniValue(const QString &section, const QString &key, const QString &defaultValue, const QString &file);

// Sets the key in the section, creating the file, the section and the key as
// needed. Every other line of the file is kept byte for byte and in order; the
// file is replaced through a temporary file, so a failure leaves it as it was.
// Refuses (returns false) a read-only file, names or values holding a line
// break or NUL, and values that CP932 cannot hold.
bool WriteIniValue(const QString &section, const QString &key, const QString &value, const QString &file);

} // namespace veld
