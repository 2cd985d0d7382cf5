/*
 * Holds text helpers with no state: field splitting, left/right cuts, blank padding and cutting
 * measured in CP932 bytes through cp932, and number reading through numtext. Each function works
 * only on its arguments.
 */
#include "util/StringHelpers.h"

#include "util/Cp932.h"
#include "util/NumberText.h"
#include "util/Paths.h"

namespace veld
{
namespace
{

// Trims the blanks (spaces and tabs) that typed and file text carries.
QString trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}

} // namespace

QString F_GetSplitData(const QString &text, const QString &separator, int index)
{
    if (index < 0 || separator.isEmpty())
        return index == 0 ? trimBlanks(text) : QString();
    qsizetype start = 0;
    // For "a, b,c" with "," and index 1: field 0 ends at 1, start becomes 2, field 1 ends at 4,
    // and " b" is trimmed to "b".
    for (int field = 0;; ++field) {
        qsizetype at = text.indexOf(separator, start);
        if (field == index)
            return trimBlanks(QStringView(text).mid(start, at < 0 ? -1 : at - start));
        if (at < 0)
            return {};
        start = at + separator.size();
    }
}

QString F_GetLRData(const QString &text, const QString &separator, int mode)
{
    // An empty separator counts as absent.
    qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (mode == 0)
        return at < 0 ? text : text.left(at);
    return at < 0 ? QString() : text.mid(at + separator.size());
}

QString F_AddSpace(const QString &text, int width, bool padLeft)
{
    qsizetype b = cp932::byteLength(text);
    if (b >= width)
        return text;
    // Blanks are one CP932 byte each, so "日本" (4 bytes) with width 6 gets two blanks.
    QString pad(width - b, u' ');
    return padLeft ? pad + text : text + pad;
}

QString F_LeftByte(const QString &text, int width)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t ch = text[i].unicode();
        qsizetype units = 1;
        // A surrogate pair is measured as one code point and is kept or dropped whole, never
        // split.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        qsizetype w = cp932::charByteLength(ch);
        if (bytes + w > width)
            break;
        bytes += w;
        i += units;
    }
    return text.left(i);
}

NumberOrText F_StrToNumber(const QString &text)
{
    QString trimmed = trimBlanks(text);
    QString plain = trimmed;
    plain.remove(u',');
    numtext::Decimal d;
    bool outOfRange = false;
    numtext::parsePrefix(plain, d, &outOfRange);
    // Zero is always accepted. A nonzero value whose magnitude lies outside -130 to 125 is
    // refused, as is any read the parser marks out of range.
    if (outOfRange || (!d.isZero() && (d.magnitude() > 125 || d.magnitude() < -130)))
        return {false, trimmed};
    return {true, numtext::format(d)};
}

QString F_GetFolder(const QString &path)
{
    // Any dot counts, even one in a folder name, so "/a.b/c" gives "/a.b".
    if (!path.contains(u'.'))
        return path;
    qsizetype at = paths::lastSeparator(path);
    return at < 0 ? QString() : path.left(at);
}

} // namespace veld
