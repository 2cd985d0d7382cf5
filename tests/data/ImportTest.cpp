// The CSV reader and the import of comma- and tab-separated files.

#include "data/Import.h"
#include "support/EngineTestApp.h"
#include "ddl/TableExport.h"

#include <QBuffer>

using namespace veld;
using namespace veld::test;

namespace
{

// Runs the bytes through csv::Reader and gathers each record's fields until next() returns false.
// The error text is read only after the loop, so it reports where reading stopped. The defaults of
// comma and Cp932 serve the tests that pass neither.
QList<QStringList> readAll(const QByteArray &bytes, QChar sep = u',', csv::Encoding enc = csv::Encoding::Cp932,
                           QString *error = nullptr)
{
    // QBuffer takes a non-const pointer, so it reads from a local copy and the caller's const
    // bytes are left alone.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    csv::Reader reader(buffer, sep, enc);
    QList<QStringList> out;
    csv::Record r;
    while (reader.next(r))
        out << r.fields;
    if (error)
        *error = reader.error();
    return out;
}

TEST(CsvReader, ReadsCsvAsCsv)
{
    using L = QList<QStringList>;
    // Quoted fields keep their commas, a doubled quote reads as one quote, and a line break inside
    // quotes stays in the field. An unquoted empty field between commas reads as "", and both \r\n
    // and \n end a record.
    EXPECT_EQ(readAll("a,\"b,c\",\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",,x\n"),
              (L{{"a", "b,c", "say \"hi\""}, {"two\r\nlines", "", "x"}}));
    // An empty line gives one record with a single empty field rather than being skipped. The last
    // record needs no line end.
    EXPECT_EQ(readAll("a\tb\n\nc\td", u'\t'), (L{{"a", "b"}, {""}, {"c", "d"}}));
    // A quoted empty field reads as a single empty string.
    EXPECT_EQ(readAll("\"\"\n"), (L{{""}}));
    QString error;
    readAll("a,\"open\r\nb\r\n", u',', csv::Encoding::Cp932, &error);
    EXPECT_TRUE(error.startsWith(QStringLiteral("1行目"))) << error.toStdString();
    // CSV written by the writer reads back unchanged.
    const QStringList fields = {"x,y", "q\"", "tab\there", "cr\rlf\n", ""};
    // csv::line quotes each field that needs it. With "\r\n" added, the five fields come back as
    // they were, including the CR, the LF, the tab, the quote and the empty last field.
    EXPECT_EQ(readAll((csv::line(fields, u',') + "\r\n").toUtf8()), (L{fields}));
}

TEST(CsvReader, RefusesTheWrongEncodingWithTheOffset)
{
    QString error;
    // UTF-8 bytes read as Cp932 are refused with a message that names UTF-8 and a byte offset
    // counted from 1. "id," is three bytes, so the first byte of the non-ASCII text is byte 4.
    readAll(QStringLiteral("id,名前\r\n").toUtf8(), u',', csv::Encoding::Cp932, &error);
    EXPECT_TRUE(error.contains(QStringLiteral("UTF-8")) && error.contains(QStringLiteral("4バイト目")))
        << error.toStdString();
    // Offsets run across lines. "ok\r\n" takes four bytes, so the failing bytes start at byte 5.
    readAll(QByteArray("ok\r\n\x82\x20", 6), u',', csv::Encoding::Cp932, &error);
    EXPECT_TRUE(error.contains(QStringLiteral("5バイト目"))) << error.toStdString();
    // Text encoded by sjis and read as UTF-8 fails at its first byte.
    readAll(sjis(QStringLiteral("名前\r\n")), u',', csv::Encoding::Utf8, &error);
    EXPECT_TRUE(error.contains(QStringLiteral("1バイト目"))) << error.toStdString();
    // A byte-order mark is dropped when UTF-8 was chosen.
    EXPECT_EQ(readAll("\xEF\xBB\xBFid\n", u',', csv::Encoding::Utf8, &error), (QList<QStringList>{{"id"}}));
}

// The date forms a field may take; a time is a clock reading, so one that a
// local daylight-saving change skips is read as written.
TEST(ImportFieldValue, DateForms)
{
    // The zone is New York for this test's scope only. The 2021/03/14 02:30 case therefore falls
    // in an hour that the local clock skips.
    const test::ScopedTimeZone zone("America/New_York");
    ColumnDefinition born;
    bool unsupported = false;
    // born is described as a DATE column. The unsupported flag is an out value that this test does
    // not check.
    DescribeColumnType(born, OraType::Date, 7, 0, 0, unsupported);
    born.IsNullable = true;
    // Each pair holds an input and its expected text, and nullptr means the field must be refused.
    // Slash dates may use one-digit month, day and hour. Dash dates need two-digit parts and may
    // join the time with T or a space. Seconds default to 00, and spaces around the value are
    // trimmed. A day past the month's end, T after a slash date, one-digit minutes, trailing text,
    // a two-digit year and dots are all refused.
    const std::pair<const char *, const char *> cases[] = {
        {"2001/02/03 04:05:06", "2001/02/03 04:05:06"},
        {"2001/2/3 4:05:06", "2001/02/03 04:05:06"},
        {"2001/02/03 14:05", "2001/02/03 14:05:00"},
        {" 2001/2/3 ", "2001/02/03"},
        {"2001-02-03T04:05:06", "2001/02/03 04:05:06"},
        {"2001-02-03 04:05", "2001/02/03 04:05:00"},
        {"2001-02-03", "2001/02/03"},
        {"2021/03/14 02:30:00", "2021/03/14 02:30:00"}, // skipped in New York
        {"2001/02/30", nullptr},
        {"2001-2-3", nullptr},
        {"2001/02/03T04:05", nullptr},
        {"2001/02/03 4:5", nullptr},
        {"2001/02/03 04:05:06x", nullptr},
        {"01/02/03", nullptr},
        {"2001.02.03", nullptr},
    };
    for (const auto &[field, expected] : cases) {
        const ImportValue v = ImportFieldValue(born, QString::fromLatin1(field));
        // ok must match whether an expected text exists. The text is compared only for accepted
        // fields, and each failure names its field.
        EXPECT_EQ(v.ok, expected != nullptr) << field;
        if (expected) {
            EXPECT_EQ(v.value.toText(), QString::fromLatin1(expected)) << field;
        }
    }
}

// Numbers reach the database as their exact value, whole ones of up to 18
// digits as integers and longer or fractional ones as decimal text.
TEST(ImportFieldValue, NumberForms)
{
    ColumnDefinition amount;
    bool unsupported = false;
    // amount is described as a NUMBER column, so every case goes through the number path.
    DescribeColumnType(amount, OraType::Number, 22, 38, 0, unsupported);
    amount.IsNullable = true;
    // "-0" becomes 0, spaces are trimmed and commas are dropped, so "-1,234" gives -1234.
    // Exponents are expanded and trailing fraction zeros go, so "12.50" gives 12.5.
    // 9223372036854775808 is one past the largest signed 64-bit integer, and 1e18 expands to 19
    // digits. Both still come back exact. "1.2.3" and "12a" are refused.
    const std::pair<const char *, const char *> cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {" 42 ", "42"},
        {"-1,234", "-1234"},
        {"1e3", "1000"},
        {"1.5E2", "150"},
        {"12.50", "12.5"},
        {"-0.001", "-0.001"},
        {"999999999999999999", "999999999999999999"},
        {"-999999999999999999", "-999999999999999999"},
        {"9223372036854775808", "9223372036854775808"},
        {"1e18", "1000000000000000000"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"1.2.3", nullptr},
        {"12a", nullptr},
    };
    for (const auto &[field, expected] : cases) {
        const ImportValue v = ImportFieldValue(amount, QString::fromLatin1(field));
        EXPECT_EQ(v.ok, expected != nullptr) << field;
        if (expected) {
            EXPECT_EQ(v.value.toText(), QString::fromLatin1(expected)) << field;
        }
    }
}

// The fixture creates Member2 with a NUMBER(30) key, a text column and a DATE column. It then
// loads that table's definition into the app state that ImportFile is given.
class ImportOnEngine : public EngineTestApp
{
protected:
    void SetUp() override
    {
        EngineTestApp::SetUp();
        // The table has to exist before load() reads its definition.
        exec("CREATE TABLE \"Member2\" (ID NUMBER(30) PRIMARY KEY, NOTE VARCHAR2(100), BORN DATE)");
        load();
    }
    void load()
    {
        // The current definition is marked as a table before LoadTableDefinition fills it in for
        // `table`.
        CurrentTableDefinition(app.state).IsTable = true;
        LoadTableDefinition(app.state, table);
    }
    // Writes the bytes to the test folder and returns a request for `table` at that path. The
    // separator and encoding stay at their defaults, which later cases show to be comma and a
    // choice that refuses UTF-8 files.
    ImportRequest request(const QString &file, const QByteArray &bytes)
    {
        app.folder.write(file, bytes);
        ImportRequest r;
        r.table = table;
        r.path = app.folder.file(file);
        return r;
    }
    // The mixed-case name is why every SQL statement quotes "Member2".
    ObjectId table{"SHOP", "Member2"};
};

TEST_F(ImportOnEngine, OwnExportReadsBackUnchanged)
{
    // Row one pushes the export: a 30-digit ID beyond the 64-bit range, a note with a comma,
    // quotes, a CR and an LF, and a date with a time. Row two holds NULLs.
    exec(QStringLiteral(
        "INSERT INTO \"Member2\" VALUES (123456789012345678901234567890, CONCAT('a,\"b\"', "
        "CONCAT(CHR(13), CONCAT(CHR(10), 'next'))), TO_DATE('2001-02-01 13:05:09', 'YYYY-MM-DD HH24:MI:SS'))"));
    exec("INSERT INTO \"Member2\" VALUES (2, NULL, NULL)");
    app.state.options.NoMessages = true;
    ExportRequest out;
    out.table = table;
    out.path = app.folder.file("m.csv");
    ASSERT_EQ(ExportTableData(app.state, out).end, ExportEnd::Written);
    // before is taken after the export and before the delete. The comparison after the import
    // therefore checks the whole round trip.
    const QStringList before = rows("SELECT * FROM \"Member2\" ORDER BY ID");
    exec("DELETE FROM \"Member2\"");

    ImportRequest in;
    in.table = table;
    in.path = out.path;
    // The exported file starts with a header line. Skipping it leaves the two data rows, so added
    // is 2.
    in.skipHeader = true;
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("インポートが完了しました。"));
    EXPECT_EQ(ImportFile(app.state, in).added, 2);
    EXPECT_EQ(rows("SELECT * FROM \"Member2\" ORDER BY ID"), before);
}

