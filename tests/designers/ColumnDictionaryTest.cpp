/*
 * Checks the column dictionary: a text of tab-separated lines in which only lines with five or six
 * fields become entries, written back as six-field lines with the × and ○ marks. The cases cover
 * parsing, the name list used for duplicate checks, and a load, save and reload through a file
 * encoded with sjis. They also cover a failed save that leaves the old file as it was, folder
 * errors for save and append, an append that starts on a new line, and dictionary lines built from
 * a table definition's columns.
 */
#include "designers/ColumnDictionary.h"

#include "ddl/TableDefinition.h"
#include "support/TestFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veld;
using test::sjis;
using test::TestFolder;

TEST(ColumnDictionary, ReadsMarksAndSkipsShortLines)
{
    const QString text = QStringLiteral("EMPNO\tNUMBER\t4,0\tNOT NULL\t\tUNIQUE\r\n"
                                        "ENAME\tVARCHAR2\t10\t\t'X'\r\n"
                                        "FOUR\tA\tB\tC\r\n"
                                        "free text line\r\n"
                                        " SAL \t NUMBER \t7,2\t×\t0\t○\textra\r\n"
                                        "\r\n");
    // Three entries survive. The four-field "FOUR" line, the free-text line and the blank line are
    // dropped. SAL's seventh field is dropped and its spaces trimmed. NOT NULL and UNIQUE become ×
    // and ○. ENAME's five fields get an empty sixth.
    const auto entries = ParseDictionaryEntries(text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text(), "EMPNO\tNUMBER\t4,0\t×\t\t○");
    EXPECT_EQ(entries[1].text(), "ENAME\tVARCHAR2\t10\t\t'X'\t");
    EXPECT_EQ(entries[2].text(), "SAL\tNUMBER\t7,2\t×\t0\t○");
    // The free-text line is still a name for the duplicate tests.
    const QStringList names = DictionaryNames(text);
    // Names take the first field of every non-empty line, entry or not. DictionaryHasName trims
    // and ignores case.
    EXPECT_EQ(names, (QStringList{"EMPNO", "ENAME", "FOUR", "free text line", "SAL"}));
    EXPECT_TRUE(DictionaryHasName(names, " empno"));
    EXPECT_TRUE(DictionaryHasName(names, "FREE TEXT LINE"));
}

TEST(ColumnDictionary, SaveToTheByteAndReadBack)
{
    TestFolder folder;
    const QString path = folder.file("VELD_O.dic");
    folder.write("VELD_O.dic", sjis(QStringLiteral("EMPNO\tNUMBER\t4,0\tNOT NULL\t\tUNIQUE\r\n"
                                                   "受注番号\tNUMBER\t10,0\t\t\r\nshort\tX\r\nnotab\r\n")));
    QString error;
    // Only the first two lines become entries. "short\tX" and "notab" have too few fields. The
    // file holds a non-ASCII name, so the reload also exercises the encoding.
    const auto entries = LoadDictionary(path, error);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(entries.size(), 2u);
    // An empty string means success. The save writes each entry as six fields with CRLF, then one
    // more CRLF as an empty last line.
    EXPECT_EQ(SaveDictionary(path, entries), "");
    const QByteArray expected = sjis(QStringLiteral("EMPNO\tNUMBER\t4,0\t×\t\t○\r\n"
                                                    "受注番号\tNUMBER\t10,0\t\t\t\r\n\r\n"));
    EXPECT_EQ(folder.read("VELD_O.dic"), expected);
    const auto again = LoadDictionary(path, error);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].text(), entries[1].text());

    // Saving no entries leaves just CRLF. A missing file loads as empty and sets no error.
    EXPECT_EQ(SaveDictionary(path, {}), "");
    EXPECT_EQ(folder.read("VELD_O.dic"), QByteArray("\r\n"));
    EXPECT_TRUE(LoadDictionary(folder.file("missing.dic"), error).empty());
    EXPECT_TRUE(error.isEmpty());
}

// A failed save leaves the old dictionary whole and says why.
TEST(ColumnDictionary, FailedSaveKeepsTheOldFile)
{
    TestFolder folder;
    const QString path = folder.file("VELD_O.dic");
    const QByteArray old("A\tNUMBER\t1,0\t\t\t\r\n\r\n");
    folder.write("VELD_O.dic", old);
    ColumnAttributes wave;
    wave.name = QStringLiteral("B");
    wave.type = QStringLiteral("VARCHAR2");
    wave.size = QStringLiteral("1");
    wave.defaultText = QStringLiteral("'😀'"); // CP932 cannot hold it
    // The default holds a character the file encoding cannot store. The error starts with the
    // fixed failure heading and a blank line, and the file keeps its old bytes.
    const QString error = SaveDictionary(path, {wave});
    EXPECT_TRUE(error.startsWith(QStringLiteral("辞書の保存失敗！\r\n\r\n"))) << error.toStdString();
    EXPECT_EQ(folder.read("VELD_O.dic"), old);
}

