#include "util/Cp932.h"

#include <array>
#include <vector>

namespace veld::cp932
{
namespace
{

constexpr int kTrailFirst = 0x40;
constexpr int kTrailCount = 0xFD - kTrailFirst;

constexpr std::array<char16_t, 60 *kTrailCount> kDoubleByte = {
#include "util/Cp932Table.inc"
};

int leadIndex(unsigned char lead)
{
    if (lead >= 0x81 && lead <= 0x9F)
        return lead - 0x81;
    if (lead >= 0xE0 && lead <= 0xFC)
        return 31 + lead - 0xE0;
    return -1;
}

unsigned char leadFromIndex(int index)
{
    return static_cast<unsigned char>(index < 31 ? 0x81 + index : 0xE0 + index - 31);
}

// Single bytes outside ASCII and katakana that Windows maps to code points.
char16_t singleByteExtra(unsigned char b)
{
    switch (b) {
    case 0x80: return 0x0080;
    case 0xA0: return 0xF8F0;
    case 0xFD: return 0xF8F1;
    case 0xFE: return 0xF8F2;
    case 0xFF: return 0xF8F3;
    default: return 0;
    }
}

// Unicode -> double-byte code, built once from the decode table. Where several
// codes decode to one character, the lowest code is chosen, except that the
// NEC-selected IBM extensions (lead 0xED, 0xEE) yield to the IBM extensions
// (0xFA-0xFC), as Windows encodes them.
struct EncodeTable {
    std::vector<uint16_t> map = std::vector<uint16_t>(0x10000, 0);
    EncodeTable()
    {
        for (int li = 0; li < 60; ++li) {
            unsigned char lead = leadFromIndex(li);
            for (int t = 0; t < kTrailCount; ++t) {
                char16_t u = kDoubleByte[li * kTrailCount + t];
                if (!u)
                    continue;
                uint16_t code = static_cast<uint16_t>((lead << 8) | (kTrailFirst + t));
                uint16_t &slot = map[u];
                bool slotIsNecIbm = slot && ((slot >> 8) == 0xED || (slot >> 8) == 0xEE);
                if (!slot || slotIsNecIbm)
                    slot = code;
            }
        }
        // JIS forms of characters that CP932 holds under their Microsoft code points.
        map[0x301C] = 0x8160; // WAVE DASH -> FULLWIDTH TILDE
        map[0x2016] = 0x8161; // DOUBLE VERTICAL LINE -> PARALLEL TO
        map[0x2212] = 0x817C; // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
        map[0x00A2] = 0x8191;
        map[0x00A3] = 0x8192;
        map[0x00AC] = 0x81CA;
    }
};

const EncodeTable &encodeTable()
{
    static const EncodeTable table; // immutable after construction
    return table;
}

// 0 when unencodable, else the one- or two-byte code (a value > 0xFF is two bytes).
uint16_t codeFor(char32_t ch)
{
    if (ch < 0x80)
        return static_cast<uint16_t>(ch);
    if (ch >= 0xFF61 && ch <= 0xFF9F)
        return static_cast<uint16_t>(ch - 0xFF61 + 0xA1);
    if (ch == 0x80)
        return 0x80;
    if (ch >= 0xF8F0 && ch <= 0xF8F3)
        return ch == 0xF8F0 ? 0xA0 : static_cast<uint16_t>(0xFD + (ch - 0xF8F1));
    if (ch > 0xFFFF)
        return 0;
    return encodeTable().map[ch];
}

} // namespace

qsizetype charByteLength(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F))
        return 1;
    return 2;
}

qsizetype byteLength(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) {
            n += 1;
        } else {
            n += 2;
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
    }
    return n;
}

bool canEncode(char32_t ch)
{
    return ch == 0 || codeFor(ch) != 0;
}

QString escapeUnencodable(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        if (canEncode(ch))
            out.append(text.sliced(i, units));
        else if (ch <= 0xFFFF)
            out.append(QStringLiteral("\\u") + QString::number(uint(ch), 16).toUpper().rightJustified(4, u'0'));
        else
            out.append(QStringLiteral("\\U") + QString::number(uint(ch), 16).toUpper().rightJustified(8, u'0'));
        i += units - 1;
    }
    return out;
}

bool encode(QStringView text, QByteArray &out, EncodeFailure *failure)
{
    // At most two bytes per UTF-16 unit; written through a pointer and cut to
    // size at the end (this runs over every byte of every exported file).
    out.resize(text.size() * 2);
    char *p = out.data();
    int line = 1, column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        ++column;
        if (ch < 0x80) {
            *p++ = static_cast<char>(ch);
            if (ch == '\n') {
                ++line;
                column = 0;
            }
            continue;
        }
        qsizetype start = i;
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        uint16_t code = codeFor(ch);
        if (code == 0) {
            if (failure)
                *failure = {start, ch, line, column};
            out.truncate(p - out.constData());
            return false;
        }
        if (code > 0xFF)
            *p++ = static_cast<char>(code >> 8);
        *p++ = static_cast<char>(code & 0xFF);
    }
    out.truncate(p - out.constData());
    return true;
}

QByteArray encodeLossy(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        uint16_t code = codeFor(ch);
        if (code == 0 && ch != 0)
            code = '?';
        if (code > 0xFF)
            out.append(static_cast<char>(code >> 8));
        out.append(static_cast<char>(code & 0xFF));
    }
    return out;
}

QString decode(QByteArrayView bytes, qsizetype *badOffset)
{
    if (badOffset)
        *badOffset = -1;
    // At most one UTF-16 unit per byte; written through a pointer and cut to
    // size at the end (this runs over every byte of every file read).
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *o = out.data();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    auto bad = [&](qsizetype at) {
        if (badOffset && *badOffset < 0)
            *badOffset = at;
        *o++ = QChar(0xFFFD);
    };
    for (qsizetype i = 0; i < n; ++i) {
        unsigned char b = p[i];
        if (b < 0x80) {
            *o++ = QChar(b);
        } else if (b >= 0xA1 && b <= 0xDF) {
            *o++ = QChar(0xFF61 + (b - 0xA1));
        } else if (int li = leadIndex(b); li >= 0) {
            if (i + 1 >= n) {
                bad(i);
                continue;
            }
            unsigned char t = p[i + 1];
            char16_t u = (t >= kTrailFirst && t < kTrailFirst + kTrailCount)
                             ? kDoubleByte[li * kTrailCount + (t - kTrailFirst)]
                             : 0;
            if (u) {
                *o++ = QChar(u);
                ++i;
            } else {
                // An unassigned pair: the lead byte is bad; an ASCII trail byte
                // stands on its own so that line structure is never swallowed.
                bad(i);
                if (t >= 0x40)
                    ++i;
            }
        } else if (char16_t u = singleByteExtra(b)) {
            *o++ = QChar(u);
        } else {
            bad(i);
        }
    }
    out.truncate(o - out.constData());
    return out;
}

QString describeCharacter(char32_t ch)
{
    return QStringLiteral("U+%1").arg(QString::number(static_cast<uint>(ch), 16).toUpper(), 4, QLatin1Char('0'));
}

QString encodeFailureMessage(const EncodeFailure &failure)
{
    QString shown = QString::fromUcs4(&failure.character, 1);
    return QStringLiteral("Shift_JIS(CP932)で表せない文字が含まれています。\r\n%1行目 %2文字目: 「%3」(%4)")
        .arg(failure.line)
        .arg(failure.column)
        .arg(shown, describeCharacter(failure.character));
}

} // namespace veld::cp932
