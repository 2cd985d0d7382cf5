// Design documents, the text file writer, workbooks and the table data export.

#include "ddl/DesignDocument.h"
#include "ddl/TableExport.h"
#include "ddl/XlsxWorkbook.h"
#include "engine/script/ScriptReader.h"
#include "support/EngineTestApp.h"
#include "util/TextFile.h"

#include <QFile>
#include <QRegularExpression>

using namespace veld;
using namespace veld::test;

namespace
{

// Builds one column definition for the design-document tests. DescribeColumnType fills in the type
// fields from the type code, and its unsupported flag is thrown away. Size and Scale are then set
// straight from the arguments, so the test controls the digits and decimals that the document
// prints.
ColumnDefinition column(const QString &name, int code, int size, int scale, bool pk, bool nullable,
                        const QString &def = {}, const QString &unique = {}, const QString &ref = {})
{
    ColumnDefinition c;
    bool unsupported = false;
    c.Name = name;
    DescribeColumnType(c, code, size, size, scale, unsupported);
    c.Size = size;
    c.Scale = qint16(scale);
    c.IsPrimaryKey = pk;
    c.IsNullable = nullable;
    c.DefaultText = def;
    c.UniqueGroup = unique;
    c.ReferencedTable = ref;
    return c;
}

// A six-column table for the design-document tests. It covers every cell the document can show: a
// two-column primary key, unique group "1" on two columns, two foreign references, a scale of 2 on
// QTY, two nullable columns and two defaults.
TableDefinition orderLine()
{
    TableDefinition d;
    d.Columns = {column("ORDER_NO", OraType::Number, 10, 0, true, false, {}, "1", "ORDER_HEAD"),
                 column("LINE_NO", OraType::Number, 4, 0, true, false),
                 column("ITEM_CODE", OraType::Varchar2, 20, 0, false, false, {}, "1", "ITEM"),
                 column("QTY", OraType::Number, 7, 2, false, false, "1"),
                 column("NOTE", OraType::Varchar2, 200, 0, false, true),
                 column("CREATED", OraType::Date, 7, 0, false, true, "SYSDATE")};
    return d;
}

TEST(DesignDocument, CommaTextToTheByte)
{
    const QString expected = QStringLiteral(
        "\"No\",\"カラム名\",\"データ型\",\"桁数\",\"小数\",\"主キー\",\"NULL\",\"初期値\",\"一意\",\"外部参照\"\r\n"
        "\"1\",\"ORDER_NO\",\"NUMBER\",\"10\",,\"○\",\"×\",\"\",\"1\",\"ORDER_HEAD\"\r\n"
        "\"2\",\"LINE_NO\",\"NUMBER\",\"4\",,\"○\",\"×\",\"\",\"\",\"\"\r\n"
        "\"3\",\"ITEM_CODE\",\"VARCHAR2\",\"20\",,,\"×\",\"\",\"1\",\"ITEM\"\r\n"
        "\"4\",\"QTY\",\"NUMBER\",\"7\",\"2\",,\"×\",\"1\",\"\",\"\"\r\n"
        "\"5\",\"NOTE\",\"VARCHAR2\",\"200\",,,,\"\",\"\",\"\"\r\n"
        "\"6\",\"CREATED\",\"DATE\",\"7\",,,,\"SYSDATE\",\"\",\"\"\r\n"
        "\r\n");
    // The expected text shows the format rules. Primary key is marked ○ and not-null ×, and the
    // false cases are left as unquoted empty fields. A zero scale is also an empty field. Default,
    // unique and reference are always quoted, even when empty. Each line ends in CRLF, and one
    // blank line closes the table.
    EXPECT_EQ(BuildDesignDocumentText(orderLine(), true, ","), expected);
    // Without the heading, tab-separated; a quote in a default is doubled.
    TableDefinition d;
    d.Columns = {column("NOTE", OraType::Varchar2, 20, 0, false, true, "'a\"b'")};
    EXPECT_EQ(BuildDesignDocumentText(d, false, "\t"),
              QStringLiteral("\"1\"\t\"NOTE\"\t\"VARCHAR2\"\t\"20\"\t\t\t\t\"'a\"\"b'\"\t\"\"\t\"\"\r\n\r\n"));
}

// WriteOutputFile reports each result through the prompt recorder. The test declares every message
// before the call that raises it.
TEST(OutputFile, OneTrailingLineBreakAndRefusedWritesReported)
{
    TestApp app;
    const QString path = app.folder.file("doc.csv");
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
    // The four trailing CRLFs collapse to one, which shows that the writer trims surplus line
    // breaks before saving.
    EXPECT_TRUE(WriteOutputFile(app.state, path, "a\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(app.folder.read("doc.csv"), QByteArray("a\r\n"));

    // With the file made read-only, the second write is refused with a warning naming the path,
    // and the earlier "a\r\n" content is left untouched.
    QFile::setPermissions(path, QFile::ReadOwner);
    app.prompts.expectMessage(PromptIcon::Warning, path + QStringLiteral("\r\n読取専用ファイルです。"));
    EXPECT_FALSE(WriteOutputFile(app.state, path, "b\r\n"));
    EXPECT_EQ(app.folder.read("doc.csv"), QByteArray("a\r\n"));

    // UTF-8 on request; CP932 refuses what it cannot hold and writes nothing.
    app.state.options.NoMessages = true;
    EXPECT_TRUE(WriteOutputFile(app.state, app.folder.file("u.txt"), QStringLiteral("〜①\r\n"), Encoding::Utf8));
    EXPECT_EQ(app.folder.read("u.txt"), QStringLiteral("〜①\r\n").toUtf8());
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("U+00E9"));
    // U+00E9 has no CP932 form. The default encoding refuses the whole text, and the file is never
    // created.
    EXPECT_FALSE(WriteOutputFile(app.state, app.folder.file("c.txt"), QStringLiteral("caf\u00e9")));
    EXPECT_FALSE(QFile::exists(app.folder.file("c.txt")));
    // Any unmatched or unexpected prompt shows up in problems(), so this checks that the messages
    // were exactly the declared ones.
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST(SheetNames, FollowTheFormatsRules)
{
    // used collects the names already given, so later calls can detect clashes.
    QStringList used;
    EXPECT_EQ(SheetNameFor("SHOP.ORDER_LINE", used), "SHOP.ORDER_LINE");
    EXPECT_EQ(SheetNameFor("a/b:c\\d?e*f[g]", used), "a_b_c_d_e_f_g_");
    EXPECT_EQ(SheetNameFor("'quoted'", used), "quoted");
    const QString longName = QString(40, u'X');
    // Names are cut to 31 characters.
    EXPECT_EQ(SheetNameFor(longName, used), QString(31, u'X'));
    // The clash check ignores case, so the lower-case copy collides with the 31 X's. It is cut to
    // 29 characters so that "~2" still fits within 31.
    EXPECT_EQ(SheetNameFor(longName.toLower(), used), QString(29, u'x') + "~2");
    EXPECT_EQ(SheetNameFor("shop.order_line", used), "shop.order_line~2");
    // Stripping the quotes leaves nothing, so the fallback name is used.
    EXPECT_EQ(SheetNameFor("''", used), "Sheet");
}

class ExportOnEngine : public EngineTestApp
{
protected:
    void SetUp() override
    {
        EngineTestApp::SetUp();
        // The rows cover the cases the exports must handle. Row 5 has quotes and a comma in text,
        // a date with a time, a 25-digit number, a null CLOB and a RAW. Row 7 has only its key.
        // Row 9 has a wave dash and a CRLF inside the text.
        exec("CREATE TABLE MEMBER (ID NUMBER(30) PRIMARY KEY, NOTE VARCHAR2(100), BORN DATE, "
             "BIG NUMBER, BODY CLOB, PIC RAW(10))");
        exec(QStringLiteral("INSERT INTO MEMBER VALUES (5, 'It''s \"x\", y', TO_DATE('2001-02-01 13:05:09', "
                            "'YYYY-MM-DD HH24:MI:SS'), 123456789012345678901234.5, NULL, HEXTORAW('0AFF'))"));
        exec("INSERT INTO MEMBER (ID, NOTE) VALUES (7, NULL)");
        exec(QStringLiteral("INSERT INTO MEMBER (ID, NOTE, BORN) VALUES (9, '波〜線\r\n二行目', "
                            "TO_DATE('2020-01-02', 'YYYY-MM-DD'))"));
        load();
    }
    void load()
    {
        // The current definition is marked as a table before LoadTableDefinition fills it from
        // MEMBER. Tests that add rows or tables call this again.
        CurrentTableDefinition(app.state).IsTable = true;
        LoadTableDefinition(app.state, member);
    }
    ExportRequest request(ExportFormat format, const QString &file)
    {
        ExportRequest r;
        r.table = member;
        r.path = app.folder.file(file);
        r.format = format;
        return r;
    }
    ObjectId member{"SHOP", "MEMBER"};
};

TEST_F(ExportOnEngine, CsvToTheByteAndAnOverwriteReplaces)
{
    app.state.options.NoMessages = true;
    const QString path = app.folder.file("m.csv");
    // A 200,000-byte file is already there. The byte-exact comparison below proves the export
    // replaces the old file rather than writing over its start.
    app.folder.write("m.csv", QByteArray(200000, 'z'));
    EXPECT_EQ(ExportTableData(app.state, request(ExportFormat::Csv, "m.csv")).end, ExportEnd::Written);
    // Values are quoted and embedded quotes doubled. Nulls are bare empty fields, dates use
    // YYYY/MM/DD HH:MM:SS, and the wave dash comes out as a full-width tilde in CP932. PIC's RAW
    // value 0AFF is exported as an empty field, like the null CLOB.
    const QByteArray expected =
        sjis(QStringLiteral("\"ID\",\"NOTE\",\"BORN\",\"BIG\",\"BODY\",\"PIC\"\r\n"
                            "\"5\",\"It's \"\"x\"\", y\",\"2001/02/01 13:05:09\",\"123456789012345678901234.5\",,\r\n"
                            "\"7\",,,,,\r\n"
                            "\"9\",\"波～線\r\n二行目\",\"2020/01/02 00:00:00\",,,\r\n"));
    EXPECT_EQ(app.folder.read("m.csv"), expected);

    ExportRequest tsv = request(ExportFormat::Tsv, "m.txt");
    tsv.header = false;
    // The condition keeps its line break and indentation. ID > 5 drops row 5, and DESC puts row 9
    // before row 7, so 2 rows are counted.
    tsv.whereText = "ID > 5\r\n   ORDER BY ID DESC";
    tsv.encoding = Encoding::Utf8;
    EXPECT_EQ(ExportTableData(app.state, tsv).rows, 2);
    EXPECT_EQ(
        app.folder.read("m.txt"),
        QStringLiteral("\"9\"\t\"波～線\r\n二行目\"\t\"2020/01/02 00:00:00\"\t\t\t\r\n\"7\"\t\t\t\t\t\r\n").toUtf8());
}

TEST_F(ExportOnEngine, QueriesFromTheConditionBox)
{
    // The condition is split and tidied as the data browser does it: its line
    // breaks stay, so a -- comment ends at its line, and ORDER inside a literal
    // does not split it; the key columns end the typed ORDER BY.
    const QString head = QStringLiteral("SELECT * FROM \"SHOP\".\"MEMBER\"");
    // Each case pairs a condition and key columns with the tail expected after the SELECT head.
    struct Case {
        const char *where, *keys, *query;
    } cases[] = {
        {"GRADE = 10\r\n  ORDER BY NOTE", "\"ID\"", " WHERE GRADE = 10\r\nORDER BY NOTE, \"ID\""},
        {"", "\"ID\"", " ORDER BY \"ID\""},
        {"  ", "", ""},
        {"DEPTNO = 10 -- 営業\r\nAND SAL > 1000", "\"ID\"",
         " WHERE DEPTNO = 10 -- 営業\r\nAND SAL > 1000 ORDER BY \"ID\""},
        {"NOTE = 'a ORDER b'", "", " WHERE NOTE = 'a ORDER b'"},
        {"NOTE = 'x' -- the last line", "\"ID\"", " WHERE NOTE = 'x' -- the last line\r\nORDER BY \"ID\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildExportQuery(member, QString::fromUtf8(c.where), QString::fromUtf8(c.keys)),
                  head + QString::fromUtf8(c.query))
            << c.where;
    // A fourth argument replaces the * select list. Empty condition and keys add no clauses.
    EXPECT_EQ(BuildExportQuery(member, "", "", "\"ID\", NULL AS \"DOC\""),
              "SELECT \"ID\", NULL AS \"DOC\" FROM \"SHOP\".\"MEMBER\"");
}

TEST_F(ExportOnEngine, InsertStatementsRunBackIntoAnEmptyCopy)
{
    // The text is put in through InsertValueText itself, so the same value builder that the export
    // uses must produce a statement the engine accepts.
    const QString longText = QString(3000, QChar(0x3042)) + "'" + QString(2000, u'b'); // 11,000 bytes in UTF-8
    exec("INSERT INTO MEMBER (ID, BODY) VALUES (11, " +
         InsertValueText(CurrentTableDefinition(app.state).Columns[4], Value::fromText(longText)) + ")");
    load();
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
    EXPECT_EQ(ExportTableData(app.state, request(ExportFormat::Insert, "m.sql")).rows, 4);
    const QString script = QString::fromUtf8(app.folder.read("m.sql")); // ASCII and CP932 kana: check ASCII parts
    EXPECT_TRUE(script.startsWith(
        "INSERT INTO \"SHOP\".\"MEMBER\" VALUES(5, 'It''s \"x\", y', TO_DATE('2001/02/01 13:05:09','YYYY-MM-DD "
        "HH24:MI:SS'), 123456789012345678901234.5, NULL, HEXTORAW('0AFF'));\r\n"
        "INSERT INTO \"SHOP\".\"MEMBER\" VALUES(7, NULL, NULL, NULL, NULL, NULL);\r\n"))
        << script.left(400).toStdString();
    // No literal passes 4,000 bytes: the longest run between quotes.
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    QString err;
    const QString decoded = F_GetTextB(app.folder.file("m.sql"), true, err);
    for (auto it = literal.globalMatch(decoded); it.hasNext();)
        EXPECT_LE(it.next().captured().toUtf8().size(), 4002);

    // The copy has the same columns as MEMBER. The exported file is run against it after renaming
    // the table in each statement.
    exec("CREATE TABLE COPY_OF (ID NUMBER(30) PRIMARY KEY, NOTE VARCHAR2(100), BORN DATE, BIG NUMBER, BODY CLOB, "
         "PIC RAW(10))");
    // Each statement is expected on its own CRLF-ended line. chop(1) drops the trailing ";" before
    // the statement is run.
    for (QString line : decoded.split("\r\n", Qt::SkipEmptyParts)) {
        line.replace("\"SHOP\".\"MEMBER\"", "\"SHOP\".\"COPY_OF\"");
        line.chop(1);
        exec(line);
    }
    // The copy differs only by the wave dash the export writes as a full-width tilde.
    EXPECT_EQ(rows("SELECT * FROM COPY_OF ORDER BY ID"),
              rows("SELECT * FROM MEMBER ORDER BY ID").replaceInStrings(QStringLiteral("〜"), QStringLiteral("～")));
}

// A BLOB longer than one RAW literal (2,000 bytes) cannot be written in SQL:
// its row becomes a PL/SQL block that builds the value in 2,000-byte pieces,
// and the file still runs back as a script into an empty copy.
TEST_F(ExportOnEngine, LongBlobsGoInThroughABlockOfPieces)
{
    exec("CREATE TABLE PICS (ID NUMBER(5) PRIMARY KEY, IMG BLOB, SMALL BLOB)");
    exec("CREATE TABLE PICS_COPY (ID NUMBER(5) PRIMARY KEY, IMG BLOB, SMALL BLOB)");
    // The bytes follow i*7 % 251 so that the values vary, and the copy comparison catches any
    // piece written out of order.
    QByteArray bytes(4001, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    // Two hex characters per byte. 4,001 bytes give 8,002 characters, so hex.left(4000) is exactly
    // 2,000 bytes, and hex.right(4002) and hex.left(4002) are 2,001 bytes each.
    const QString hex = QString::fromLatin1(bytes.toHex().toUpper());
    // Row 1: 4,001 bytes and exactly 2,000 bytes; row 2: two values of 2,001 bytes.
    exec("INSERT INTO PICS VALUES (1, HEXTORAW('" + hex + "'), HEXTORAW('" + hex.left(4000) + "'))");
    exec("INSERT INTO PICS VALUES (2, HEXTORAW('" + hex.right(4002) + "'), HEXTORAW('" + hex.left(4002) + "'))");
    exec("INSERT INTO PICS VALUES (3, NULL, HEXTORAW('0A'))");
    const ObjectId pics{"SHOP", "PICS"};
    CurrentTableDefinition(app.state).IsTable = true;
    LoadTableDefinition(app.state, pics);
    app.state.options.NoMessages = true;
    ExportRequest r;
    r.table = pics;
    r.path = app.folder.file("p.sql");
    r.format = ExportFormat::Insert;
    ASSERT_EQ(ExportTableData(app.state, r).rows, 3);

    const QString script = QString::fromLatin1(app.folder.read("p.sql"));
    // The 4,001-byte IMG is appended as 2,000 + 2,000 + 1 bytes into LOB_1. SMALL, at exactly
    // 2,000 bytes, still fits one HEXTORAW literal inline. The temporary LOB is freed before END,
    // and the block ends with "/".
    const QString first = "DECLARE\r\n  LOB_1 BLOB;\r\nBEGIN\r\n  DBMS_LOB.CREATETEMPORARY(LOB_1, TRUE);\r\n"
                          "  DBMS_LOB.WRITEAPPEND(LOB_1, 2000, HEXTORAW('" +
                          hex.left(4000) + "'));\r\n  DBMS_LOB.WRITEAPPEND(LOB_1, 2000, HEXTORAW('" +
                          hex.mid(4000, 4000) + "'));\r\n  DBMS_LOB.WRITEAPPEND(LOB_1, 1, HEXTORAW('" + hex.mid(8000) +
                          "'));\r\n  INSERT INTO \"SHOP\".\"PICS\" VALUES(1, LOB_1, HEXTORAW('" + hex.left(4000) +
                          "'));\r\n  DBMS_LOB.FREETEMPORARY(LOB_1);\r\nEND;\r\n/\r\n";
    EXPECT_TRUE(script.startsWith(first)) << script.left(300).toStdString();
    EXPECT_TRUE(script.endsWith("INSERT INTO \"SHOP\".\"PICS\" VALUES(3, NULL, HEXTORAW('0A'));\r\n"));
    // Both values in row 2 exceed 2,000 bytes, so each gets its own temporary LOB.
    EXPECT_TRUE(script.contains("VALUES(2, LOB_1, LOB_2);"));
    static const QRegularExpression literal(QStringLiteral("'[^']*'"));
    for (auto it = literal.globalMatch(script); it.hasNext();)
        EXPECT_LE(it.next().capturedLength(), 4002);

    // Run as SQL*Plus reads it: statements ended by ";", blocks by "/".
    for (const engine::ScriptUnit &unit :
         engine::ScriptReader::readAll(QString(script).replace("\"PICS\"", "\"PICS_COPY\"")))
        exec(unit.text);
    const QString compare = "SELECT ID, IMG, SMALL FROM %1 ORDER BY ID";
    EXPECT_EQ(rows(compare.arg("PICS_COPY")), rows(compare.arg("PICS")));
}

TEST_F(ExportOnEngine, WorkbookCellsTypesAndSheetName)
{
    app.state.options.NoMessages = true;
    ExportRequest r = request(ExportFormat::Xlsx, "m.xlsx");
    ASSERT_EQ(ExportTableData(app.state, r).end, ExportEnd::Written);
    const QString sheet = QString::fromUtf8(unzipMember(r.path, "xl/worksheets/sheet1.xml"));
    const QString book = QString::fromUtf8(unzipMember(r.path, "xl/workbook.xml"));
    // The sheet takes its name from SHEET.TABLE, as SheetNameFor gives it.
    EXPECT_TRUE(book.contains("name=\"SHOP.MEMBER\"")) << book.toStdString();
    // A1 the heading, A2 the number 5, B2 text, C2 a date serial, D2 the 25-digit number as text.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"A1\"[^>]*t=\"inlineStr\"><is><t>ID</t>")));
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"A2\"[^>]*><v>5</v>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(
        QRegularExpression("<c r=\"B2\"[^>]*t=\"inlineStr\"><is><t[^>]*>It's (&quot;|\")x(&quot;|\"), y")))
        << sheet.toStdString();
    // 2001-02-01 is day 36923 in the 1900 system. 13:05:09 is 47,109 of 86,400 seconds, about
    // 0.5452430555 of a day.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"C2\"[^>]*><v>36923.5452430555")));
    // Too many digits for a spreadsheet number, so the value is written as text to keep every
    // digit.
    EXPECT_TRUE(
        sheet.contains(QRegularExpression("<c r=\"D2\"[^>]*t=\"inlineStr\"><is><t>123456789012345678901234.5</t>")));
    // The RAW value gets no typed cell.
    EXPECT_FALSE(sheet.contains("r=\"F2\" t=")); // RAW: an empty cell

    // Without heading the data starts in row 1.
    r.header = false;
    // Both heading and border are off for the second export, which overwrites m.xlsx.
    r.border = false;
    ASSERT_EQ(ExportTableData(app.state, r).end, ExportEnd::Written);
    EXPECT_TRUE(QString::fromUtf8(unzipMember(r.path, "xl/worksheets/sheet1.xml"))
                    .contains(QRegularExpression("<c r=\"A1\"[^>]*><v>5</v>")));
}

// The 1900 date system has no days before 1900 and counts a 29 February 1900:
// dates before 1900-03-01 go in as text so that every spreadsheet program
// shows the day written; later ones are date serials.
TEST_F(ExportOnEngine, DatesBefore1900MarchAreTextCells)
{
    exec("INSERT INTO MEMBER (ID, BORN) VALUES (11, TO_DATE('1900-02-28 12:00:00', 'YYYY-MM-DD HH24:MI:SS'))");
    exec("INSERT INTO MEMBER (ID, BORN) VALUES (12, TO_DATE('1900-03-01', 'YYYY-MM-DD'))");
    exec("INSERT INTO MEMBER (ID, BORN) VALUES (13, TO_DATE('0001-01-01', 'YYYY-MM-DD'))");
    app.state.options.NoMessages = true;
    const ExportRequest r = request(ExportFormat::Xlsx, "d.xlsx");
    ASSERT_EQ(ExportTableData(app.state, r).end, ExportEnd::Written);
    const QString sheet = QString::fromUtf8(unzipMember(r.path, "xl/worksheets/sheet1.xml"));
    // With a heading row, MEMBER's rows 5, 7 and 9 fill rows 2–4, so IDs 11, 12 and 13 land in
    // rows 5, 6 and 7.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"C5\"[^>]*t=\"inlineStr\"><is><t>1900/02/28 12:00:00</t>")))
        << sheet.toStdString();
    // Because of the counted 29 February 1900, 1900-03-01 is serial 61, not 60.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"C6\"[^>]*><v>61</v>")));
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"C7\"[^>]*t=\"inlineStr\"><is><t>0001/01/01 00:00:00</t>")));
}

