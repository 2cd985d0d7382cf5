#pragma once
// The decisions of the text display screen: what part of a text is shown, and
// saving the whole text.

#include "startup/AppState.h"

#include <QString>

namespace veld
{

// Texts longer than this many CP932 bytes are shown cut.
inline constexpr int kTextDisplayLimitBytes = 65536;
// The length of the part shown of a cut text, in CP932 bytes.
inline constexpr int kTextDisplayCutBytes = 30000;

// The text as shown: whole, or the notice and its first 30,000 bytes.
QString TextDisplayShownText(const QString &fullText);

// Asks for a file and writes the whole text to it (with a final CR LF),
// reporting the outcome. Returns true when the file was written.
bool SaveDisplayedText(AppState &state, const QString &fullText);

} // namespace veld
