// The main screen over a scripted catalogue: kinds, enable states, captions,
// the count label and the list operations, offscreen.

#include "browser/CatalogueStatements.h"
#include "browser/ObjectKinds.h"
#include "browser/ui/frmMain.h"
#include "browser/ui/frmRename.h"
#include "controls/clsListViewEX.h"

#include "support/FakeServices.h"
#include "support/ScreenTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace veld;

// Qt Test class whose private slots each build a TestApp, a scripted catalogue and a frmMain, then
// drive the screen through clicks and direct calls; QTEST_MAIN runs the slots one after another.
class frmMainTest : public QObject
{
    Q_OBJECT

    // Every kind's list for SCOTT answers with no rows; tables with three.
    // Any other statement is a fault unless the test declares it.
    static void scriptCatalogue(test::FakeDatabase &db)
    {
        // Strict mode makes any statement without a scripted result a fault, so every query the
        // screen sends must match ObjectListStatement text exactly.
        db.strict();
        const OwnerSelection scott{QStringLiteral("SCOTT"), false};
        // Every kind index from 0 to kKindCount-1 gets an empty result, so switching kinds never
        // hits an unscripted statement.
        for (int k = 0; k < kKindCount; ++k)
            db.setResult(ObjectListStatement(k, scott), {});
        test::FakeTable tables;
        // These are the five columns that the all-objects statement selects.
        for (const char *c : {"OWNER", "OBJECT_NAME", "CREATED", "LAST_DDL_TIME", "STATUS"})
            tables.columns.push_back({QLatin1String(c)});
        for (const char *name : {"BONUS", "DEPT", "EMP"})
            tables.rows.push_back({Value::fromText(QStringLiteral("SCOTT")), Value::fromText(QLatin1String(name)),
                                   Value::fromText(QStringLiteral("2024/01/02 03:04:05")),
                                   Value::fromText(QStringLiteral("2024/01/02 03:04:05")),
                                   Value::fromText(QStringLiteral("VALID"))});
        // Set after the loop, so the three-row table result replaces the empty one for kTable.
        db.setResult(ObjectListStatement(kTable, scott), tables);
        test::FakeTable users;
        users.columns = {{QStringLiteral("USERNAME")}};
        users.rows = {{Value::fromText(QStringLiteral("SCOTT"))}, {Value::fromText(QStringLiteral("SHOP"))}};
        db.setResult(kUserListStatement, users);
    }

    // Finds a button by object name; Qt's findChild returns null if no such child exists.
    static QPushButton *button(frmMain &w, const QString &name) { return w.findChild<QPushButton *>(name); }

private slots:
    void renameDialogAsksBeforeItGivesTheNewName()
    {
        test::TestApp app;
        frmRename dialog(app.state);
        VERIFY_NAMED_CONTROLS(dialog);
        // Two confirmations are queued: No keeps the dialog open, then Yes closes it and returns
        // the typed name.
        app.prompts
            .expectMessage(PromptIcon::Question, QStringLiteral("本当に変更しても良いですか？"), PromptAnswer::No)
            .expectMessage(PromptIcon::Question, QStringLiteral("本当に変更しても良いですか？"), PromptAnswer::Yes);
        bool stayedAfterNo = false;
        // F_ShowForm does not return until the dialog closes, so the typing and clicks are queued
        // on a zero timer to run inside its loop.
        QTimer::singleShot(0, &dialog, [&] {
            test::type(dialog, "txtNewName", QStringLiteral("EMP2"));
            test::click(dialog, "cmdExe0");
            // Recorded between the two clicks, to prove that the No answer left the dialog
            // showing.
            stayedAfterNo = dialog.isVisible();
            test::click(dialog, "cmdExe0");
        });
        QCOMPARE(dialog.F_ShowForm(ObjectId{"SCOTT", "EMP"}), QStringLiteral("EMP2"));
        QVERIFY(stayedAfterNo);
        // The old-name label shows the object name only, without the owner.
        QCOMPARE(test::child<QLabel>(dialog, "lblOldName")->text(), QStringLiteral("EMP"));

        // cmdExe1 closes the dialog without any prompt and gives an empty name.
        QTimer::singleShot(0, &dialog, [&] { test::click(dialog, "cmdExe1"); });
        QVERIFY(dialog.F_ShowForm(ObjectId{"SCOTT", "EMP"}).isEmpty());
        VERIFY_PROMPTS(app.prompts);
    }

