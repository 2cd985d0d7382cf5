/*
 * Converts text between half-width and full-width forms, between hiragana and katakana, and
 * between upper and lower case. It also supplies the SQL screen's list items and statement
 * templates. Width conversion pairs each character of kHalfKana with the one at the same index of
 * kFullKana. It relies on the Unicode layout of katakana, where a voiced kana follows its plain
 * form by one code point and a semi-voiced kana by two. toFullWidth joins a kana and a following
 * half-width mark into one character, and toHalfWidth splits it again through the voicedSplit
 * table. ConvertText picks the conversion by the TextConversion value, whose numbers line up with
 * the items of ConversionItems after the first.
 */
#include "workbench/TextConversion.h"

#include <QHash>

namespace veld
{
namespace
{

// Half-width katakana U+FF61 to U+FF9F and their full-width forms, in order.
const QString kHalfKana = QStringLiteral("｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ");
// The two strings must keep the same length and order, since a half-width code point minus 0xFF61
// indexes kFullKana directly.
const QString kFullKana = QStringLiteral("。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニ"
                                         "ヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜");
const QChar kHalfVoiced(0xFF9E);
const QChar kHalfSemiVoiced(0xFF9F);

bool takesVoicedMark(QChar full)
{
    const ushort c = full.unicode();
    // This is only called with characters of kFullKana. There the first range holds the plain カ to
    // ト kana plus ッ, and ッ is excluded. The second range takes ハ, ヒ, フ, ヘ and ホ, which lie three
    // apart because each is followed by its voiced and semi-voiced forms. ウ is added separately.
    return (c >= 0x30AB && c <= 0x30C8 && c != 0x30C3) || (c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0) ||
           c == 0x30A6;
}

bool takesSemiVoicedMark(QChar full)
{
    const ushort c = full.unicode();
    // Only the ハ row takes the semi-voiced mark, and its form lies two code points after the plain
    // kana, so ハ gives パ.
    return c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0;
}

QChar voiced(QChar full)
{
    // ウ's voiced form ヴ is not next to it, so it is named directly. Every other voiced kana is the
    // next code point, so カ gives ガ.
    return full.unicode() == 0x30A6 ? QChar(0x30F4) : QChar(full.unicode() + 1);
}

// Full-width voiced kana -> (plain kana, mark).
const QHash<QChar, QPair<QChar, QChar>> &voicedSplit()
{
    // Built once on first use from the same rules toFullWidth uses, so ガ maps to (カ, ﾞ) and パ maps
    // to (ハ, ﾟ).
    static const QHash<QChar, QPair<QChar, QChar>> map = [] {
        QHash<QChar, QPair<QChar, QChar>> m;
        for (QChar k : kFullKana) {
            if (takesVoicedMark(k))
                m.insert(voiced(k), {k, kHalfVoiced});
            if (takesSemiVoicedMark(k))
                m.insert(QChar(k.unicode() + 2), {k, kHalfSemiVoiced});
        }
        return m;
    }();
    return map;
}

QString toFullWidth(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const ushort u = c.unicode();
        if (u == u' ') {
            out += QChar(0x3000);
        } else if (u >= 0x21 && u <= 0x7E) {
            // Printable ASCII moves by a fixed distance: 'A' (0x41) becomes 0xFF21, and '~' (0x7E)
            // becomes 0xFF5E.
            out += QChar(u - 0x21 + 0xFF01);
        } else if (u >= 0xFF61 && u <= 0xFF9F) {
            const QChar full = kFullKana[u - 0xFF61];
            // A mark is merged only when the kana takes it. So ﾊﾟ gives パ, but ｶﾟ gives カ, and the
            // mark ﾟ then becomes ゜ on its own in the next pass.
            const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
            if (next == kHalfVoiced && takesVoicedMark(full)) {
                out += voiced(full);
                ++i;
            } else if (next == kHalfSemiVoiced && takesSemiVoicedMark(full)) {
                out += QChar(full.unicode() + 2);
                ++i;
            } else {
                out += full;
            }
        } else {
            out += c;
        }
    }
    return out;
}

QString toHalfWidth(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == 0x3000) {
            out += u' ';
        } else if (u >= 0xFF01 && u <= 0xFF5E) {
            out += QChar(u - 0xFF01 + 0x21);
        } else if (u == 0xFFE5) {
            out += u'\\';
        } else if (const auto split = voicedSplit().constFind(c); split != voicedSplit().constEnd()) {
            out += kHalfKana[kFullKana.indexOf(split->first)];
            out += split->second;
        } else if (const qsizetype k = kFullKana.indexOf(c); k >= 0) {
            out += kHalfKana[k];
        } else {
            out += c;
        }
    }
    return out;
}

