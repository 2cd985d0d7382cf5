// The single-table output screen driven offscreen: the kinds lock the file
// types, the path follows the type, an existing typed path is only replaced
// after a question that defaults to No, and the export writes the file.

#include "ddl/TableDefinition.h"
#include "ddl/ui/frmFileOutput.h"
#include "engine/EngineSessionFactory.h"

#include "support/FakeServices.h"
#include "support/QuickPasswords.h"
#include "support/ScreenTest.h"

#include <QRadioButton>
#include <QTest>

using namespace veld;
using test::child;
using test::click;
using test::type;

class frmFileOutputTest : public QObject
{
    Q_OBJECT

private slots:
    // Builds a real embedded database with table T and one row, then loads T's definition into
    // app.state. prepare fills the path from the folder and the object name. Kind 3 forces file
    // type 4, disables type 0 and changes the suffix to .sql. Kind 0 brings type 0 back.
    void exportsAfterTheOverwriteQuestion()
    {
        test::TestApp app;
        const QString db = app.folder.path() + "f.db";
        engine::createDatabase(db, "SHOP", "secret", veld::test::kQuickPasswords);
        auto factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
        // The session and the database opened here live in app.state.db until releaseAll at the
        // end.
        app.state.db.session = factory->CreateSession("embedded:" + db);
        app.state.db.database = app.state.db.session->DbOpenDatabase("embedded:" + db, "shop/secret", 0);
        app.state.db.database->DbExecuteSQL("CREATE TABLE T (ID NUMBER(3) PRIMARY KEY, NOTE VARCHAR2(10))");
        app.state.db.database->DbExecuteSQL("INSERT INTO T VALUES (1, 'a')");
        const ObjectId table{"SHOP", "T"};
        CurrentTableDefinition(app.state).IsTable = true;
        LoadTableDefinition(app.state, table);

        frmFileOutput form(app.state);
        VERIFY_NAMED_CONTROLS(form);
        form.prepare(table, QString());
        QCOMPARE(child<QLineEdit>(form, "txtPath")->text(), app.folder.path() + "SHOP.T.csv");
        QTest::mouseClick(child<QRadioButton>(form, "optKind3"), Qt::LeftButton);
        QVERIFY(child<QRadioButton>(form, "optFileType4")->isChecked());
        QVERIFY(!child<QRadioButton>(form, "optFileType0")->isEnabled());
        QCOMPARE(child<QLineEdit>(form, "txtPath")->text(), app.folder.path() + "SHOP.T.sql");
        QTest::mouseClick(child<QRadioButton>(form, "optKind0"), Qt::LeftButton);
        QVERIFY(child<QRadioButton>(form, "optFileType0")->isChecked());

        // The file is written only after the path points at it, so the first click finds an
        // existing file. The No answer leaves "old" in place, and the Yes answer writes the
        // export.
        const QString path = app.folder.file("SHOP.T.csv");
        app.folder.write("SHOP.T.csv", "old");
        app.prompts.expectDestructiveQuestion(path + QStringLiteral("は既に存在します。\r\n上書きしますか？"),
                                              PromptAnswer::No);
        click(form, "cmdExe");
        QCOMPARE(app.folder.read("SHOP.T.csv"), QByteArray("old"));
        app.prompts.expectDestructiveQuestion(path + QStringLiteral("は既に存在します。\r\n上書きしますか？"),
                                              PromptAnswer::Yes);
        app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
        click(form, "cmdExe");
        // The export quotes every value, number included, with a header row of column names and
        // CRLF after each line.
        QCOMPARE(app.folder.read("SHOP.T.csv"), QByteArray("\"ID\",\"NOTE\"\r\n\"1\",\"a\"\r\n"));
        // After the run either the execute button is shown again or the form has closed, and
        // either state passes.
        QVERIFY(child<QPushButton>(form, "cmdExe")->isVisible() || !form.isVisible());
        QVERIFY(!form.isRunning());
        app.state.db.releaseAll();
        VERIFY_PROMPTS(app.prompts);
    }
};

QTEST_MAIN(frmFileOutputTest)
#include "frmFileOutputTest.moc"