    void loadsTablesOfTheLoginUser()
    {
        test::TestApp app;
        test::FakeDatabase &db = app.connectFake(QStringLiteral("scott@fake"));
        scriptCatalogue(db);
        frmMain main(app.state);
        QCOMPARE(main.windowTitle(), QStringLiteral("メイン画面　　scott@fake"));
        // The lower-case login "scott" still selects SCOTT in the user combo.
        QCOMPARE(main.findChild<QComboBox *>(QStringLiteral("cboUser"))->currentText(), QStringLiteral("SCOTT"));
        QVERIFY(!main.findChild<QCheckBox *>(QStringLiteral("chkSysTBL"))->isEnabled());
        // The count label is zero-padded to five digits, so three rows give 00003.
        QCOMPARE(main.findChild<QLabel *>(QStringLiteral("lblObjectNum"))->text(), QStringLiteral("[00003件]"));
        QCOMPARE(main.listView().ListItemsText(2, 0), QStringLiteral("SCOTT.EMP"));
        // Full tab order starting at cboKind, listing every focusable control in sequence.
        QCOMPARE(test::TabOrder(main, "cboKind"),
                 (QStringList{"cboKind",        "cboUser",       "cmdSave",      "cmdFind",        "cmdExit",
                              "cmdSubForm0",    "cmdSubForm1",   "cmdSubForm2",  "cmdSubForm3",    "cmdSubForm4",
                              "cmdSubForm5",    "cmdSubForm6",   "lvObject",     "cmdTableExe0",   "cmdTableExe1",
                              "cmdTableExe2",   "cmdTableExe3",  "cmdTableExe4", "cmdTableOther0", "cmdTableOther1",
                              "cmdTableOther2", "cmdTableClone", "chkSysTBL"}));
        QCOMPARE(main.listView().ListItemsSelectIndex(), 0);
        QCOMPARE(main.selectedObjectName(), QStringLiteral("SCOTT.BONUS"));
        VERIFY_NAMED_CONTROLS(main);
        // The selected object follows its row through sorting.
        main.listView().ListView_SortItem(0, 1, 0);
        main.listView().LV_SetIndex(0);
        QCOMPARE(main.selectedObject(), (ObjectId{QStringLiteral("SCOTT"), QStringLiteral("EMP")}));
        QVERIFY(app.prompts.problems().isEmpty());
    }

    void enableStatesAndCaptionsFollowTheKind()
    {
        test::TestApp app;
        scriptCatalogue(app.connectFake());
        frmMain main(app.state);
        auto *kind = main.findChild<QComboBox *>(QStringLiteral("cboKind"));
        // Queued for the click on cmdTableExe2 made below while nothing is selected.
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("シーケンスを選択して下さい！"));

        // The kind constants double as combo indices, so this switches the list to sequences.
        kind->setCurrentIndex(kSequence);
        QVERIFY(!button(main, QStringLiteral("cmdTableExe0"))->isEnabled());
        QVERIFY(!button(main, QStringLiteral("cmdTableExe1"))->isEnabled());
        QVERIFY(button(main, QStringLiteral("cmdTableExe2"))->isEnabled());
        QVERIFY(!button(main, QStringLiteral("cmdTableExe3"))->isEnabled());
        QVERIFY(button(main, QStringLiteral("cmdTableExe4"))->isEnabled());
        // Sequences are scripted with no rows, so the count is zero and no row is selected.
        QCOMPARE(main.findChild<QLabel *>(QStringLiteral("lblObjectNum"))->text(), QStringLiteral("[00000件]"));
        QCOMPARE(main.listView().ListItemsSelectIndex(), -1);
        QCOMPARE(button(main, QStringLiteral("cmdTableExe2"))->toolTip(), QStringLiteral("シーケンスを削除します"));
        QTest::mouseClick(button(main, QStringLiteral("cmdTableExe2")), Qt::LeftButton); // nothing selected

        kind->setCurrentIndex(kIndex);
        QCOMPARE(button(main, QStringLiteral("cmdTableExe0"))->toolTip(), QStringLiteral("インデックス情報を開きます"));
        QCOMPARE(button(main, QStringLiteral("cmdSave"))->toolTip(),
                 QStringLiteral("インデックス一覧をファイルに保存します"));
        QVERIFY(!button(main, QStringLiteral("cmdTableOther0"))->isEnabled());