// Hiragana U+3041..U+3093 and katakana U+30A1..U+30F3 correspond one to one;
// the forms beyond (ゔ, ゕ, ゖ) are not in CP932, so ヴ, ヵ and ヶ stay.
QString shiftKana(const QString &text, bool toKatakana)
{
    QString out = text;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        // Adding 0x60 maps each hiragana to its katakana, so あ (0x3042) becomes ア (0x30A2). 0x309D
        // and 0x309E are the hiragana iteration marks, and 0x30FD and 0x30FE are their katakana
        // forms.
        if (toKatakana && ((u >= 0x3041 && u <= 0x3093) || u == 0x309D || u == 0x309E))
            c = QChar(u + 0x60);
        else if (!toKatakana && ((u >= 0x30A1 && u <= 0x30F3) || u == 0x30FD || u == 0x30FE))
            c = QChar(u - 0x60);
    }
    return out;
}

} // namespace

QString ConvertText(const QString &text, TextConversion conversion)
{
    switch (conversion) {
    case TextConversion::FullWidth: return toFullWidth(text);
    case TextConversion::HalfWidth: return toHalfWidth(text);
    case TextConversion::Katakana: return shiftKana(text, true);
    case TextConversion::Hiragana: return shiftKana(text, false);
    case TextConversion::Upper: return text.toUpper();
    case TextConversion::Lower: return text.toLower();
    }
    // Reached for a value outside the enum; the text is then returned unchanged.
    return text;
}

QStringList ConversionItems()
{
    return {QStringLiteral("SQL 文編集"),
            QStringLiteral("選択文字を全角文字に変換"),
            QStringLiteral("選択文字を半角文字に変換"),
            QStringLiteral("選択文字をカタカナに変換"),
            QStringLiteral("選択文字をひらがなに変換"),
            QStringLiteral("選択文字を大文字に変換"),
            QStringLiteral("選択文字を小文字に変換")};
}

QStringList SqlTemplateItems()
{
    return {QStringLiteral("SQL文をテキストボックスに貼り付けます"),
            QStringLiteral("SELECT 文"),
            QStringLiteral("INSERT 文"),
            QStringLiteral("UPDATE 文"),
            QStringLiteral("DELETE 文"),
            QStringLiteral("CREATE PROCEDURE 文"),
            QStringLiteral("CREATE FUNCTION 文"),
            QStringLiteral("CREATE TRIGGER 文"),
            QStringLiteral("CREATE SEQUENCE 文"),
            QStringLiteral("CREATE SYNONYM 文")};
}

QString SqlTemplateText(int index)
{
    static const QStringList lines[] = {
        {},
        {QStringLiteral("SELECT [列名]"), QStringLiteral("  FROM [表名]"), QStringLiteral(" WHERE [条件]"),
         QStringLiteral(" ORDER BY [列名]")},
        {QStringLiteral("INSERT INTO [表名]"), QStringLiteral("VALUES([列名])"), QString()},
        {QStringLiteral("UPDATE [表名]"), QStringLiteral("   SET [列名]"), QStringLiteral(" WHERE [条件]")},
        {QStringLiteral("DELETE FROM [表名]"), QStringLiteral(" WHERE [条件]")},
        {QStringLiteral("CREATE PROCEDURE [プロシージャ名]")},
        {QStringLiteral("CREATE FUNCTION [ファンクション名]")},
        {QStringLiteral("CREATE TRIGGER [トリガー名]")},
        {QStringLiteral("CREATE SEQUENCE [順序名]"), QStringLiteral("START WITH [初期値]"),
         QStringLiteral("INCREMENT BY [増分]"), QStringLiteral("MAXVALUE [値]"), QStringLiteral("MINVALUE [値]"),
         QStringLiteral("CYCLE"), QStringLiteral("CACHE [値]")},
        {QStringLiteral("CREATE PUBLIC SYNONYM [シノニム名]"), QStringLiteral("FOR [オブジェクト名]")},
    };
    // The arrays are parallel to SqlTemplateItems, with index 0 as the prompt; an index beyond
    // them gives an empty text.
    if (index <= 0 || index >= int(std::size(lines)))
        return {};
    QString text;
    // The INSERT template ends with an empty line, which adds one more CR LF.
    for (const QString &line : lines[index])
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace veld
