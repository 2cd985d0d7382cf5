#pragma once
// Oracle's wire forms of values, both ways: NUMBER in its variable-length
// internal form (SQLT_VNU), DATE in its 7-byte form (SQLT_DAT). Numbers
// travel exactly, whatever the client's NLS settings, because no text
// conversion happens on the client library's side.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace veld::oracle
{

// Size of a SQLT_VNU buffer: a length byte and up to 21 bytes of number.
constexpr int kVarNumSize = 22;

// `decimalText` (plain or with an exponent) as SQLT_VNU bytes; beyond 40
// significant digits it is rounded, as Oracle rounds. Empty when the text is
// no number; nullopt-like empty also when the magnitude is beyond NUMBER's
// range (1E126), which callers report as ORA-01426.
QByteArray encodeNumber(const QString &decimalText, bool *overflow = nullptr);
// SQLT_VNU bytes as plain decimal text ("-12.5", "0.25"); infinities as "~"
// and "-~"; empty when the bytes are no number.
QString decodeNumber(const unsigned char *bytes, int size);

// The same for an integer, without going through text.
QByteArray encodeInteger(qint64 value);
// The integer SQLT_VNU bytes hold, when they hold one of at most 18 digits
// (the common case, read without going through text); false otherwise.
bool decodeInteger(const unsigned char *bytes, int size, qint64 *value);

// Seven bytes: century and year (each plus 100), month, day, hour, minute and
// second (each plus 1).
QByteArray encodeDate(const QDateTime &dateTime);
std::optional<QDateTime> decodeDate(const unsigned char *bytes);

// The UTF-16 offset of the character that holds byte `byteOffset` of the UTF-8
// form of `text` (Oracle reports parse error offsets in bytes).
int characterOffset(const QString &text, int byteOffset);

} // namespace veld::oracle
