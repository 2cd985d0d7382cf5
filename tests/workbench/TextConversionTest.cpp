/*
 * Checks ConvertText through a table of cases run by one parameterized test, then the round trip
 * between the two widths and the texts behind the SQL template list.
 */
#include "workbench/TextConversion.h"

#include <gtest/gtest.h>

using namespace veld;

namespace
{

struct ConversionCase {
    TextConversion conversion;
    QString input;
    QString expected;
};

class TextConversionTest : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(TextConversionTest, Converts)
{
    EXPECT_EQ(ConvertText(GetParam().input, GetParam().conversion), GetParam().expected);
}

// A half-width voiced mark joins the kana before it where a combined letter exists (ｶﾞ to ガ, ｳﾞ to
// ヴ); after ｱ or ｯ it stays a separate full-width mark. Each conversion leaves alone what it does
// not cover, such as kanji, ヴヵヶ or half-width kana, and Upper and Lower reach full-width letters
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextConversionTest,
    ::testing::Values(ConversionCase{TextConversion::FullWidth, "SELECT a1 ,'x'", "ＳＥＬＥＣＴ　ａ１　，＇ｘ＇"},
                      ConversionCase{TextConversion::FullWidth, "ｶﾞｷﾞﾊﾟﾎﾟｳﾞｱﾞｰ｡", "ガギパポヴア゛ー。"},
                      ConversionCase{TextConversion::FullWidth, "ﾃﾞｰﾀﾍﾞｰｽﾞ", "データベーズ"},
                      ConversionCase{TextConversion::FullWidth, "ｯﾞﾞ漢字", "ッ゛゛漢字"},
                      ConversionCase{TextConversion::HalfWidth, "ＳＥＬＥＣＴ　ａ１", "SELECT a1"},
                      ConversionCase{TextConversion::HalfWidth, "ガギパポヴデータ、", "ｶﾞｷﾞﾊﾟﾎﾟｳﾞﾃﾞｰﾀ､"},
                      ConversionCase{TextConversion::HalfWidth, "ひらがな漢字", "ひらがな漢字"},
                      ConversionCase{TextConversion::Katakana, "ひらがなゞ abc", "ヒラガナヾ abc"},
                      ConversionCase{TextConversion::Hiragana, "カタカナヴヵヶ ﾊﾝｶｸ", "かたかなヴヵヶ ﾊﾝｶｸ"},
                      ConversionCase{TextConversion::Upper, "select ａｂ", "SELECT ＡＢ"},
                      ConversionCase{TextConversion::Lower, "SELECT Ｘ", "select ｘ"}));

TEST(TextConversion, WidthConversionsAreInverse)
{
    const QString half = QStringLiteral("ｼﾞｮｰﾌﾞﾊﾟﾝ 1+2");
    // FullWidth then HalfWidth gives back the half-width text, voiced marks and the small ｮ
    // included.
    EXPECT_EQ(ConvertText(ConvertText(half, TextConversion::FullWidth), TextConversion::HalfWidth), half);
}

TEST(SqlTemplates, EveryLineEndsWithCrLf)
{
    // Item 0 has no text, and the other texts end each line with CRLF; the INSERT text ends with a
    // blank line.
    EXPECT_EQ(SqlTemplateItems().size(), 10);
    EXPECT_EQ(SqlTemplateText(0), QString());
    EXPECT_EQ(SqlTemplateText(1),
              QStringLiteral("SELECT [列名]\r\n  FROM [表名]\r\n WHERE [条件]\r\n ORDER BY [列名]\r\n"));
    EXPECT_EQ(SqlTemplateText(2), QStringLiteral("INSERT INTO [表名]\r\nVALUES([列名])\r\n\r\n"));
    EXPECT_EQ(SqlTemplateText(9), QStringLiteral("CREATE PUBLIC SYNONYM [シノニム名]\r\nFOR [オブジェクト名]\r\n"));
}

} // namespace
