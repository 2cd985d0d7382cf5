/*
 * Reads and edits the CP932 INI file as raw bytes, so lines that are not changed keep their exact
 * bytes and line ends. IniSnapshot reads the file once and records, for each case-folded section
 * name, the byte range of that section's first occurrence; value() then scans only that range.
 * WriteIniValues checks and encodes every entry before touching the file. It then applies the
 * entries one by one with withValue, each pass splitting the previous result again, and replaces
 * the file once. Names match after trimming, without regard to case.
 */
#include "startup/SettingsFile.h"

#include "util/Cp932.h"
#include "util/StringHelpers.h"
#include "util/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace veld
{
namespace
{

struct Line {
    QByteArrayView content; // without the line end
    QByteArrayView ending;  // "\r\n", "\n" or "" (last line)
};

// CR counts as part of the ending only directly before LF; a lone CR stays in the content. Empty
// input gives no lines, and a trailing LF gives no extra empty line: "a\r\nb" gives {"a","\r\n"}
// and {"b",""}.
std::vector<Line> splitLines(QByteArrayView bytes)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            lines.push_back({QByteArrayView(bytes).sliced(start), {}});
            break;
        }
        // The nl > start test keeps an empty "\n" line from looking at the previous line's last
        // byte.
        qsizetype end = (nl > start && bytes[nl - 1] == '\r') ? nl - 1 : nl;
        lines.push_back(
            {QByteArrayView(bytes).sliced(start, end - start), QByteArrayView(bytes).sliced(end, nl + 1 - end)});
        start = nl + 1;
    }
    return lines;
}

QByteArrayView trimmed(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    // Only spaces and tabs are trimmed; other whitespace counts as content.
    while (b < e && (v[b] == ' ' || v[b] == '\t'))
        ++b;
    while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\t'))
        --e;
    return v.sliced(b, e - b);
}

// A section or key name of the file as text; names are mostly ASCII.
QString nameText(QByteArrayView raw)
{
    // A name that is pure ASCII reads the same in Latin-1 and CP932, so the decoder runs only when
    // some byte is 0x80 or higher.
    for (char c : raw) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return cp932::decode(raw);
    }
    return QString::fromLatin1(raw);
}

bool sameName(QByteArrayView raw, const QString &name)
{
    return nameText(trimmed(raw)).compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    QByteArrayView t = trimmed(line);
    if (t.isEmpty() || t[0] != '[')
        return std::nullopt;
    // A "[" line with no "]" takes the rest of the line as the name: "[Option" gives "Option".
    qsizetype close = t.indexOf(']');
    return t.sliced(1, (close < 0 ? t.size() : close) - 1);
}

// The "=" of a key line, or -1 for blank, comment and other lines.
qsizetype keySeparator(QByteArrayView line)
{
    QByteArrayView t = trimmed(line);
    // The returned index is in the untrimmed line, so text before "=" may carry leading spaces;
    // sameName trims them.
    if (t.isEmpty() || t[0] == ';' || t[0] == '[')
        return -1;
    return line.indexOf('=');
}

struct Location {
    qsizetype sectionLine = -1;
    qsizetype keyLine = -1;
    qsizetype lastContentLine = -1; // last non-blank line of the section
};

// The search stops at the first section header after the matching section, so only the first
// occurrence is searched, and the first matching key wins. lastContentLine starts at the header,
// so an empty section gets its new key directly under the header.
Location locate(const std::vector<Line> &lines, const QString &section, const QString &key)
{
    Location loc;
    bool inSection = false;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        QByteArrayView line = lines[i].content;
        if (auto name = sectionName(line)) {
            if (inSection)
                break;
            if (sameName(*name, section)) {
                inSection = true;
                loc.sectionLine = loc.lastContentLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed(line).isEmpty())
            loc.lastContentLine = i;
        qsizetype eq = keySeparator(line);
        if (eq >= 0 && loc.keyLine < 0 && sameName(line.first(eq), key))
            loc.keyLine = i;
    }
    return loc;
}

