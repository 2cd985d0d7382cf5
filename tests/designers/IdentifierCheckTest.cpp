/*
 * Checks which characters an identifier may hold and where, and the one warning CheckIdentifier
 * shows. FirstRefusedCharacter returns the index of the first refused character, -1 when all are
 * allowed, and 0 for empty text. CheckIdentifier returns false after a single message naming the
 * identifier's kind.
 */
#include "designers/IdentifierCheck.h"

#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

using namespace veld;

TEST(IdentifierCheck, CharacterClassesByPlace)
{
    // Digits, ｦ and ｧ are refused only in first place, while ｰ and emoji are refused after it too.
    // #, $, _, Japanese text and full-width letters pass.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("EMP_01"), -1}, {QStringLiteral("01_EMP"), 0}, {QStringLiteral("#TMP"), -1},
        {QStringLiteral("$X"), -1},     {QStringLiteral("_A"), -1},    {QStringLiteral("受注テーブル"), -1},
        {QStringLiteral("ｱｲｳ"), -1},    {QStringLiteral("ｦA"), 0},     {QStringLiteral("Aｦ"), -1},
        {QStringLiteral("EMP-NO"), 3},  {QStringLiteral("EMP NO"), 3}, {QStringLiteral("EMP.NO"), 3},
        {QStringLiteral(" EMP"), 0},    {QStringLiteral("ｧA"), 0},     {QStringLiteral("Aｰ"), 1},
        {QStringLiteral("A😀"), 1},      {QStringLiteral("Ａ１"), -1},  {QString(), 0},
    };
    for (const auto &[name, refused] : cases)
        EXPECT_EQ(FirstRefusedCharacter(name), refused) << name.toStdString();
}

TEST(IdentifierCheck, OneMessageNamingTheKind)
{
    test::ScriptedPrompts prompts;
    prompts
        .expectMessage(PromptIcon::Warning, QStringLiteral("テーブル名の１文字目に数字または一部の記号は使えません！"))
        .expectMessage(PromptIcon::Warning, QStringLiteral("カラム名に使用できない文字が含まれています！"));
    // "1A B" breaks two rules, yet only the first-character message appears.
    EXPECT_FALSE(CheckIdentifier(prompts, QStringLiteral("1A B"), IdentifierKind::Table));
    // The space at index 1 gives the message about invalid characters.
    EXPECT_FALSE(CheckIdentifier(prompts, QStringLiteral("A B-C"), IdentifierKind::Column));
    EXPECT_TRUE(CheckIdentifier(prompts, QStringLiteral("ORDER_NO"), IdentifierKind::Object));
    EXPECT_TRUE(prompts.problems().isEmpty());
}