        // Refreshing another kind than the one shown does nothing.
        const int before = int(app.state.db.database ? 0 : 1);
        // The cast relies on the state's database being the fake that connectFake installed.
        auto &db = static_cast<test::FakeDatabase &>(*app.state.db.database);
        const qsizetype executed = db.executed.size();
        // kView is not the kind shown, so no statement runs; refreshing kIndex runs exactly one.
        main.S_RefreshList(kView);
        QCOMPARE(db.executed.size(), executed);
        main.S_RefreshList(kIndex);
        QCOMPARE(db.executed.size(), executed + 1);
        Q_UNUSED(before);
        QVERIFY2(app.prompts.problems().isEmpty(), qPrintable(app.prompts.problems().join('\n')));
    }

    void dropsTheLastRowAndSavesTheList()
    {
        test::TestApp app;
        test::FakeDatabase &db = app.connectFake();
        scriptCatalogue(db);
        frmMain main(app.state);
        // A file in the test's folder, handed back by the scripted file dialog.
        const QString path = app.folder.file(QStringLiteral("tables.txt"));
        app.prompts.expectFileDialog({path}).expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
        QTest::mouseClick(button(main, QStringLiteral("cmdSave")), Qt::LeftButton);
        // The file holds the three names, each ending in CRLF, followed by one more CRLF.
        QCOMPARE(app.folder.read(QStringLiteral("tables.txt")),
                 QByteArray("SCOTT.BONUS\r\nSCOTT.DEPT\r\nSCOTT.EMP\r\n\r\n"));

        // Selects SCOTT.EMP, the third row.
        main.listView().LV_SetIndex(2);
        // Enter on the drop and truncate questions answers No: nothing is dropped.
        const qsizetype before = db.executed.size();
        // Enter must answer No on both questions, since both are destructive.
        app.prompts
            .expectQuestionAnsweredByEnter(
                QStringLiteral("[SCOTT.EMP]を本当に削除しても良いですか？\n(実行すると元には戻せません)"))
            .expectQuestionAnsweredByEnter(
                QStringLiteral("[SCOTT.EMP]の全データを本当に削除しても良いですか？\n(実行すると元には戻せません)"));
        QTest::mouseClick(button(main, QStringLiteral("cmdTableExe2")), Qt::LeftButton);
        QTest::mouseClick(button(main, QStringLiteral("cmdTableExe1")), Qt::LeftButton);
        QCOMPARE(db.executed.size(), before);
        QCOMPARE(main.listView().ListItemsCount(), 3);

        // In strict mode the drop statement must be declared before it can run.
        db.expectStatement(QStringLiteral("DROP TABLE \"SCOTT\".\"EMP\""));
        app.prompts
            .expectDestructiveQuestion(
                QStringLiteral("[SCOTT.EMP]を本当に削除しても良いですか？\n(実行すると元には戻せません)"),
                PromptAnswer::Yes)
            .expectMessage(PromptIcon::Information, QStringLiteral("SCOTT.EMP を削除しました"))
            .expectMessage(PromptIcon::Information, QStringLiteral("テーブル[SCOTT.EMP]を削除しました"));
        QTest::mouseClick(button(main, QStringLiteral("cmdTableExe2")), Qt::LeftButton);
        // The dropped row leaves the view and nothing stays selected, yet the count label still
        // reads three.
        QCOMPARE(main.listView().ListItemsCount(), 2);
        QCOMPARE(main.listView().ListItemsSelectIndex(), -1);
        QCOMPARE(db.executed.last(), QStringLiteral("DROP TABLE \"SCOTT\".\"EMP\""));
        QCOMPARE(main.findChild<QLabel *>(QStringLiteral("lblObjectNum"))->text(), QStringLiteral("[00003件]"));
        QVERIFY2(app.prompts.problems().isEmpty(), qPrintable(app.prompts.problems().join('\n')));
    }

    void findsWrappingAroundAndCopiesTheName()
    {
        test::TestApp app;
        scriptCatalogue(app.connectFake());
        frmMain main(app.state);
        // Search starts after row 2 (EMP) and wraps around to find DEPT at row 1.
        main.listView().LV_SetIndex(2);
        app.prompts.expectInput(QStringLiteral("検索するオブジェクトの名前を入力して下さい。"), QStringLiteral("dep"));
        QTest::mouseClick(button(main, QStringLiteral("cmdFind")), Qt::LeftButton);
        QCOMPARE(main.listView().ListItemsSelectIndex(), 1);
        // The first action of the table menu copies the selected name to the clipboard.
        main.findChild<QMenu *>(QStringLiteral("mnuTable"))->actions().first()->trigger();
        QCOMPARE(app.clipboard.content, QStringLiteral("SCOTT.DEPT"));
        QVERIFY(app.prompts.problems().isEmpty());
    }
};

QTEST_MAIN(frmMainTest)
#include "frmMainTest.moc"