// No name means no file (a snapshot that answers every key with its default):
// nothing to open, and nothing for Qt to warn about.
QByteArray readAll(const QString &file)
{
    // An empty name, a folder or an unopenable file all give empty bytes, so every lookup falls
    // back to its default.
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (QFileInfo(file).isDir() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString cutValue(QString v)
{
    // Cutting to kIniValueBytes happens before the NUL cut, and the second trim removes spaces the
    // cut left at the end. Defaults pass through here as well, so they obey the same limits as
    // file values.
    v = F_LeftByte(v.trimmed(), kIniValueBytes);
    qsizetype nul = v.indexOf(QChar(0));
    if (nul >= 0)
        v.truncate(nul);
    return v.trimmed();
}

bool hasLineBreakOrNul(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
}

QString foldedName(const QString &name)
{
    // This is the hash key of IniSnapshot, so "option" and "OPTION" share one section.
    return name.trimmed().toCaseFolded();
}

// The file's bytes with one key set. `bytes` is CP932 text; the names are
// compared as decoded text, the encoded forms are what is written.
QByteArray withValue(const QByteArray &bytes, const IniEntry &entry, const QByteArray &encodedSection,
                     const QByteArray &encodedKey, const QByteArray &encodedValue)
{
    const std::vector<Line> lines = splitLines(bytes);
    const Location loc = locate(lines, entry.section, entry.key);

    QByteArray out;
    // The extra 16 bytes cover the brackets, "=" and the CR LF pairs a new section and key add.
    out.reserve(bytes.size() + encodedKey.size() + encodedValue.size() + encodedSection.size() + 16);
    // needsEnding gives a last line without an ending a CR LF when a new key line is about to
    // follow it.
    auto appendLine = [&](const Line &line, bool needsEnding) {
        out.append(line.content.data(), line.content.size());
        if (!line.ending.isEmpty())
            out.append(line.ending.data(), line.ending.size());
        else if (needsEnding)
            out.append("\r\n");
    };
    auto keyLine = [&](QByteArrayView name) {
        out.append(name.data(), name.size());
        out.append('=');
        out.append(encodedValue);
        out.append("\r\n");
    };

    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const bool last = i + 1 == qsizetype(lines.size());
        if (i == loc.keyLine) {
            // Keep the key's own spelling; replace only its value.
            QByteArrayView content = lines[i].content;
            // The name keeps its spelling as written, without surrounding spaces or tabs; only the
            // value is replaced.
            keyLine(trimmed(content.first(keySeparator(content))));
            // keyLine always ends in CR LF. A replaced last line that had no ending loses it
            // again, and a line that ended in a bare "\n" gets "\n" back: "KEY=1\n" becomes
            // "KEY=new\n".
            if (lines[i].ending.isEmpty() && last)
                out.chop(2);
            else if (!lines[i].ending.isEmpty() && lines[i].ending != "\r\n") {
                out.chop(2);
                out.append(lines[i].ending.data(), lines[i].ending.size());
            }
            continue;
        }
        // A new key goes after the section's last non-blank line, so blank lines between sections
        // stay below it.
        appendLine(lines[i], i == loc.lastContentLine && loc.keyLine < 0);
        if (loc.keyLine < 0 && i == loc.lastContentLine)
            keyLine(encodedKey);
    }
    // A missing section is added at the end of the file, after first ending an unfinished last
    // line.
    if (loc.sectionLine < 0) {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out.append("\r\n");
        out.append('[');
        out.append(encodedSection);
        out.append("]\r\n");
        keyLine(encodedKey);
    }
    return out;
}

} // namespace

IniSnapshot::IniSnapshot(const QString &file) : m_bytes(readAll(file))
{
    // One pass over the bytes, keeping only where each section's lines lie;
    // keys are looked for in their section's lines alone.
    const QByteArrayView bytes(m_bytes);
    // Lines of a repeated section fall into no range while this is false.
    bool reading = false; // in the first occurrence of a section
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        const qsizetype next = nl < 0 ? bytes.size() : nl + 1;
        const qsizetype end = nl < 0 ? bytes.size() : (nl > start && bytes[nl - 1] == '\r' ? nl - 1 : nl);
        if (auto name = sectionName(bytes.sliced(start, end - start))) {
            // A range is closed where the next header starts; a range never closed runs to the end
            // of the bytes.
            if (reading)
                m_ranges.back().end = start;
            // A later occurrence of a section is never read: first one wins.
            const QString folded = foldedName(nameText(trimmed(*name)));
            reading = !m_sections.contains(folded);
            if (reading) {
                m_sections.insert(folded, qsizetype(m_ranges.size()));
                // The range begins after the header line, at `next`.
                m_ranges.push_back({next, bytes.size()});
            }
        }
        start = next;
    }
}

