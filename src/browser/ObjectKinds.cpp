/*
 * Holds the fixed table of eleven object kinds, built once on first use. Kinds are looked up
 * either by list position or by their short code.
 */
#include "browser/ObjectKinds.h"

namespace veld
{

const std::array<ObjectKind, kKindCount> &ObjectKinds()
{
    // The order must match KindPosition, because positions index this array directly.
    static const std::array<ObjectKind, kKindCount> kinds = {{
        {QStringLiteral("テーブル"), QStringLiteral("TABLE"), QStringLiteral("TABLE")},
        {QStringLiteral("ビュー"), QStringLiteral("VIEW"), QStringLiteral("VIEW")},
        {QStringLiteral("インデックス"), QString(), QString()},
        {QStringLiteral("制約"), QString(), QString()},
        {QStringLiteral("プロシージャ"), QStringLiteral("PROCE"), QStringLiteral("PROCEDURE")},
        {QStringLiteral("ファンクション"), QStringLiteral("FUNCT"), QStringLiteral("FUNCTION")},
        {QStringLiteral("パッケージ"), QStringLiteral("PKGHD"), QStringLiteral("PACKAGE")},
        {QStringLiteral("パッケージボディ"), QStringLiteral("PKGBD"), QStringLiteral("PACKAGE BODY")},
        {QStringLiteral("トリガー"), QStringLiteral("TRIGG"), QStringLiteral("TRIGGER")},
        {QStringLiteral("シーケンス"), QStringLiteral("SEQUE"), QStringLiteral("SEQUENCE")},
        {QStringLiteral("シノニム"), QStringLiteral("SYNON"), QStringLiteral("SYNONYM")},
    }};
    return kinds;
}

const ObjectKind &KindAt(int position)
{
    // An out-of-range position falls back to the table kind instead of throwing, e.g. -1 and 11
    // both give テーブル.
    return ObjectKinds().at(position < 0 || position >= kKindCount ? 0 : position);
}

int KindPositionOfCode(const QString &code)
{
    for (int i = 0; i < kKindCount; ++i)
        if (!code.isEmpty() && ObjectKinds()[i].code == code)
            return i;
    return -1;
}

} // namespace veld
