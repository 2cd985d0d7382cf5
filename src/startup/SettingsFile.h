#pragma once
// The INI settings file "VELD_O.ini": read and written key by key, nothing
// cached. The file is CP932 text with CR LF line ends; section and key names
// match without regard to case; the first occurrence of a section or key wins.

#include <QHash>
#include <QString>

#include <vector>

namespace veld
{

inline constexpr int kIniValueBytes = 511;

// The key's value in the section, or `defaultValue` when the file, the section
// or the key is missing (an unreadable file, or a folder, reads as missing).
// The result is cut to its first 511 bytes, at its first NUL, and trimmed of
// spaces; a key present with an empty value gives "".
QString ReadIniValue(const QString &section, const QString &key, const QString &defaultValue, const QString &file);

// The file read once, for reading many values together (start-up, the list of
// profiles): each value is what ReadIniValue gives for it, without reading the
// file again for every key.
class IniSnapshot
{
public:
    explicit IniSnapshot(const QString &file);
    QString value(const QString &section, const QString &key, const QString &defaultValue) const;

private:
    struct Range {
        qsizetype begin = 0; // bytes of the section's lines, after its "[name]" line
        qsizetype end = 0;
    };
    QByteArray m_bytes;
    std::vector<Range> m_ranges;
    QHash<QString, qsizetype> m_sections; // case-folded name -> its first occurrence in m_ranges
};

struct IniEntry {
    QString section;
    QString key;
    QString value;
};

// Sets each key in its section, creating the file, the sections and the keys
// as needed; every other line of the file is kept byte for byte and in order.
// All entries are written or none: the file is replaced once, through a
// temporary file. Returns "" on success, else why nothing was written: a
// read-only file, a value holding a line break or NUL, a character CP932
// cannot hold (named), or the system's error.
QString WriteIniValues(const QString &file, const std::vector<IniEntry> &entries);

// One key of WriteIniValues; true on success.
bool WriteIniValue(const QString &section, const QString &key, const QString &value, const QString &file);

} // namespace veld
