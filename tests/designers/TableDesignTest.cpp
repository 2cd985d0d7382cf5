/*
 * Checks the table designer's pieces without an engine. TableDesign values go in and the exact
 * CREATE TABLE text comes out; the name and column-row checks report through scripted prompts. The
 * dictionary file is read back byte for byte after columns are added. Catalogue column rows become
 * designer rows, and AlterRow lists become ALTER TABLE statements run through a callback whose
 * results decide which rows stay and how they are marked.
 */
#include "designers/ColumnDictionary.h"
#include "designers/TableAlter.h"
#include "designers/TableDesign.h"

#include "ddl/TableDefinition.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

using namespace veld;
using test::ScriptedPrompts;
using test::TestFolder;

namespace
{

// Builds a designer row from its six cells. Name, not-null mark, default and unique mark are read
// as UTF-8 because the marks passed in, such as × and ○, are not ASCII.
ColumnAttributes col(const char *name, const char *type, const char *size, const char *notNull = "",
                     const char *def = "", const char *unique = "")
{
    return ColumnAttributes::fromCells({QString::fromUtf8(name), type, size, QString::fromUtf8(notNull),
                                        QString::fromUtf8(def), QString::fromUtf8(unique)});
}

} // namespace

TEST(TableDesign, CreateStatementWithKey)
{
    TableDesign d;
    // The padded, lower-case name comes out trimmed, upper-cased and quoted.
    d.tableName = QStringLiteral(" emp ");
    d.columns = {col("EMPNO", "NUMBER", "4,0", "×"), col("ENAME", "VARCHAR2", "10")};
    d.usePrimaryKey = true;
    d.primaryKeyName = QStringLiteral("PK_EMP");
    d.primaryKeyColumns = {QStringLiteral("EMPNO")};
    // The type text is padded to the longest type before a following clause, so NUMBER(4,0) gets
    // two spaces to line up with VARCHAR2(10).
    EXPECT_EQ(BuildCreateTableStatement(d), "CREATE TABLE \"EMP\"\r\n"
                                            "(\r\n"
                                            " \"EMPNO\" NUMBER(4,0)  NOT NULL,\r\n"
                                            " \"ENAME\" VARCHAR2(10),\r\n"
                                            " CONSTRAINT \"PK_EMP\" PRIMARY KEY (\"EMPNO\"))");
}

TEST(TableDesign, CreateStatementShapes)
{
    TableDesign d;
    d.tableName = QStringLiteral("T");
    d.columns = {col("A", "DATE", "0"), col("BB", "NUMBER", "10,2", "×", "'A'", "○")};
    // Names are padded to the longest name ("A" gets one extra space to match "BB"). DATE with
    // size 0 has no parentheses. A trailing column with nothing after its type gets no padding.
    // The default comes before NOT NULL (from ×), which comes before UNIQUE (from ○).
    EXPECT_EQ(BuildCreateTableStatement(d),
              "CREATE TABLE \"T\"\r\n(\r\n \"A\"  DATE,\r\n \"BB\" NUMBER(10,2) DEFAULT 'A' NOT NULL UNIQUE)");
    d.furtherClauses = QStringLiteral("  CONSTRAINT UQ_A UNIQUE (A)\r\n");
    // Further clauses lose their leading spaces but keep their own line break. They follow the
    // columns without the one-space indent, and a further line break comes before the closing
    // parenthesis.
    EXPECT_EQ(BuildCreateTableStatement(d), "CREATE TABLE \"T\"\r\n(\r\n \"A\"  DATE,\r\n"
                                            " \"BB\" NUMBER(10,2) DEFAULT 'A' NOT NULL UNIQUE,\r\n"
                                            "CONSTRAINT UQ_A UNIQUE (A)\r\n\r\n)");
    // A composite key keeps its order; the key name keeps its case.
    d.furtherClauses.clear();
    d.usePrimaryKey = true;
    d.primaryKeyName = QStringLiteral("Pk_t");
    d.primaryKeyColumns = {QStringLiteral("BB"), QStringLiteral(" A ")};
    // The key's column names are trimmed (" A " becomes "A"), and the key line comes last, after a
    // comma.
    EXPECT_TRUE(BuildCreateTableStatement(d).endsWith("UNIQUE,\r\n CONSTRAINT \"Pk_t\" PRIMARY KEY (\"BB\", \"A\"))"));
}

