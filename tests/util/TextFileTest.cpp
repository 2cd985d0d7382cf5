/*
 * Tests reading and writing CP932 text files: F_GetTextB returns the decoded text and sets its
 * error string, F_WriteText returns "" on success or a message, and F_ExistFile and F_ExistFolder
 * tell files from folders. Each test works in its own TestFolder, and sjis builds the expected
 * CP932 bytes.
 */
#include "util/TextFile.h"

#include "support/TestFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace veld;
using veld::test::sjis;
using veld::test::TestFolder;

// 65536 bytes is the largest size read by default, so one more is refused unless the second
// argument is true. The same error string is reused across calls and is empty again after each
// success.
TEST(TextFile, ReadsCp932AndRefusesLargeFilesUnlessAllowed)
{
    TestFolder dir;
    dir.write(QStringLiteral("limit.txt"), QByteArray(65536, 'x'));
    dir.write(QStringLiteral("over.txt"), QByteArray(65537, 'x'));
    dir.write(QStringLiteral("jp.txt"), sjis(QStringLiteral("表示～\r\n")));
    QString error;
    EXPECT_EQ(F_GetTextB(dir.file(QStringLiteral("limit.txt")), false, error).size(), 65536);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(F_GetTextB(dir.file(QStringLiteral("over.txt")), false, error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("ファイルサイズが大きすぎます\r\n"));
    EXPECT_EQ(F_GetTextB(dir.file(QStringLiteral("over.txt")), true, error).size(), 65537);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(F_GetTextB(dir.file(QStringLiteral("jp.txt")), false, error), QStringLiteral("表示～\r\n"));
}

// A missing path gives the path followed by the not-found text. Bytes on the second line that do
// not decode give an empty result and an error naming that line.
TEST(TextFile, ReadErrors)
{
    TestFolder dir;
    QString error;
    const QString missing = dir.file(QStringLiteral("none.txt"));
    F_GetTextB(missing, false, error);
    EXPECT_EQ(error, missing + QStringLiteral("が見つかりません"));
    // A folder gets the same not-found message as a missing file.
    F_GetTextB(dir.path(), false, error); // a folder is not a file
    EXPECT_TRUE(error.endsWith(QStringLiteral("が見つかりません")));
    dir.write(QStringLiteral("utf8.txt"), QByteArray("ok\r\n\x85\x40"));
    EXPECT_TRUE(F_GetTextB(dir.file(QStringLiteral("utf8.txt")), false, error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("2行目"))) << error.toStdString();
}

// From these calls: the third argument appends rather than replaces, and the fourth adds a CRLF
// after the text. Appending to a missing file creates it.
TEST(TextFile, WritesReplacesAndAppends)
{
    TestFolder dir;
    const QString path = dir.file(QStringLiteral("out.sql"));
    EXPECT_EQ(F_WriteText(path, QStringLiteral("一行目"), true, true), QString()); // append creates
    EXPECT_EQ(F_WriteText(path, QStringLiteral("二"), true, false), QString());
    EXPECT_EQ(dir.read(QStringLiteral("out.sql")), sjis(QStringLiteral("一行目\r\n二")));
    EXPECT_EQ(F_WriteText(path, QStringLiteral("new"), false, true), QString());
    EXPECT_EQ(dir.read(QStringLiteral("out.sql")), QByteArray("new\r\n"));
}

// For each refusal, in replace and in append mode alike, the message is returned and the file
// keeps its bytes.
TEST(TextFile, RefusalsLeaveTheFileAsItWas)
{
    TestFolder dir;
    const QString path = dir.file(QStringLiteral("keep.txt"));
    dir.write(QStringLiteral("keep.txt"), QByteArray("original"));

    // A character CP932 cannot hold is reported, never replaced.
    QString error = F_WriteText(path, QStringLiteral("x😀"), false, true);
    // The message names the character by its code point, as in the encoder's failure message.
    EXPECT_TRUE(error.contains(QStringLiteral("U+1F600"))) << error.toStdString();
    EXPECT_FALSE(F_WriteText(path, QStringLiteral("x😀"), true, true).isEmpty());
    EXPECT_EQ(dir.read(QStringLiteral("keep.txt")), QByteArray("original"));

    // Removing write permission must produce the read-only message in both modes.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(F_WriteText(path, QStringLiteral("x"), false, true), QStringLiteral("読取専用ファイルです。"));
    EXPECT_EQ(F_WriteText(path, QStringLiteral("x"), true, true), QStringLiteral("読取専用ファイルです。"));
    EXPECT_EQ(dir.read(QStringLiteral("keep.txt")), QByteArray("original"));

    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // A folder as the target, or a parent folder that does not exist, returns a non-empty message.
    EXPECT_FALSE(F_WriteText(dir.file(QStringLiteral("sub")), QStringLiteral("x"), false, false).isEmpty());
    EXPECT_FALSE(F_WriteText(dir.file(QStringLiteral("nofolder/x.txt")), QStringLiteral("x"), false, false).isEmpty());
}

TEST(TextFile, ExistFileAndFolderTellThemApart)
{
    TestFolder dir;
    dir.write(QStringLiteral("f.txt"), "x");
    EXPECT_TRUE(F_ExistFile(dir.file(QStringLiteral("f.txt"))));
    EXPECT_FALSE(F_ExistFolder(dir.file(QStringLiteral("f.txt"))));
    EXPECT_TRUE(F_ExistFolder(dir.path()));
    EXPECT_FALSE(F_ExistFile(dir.path()));
    EXPECT_FALSE(F_ExistFile(dir.file(QStringLiteral("missing"))));
    EXPECT_FALSE(F_ExistFile(QString()));
}

TEST(TextFile, NamesAUtf8FileInsteadOfShowingItGarbled)
{
    TestFolder dir;
    // Each of these is also well-formed CP932, which would read as garbage.
    const QString utf8Texts[] = {QStringLiteral("SELECT 'é' FROM dual\r\n"), QStringLiteral("表示\r\n"),
                                 QStringLiteral("\uFEFFselect 1\r\n")};
    // Each text, the byte-order-mark one too, is written as UTF-8. It must give an empty result
    // and an error that starts with the path and names UTF-8, not text decoded as CP932.
    for (const QString &text : utf8Texts) {
        dir.write(QStringLiteral("utf8.sql"), text.toUtf8());
        const QString path = dir.file(QStringLiteral("utf8.sql"));
        QString error;
        EXPECT_TRUE(F_GetTextB(path, false, error).isEmpty());
        EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("UTF-8"))) << error.toStdString();
    }
    // ASCII and real CP932 text still read as they are.
    const QString readable[] = {QStringLiteral("select 1\r\n"), QStringLiteral("表示～ｶﾅ漢字\r\n")};
    // ASCII and real CP932, half-width kana among it, read back unchanged with no error, so the
    // UTF-8 check does not refuse them.
    for (const QString &text : readable) {
        dir.write(QStringLiteral("ok.sql"), sjis(text));
        QString error;
        EXPECT_EQ(F_GetTextB(dir.file(QStringLiteral("ok.sql")), false, error), text);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}