TEST_F(ImportOnEngine, BadFieldsAreRefusedBeforeAnyRow)
{
    struct Case {
        QByteArray file;
        QString message;
    };
    // The 1200 good rows put the bad line at 1201. The error shows that every line is checked
    // before any insert, because the table is still empty afterwards.
    QByteArray longFile;
    for (int i = 1; i <= 1200; ++i)
        longFile += QByteArray::number(i) + ",a,2001/01/01\r\n";
    // Each case pairs a file with the start of its warning. Zero added and an empty table show the
    // refusal comes before any row is written. The cases are an extra field, a non-number key far
    // down the file, "2,5", trailing letters, month 13 and an empty key in a NOT NULL column.
    const Case cases[] = {
        {"1,a,2001/01/01\n2,b,2001/01/01,x\n", QStringLiteral("2行目のデータがカラム数と異なっています！")},
        {longFile + "x,a,\r\n", QStringLiteral("1201行目 1列目(ID): [x]は数値ではありません。")},
        {"1,a,\n\"2,5\",b,\n", QStringLiteral("2行目 1列目(ID): [2,5]")},
        {"1,a,2001/01/01\n3x,b,\n", QStringLiteral("2行目 1列目(ID): [3x]は数値ではありません。")},
        {"1,a,2001/13/01\n", QStringLiteral("1行目 3列目(BORN): [2001/13/01]は日付ではありません。")},
        {",a,\n", QStringLiteral("1行目 1列目(ID): NULLにできない列の値が空です。")},
    };
    for (const Case &c : cases) {
        // Only the "2,5" case succeeds; its message text serves only to pick it out.
        if (c.message.contains(QStringLiteral("[2,5]"))) {
            // "2,5" reads as 25 once the thousands separator goes: accepted.
            app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("インポートが完了しました。"));
            EXPECT_EQ(ImportFile(app.state, request("f.csv", c.file)).added, 2);
            // The rows are cleared so that the next refused file is checked against an empty
            // table.
            exec("DELETE FROM \"Member2\"");
            continue;
        }
        app.prompts.expectMessageContaining(PromptIcon::Warning, c.message);
        EXPECT_EQ(ImportFile(app.state, request("f.csv", c.file)).added, 0) << c.file.constData();
        EXPECT_TRUE(rows("SELECT * FROM \"Member2\"").isEmpty());
    }
    // With the default encoding, a UTF-8 file is refused with a message that says it is UTF-8.
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("UTF-8 のファイルです"));
    EXPECT_EQ(ImportFile(app.state, request("u.csv", QStringLiteral("1,名前,\n").toUtf8())).added, 0);
    // With UTF-8 chosen the same file imports.
    ImportRequest utf8 = request("u.csv", QStringLiteral("1,名前,\n").toUtf8());
    utf8.encoding = csv::Encoding::Utf8;
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("インポートが完了しました。"));
    EXPECT_EQ(ImportFile(app.state, utf8).added, 1);
    EXPECT_EQ(rows("SELECT NOTE FROM \"Member2\""), QStringList{QStringLiteral("名前")});
}

