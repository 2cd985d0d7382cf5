/*
 * Tests the string helpers on field splitting, CP932 byte-width padding and cutting, number
 * reading, folder paths, and paths::safeFileName building a file name out of a connection text.
 */
#include "util/StringHelpers.h"

#include "util/Paths.h"

#include <gtest/gtest.h>

using namespace veld;

// Fields are counted from 0 and trimmed (" C " gives "C"). An empty field, an index past the end,
// or a negative index all give an empty string, and the separator may be longer than one
// character.
TEST(StringHelpers, GetSplitData)
{
    const QString text = QStringLiteral("A\tB\t C ");
    EXPECT_EQ(F_GetSplitData(text, QStringLiteral("\t"), 0), QStringLiteral("A"));
    EXPECT_EQ(F_GetSplitData(text, QStringLiteral("\t"), 2), QStringLiteral("C"));
    EXPECT_EQ(F_GetSplitData(text, QStringLiteral("\t"), 3), QString());
    EXPECT_EQ(F_GetSplitData(QStringLiteral("a,,b"), QStringLiteral(","), 1), QString());
    EXPECT_EQ(F_GetSplitData(QStringLiteral("a, b"), QStringLiteral(", "), 1), QStringLiteral("b"));
    EXPECT_EQ(F_GetSplitData(text, QStringLiteral("\t"), -1), QString());
}

// Splits at the first separator only: index 0 is the part before it, index 1 all the rest ("A.B.C"
// gives "B.C"). With no separator, index 0 is the whole text and index 1 is empty.
TEST(StringHelpers, GetLRData)
{
    const QString dot = QStringLiteral(".");
    EXPECT_EQ(F_GetLRData(QStringLiteral("SCOTT.EMP"), dot, 0), QStringLiteral("SCOTT"));
    EXPECT_EQ(F_GetLRData(QStringLiteral("SCOTT.EMP"), dot, 1), QStringLiteral("EMP"));
    EXPECT_EQ(F_GetLRData(QStringLiteral("EMP"), dot, 0), QStringLiteral("EMP"));
    EXPECT_EQ(F_GetLRData(QStringLiteral("EMP"), dot, 1), QString());
    EXPECT_EQ(F_GetLRData(QStringLiteral("A.B.C"), dot, 1), QStringLiteral("B.C"));
    EXPECT_EQ(F_GetLRData(QStringLiteral("VARCHAR2(20)"), QStringLiteral("("), 0), QStringLiteral("VARCHAR2"));
}

// Widths count CP932 bytes: 日本 is 4 bytes, so padding to 6 adds two spaces. Text already wider is
// left as it is, and half-width katakana count one byte each.
TEST(StringHelpers, AddSpaceAndLeftByteCountCp932Bytes)
{
    EXPECT_EQ(F_AddSpace(QStringLiteral("日本"), 6, false), QStringLiteral("日本  "));
    EXPECT_EQ(F_AddSpace(QStringLiteral("ab"), 5, true), QStringLiteral("   ab"));
    EXPECT_EQ(F_AddSpace(QStringLiteral("日本語ab"), 6, false), QStringLiteral("日本語ab")); // 8 bytes: unchanged
    EXPECT_EQ(F_AddSpace(QStringLiteral("ｱｲ"), 4, false), QStringLiteral("ｱｲ  "));

    // Cuts at whole characters within the byte budget: with 5 bytes, "ab日" uses 4 and adding 本
    // would need 6.
    EXPECT_EQ(F_LeftByte(QStringLiteral("ab日本語"), 5), QStringLiteral("ab日")); // 4 bytes, 日本 would straddle
    EXPECT_EQ(F_LeftByte(QStringLiteral("ab日本語"), 6), QStringLiteral("ab日本"));
    EXPECT_EQ(F_LeftByte(QStringLiteral("ab😀c"), 3), QStringLiteral("ab")); // the pair is never split
    EXPECT_EQ(F_LeftByte(QStringLiteral("abc"), 0), QString());
    EXPECT_EQ(F_LeftByte(QStringLiteral("abc"), 10), QStringLiteral("abc"));
}

// Commas are dropped, and only the leading number is read from the text. Text with no number still
// counts as a number, "0". Only exponents beyond range give isNumber false, and then the text
// comes back trimmed.
TEST(StringHelpers, StrToNumber)
{
    struct Case {
        QString in;
        bool isNumber;
        QString out;
    } cases[] = {
        {QStringLiteral("1,234.5"), true, QStringLiteral("1234.5")},
        {QStringLiteral(" 12abc "), true, QStringLiteral("12")},
        {QStringLiteral("abc"), true, QStringLiteral("0")},
        {QString(), true, QStringLiteral("0")},
        {QStringLiteral("-0.50"), true, QStringLiteral("-0.5")},
        {QStringLiteral("1.5e3"), true, QStringLiteral("1500")},
        {QStringLiteral("12345678901234567890123456789012345678"), true,
         QStringLiteral("12345678901234567890123456789012345678")},
        {QStringLiteral(" 1e999 "), false, QStringLiteral("1e999")},
        {QStringLiteral("1e999999999"), false, QStringLiteral("1e999999999")},
        {QStringLiteral("-1e-999999999"), false, QStringLiteral("-1e-999999999")},
    };
    for (const Case &c : cases) {
        NumberOrText r = F_StrToNumber(c.in);
        EXPECT_EQ(r.isNumber, c.isNumber) << c.in.toStdString();
        EXPECT_EQ(r.text, c.out) << c.in.toStdString();
    }
}

// The expected results fix each shape: a file path gives its parent, "/home/u/out" stays as it is,
// a bare name gives "", and a dot in a folder name does not mark it as a file.
TEST(StringHelpers, GetFolderOfAPath)
{
    const QString sep = paths::separator();
    EXPECT_EQ(F_GetFolder(QStringLiteral("/home/u/out/emp.csv")), QStringLiteral("/home/u/out"));
    EXPECT_EQ(F_GetFolder(QStringLiteral("/home/u/out")), QStringLiteral("/home/u/out"));
    EXPECT_EQ(F_GetFolder(QStringLiteral("emp.csv")), QString());
    EXPECT_EQ(F_GetFolder(QStringLiteral("/a.b/c")), QStringLiteral("/a.b"));
    EXPECT_EQ(paths::join(QStringLiteral("/x"), QStringLiteral("y")), QStringLiteral("/x") + sep + "y");
}

TEST(Paths, SafeFileNameKeepsEveryConnectionApart)
{
    // Each "/" and ":" becomes "_"; "@" and non-ASCII letters stay, so different connection texts
    // keep different names.
    EXPECT_EQ(paths::safeFileName(QStringLiteral("SCOTT@//db:1521/orcl")), QStringLiteral("SCOTT@__db_1521_orcl"));
    EXPECT_EQ(paths::safeFileName(QStringLiteral("scott@embedded")), QStringLiteral("scott@embedded"));
    // A trailing dot is replaced, and a reserved device name such as CON gets a leading "_".
    EXPECT_EQ(paths::safeFileName(QStringLiteral("a.")), QStringLiteral("a_"));
    EXPECT_EQ(paths::safeFileName(QStringLiteral("CON")), QStringLiteral("_CON"));
    EXPECT_EQ(paths::safeFileName(QStringLiteral("ユーザ@本番")), QStringLiteral("ユーザ@本番"));
}
