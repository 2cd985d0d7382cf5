// Bulk output: file names, refusals, the single file and the file per object.

#include "ddl/BulkOutput.h"
#include "support/EngineTestApp.h"

#include <QDir>
#include <QFile>

using namespace veld;
using namespace veld::test;

namespace
{

// Scripts three tables on the engine: ITEM; one whose quoted name holds slashes and dots; and
// "Item", which differs from ITEM only in case. The tests use them to check how file names are
// cleaned and how clashing names are caught.
class BulkOnEngine : public EngineTestApp
{
protected:
    void SetUp() override
    {
        EngineTestApp::SetUp();
        exec("CREATE TABLE ITEM (CODE VARCHAR2(10) PRIMARY KEY)");
        exec("CREATE TABLE \"a/../b\" (N NUMBER(3))");
        exec("CREATE TABLE \"Item\" (N NUMBER(3))");
        // Separate-file requests point at this folder, so it is made before each test; otherwise
        // the run would have nowhere to write.
        QDir().mkpath(folder());
    }
    QString folder() const { return app.folder.path() + "out/"; }
    // With separate set, the path is the folder and each object gets its own file. Without it, the
    // path is a single file named "all" plus the kind's extension. Each name becomes a SHOP item
    // whose other two fields are left empty.
    BulkRequest request(int outputKind, const QStringList &names, bool separate = true)
    {
        BulkRequest r;
        r.outputKind = outputKind;
        r.separateFiles = separate;
        // For example, kBulkDesignCsv with separate false gives ".../out/all.csv", the file read
        // back below.
        r.path = separate ? folder() : folder() + "all" + BulkExtension(outputKind);
        for (const QString &n : names)
            r.items.push_back({{"SHOP", n}, {}, {}});
        return r;
    }
};

TEST_F(BulkOnEngine, FileNamesStayInTheFolderAndCollisionsAreRefused)
{
    BulkRequest r = request(kBulkCreateSql, {"ITEM", "a/../b"});
    // noSchema drops the owner from file names, so ITEM gives ITEM.sql. Without it the names carry
    // the owner, like SHOP.Item.txt in the stop test.
    r.noSchema = true;
    ASSERT_TRUE(ValidateBulkOutput(app.state, r));
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力が完了しました"));
    EXPECT_EQ(RunBulkOutput(app.state, r).end, BulkEnd::Completed);
    QStringList files = QDir(folder()).entryList(QDir::Files);
    files.sort();
    // The slashes of "a/../b" become underscores, so the file stays inside the folder. The dots
    // are kept.
    EXPECT_EQ(files, (QStringList{"ITEM.sql", "a_.._b.sql"}));
    // Only the file name is cleaned; the script itself keeps the real quoted name.
    EXPECT_TRUE(QString::fromLatin1(app.folder.read("out/a_.._b.sql")).startsWith("CREATE TABLE \"SHOP\".\"a/../b\""));

    BulkRequest clash = request(kBulkDesignCsv, {"ITEM", "Item"});
    app.prompts.expectMessageContaining(PromptIcon::Warning,
                                        QStringLiteral("[SHOP.ITEM]と[SHOP.Item]は同じファイル名"));
    EXPECT_FALSE(ValidateBulkOutput(app.state, clash));
    // Validation refuses the quick Excel kind outright, whatever objects are asked for.
    BulkRequest quick = request(kBulkAllDataQuick, {"ITEM"});
    app.prompts.expectMessage(PromptIcon::Warning,
                              QStringLiteral("Oracle版ではExcel簡易高速版出力機能をサポートしていません。"));
    EXPECT_FALSE(ValidateBulkOutput(app.state, quick));
}

TEST_F(BulkOnEngine, SingleFileBlocksAndOneWorkbook)
{
    BulkRequest r = request(kBulkDesignCsv, {"ITEM", "Item"}, false);
    ASSERT_TRUE(ValidateBulkOutput(app.state, r));
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力が完了しました"));
    RunBulkOutput(app.state, r);
    const QByteArray head = sjis(QStringLiteral(
        "\"No\",\"カラム名\",\"データ型\",\"桁数\",\"小数\",\"主キー\",\"NULL\",\"初期値\",\"一意\",\"外部参照\"\r\n"));
    // Each object gets a block: its qualified name, the header, then its rows. Blocks are
    // separated by two CRLF blank lines. The ITEM row passes through sjis because it holds
    // non-ASCII marks; the Item row is plain ASCII.
    EXPECT_EQ(app.folder.read("out/all.csv"),
              "SHOP.ITEM\r\n" + head + sjis("\"1\",\"CODE\",\"VARCHAR2\",\"10\",,\"○\",\"×\",\"\",\"\",\"\"\r\n") +
                  "\r\n\r\nSHOP.Item\r\n" + head + "\"1\",\"N\",\"NUMBER\",\"3\",,,,\"\",\"\",\"\"\r\n");

    // With messages off, the workbook run expects no prompts.
    app.state.options.NoMessages = true;
    BulkRequest x = request(kBulkDesignXlsx, {"ITEM", "Item"}, false);
    EXPECT_EQ(RunBulkOutput(app.state, x).end, BulkEnd::Completed);
    const QString book = QString::fromUtf8(unzipMember(x.path, "xl/workbook.xml"));
    // The second sheet gets a "~2" suffix, so the two sheet names differ by more than case.
    EXPECT_TRUE(book.contains("name=\"SHOP.ITEM\"") && book.contains("name=\"SHOP.Item~2\"")) << book.toStdString();
}

TEST_F(BulkOnEngine, StopAndFailureMessages)
{
    BulkRequest r = request(kBulkDesignTsv, {"ITEM", "Item", "a/../b"});
    int calls = 0;
    BulkHooks hooks;
    // keepGoing returns true for the first two calls and false on the third, so the run stops
    // after two objects and leaves exactly two files.
    hooks.keepGoing = [&] { return ++calls <= 2; };
    app.prompts.expectMessage(PromptIcon::Information,
                              QStringLiteral("出力を中断しました(途中までは出力されています)"));
    EXPECT_EQ(RunBulkOutput(app.state, r, hooks).processed, 2);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 2);

    // A refused write ends the run with its own warning naming the file,
    // never "出力が完了しました"; a workbook's too.
    QFile::setPermissions(folder() + "SHOP.Item.txt", QFile::ReadOwner);
    // The read-only permission set just above makes the rerun fail on SHOP.Item.txt, and the
    // warning carries that path.
    app.prompts.expectMessage(PromptIcon::Warning,
                              folder() + QStringLiteral("SHOP.Item.txt\r\n読取専用ファイルです。"));
    EXPECT_EQ(RunBulkOutput(app.state, r).end, BulkEnd::Failed);
    r.outputKind = kBulkDesignXlsx;
    // A directory at the workbook's path makes that write fail. Only the start of the message, the
    // path and CRLF, is checked.
    QDir().mkpath(folder() + "SHOP.Item.xlsx");
    app.prompts.expectMessageContaining(PromptIcon::Warning, folder() + QStringLiteral("SHOP.Item.xlsx\r\n"));
    EXPECT_EQ(RunBulkOutput(app.state, r).end, BulkEnd::Failed);
}

} // namespace
