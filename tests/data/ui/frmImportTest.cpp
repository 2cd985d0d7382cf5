// The import screen driven offscreen over the embedded engine: the file
// dialog, a CSV with quoted separators and line breaks read as CSV, malformed
// files refused with their place before any row is added, and the stop by Esc
// that leaves the screen open and usable.

#include "data/ui/frmImport.h"
#include "ddl/OutputFile.h"

#include "support/EngineScreenApp.h"
#include "support/FakeServices.h"
#include "support/ScreenTest.h"

#include <QCheckBox>
#include <QRadioButton>

using namespace veld;
using test::child;
using test::click;

namespace
{

// SHOP.T on a new embedded database, its definition loaded as the opener does.
struct ImportApp : test::EngineScreenApp {
    ImportApp()
    {
        exec("CREATE TABLE T (ID NUMBER(5) PRIMARY KEY, NAME VARCHAR2(20), BORN DATE)");
        LoadOutputDefinition(app.state, table, true);
    }
    QStringList rows()
    {
        QStringList out;
        auto rs = app.state.db.database->DbCreateDynaset("SELECT ID, NAME, BORN FROM T ORDER BY ID", 0);
        for (; !rs->Eof(); rs->MoveNext())
            out << rs->Fields().Item(0).value().toText() + "|" + rs->Fields().Item(1).value().toText() + "|" +
                       rs->Fields().Item(2).value().toText();
        return out;
    }

    const ObjectId table{"SHOP", "T"};
};

// Idle again: インポート usable and the cancel button's own caption back.
bool idle(frmImport &form)
{
    return child<QPushButton>(form, "cmdImport")->isEnabled() &&
           child<QPushButton>(form, "cmdCancel")->text() == QStringLiteral("キャンセル(&C)");
}

} // namespace

class frmImportTest : public QObject
{
    Q_OBJECT

private slots:
    void importsAChosenCsvFile()
    {
        ImportApp a;
        frmImport form(a.app.state);
        VERIFY_NAMED_CONTROLS(form);
        form.prepare(a.table);
        child<QCheckBox>(form, "chkNoOneRead")->setChecked(true);
        a.app.folder.write("in.csv", "\"ID\",\"NAME\",\"BORN\"\r\n"
                                     "\"1\",\"a,b\",\"2020/01/02 03:04:05\"\r\n"
                                     "\"2\",\"x\r\n\"\"y\"\"\",\n"
                                     "\r\n");
        // Cancelling the dialog does nothing.
        a.app.prompts.expectFileDialog({});
        click(form, "cmdImport");
        a.app.prompts.expectFileDialog({a.app.folder.file("in.csv")});
        a.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("インポートが完了しました。"));
        click(form, "cmdImport");
        QCOMPARE(a.app.prompts.fileRequests.back().title, QStringLiteral("ファイルのオープン"));
        QCOMPARE(a.rows(), QStringList({"1|a,b|2020/01/02 03:04:05", "2|x\r\n\"y\"|"}));
        QVERIFY(idle(form));
        VERIFY_PROMPTS(a.app.prompts);
    }

    void malformedFilesAreRefusedWithTheirPlace()
    {
        struct Case {
            const char *file;
            QString warning;
        };
        const Case cases[] = {
            {"\"1\",\"a\",\r\n\"x1\",\"b\",\r\n",
             QStringLiteral("2行目 1列目(ID): [x1]は数値ではありません。\r\nインポートは行いません。")},
            {"\"1\",\"a\",\"2020/13/45\"\r\n",
             QStringLiteral("1行目 3列目(BORN): [2020/13/45]は日付ではありません。\r\nインポートは行いません。")},
            {"\"1\",\"a\"\r\n", QStringLiteral("1行目のデータがカラム数と異なっています！")},
            {"\"1\",\"a\",\r\n\"2\",\"b,\r\n", QStringLiteral("2行目: 引用符(\")が閉じられていません。")},
            {"\"1\",\"\x82\xa0\",\r\n\"2\",\"\x81\",\r\n",
             QStringLiteral("Shift_JIS(CP932)のテキストとして読めないバイトがあります。(先頭から17バイト目)")},
        };
        ImportApp a;
        frmImport form(a.app.state);
        form.prepare(a.table);
        for (const Case &c : cases) {
            a.app.folder.write("bad.csv", c.file);
            a.app.prompts.expectFileDialog({a.app.folder.file("bad.csv")});
            a.app.prompts.expectMessage(PromptIcon::Warning, c.warning);
            click(form, "cmdImport");
            QVERIFY2(a.rows().isEmpty(), c.file);
            QVERIFY(idle(form));
        }
        VERIFY_PROMPTS(a.app.prompts);
    }

    void escapeStopsAnImportAndTheScreenStaysOpen()
    {
        ImportApp a;
        frmImport form(a.app.state);
        form.show();
        form.prepare(a.table);
        QByteArray file;
        for (int i = 1; i <= 50; ++i)
            file += QByteArray::number(i) + ",n,\r\n";
        a.app.folder.write("many.csv", file);
        // Esc while the import runs: the cancel button reads 中断(ESC) then.
        test::ActDuringRun esc(
            [&] { return child<QPushButton>(form, "cmdCancel")->text() == QStringLiteral("中断(ESC)"); },
            [&] {
                QVERIFY(!child<QPushButton>(form, "cmdImport")->isEnabled());
                QTest::keyClick(&form, Qt::Key_Escape);
            });
        a.app.prompts.expectFileDialog({a.app.folder.file("many.csv")});
        a.app.prompts.expectMessage(PromptIcon::Information,
                                    QStringLiteral("インポート処理を中断しました(インポート件数ゼロ)"));
        click(form, "cmdImport");
        QCOMPARE(esc.timesReady(), 1);
        QVERIFY(a.rows().isEmpty());
        QVERIFY(form.isVisible());
        QVERIFY(idle(form));

        // The same screen imports the file next time, and Esc then closes it.
        a.app.prompts.expectFileDialog({a.app.folder.file("many.csv")});
        a.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("インポートが完了しました。"));
        click(form, "cmdImport");
        QCOMPARE(a.rows().size(), 50);
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        VERIFY_PROMPTS(a.app.prompts);
    }
};

QTEST_MAIN(frmImportTest)
#include "frmImportTest.moc"