QString IniSnapshot::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    auto found = m_sections.constFind(foldedName(section));
    if (found == m_sections.constEnd())
        return cutValue(defaultValue);
    const Range range = m_ranges[*found];
    // Only the section's own bytes are split, so the same key in another section is never seen.
    for (const Line &line : splitLines(QByteArrayView(m_bytes).sliced(range.begin, range.end - range.begin))) {
        const qsizetype eq = keySeparator(line.content);
        // The first matching key wins; its value is trimmed of spaces and tabs, then decoded.
        if (eq >= 0 && sameName(line.content.first(eq), key))
            return cutValue(cp932::decode(trimmed(line.content.sliced(eq + 1))));
    }
    return cutValue(defaultValue);
}

QString ReadIniValue(const QString &section, const QString &key, const QString &defaultValue, const QString &file)
{
    // Each call reads the file anew; IniSnapshot avoids that for many keys.
    return IniSnapshot(file).value(section, key, defaultValue);
}

QString WriteIniValues(const QString &file, const std::vector<IniEntry> &entries)
{
    struct Encoded {
        QByteArray section, key, value;
    };
    std::vector<Encoded> encoded;
    encoded.reserve(entries.size());
    for (const IniEntry &e : entries) {
        const QString where = QStringLiteral("[%1] %2").arg(e.section, e.key);
        // A key containing "=" could not be read back by keySeparator, and a line break or NUL
        // would split the line, so such names are refused.
        if (e.section.trimmed().isEmpty() || e.key.trimmed().isEmpty() || hasLineBreakOrNul(e.section) ||
            hasLineBreakOrNul(e.key) || e.key.contains(u'='))
            return where + QStringLiteral(": 設定ファイルに書けない名前です。");
        if (hasLineBreakOrNul(e.value))
            return where + QStringLiteral(": 改行を含む値は設定ファイルに保存できません。");
        Encoded enc;
        cp932::EncodeFailure failure;
        if (!cp932::encode(e.value, enc.value, &failure))
            return where +
                   QStringLiteral(": Shift_JIS(CP932)で表せない文字「%1」(%2)は保存できません。")
                       .arg(QString::fromUcs4(&failure.character, 1), cp932::describeCharacter(failure.character));
        if (!cp932::encode(e.key.trimmed(), enc.key) || !cp932::encode(e.section.trimmed(), enc.section))
            return where + QStringLiteral(": 設定ファイルに書けない名前です。");
        // All entries are encoded before the file is opened, so any refusal leaves the file
        // untouched.
        encoded.push_back(std::move(enc));
    }
    if (QFileInfo(file).isDir())
        return file + QStringLiteral("はフォルダです。");
    if (isReadOnlyFile(file))
        return QStringLiteral("読取専用ファイルです。");

    QFile existing(file);
    QByteArray bytes;
    // A missing file starts as empty bytes, and withValue then creates every section and key.
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return existing.errorString();
        bytes = existing.readAll();
        existing.close();
    }
    // Entries apply in order. If two entries name the same key, the later value stays, because it
    // replaces the line the earlier entry wrote.
    for (size_t i = 0; i < entries.size(); ++i)
        bytes = withValue(bytes, entries[i], encoded[i].section, encoded[i].key, encoded[i].value);
    // Connection profiles and options are the user's own.
    return writeFileAtomically(file, bytes, FileAccess::OwnerOnly);
}

bool WriteIniValue(const QString &section, const QString &key, const QString &value, const QString &file)
{
    // The error text is dropped; an empty result means success.
    return WriteIniValues(file, {{section, key, value}}).isEmpty();
}

} // namespace veld
