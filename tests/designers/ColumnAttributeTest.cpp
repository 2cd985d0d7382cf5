/*
 * Checks the helpers that turn column dialog values into the six-field tab-separated column text
 * and read that text back. The cases cover the fixed type list and its lookup, the NOT NULL and
 * UNIQUE mark forms, quoting of defaults, and the refusals, each of which is shown as one warning.
 * They also cover control characters stripped from pasted input and the dialog's start values
 * taken from stored text. Each case that registers a column uses a fresh ScriptedPrompts and then
 * checks that problems() is empty.
 */
#include "designers/ColumnAttribute.h"

#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

using namespace veld;
using test::ScriptedPrompts;

namespace
{

// Builds the dialog values for one case. The type is looked up by name, so an unknown name gives
// index -1. Scale defaults to "0" and the default text to empty. notNull and unique keep whatever
// ColumnDialogValues starts with.
ColumnDialogValues values(const QString &name, const QString &type, const QString &length,
                          const QString &scale = QStringLiteral("0"), const QString &def = {})
{
    ColumnDialogValues v;
    v.name = name;
    v.typeIndex = ColumnTypeIndex(type);
    v.lengthText = length;
    v.scaleText = scale;
    v.defaultText = def;
    return v;
}

} // namespace

// Lookup ignores case ("number" gives 2) but needs the exact name, so "TIMESTAMP(6)" gives -1.
// upper is the largest length allowed: 2000 at index 5 and 38 for NUMBER.
TEST(ColumnAttribute, TypeListInOrder)
{
    const auto &list = ColumnTypeList();
    ASSERT_EQ(list.size(), 19u);
    EXPECT_EQ(list[0].name, "VARCHAR2");
    EXPECT_EQ(list[6].name, "LONG RAW");
    EXPECT_EQ(list[18].name, "REAL");
    EXPECT_EQ(ColumnTypeIndex("number"), 2);
    EXPECT_EQ(ColumnTypeIndex("TIMESTAMP(6)"), -1);
    EXPECT_TRUE(list[0].lengthRequired && list[1].lengthRequired && list[5].lengthRequired);
    EXPECT_FALSE(list[8].lengthRequired);
    EXPECT_EQ(list[5].upper, 2000);
    EXPECT_EQ(list[2].upper, 38);
}

// Selector 0 asks for the not-null mark and selector 1 for the unique mark. Each accepts its
// keyword or its symbol, with surrounding spaces trimmed (" × "). Anything else, including the
// other selector's symbol, gives an empty string.
TEST(ColumnAttribute, NormalizeColumnMark)
{
    const std::tuple<const char *, int, QString> cases[] = {
        {"NOT NULL", 0, kNotNullMark}, {" × ", 0, kNotNullMark}, {"NULL", 0, ""}, {"○", 0, ""}, {"", 0, ""},
        {"UNIQUE", 1, kUniqueMark},    {"○", 1, kUniqueMark},    {"NO", 1, ""},   {"×", 1, ""},
    };
    for (const auto &[in, selector, out] : cases)
        EXPECT_EQ(NormalizeColumnMark(QString::fromUtf8(in), selector), out) << in;
}

// The text each type registers, from the values the dialog holds.
TEST(ColumnAttribute, RegisteredTextPerType)
{
    struct Case {
        const char *type, *length, *scale, *def;
        QString expected;
    };
    // Name "c" is written as "C". "4,000" loses its separator and becomes 4000. NUMBER length and
    // scale are joined as "5,0" and "10,2". Defaults are quoted by type: "ABC'" becomes "'ABC'"
    // and "O'Neil" becomes "'O''Neil'". RAW "FF", BLOB EMPTY_BLOB() and FLOAT 1.5 stay bare.
    // Fields four and six stay empty because neither notNull nor unique is set.
    const Case cases[] = {
        {"VARCHAR2", "4,000", "0", "", "C\tVARCHAR2\t4000\t\t\t"},
        {"NVARCHAR2", "20", "0", "ABC'", "C\tNVARCHAR2\t20\t\t'ABC'\t"},
        {"NUMBER", "5", "0", "0", "C\tNUMBER\t5,0\t\t0\t"},
        {"NUMBER", "10", "2", "", "C\tNUMBER\t10,2\t\t\t"},
        {"LONG", "0", "0", "x", "C\tLONG\t0\t\t'x'\t"},
        {"DATE", "0", "0", "'2020-01-01'", "C\tDATE\t0\t\t'2020-01-01'\t"},
        {"RAW", "16", "0", "FF", "C\tRAW\t16\t\tFF\t"},
        {"CHAR", "0", "0", "'ABC", "C\tCHAR\t0\t\t'ABC'\t"},
        {"NCHAR", "2", "0", "O'Neil", "C\tNCHAR\t2\t\t'O''Neil'\t"},
        {"BLOB", "0", "0", "EMPTY_BLOB()", "C\tBLOB\t0\t\tEMPTY_BLOB()\t"},
        {"FLOAT", "0", "0", "1.5", "C\tFLOAT\t0\t\t1.5\t"},
    };
    for (const Case &c : cases) {
        ScriptedPrompts prompts;
        const auto text = RegisterColumn(prompts, values("c", c.type, c.length, c.scale, QString::fromUtf8(c.def)));
        ASSERT_TRUE(text) << c.type;
        EXPECT_EQ(*text, c.expected) << c.type;
        EXPECT_TRUE(prompts.problems().isEmpty());
    }
}

