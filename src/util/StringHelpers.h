#pragma once
// The shared text functions: splitting delimited text, taking the part left or
// right of a separator, filling and cutting by CP932 byte width, and reading a
// number typed with thousands separators. They hold no state.

#include <QString>

namespace veld
{

// The index-th (0-based) field of `text` split at every `separator`, trimmed of
// blanks; "" when the index is beyond the last field.
QString F_GetSplitData(const QString &text, const QString &separator, int index);

// mode 0: the part before the first separator (the whole text when absent);
// any other mode: the part after it ("" when absent).
QString F_GetLRData(const QString &text, const QString &separator, int mode);

// Pads with blanks to exactly `width` CP932 bytes, on the left when `padLeft`;
// a text already that wide or wider comes back unchanged.
QString F_AddSpace(const QString &text, int width, bool padLeft);

// The longest leading part whose CP932 byte length stays within `width`; a
// double-byte character that would straddle the limit is left out whole.
QString F_LeftByte(const QString &text, int width);

// A number read from user-typed or file text, or the text itself.
struct NumberOrText {
    bool isNumber = false;
    QString text; // the number in plain decimal form, or the trimmed text
};

// Trims blanks, removes every ",", and reads the numeric prefix (0 when there
// is none). Reading fails, and the trimmed text comes back, only for a number
// beyond Oracle's range (an exponent past 125).
NumberOrText F_StrToNumber(const QString &text);

// For a path that contains ".", the part before its last separator ("" when it
// has none); a path without "." is taken to name a folder and comes back as is.
QString F_GetFolder(const QString &path);

} // namespace veld