TEST_F(ImportOnEngine, StopAndDatabaseErrorsKeepEarlierRows)
{
    QByteArray file;
    for (int i = 1; i <= 30; ++i)
        file += QByteArray::number(i) + "\tx\t\r\n";
    file += "5\tduplicate\t\r\n";
    ImportRequest r = request("t.txt", file);
    r.separator = u'\t';
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("31行目でエラー\r\n\r\n1\r\nORA-00001"));
    EXPECT_EQ(ImportFile(app.state, r).added, 30);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Member2\""), QStringList{"30"});
    exec("DELETE FROM \"Member2\"");

    // blockRows is 10. keepGoing returns true on its first call (1 < 2) and false on its second (2
    // < 2). The count of 10 shows the stop comes after one block.
    int calls = 0;
    ImportHooks hooks;
    hooks.blockRows = 10;
    // Stopped after one block of rows: the rows added stay.
    hooks.keepGoing = [&] { return ++calls < 2; };
    app.prompts.expectMessage(PromptIcon::Information,
                              QStringLiteral("インポート処理を中断しました(インポート件数10)"));
    // The duplicate line is cut off, so only the stop ends this import.
    r = request("t.txt", file.left(file.lastIndexOf("5\tdup")));
    r.separator = u'\t';
    EXPECT_EQ(ImportFile(app.state, r, hooks).added, 10);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Member2\""), QStringList{"10"});
}

} // namespace