TEST(TableDesign, NameChecks)
{
    ScriptedPrompts prompts;
    prompts.expectMessage(PromptIcon::Warning, QStringLiteral("テーブル名を入力して下さい！"))
        .expectMessage(PromptIcon::Warning, QStringLiteral("プライマリーキー名が長すぎます！(最大30バイト)"))
        .expectMessage(PromptIcon::Warning, QStringLiteral("テーブル名の１文字目に数字または一部の記号は使えません！"))
        .expectMessage(PromptIcon::Warning,
                       QStringLiteral("プライマリーキー名の１文字目に数字または一部の記号は使えません！"));
    // An all-blank name gives the enter-name message, not a character one.
    EXPECT_FALSE(CheckDesignName(prompts, "  ", IdentifierKind::Table));
    // Thirty-one single-byte letters are one over the 30-byte limit.
    EXPECT_FALSE(CheckDesignName(prompts, QString(31, u'A'), IdentifierKind::PrimaryKey));
    EXPECT_FALSE(CheckDesignName(prompts, "1EMP", IdentifierKind::Table));
    // A leading space is not trimmed away here; it is refused as a bad first character.
    EXPECT_FALSE(CheckDesignName(prompts, " PK", IdentifierKind::PrimaryKey));
    EXPECT_TRUE(CheckDesignName(prompts, "EMP", IdentifierKind::Table));
    // Every expected warning was shown in order, and nothing more.
    EXPECT_TRUE(prompts.problems().isEmpty()) << prompts.problems().join('\n').toStdString();
}

TEST(TableDesign, ColumnRowsAreUniqueByName)
{
    const std::vector<ColumnAttributes> rows = {col("A", "DATE", "0"), col("Bb", "DATE", "0")};
    // Lookup ignores case and surrounding spaces, and returns the row's index or -1.
    EXPECT_EQ(FindColumnRow(rows, " bB "), 1);
    // The third argument skips that row, so a row does not clash with itself.
    EXPECT_EQ(FindColumnRow(rows, "BB", 1), -1);
    EXPECT_EQ(FindColumnRow(rows, "C"), -1);
}

TEST(TableDesign, ColumnToDictionary)
{
    TestFolder folder;
    const QString path = folder.file("VELD_O.dic");
    ScriptedPrompts prompts;
    // With no dictionary file nothing is created and no prompt is shown.
    AddColumnToDictionary(prompts, path, col("A", "DATE", "0")); // no file: nothing
    EXPECT_FALSE(QFile::exists(path));

    folder.write("VELD_O.dic", QByteArray("free text\r\nA\tDATE\t0\t\t\t"));
    prompts.expectMessage(PromptIcon::Warning, QStringLiteral("既に登録済みです！"))
        .expectMessage(PromptIcon::Warning, QStringLiteral("既に登録済みです！"))
        .expectMessage(PromptIcon::Information, QStringLiteral("辞書へ登録しました。"));
    // A name differing only in case counts as already registered.
    AddColumnToDictionary(prompts, path, col("a", "DATE", "0"));
    // A line without tabs is matched on its whole text, so "FREE TEXT" clashes with "free text".
    AddColumnToDictionary(prompts, path, col("FREE TEXT", "DATE", "0"));
    AddColumnToDictionary(prompts, path, col("B", "VARCHAR2", "5", "×", "'x'"));
    // The new entry goes after a line break added to the unterminated last line. The expected
    // bytes carry the not-null mark as test::sjis(kNotNullMark), the encoding the file holds it
    // in.
    EXPECT_EQ(folder.read("VELD_O.dic"),
              QByteArray("free text\r\nA\tDATE\t0\t\t\t\r\nB\tVARCHAR2\t5\t\xC3\x97\t'x'\t\r\n")
                  .replace("\xC3\x97", test::sjis(kNotNullMark)));
    EXPECT_TRUE(prompts.problems().isEmpty()) << prompts.problems().join('\n').toStdString();
}

