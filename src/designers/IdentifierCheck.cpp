/*
 * Judges each character of a name by its CP932 encoding and reports the first refused position as
 * one warning worded by identifier kind. classify sorts a character into accepted anywhere,
 * accepted only after the first place, or refused; FirstRefusedCharacter scans with it and
 * CheckIdentifier turns its result into the message.
 */
#include "designers/IdentifierCheck.h"

#include "util/Cp932.h"
#include "util/Prompts.h"

namespace veld
{
namespace
{

enum class CharClass { Accepted, LaterOnly, Refused };

// A two-byte code is accepted anywhere; a single byte is accepted for ASCII letters, "_", "#", "$"
// and codes 177 to 221, accepted after the first place for digits and code 166, and refused
// otherwise, as is a character CP932 cannot encode.
CharClass classify(char32_t ch)
{
    QByteArray bytes;
    const QString s = QString::fromUcs4(&ch, 1);
    if (!cp932::encode(s, bytes) || bytes.isEmpty())
        return CharClass::Refused; // judged as "?"
    if (bytes.size() == 2)
        return CharClass::Accepted;
    const auto code = static_cast<unsigned char>(bytes[0]);
    if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == '_' || code == '#' || code == '$')
        return CharClass::Accepted;
    if (code >= 177 && code <= 221)
        return CharClass::Accepted;
    if ((code >= '0' && code <= '9') || code == 166)
        return CharClass::LaterOnly;
    return CharClass::Refused;
}

QString kindWord(IdentifierKind kind)
{
    switch (kind) {
    case IdentifierKind::Table: return QStringLiteral("テーブル");
    case IdentifierKind::PrimaryKey: return QStringLiteral("プライマリーキー");
    case IdentifierKind::Column: return QStringLiteral("カラム");
    case IdentifierKind::View: return QStringLiteral("ビュー");
    case IdentifierKind::Object: return QStringLiteral("オブジェクト");
    }
    return {};
}

} // namespace

int FirstRefusedCharacter(const QString &name)
{
    const QList<uint> chars = name.toUcs4();
    // An empty name and a first character that is refused or LaterOnly both give 0: "1AB" gives 0,
    // "A-B" gives 1.
    if (chars.isEmpty() || classify(chars[0]) != CharClass::Accepted)
        return 0;
    // Index 0 was already checked, so a LaterOnly character passes only from index 1 on.
    for (int i = 0; i < chars.size(); ++i)
        if (classify(chars[i]) == CharClass::Refused)
            return i;
    return -1;
}

bool CheckIdentifier(Prompts &prompts, const QString &name, IdentifierKind kind)
{
    const int at = FirstRefusedCharacter(name);
    if (at < 0)
        return true;
    prompts.warning(kindWord(kind) + (at == 0 ? QStringLiteral("名の１文字目に数字または一部の記号は使えません！")
                                              : QStringLiteral("名に使用できない文字が含まれています！")));
    return false;
}

} // namespace veld