TEST(ColumnAttribute, NewNumberColumnNotNull)
{
    ScriptedPrompts prompts;
    ColumnDialogValues v = values("emp_no", "NUMBER", "5");
    v.notNull = true;
    // Lowercase emp_no is stored upper-cased, and notNull puts the × mark in the fourth field.
    EXPECT_EQ(RegisterColumn(prompts, v), QString("EMP_NO\tNUMBER\t5,0\t×\t\t"));
}

// Quoting: a text already in quotes stays, missing quotes are supplied, inner
// quotes are doubled, and a date expression stays an expression.
TEST(ColumnAttribute, DefaultQuoting)
{
    // A lone quote becomes "''". SYSDATE, SYSTIMESTAMP, CURRENT_DATE and expressions built on them
    // stay bare for DATE in any case. "SYSDATEX" and a bare date string are quoted. The same
    // SYSDATE under VARCHAR2 is quoted. NUMBER values are left exactly as typed, quotes included.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"VARCHAR2", "", ""},
        {"VARCHAR2", "'ABC'", "'ABC'"},
        {"VARCHAR2", "'ABC", "'ABC'"},
        {"VARCHAR2", "ABC'", "'ABC'"},
        {"VARCHAR2", "ABC", "'ABC'"},
        {"VARCHAR2", "O'Neil", "'O''Neil'"},
        {"VARCHAR2", "'It''s'", "'It''s'"},
        {"VARCHAR2", "'", "''"},
        {"DATE", "SYSDATE", "SYSDATE"},
        {"DATE", "sysdate", "sysdate"},
        {"DATE", "SYSTIMESTAMP", "SYSTIMESTAMP"},
        {"DATE", "CURRENT_DATE", "CURRENT_DATE"},
        {"DATE", "TO_DATE('2020-01-01','YYYY-MM-DD')", "TO_DATE('2020-01-01','YYYY-MM-DD')"},
        {"DATE", "SYSDATE + 1", "SYSDATE + 1"},
        {"DATE", "SYSDATEX", "'SYSDATEX'"},
        {"DATE", "2020/01/01", "'2020/01/01'"},
        {"VARCHAR2", "SYSDATE", "'SYSDATE'"},
        {"NUMBER", "0", "0"},
        {"NUMBER", "'1'", "'1'"},
    };
    for (const auto &[type, in, out] : cases)
        EXPECT_EQ(QuoteColumnDefault(type, QString::fromUtf8(in)), QString::fromUtf8(out)) << type << " " << in;
}

