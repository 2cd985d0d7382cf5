#pragma once
// The conversions the SQL screen applies to selected text, and its statement
// templates.

#include <QString>
#include <QStringList>

namespace veld
{

enum class TextConversion { FullWidth = 1, HalfWidth, Katakana, Hiragana, Upper, Lower };

// Full width: ASCII and the blank to their full-width forms, half-width
// katakana to full-width ones, a kana and its following sound mark combined
// into one character (ｶﾞ -> ガ). Half width: the reverse, a voiced kana split
// into kana and mark (ガ -> ｶﾞ). Katakana and hiragana convert between the two
// syllabaries where CP932 holds both forms.
QString ConvertText(const QString &text, TextConversion conversion);

// The items of the conversion list, "SQL 文編集" first.
QStringList ConversionItems();

// The template list's items (index 0 the prompt) and their texts, each line
// ending with CR LF; "" for index 0.
QStringList SqlTemplateItems();
QString SqlTemplateText(int index);

} // namespace veld
