#pragma once
// Microsoft's code page 932 (windows-31j): the encoding of every file the system
// reads or writes, and the measure of every length counted in bytes.

#include <QByteArray>
#include <QString>

namespace veld::cp932
{

// Byte length of a text as the user interface lines it up: ASCII and half-width
// katakana count 1, every other character (a surrogate pair is one) counts 2.
qsizetype byteLength(QStringView text);
qsizetype charByteLength(char32_t ch);

// Where encoding stopped: the first character CP932 cannot hold.
struct EncodeFailure {
    qsizetype position = -1; // index in UTF-16 code units
    char32_t character = 0;
    int line = 0;   // 1-based
    int column = 0; // 1-based, in characters
};

// Encodes strictly: on a character CP932 cannot hold, returns false, fills
// `failure` and leaves `out` unspecified. Nothing is ever replaced silently.
bool encode(QStringView text, QByteArray &out, EncodeFailure *failure = nullptr);

// Encodes with each character that CP932 cannot hold written as "?"; for
// places where a lossy form is explicitly wanted (display, byte measures).
QByteArray encodeLossy(QStringView text);

bool canEncode(char32_t ch);

// The text with each character CP932 cannot hold written as a visible escape:
// "\u00E9" for é, "\U0001F600" beyond the 16-bit range; for records (logs)
// that must keep everything and still be CP932.
QString escapeUnencodable(QStringView text);

// Decodes; bytes that form no CP932 character become U+FFFD. `badOffset`, when
// given, receives the offset of the first such byte or -1.
QString decode(QByteArrayView bytes, qsizetype *badOffset = nullptr);

// "U+301C" style name of a character for messages.
QString describeCharacter(char32_t ch);

// The message for an EncodeFailure, shared by every writer of files.
QString encodeFailureMessage(const EncodeFailure &failure);

} // namespace veld::cp932