// Each column type as the catalogue writes it, and the designer row it gives.
TEST(TableDesign, CloneFromCatalogueTypeText)
{
    struct Case {
        CloneSourceColumn c;
        const char *type, *size;
    };
    // Builds a catalogue row named C. Empty strings stand for catalogue values that are absent.
    auto row = [](const char *type, const char *len, const char *prec, const char *scale, const char *chars) {
        CloneSourceColumn c;
        c.name = "C";
        c.dataType = type;
        c.dataLength = len;
        c.precision = prec;
        c.scale = scale;
        c.charLength = chars;
        return c;
    };
    // Character types take their size from the character length (NVARCHAR2 with 40 bytes gives
    // 20), and RAW from the data length. NUMBER gives precision,scale, "0" with neither, and
    // INTEGER when only scale 0 is set. FLOAT with precision 126 gives FLOAT 0, 63 gives REAL, and
    // any other precision is kept.
    const Case cases[] = {
        {row("VARCHAR2", "10", "", "", "10"), "VARCHAR2", "10"},
        {row("NVARCHAR2", "40", "", "", "20"), "NVARCHAR2", "20"},
        {row("NCHAR", "10", "", "", "5"), "NCHAR", "5"},
        {row("CHAR", "2", "", "", "2"), "CHAR", "2"},
        {row("RAW", "16", "", "", "0"), "RAW", "16"},
        {row("NUMBER", "22", "8", "2", "0"), "NUMBER", "8,2"},
        {row("NUMBER", "22", "6", "0", "0"), "NUMBER", "6,0"},
        {row("NUMBER", "22", "", "", "0"), "NUMBER", "0"},
        {row("NUMBER", "22", "", "0", "0"), "INTEGER", "0"},
        {row("FLOAT", "22", "126", "", "0"), "FLOAT", "0"},
        {row("FLOAT", "22", "63", "", "0"), "REAL", "0"},
        {row("FLOAT", "22", "10", "", "0"), "FLOAT", "10"},
        {row("DATE", "7", "", "", "0"), "DATE", "0"},
        {row("CLOB", "4000", "", "", "0"), "CLOB", "0"},
        {row("LONG RAW", "0", "", "", "0"), "LONG RAW", "0"},
    };
    for (const Case &k : cases) {
        const ColumnAttributes a = CloneColumnAttributes(k.c);
        EXPECT_EQ(a.type, k.type) << k.c.dataType.toStdString();
        EXPECT_EQ(a.size, k.size) << k.c.dataType.toStdString();
        EXPECT_EQ(a.unique, "");
        // The dialog can edit a row exactly when its type is one the dialog lists.
        EXPECT_EQ(ColumnDialogCanEdit(a), ColumnTypeIndex(a.type) >= 0) << k.c.dataType.toStdString();
    }
    // Types the column dialog does not list keep the catalogue's text; the
    // character semantics of VARCHAR2 and CHAR stay in the size.
    const Case kept[] = {
        {row("TIMESTAMP(6)", "11", "", "6", "0"), "TIMESTAMP(6)", "0"},
        {row("BINARY_DOUBLE", "8", "", "", "0"), "BINARY_DOUBLE", "0"},
        {row("INTERVAL DAY(2) TO SECOND(6)", "11", "2", "6", "0"), "INTERVAL DAY(2) TO SECOND(6)", "0"},
    };
    for (const Case &k : kept) {
        const ColumnAttributes a = CloneColumnAttributes(k.c);
        EXPECT_EQ(a.type, k.type);
        EXPECT_EQ(a.size, k.size);
        EXPECT_FALSE(ColumnDialogCanEdit(a));
    }
    // With character semantics ("C") the size keeps " CHAR", and the dialog may not edit the row;
    // with "B" the plain length is used.
    CloneSourceColumn chars = row("VARCHAR2", "80", "", "", "20");
    chars.charUsed = "C";
    EXPECT_EQ(CloneColumnAttributes(chars).size, "20 CHAR");
    EXPECT_FALSE(ColumnDialogCanEdit(CloneColumnAttributes(chars)));
    chars.charUsed = "B";
    EXPECT_EQ(CloneColumnAttributes(chars).size, "20");
    CloneSourceColumn object = row("ADDRESS_T", "1", "", "", "0");
    object.typeOwner = "Shop";
    // An object type owned by another schema is quoted with its owner; a SYS-owned type stays
    // bare.
    EXPECT_EQ(CloneColumnAttributes(object).type, "\"Shop\".\"ADDRESS_T\"");
    object.typeOwner = "SYS";
    object.dataType = "XMLTYPE";
    EXPECT_EQ(CloneColumnAttributes(object).type, "XMLTYPE");

    CloneSourceColumn d = row("DATE", "7", "", "", "0");
    d.nullable = false;
    d.defaultText = "sysdate \n";
    // A non-nullable column gets the × mark, and the default loses its trailing space and line
    // break.
    EXPECT_EQ(CloneColumnAttributes(d).text(), "C\tDATE\t0\t×\tsysdate\t");
}