TEST_F(ExportOnEngine, StopsPerBlockAndKeepsWhatWasWritten)
{
    // 30 more rows give 33 in all, far more than the two blocks that are allowed to be written.
    for (int i = 100; i < 130; ++i)
        exec(QStringLiteral("INSERT INTO MEMBER (ID) VALUES (%1)").arg(i));
    int calls = 0;
    ExportHooks hooks;
    hooks.blockRows = 10;
    // keepGoing returns true twice and false on its third call. With 10-row blocks the test
    // expects 20 rows written and the interruption message.
    hooks.keepGoing = [&] { return ++calls < 3; };
    app.prompts.expectMessage(PromptIcon::Information,
                              QStringLiteral("出力処理を中断しました。(途中までのデータは出力)"));
    ExportRequest r = request(ExportFormat::Csv, "m.csv");
    r.header = false;
    EXPECT_EQ(ExportTableData(app.state, r, hooks).rows, 20);
    // Rows 2 to 20 each begin with a quote right after the previous row's CRLF, which makes 19.
    // The line break inside row 9's NOTE is followed by text, not a quote, so it is not counted.
    EXPECT_EQ(app.folder.read("m.csv").count("\r\n\""), 19); // 20 rows; one value holds a line break
}

TEST_F(ExportOnEngine, FailuresAreReportedAlone)
{
    // A read-only target: the warning, no success message, the file as it was.
    app.folder.write("ro.csv", "old");
    QFile::setPermissions(app.folder.file("ro.csv"), QFile::ReadOwner);
    // Only the warning is declared, so a success message here would show up as an unexpected
    // prompt.
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("読取専用ファイルです。"));
    EXPECT_EQ(ExportTableData(app.state, request(ExportFormat::Csv, "ro.csv")).end, ExportEnd::Failed);
    EXPECT_EQ(app.folder.read("ro.csv"), QByteArray("old"));
    // A CP932 export of a character CP932 lacks: refused, nothing written.
    exec(QStringLiteral("INSERT INTO MEMBER (ID, NOTE) VALUES (20, 'caf\u00e9')"));
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("U+00E9"));
    // The whole export fails on one value with no CP932 form, and no partial file is left.
    EXPECT_EQ(ExportTableData(app.state, request(ExportFormat::Csv, "e.csv")).end, ExportEnd::Failed);
    EXPECT_FALSE(QFile::exists(app.folder.file("e.csv")));
    // No rows.
    ExportRequest none = request(ExportFormat::Csv, "n.csv");
    none.whereText = "ID < 0";
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("データはありません！"));
    // NoRows is reported with its own message, and no file is written.
    EXPECT_EQ(ExportTableData(app.state, none).end, ExportEnd::NoRows);
    EXPECT_FALSE(QFile::exists(none.path));
    // Unless the caller wants the file anyway: the heading line alone.
    none.writeWhenEmpty = true;
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
    EXPECT_EQ(ExportTableData(app.state, none).end, ExportEnd::Written);
    // With writeWhenEmpty set, the file holds just the heading line and its CRLF.
    EXPECT_EQ(app.folder.read("n.csv"), QByteArray("\"ID\",\"NOTE\",\"BORN\",\"BIG\",\"BODY\",\"PIC\"\r\n"));
}

} // namespace