TEST(ColumnAttribute, RefusalsInOrder)
{
    struct Case {
        ColumnDialogValues v;
        QString message;
    };
    const QString length = QStringLiteral("長さを正しく入力して下さい！");
    const QString scale = QStringLiteral("桁は精度と同じ、もしくはそれより小さい値にして下さい！");
    // 16 hiragana characters are refused under a message naming 30 as the maximum, so the name
    // limit is not a plain character count. Length is refused when empty, zero, negative or above
    // the type's upper. A scale above the length is refused for NUMBER and also for DATE with
    // length 0.
    const Case cases[] = {
        {values("  ", "VARCHAR2", "10"), QStringLiteral("カラム名を正しく入力して下さい！")},
        {values(QString(16, QChar(0x3042)), "VARCHAR2", "10"), QStringLiteral("カラム名が長すぎます！(最大30文字)")},
        {values("1A", "VARCHAR2", "10"), QStringLiteral("カラム名の１文字目に数字または一部の記号は使えません！")},
        {values("A", "VARCHAR2", ""), length},
        {values("A", "RAW", "0"), length},
        {values("A", "NVARCHAR2", "-1"), length},
        {values("A", "CHAR", "40000"), length},
        {values("A", "NUMBER", "5", "6"), scale},
        {values("A", "DATE", "0", "6"), scale},
    };
    for (const Case &c : cases) {
        ScriptedPrompts prompts;
        prompts.expectMessage(PromptIcon::Warning, c.message);
        EXPECT_FALSE(RegisterColumn(prompts, c.v)) << c.message.toStdString();
        EXPECT_TRUE(prompts.problems().isEmpty()) << prompts.problems().join('\n').toStdString();
    }
}

// A TAB, CR or LF pasted into the name or the default cannot split the text.
TEST(ColumnAttribute, PastedControlsRemoved)
{
    ScriptedPrompts prompts;
    // The TAB, CR and LF are dropped, not replaced: "NA\tME\r\n" gives NAME and "a\tb\r\nc" gives
    // abc before quoting. The result still parses as six fields.
    const auto text = RegisterColumn(prompts, values("NA\tME\r\n", "VARCHAR2", "10", "0", "a\tb\r\nc"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "NAME\tVARCHAR2\t10\t\t'abc'\t");
    EXPECT_TRUE(ParseColumnAttributeText(*text));
}

TEST(ColumnAttribute, DialogStartValues)
{
    // "7,2" is split into length 7 and scale 2.
    ColumnDialogValues v = ColumnDialogStart("SAL\tNUMBER\t7,2\t\t\t");
    EXPECT_EQ(v.name, "SAL");
    EXPECT_EQ(v.typeIndex, 2);
    EXPECT_EQ(v.lengthText, "7");
    EXPECT_EQ(v.scaleText, "2");
    EXPECT_FALSE(v.notNull);
    EXPECT_FALSE(v.unique);

    // DATE resets the length to "0" even though the text holds 7. This text has only five fields,
    // yet the default SYSDATE is still read.
    v = ColumnDialogStart("A\tDATE\t7\t×\tSYSDATE");
    EXPECT_EQ(v.typeIndex, 4);
    EXPECT_EQ(v.lengthText, "0");
    EXPECT_TRUE(v.notNull);
    EXPECT_EQ(v.defaultText, "SYSDATE");
    EXPECT_FALSE(v.unique);

    // Lowercase varchar2 is found at index 0. A non-numeric length falls back to "0". ○ in the
    // sixth field sets unique.
    v = ColumnDialogStart("A\tvarchar2\tabc\t\t\t○");
    EXPECT_EQ(v.typeIndex, 0);
    EXPECT_EQ(v.lengthText, "0");
    EXPECT_TRUE(v.unique);

    // An unknown type falls back to index 0, and a blank line gives an empty name.
    EXPECT_EQ(ColumnDialogStart("A\tTIMESTAMP\t6").typeIndex, 0);
    EXPECT_EQ(ColumnDialogStart(" ").name, "");
}

TEST(ColumnAttribute, SingleLineDefault)
{
    // Each run of CR, LF or TAB turns into one space, and trailing whitespace is dropped.
    EXPECT_EQ(SingleLineDefault("sysdate \r\n"), "sysdate");
    EXPECT_EQ(SingleLineDefault("'a'\r\n|| 'b'\t"), "'a' || 'b'");
    EXPECT_EQ(SingleLineDefault("1\n+\r2"), "1 + 2");
}

TEST(ColumnAttribute, ParseNeedsSixFields)
{
    // Parsing accepts exactly six fields, so five or seven are refused. The name and the default
    // are trimmed, and the marks are kept as kNotNullMark and kUniqueMark.
    EXPECT_FALSE(ParseColumnAttributeText(""));
    EXPECT_FALSE(ParseColumnAttributeText("A\tNUMBER\t5,0\t\t"));
    EXPECT_FALSE(ParseColumnAttributeText("A\tNUMBER\t5,0\t\t\t\t"));
    const auto a = ParseColumnAttributeText(" A \tNUMBER\t5,0\t×\t 1 \t○");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(a->defaultText, "1");
    EXPECT_EQ(a->unique, kUniqueMark);
}