TEST(TableAlter, Statements)
{
    const ObjectId emp{QStringLiteral("SCOTT"), QStringLiteral("EMP")};
    // The head ends in a space so that each clause can follow it directly.
    EXPECT_EQ(AlterStatementHead(emp), "ALTER TABLE \"SCOTT\".\"EMP\" ");
    const AlterRow memo = AlterRowFromAttributes(col("MEMO", "VARCHAR2", "100", "×", "'x'"));
    EXPECT_EQ(AlterAddColumnStatement(emp, memo),
              "ALTER TABLE \"SCOTT\".\"EMP\" ADD(\"MEMO\" VARCHAR2(100) DEFAULT 'x' NOT NULL)");
    // An added column without a default or the not-null mark gets only the type and UNIQUE.
    EXPECT_EQ(AlterAddColumnStatement(emp, AlterRowFromAttributes(col("D", "DATE", "0", "", "", "○"))),
              "ALTER TABLE \"SCOTT\".\"EMP\" ADD(\"D\" DATE UNIQUE)");
    EXPECT_EQ(AlterDropColumnStatement(emp, "note"), "ALTER TABLE \"SCOTT\".\"EMP\" DROP COLUMN \"note\"");

    ConstraintEntry pk{QStringLiteral("PK_EMP"), QStringLiteral("P"), QStringLiteral("EMPNO"), {}, {}, {}};
    ConstraintEntry uq{QStringLiteral("UQ_AB"), QStringLiteral("U"), QStringLiteral("A, B"), {}, {}, {}};
    ConstraintEntry fk{QStringLiteral("fk_lower"), QStringLiteral("R"), QStringLiteral("DEPTNO"), {}, {}, {}};
    // A primary key is dropped without its name; a unique key is dropped by its column list, with
    // CASCADE when the last argument is true.
    EXPECT_EQ(AlterDropConstraintStatement(emp, pk, {"EMPNO"}, false),
              "ALTER TABLE \"SCOTT\".\"EMP\" DROP PRIMARY KEY");
    EXPECT_EQ(AlterDropConstraintStatement(emp, uq, {"A", "b"}, true),
              "ALTER TABLE \"SCOTT\".\"EMP\" DROP UNIQUE (\"A\", \"b\") CASCADE");
    // A lower-case name stays itself, never its upper-case namesake.
    EXPECT_EQ(AlterDropConstraintStatement(emp, fk, {"DEPTNO"}, false),
              "ALTER TABLE \"SCOTT\".\"EMP\" DROP CONSTRAINT \"fk_lower\"");
    // The list line is type, tab, name padded with spaces, tab, columns.
    EXPECT_EQ(ConstraintListLine(pk), "P\tPK_EMP                        \tEMPNO");
}