// A folder the program may not write in is named as such; a missing one
// stands in for it where the test runs with every permission.
TEST(ColumnDictionary, UnwritableFolderIsNamed)
{
    TestFolder folder;
    // The folder "gone" does not exist. Save reports the program-folder message and append also
    // returns an error.
    const QString error = SaveDictionary(folder.file("gone/VELD_O.dic"), {});
    EXPECT_TRUE(error.startsWith(QStringLiteral("辞書の保存失敗！\r\n\r\n")));
    EXPECT_TRUE(error.contains(QStringLiteral("プログラムのフォルダへの書き込みが許可されていません")))
        << error.toStdString();
    EXPECT_FALSE(AppendToDictionary(folder.file("gone/VELD_O.dic"), "A\r\n").isEmpty());
}

// A program folder nobody can write in, root included: a path under a
// regular file. The file standing in its place is left as it was.
TEST(ColumnDictionary, ReadOnlyProgramFolderIsReported)
{
    TestFolder folder;
    const QByteArray before("A\tNUMBER\t1,0\t\t\t\r\n\r\n");
    folder.write("program", before);
    // "program" is a regular file, so no path under it can be created, whatever the permissions.
    // Save and append both report the folder message.
    const QString error = SaveDictionary(folder.file("program/VELD_O.dic"), {});
    const QString appendError = AppendToDictionary(folder.file("program/new.dic"), "X\r\n");
    EXPECT_TRUE(error.startsWith(QStringLiteral("辞書の保存失敗！\r\n\r\n"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("プログラムのフォルダへの書き込みが許可されていません")))
        << error.toStdString();
    EXPECT_TRUE(appendError.contains(QStringLiteral("プログラムのフォルダへの書き込みが許可されていません")))
        << appendError.toStdString();
    EXPECT_EQ(folder.read("program"), before);
}

TEST(ColumnDictionary, AppendStartsOnANewLine)
{
    TestFolder folder;
    const QString path = folder.file("VELD_O.dic");
    // The existing text has no final line break, so the append writes CRLF before the new line. A
    // missing file is created holding only the appended line.
    folder.write("VELD_O.dic", QByteArray("A\tNUMBER\t1,0\t\t\t"));
    EXPECT_EQ(AppendToDictionary(path, "B\tDATE\t0\t\t\t\r\n"), "");
    EXPECT_EQ(folder.read("VELD_O.dic"), QByteArray("A\tNUMBER\t1,0\t\t\t\r\nB\tDATE\t0\t\t\t\r\n"));
    EXPECT_EQ(AppendToDictionary(folder.file("new.dic"), "C\tDATE\t0\t\t\t\r\n"), "");
    EXPECT_EQ(folder.read("new.dic"), QByteArray("C\tDATE\t0\t\t\t\r\n"));
}

TEST(ColumnDictionary, ColumnInformationLines)
{
    TableDefinition def;
    // Builds one ColumnDefinition from a name, type code, size, scale, nullability and default
    // text.
    auto column = [](const char *name, int code, int size, int scale, bool nullable, const char *def) {
        ColumnDefinition c;
        c.Name = name;
        c.DataTypeCode = qint16(code);
        c.Size = size;
        c.Scale = qint16(scale);
        c.IsNullable = nullable;
        c.DefaultText = def;
        return c;
    };
    // Codes as the client library reports them: 2 NUMBER, 1 VARCHAR2, 12 DATE.
    def.Columns = {column("EMP", 2, 10, 0, false, ""), column("NOTE", 1, 200, 0, true, "'x'\n|| 'y'  \n"),
                   column("CREATED", 12, 7, 0, true, "sysdate ")};
    // NOTE is left out because the second argument names it, matched here without regard to case.
    // EMP is not nullable and gets ×, and NUMBER size 10 scale 0 gives "10,0". DATE's size 7 is
    // written as 0. Defaults are made single-line and trimmed. Each line of the text ends with
    // CRLF.
    const QString text = ColumnInfoDictionaryText(def, {QStringLiteral("note")});
    EXPECT_EQ(text, "EMP\tNUMBER\t10,0\t×\t\t\r\nCREATED\tDATE\t0\t\tsysdate\t\r\n");
    // A single line built from one column has no line break and does not apply the exclusion list.
    EXPECT_EQ(ColumnInfoDictionaryLine(def.Columns[1]), "NOTE\tVARCHAR2\t200\t\t'x' || 'y'\t");
}