TEST(TableAlter, ExistingColumnRows)
{
    ColumnDefinition c;
    c.Name = "SAL";
    c.DataTypeCode = 2;
    c.Size = 10;
    c.Scale = 2;
    c.IsNullable = false;
    c.IsPrimaryKey = true;
    c.UniqueGroup = "1";
    c.DefaultText = "0\n";
    // The cells are mark, name, type, size, key ○, not-null ×, default (trimmed of its line
    // break), unique ○ from a non-empty group, and an empty last cell. Code 2 gives NUMBER, and
    // size 10 with scale 2 gives "10,2".
    EXPECT_EQ(AlterRowFromColumn(c), (QStringList{"", "SAL", "NUMBER", "10,2", "○", "×", "0", "○", ""}));
    c.Scale = 0;
    c.Size = 5;
    // A zero scale leaves only the size, "5", not "5,0".
    EXPECT_EQ(AlterRowFromColumn(c)[3], "5");
}

TEST(TableAlter, ApplyOrderAndRefusals)
{
    const ObjectId t{QStringLiteral("S"), QStringLiteral("T")};
    auto existing = [](const char *name, const QString &mark = {}) {
        return AlterRow{mark, name, "DATE", "7", "", "", "", "", ""};
    };
    // Rows that are all unmarked give nothing to apply.
    EXPECT_EQ(AlterApplyRefusal({existing("A"), existing("B")}), "追加・または削除するカラムがありません！");
    // Marking every existing column for drop is refused.
    EXPECT_EQ(AlterApplyRefusal({existing("A", kAlterDropped), existing("B", kAlterDropped)}),
              "全カラムを削除することはできません！");
    std::vector<AlterRow> rows = {existing("A", kAlterDropped), existing("B"), existing("C", kAlterDropped),
                                  AlterRowFromAttributes(col("D", "DATE", "0")),
                                  AlterRowFromAttributes(col("E", "DATE", "0"))};
    // An empty text means the rows may be applied.
    EXPECT_EQ(AlterApplyRefusal(rows), "");

    // The lower drop runs first; a failed drop ends the drops, the additions
    // still run, and the result is that of the last statement run.
    QStringList ran;
    std::vector<AlterRow> work = rows;
    EXPECT_FALSE(ApplyAlterRows(t, work, [&](const QString &sql) {
        ran << sql;
        return !sql.contains("\"A\"") && !sql.contains("\"E\"");
    }));
    EXPECT_EQ(ran,
              (QStringList{"ALTER TABLE \"S\".\"T\" DROP COLUMN \"C\"", "ALTER TABLE \"S\".\"T\" DROP COLUMN \"A\"",
                           "ALTER TABLE \"S\".\"T\" ADD(\"D\" DATE)", "ALTER TABLE \"S\".\"T\" ADD(\"E\" DATE)"}));
    // C's successful drop removed its row, and A's failed drop keeps its dropped mark. D's
    // successful addition turned it into a plain row, while the failed E keeps its added mark.
    ASSERT_EQ(work.size(), 4u);
    EXPECT_EQ(work[0][0], kAlterDropped);
    EXPECT_EQ(work[2][0], "");
    EXPECT_EQ(work[3][0], kAlterAdded);

    work = rows;
    EXPECT_TRUE(ApplyAlterRows(t, work, [](const QString &) { return true; }));
    // When every statement succeeds, A and C are removed and D and E become plain rows next to B.
    EXPECT_EQ(work.size(), 3u);
}
