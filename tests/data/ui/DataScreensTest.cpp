// The data browser, the record editor and the date-time helper offscreen, on
// the embedded engine's sample database, as a user goes through them.

#include "browser/ui/frmMain.h"
#include "controls/clsListViewEX.h"
#include "data/RecordEditorRules.h"
#include "data/ui/frmDateTime.h"
#include "data/ui/frmMasterA.h"
#include "data/ui/frmMasterB.h"
#include "ddl/TableDefinition.h"
#include "ddl/ui/frmColumnInfo.h"
#include "ddl/ui/frmFileOutput.h"
#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"

#include "support/FakeServices.h"
#include "support/QuickPasswords.h"
#include "support/ScreenTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace veld;

// Each slot builds its own Sample, so one test's database changes, saved files and prompts never
// reach the next.
class DataScreensTest : public QObject
{
    Q_OBJECT

    struct Sample {
        // Copies the engine sample into a fresh folder, makes a session factory over that folder
        // and logs in as scott. Condition files are then saved under the same folder.
        test::TestApp app;
        std::unique_ptr<SessionFactory> factory;
        Sample()
        {
            // The sample is copied in before the factory is made over the same folder.
            QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
            factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
            app.state.services.sessions = factory.get();
            LoginModel model(app.state);
            bool connected = false;
            model.connect({{}, QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("embedded")},
                          connected);
            // Saved WHERE files go under the test folder, where the tests read them back.
            app.state.options.WhereFileFolder = app.folder.path();
        }
        // Each row's fields as text joined with '|', for example "O'NEIL|2010/06/28 08:30:00". The
        // result set is released after the loop so the next query can open one.
        QStringList rows(const QString &sql)
        {
            QStringList out;
            Dynaset &rs = app.state.db.openResultSet(sql);
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList f;
                for (int i = 0; i < rs.Fields().Count(); ++i)
                    f << rs.Fields().Item(i).value().toText();
                out << f.join(u'|');
            }
            app.state.db.releaseResultSet();
            return out;
        }
    };

    // Sets the condition text directly, without key presses.
    static void setCondition(frmMasterA &w, const QString &text)
    {
        test::child<QPlainTextEdit>(w, "txtSQL")->setPlainText(text);
    }
    // The browser on SCOTT's `table`, shown and searched with `condition`.
    static bool openSearched(frmMasterA &browser, const QString &table, const QString &condition)
    {
        if (!browser.S_LoadForm({QStringLiteral("SCOTT"), table}, true))
            return false;
        browser.show();
        setCondition(browser, condition);
        browser.search();
        return true;
    }
    static QString label(QWidget &w, const char *name) { return test::child<QLabel>(w, name)->text(); }
    // The shown screen of type W, while a modal one runs.
    template <typename W>
    static W *shown()
    {
        // Returns the first visible top-level widget of type W, or null when none is shown.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<W *>(w); found && found->isVisible())
                return found;
        return nullptr;
    }
    // Clicks `button` of `owner`, which opens a modal screen of type W, and
    // runs `act` on that screen; false when none opened.
    template <typename W>
    static bool onModal(QWidget &owner, const char *button, const std::function<void(W &)> &act)
    {
        // The modal screen runs inside the click, so the check and the action are handed over
        // before clicking. Success means the ready check fired exactly once.
        test::ActDuringRun during([] { return shown<W>() != nullptr; }, [&] { act(*shown<W>()); });
        test::click(owner, button);
        return during.timesReady() == 1;
    }
    // Focus, select all, delete, then typed keys. The editor sees the new text as user input, not
    // as a set value.
    static void retype(frmMasterB &editor, int column, const QString &text)
    {
        QLineEdit *f = editor.field(column);
        f->setFocus();
        f->selectAll();
        f->del();
        QTest::keyClicks(f, text);
    }

private slots:
    void browsesSortsCopiesAndKeepsTheCondition()
    {
        Sample s;
        frmMasterA browser(s.app.state);
        VERIFY_NAMED_CONTROLS(browser);
        QVERIFY(browser.S_LoadForm({QStringLiteral("SCOTT"), QStringLiteral("EMP")}, true));
        browser.show();
        // Before any search, the title and the SELECT label come from the schema and table.
        // Order-by is on, mode 2 is disabled and the WHERE label stays disabled until a condition
        // is typed.
        QCOMPARE(browser.windowTitle(), QStringLiteral("SCOTT.EMP テーブル ： データ編集前画面（検索 ・ 一覧）"));
        QCOMPARE(label(browser, "lblSelect"), QStringLiteral("SELECT * FROM \"SCOTT\".\"EMP\""));
        QVERIFY(test::child<QCheckBox>(browser, "chkOrderBy")->isChecked());
        QVERIFY(!test::child<QPushButton>(browser, "cmdMode2")->isEnabled());
        QVERIFY(!test::child<QLabel>(browser, "lblWhere")->isEnabled());
        // Tab in reading order: the commands as they stand, the list between the modes and the rest.
        const QStringList tabs = test::TabOrder(browser, "cmdSearchA1");
        QCOMPARE(tabs.mid(0, 4), (QStringList{"cmdSearchA1", "cmdSearchB1", "cmdSearchB0", "cmdSearchB2"}));
        QCOMPARE(tabs.mid(tabs.indexOf("cmdMode4"), 3), (QStringList{"cmdMode4", "lvData", "cmdOtherA0"}));

        // Typing a condition enables the WHERE label. The search lists DEPTNO 10's three rows with
        // CLARK first, the date as yyyy/MM/dd and a NULL as the text "NULL".
        setCondition(browser, QStringLiteral("DEPTNO = 10"));
        QVERIFY(test::child<QLabel>(browser, "lblWhere")->isEnabled());
        browser.search();
        clsListViewEX &list = browser.listView();
        QCOMPARE(list.ListItemsCount(), 3);
        QCOMPARE(list.ListItemsText(0, 1), QStringLiteral("CLARK"));
        QCOMPARE(list.ListItemsText(0, 4), QStringLiteral("1981/06/09"));
        QCOMPARE(list.ListItemsText(0, 6), QStringLiteral("NULL"));
        QCOMPARE(label(browser, "lblDisp"), QStringLiteral("1 / 3"));
        QCOMPARE(label(browser, "lblMatched"), QStringLiteral("該当 3 件"));
        QVERIFY(test::child<QPushButton>(browser, "cmdMode2")->isEnabled());

        // Two header clicks: the first ascending, the second descending.
        emit list.ColumnClick(1);
        QCOMPARE(list.ListItemsText(0, 1), QStringLiteral("CLARK"));
        // Sorting by column 5 puts KING first. rowAt(0) follows the list order, so it gives KING's
        // 7839.
        emit list.ColumnClick(5);
        QCOMPARE(list.ListItemsText(0, 1), QStringLiteral("KING"));
        QCOMPARE(browser.rowAt(0).values[0].toText(), QStringLiteral("7839")); // rows keep what was read

        // Copying row 1 gives its fields tab-separated, with NULL as text and CRLF at the end.
        list.LV_SetIndex(1);
        test::click(browser, "cmdOtherA3");
        QCOMPARE(s.app.clipboard.content, QStringLiteral("7782\tCLARK\tMANAGER\t7839\t1981/06/09\t2450\tNULL\t10\r\n"));

        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("保存しました。"));
        // B0 saves the condition to a file named after the connection and the table, with CRLF. B2
        // clears the box, and B1 loads the file back with \n line ends.
        test::click(browser, "cmdSearchB0");
        QCOMPARE(s.app.folder.read(QStringLiteral("scott@embedded/SCOTT.EMP.WHERE")), QByteArray("DEPTNO = 10\r\n"));
        test::click(browser, "cmdSearchB2");
        QCOMPARE(test::child<QPlainTextEdit>(browser, "txtSQL")->toPlainText(), QString());
        test::click(browser, "cmdSearchB1");
        QCOMPARE(test::child<QPlainTextEdit>(browser, "txtSQL")->toPlainText(), QStringLiteral("DEPTNO = 10\n"));

        // A search that finds nothing empties the list, disables cmdMode1 and warns. Opening an
        // editor after it asks for a search first.
        setCondition(browser, QStringLiteral("DEPTNO = 99"));
        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("データがありませんでした。"));
        browser.search();
        QCOMPARE(list.ListItemsCount(), 0);
        QVERIFY(!test::child<QPushButton>(browser, "cmdMode1")->isEnabled());
        s.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("先に検索を実行して下さい！"));
        browser.openEditor(2);
        VERIFY_PROMPTS(s.app.prompts);
    }

    void editsInsertsAndDeletesRowsInEveryMode()
    {
        Sample s;
        frmMasterA browser(s.app.state);
        QVERIFY(openSearched(browser, QStringLiteral("EMP"), QStringLiteral("DEPTNO = 10")));
        clsListViewEX &list = browser.listView();

        // Mode 4: nothing editable.
        browser.openEditor(4);
        frmMasterB *editor = browser.editor();
        // Opening the editor hides the browser, and cmdEnd swaps them back.
        QVERIFY(editor && editor->isVisible() && !browser.isVisible());
        QCOMPARE(editor->windowTitle(), QStringLiteral("SCOTT.EMP テーブル ： データ編集画面 【参照表示モード】"));
        QVERIFY(!test::child<QPushButton>(*editor, "cmdExe")->isEnabled());
        QVERIFY(!editor->field(1)->isEnabled());
        QCOMPARE(editor->field(1)->text(), QStringLiteral("CLARK"));
        // COMM is NULL in CLARK's row, so its NULL box is checked.
        QVERIFY(editor->nullBox(6)->isChecked());
        test::click(*editor, "cmdEnd");
        QVERIFY(browser.isVisible() && !editor->isVisible());

        // Mode 2: a name with a quote in it.
        browser.openEditor(2);
        QCOMPARE(test::child<QPushButton>(*editor, "cmdExe")->text(), QStringLiteral("修正実行(&E)"));
        QVERIFY(!editor->field(0)->isEnabled());
        QVERIFY(editor->field(1)->isEnabled());
        s.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("変更された箇所がありません！"));
        // Executing with nothing changed only warns and keeps the editor open.
        editor->execute();
        // The quote in O'NEIL has to reach the database intact, as the row read below checks.
        retype(*editor, 1, QStringLiteral("O'NEIL"));
        s.app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("このデータを修正登録しても良いですか？"),
                                    PromptAnswer::Ok);
        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("修正登録完了"));
        editor->execute();
        QVERIFY(!editor->isVisible() && browser.isVisible());
        QCOMPARE(list.ListItemsText(0, 1), QStringLiteral("O'NEIL"));
        QCOMPARE(s.rows(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7782")), QStringList{"O'NEIL"});

        // Mode 1: a copy as a new row, its date picked with F6.
        browser.openEditor(1);
        QCOMPARE(editor->field(0)->text(), QStringLiteral("7782"));
        retype(*editor, 0, QStringLiteral("1234"));
        editor->inputDateTime = [](const QString &text) {
            return text == QStringLiteral("1981/06/09") ? QStringLiteral("2010/06/28 08:30:00") : QString();
        };
        editor->field(4)->setFocus();
        QTest::keyClick(editor->field(4), Qt::Key_F6);
        QCOMPARE(editor->field(4)->text(), QStringLiteral("2010/06/28 08:30:00"));
        // Field 5 is a number field, so F6 and a typed letter leave 2450 as it was.
        QTest::keyClick(editor->field(5), Qt::Key_F6);
        QTest::keyClicks(editor->field(5), QStringLiteral("x"));
        QCOMPARE(editor->field(5)->text(), QStringLiteral("2450")); // F6 and letters do nothing in a number field
        s.app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("このデータを新規登録しても良いですか？"),
                                    PromptAnswer::Ok);
        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("新規登録完了"));
        editor->execute();
        // The new row joins the end of the list, so the count and the position both show 4.
        QCOMPARE(list.ListItemsCount(), 4);
        QCOMPARE(list.ListItemsText(3, 4), QStringLiteral("2010/06/28 08:30:00"));
        QCOMPARE(label(browser, "lblDisp"), QStringLiteral("4 / 4"));
        QCOMPARE(s.rows(QStringLiteral("SELECT ENAME, HIREDATE FROM EMP WHERE EMPNO = 1234")),
                 QStringList{"O'NEIL|2010/06/28 08:30:00"});

        // Mode 3: the question defaults to No; the last row goes.
        browser.openEditor(3);
        // In delete mode cmdClear is disabled. The row deleted is the one still selected after the
        // insert, 1234, which leaves 3 / 3.
        QVERIFY(!test::child<QPushButton>(*editor, "cmdClear")->isEnabled());
        s.app.prompts.expectDestructiveQuestion(QStringLiteral("このデータを削除しても良いですか？"),
                                                PromptAnswer::Yes);
        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("削除完了"));
        editor->execute();
        QCOMPARE(list.ListItemsCount(), 3);
        QCOMPARE(label(browser, "lblDisp"), QStringLiteral("3 / 3"));
        QVERIFY(s.rows(QStringLiteral("SELECT * FROM EMP WHERE EMPNO = 1234")).isEmpty());

        // Mode 0: an empty number field is refused by name.
        browser.openEditor(0);
        // Mode 0 opens with empty fields. An empty EMPNO is refused after the confirmation, and
        // the editor stays open.
        QCOMPARE(editor->field(0)->text(), QString());
        QVERIFY(editor->field(0)->isEnabled());
        s.app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("このデータを新規登録しても良いですか？"),
                                    PromptAnswer::Ok);
        s.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("EMPNO の値を正しく入力して下さい！"));
        editor->execute();
        QVERIFY(editor->isVisible());
        test::click(*editor, "cmdEnd");
        VERIFY_PROMPTS(s.app.prompts);
    }

    void anEditByAssistiveTechnologyCounts()
    {
        // A screen reader or a dictation tool sets a field's text through the
        // accessibility interface, without key presses.
        Sample s;
        frmMasterA browser(s.app.state);
        QVERIFY(openSearched(browser, QStringLiteral("EMP"), QStringLiteral("EMPNO = 7782")));
        browser.openEditor(2);
        frmMasterB *editor = browser.editor();
        QVERIFY(editor);
        VERIFY_NAMED_CONTROLS(*editor);
        QCOMPARE(test::child<QPushButton>(*editor, "cmdExe")->accessibleName(), QStringLiteral("修正実行"));
        // The text is set through the accessibility interface only. execute still asks to save
        // instead of warning that nothing changed.
        QAccessible::queryAccessibleInterface(editor->field(1))->setText(QAccessible::Value, QStringLiteral("KING2"));
        s.app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("このデータを修正登録しても良いですか？"),
                                    PromptAnswer::Ok);
        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("修正登録完了"));
        editor->execute();
        QCOMPARE(s.rows(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7782")), QStringList{"KING2"});
        VERIFY_PROMPTS(s.app.prompts);
    }

    void theEditorIsADialogWhereEnterAndEscAreSafe()
    {
        // A screen reader presents the editor as a dialog. Enter on a check box
        // runs no button, and Esc goes back to the browser without saving.
        Sample s;
        frmMasterA browser(s.app.state);
        QVERIFY(openSearched(browser, QStringLiteral("EMP"), QStringLiteral("EMPNO = 7782")));
        browser.openEditor(2);
        frmMasterB *editor = browser.editor();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(editor)->role(), QAccessible::Dialog);
        retype(*editor, 1, QStringLiteral("CHANGED"));
        QCheckBox *commNull = editor->nullBox(6);
        QVERIFY(commNull->isEnabled());
        commNull->setFocus();
        // Return on the NULL box runs no button, and the editor stays. Esc then closes it without
        // saving, so ENAME is still CLARK.
        QTest::keyClick(commNull, Qt::Key_Return);
        QVERIFY(editor->isVisible());
        QTest::keyClick(editor->field(1), Qt::Key_Escape);
        QVERIFY(!editor->isVisible() && browser.isVisible());
        QCOMPARE(s.rows(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7782")), QStringList{"CLARK"});
        VERIFY_PROMPTS(s.app.prompts);
    }

    void editsOneOfTwoEqualRowsOfATableWithoutPrimaryKey()
    {
        Sample s;
        // Two equal rows with no primary key: order-by is disabled and the editor picks its row by
        // ROWID. Only the selected row of the pair changes, and later only one is deleted.
        s.app.state.db.database->DbExecuteSQL(QStringLiteral("CREATE TABLE PAIR (N NUMBER, NOTE VARCHAR2(20))"));
        for (int i = 0; i < 2; ++i)
            s.app.state.db.database->DbExecuteSQL(QStringLiteral("INSERT INTO PAIR VALUES (1, 'same')"));
        // With NoMessages set, execute runs here with no prompts expected.
        s.app.state.options.NoMessages = true;
        frmMasterA browser(s.app.state);
        QVERIFY(browser.S_LoadForm({QStringLiteral("SCOTT"), QStringLiteral("PAIR")}, true));
        browser.show();
        QVERIFY(!test::child<QCheckBox>(browser, "chkOrderBy")->isEnabled());
        browser.search();
        QCOMPARE(browser.listView().ListItemsCount(), 2);
        browser.listView().LV_SetIndex(1);
        browser.openEditor(2);
        frmMasterB *editor = browser.editor();
        QVERIFY(editor->isVisible());
        QVERIFY(editor->rowCondition().startsWith(QStringLiteral(" WHERE ROWID = '")));
        retype(*editor, 1, QStringLiteral("changed"));
        editor->execute();
        QCOMPARE(s.rows(QStringLiteral("SELECT NOTE FROM PAIR ORDER BY NOTE")), (QStringList{"changed", "same"}));
        browser.listView().LV_SetIndex(0);
        browser.openEditor(3);
        editor->execute();
        // Deleting the row at index 0 removes the "same" row and leaves "changed" in both the
        // table and the list.
        QCOMPARE(s.rows(QStringLiteral("SELECT NOTE FROM PAIR")), QStringList{"changed"});
        QCOMPARE(browser.listView().ListItemsCount(), 1);
        QCOMPARE(browser.listView().ListItemsText(0, 1), QStringLiteral("changed"));
        VERIFY_PROMPTS(s.app.prompts);
    }

    void valuesWithTabsAndLineBreaksStayInTheirColumns()
    {
        Sample s;
        Database &db = *s.app.state.db.database;
        // Both rows hold the same text with a tab and CRLF, and differ only in N.
        db.DbExecuteSQL(QStringLiteral("CREATE TABLE NOTES (T VARCHAR2(20), N NUMBER(7,2))"));
        db.DbExecuteSQL(QStringLiteral("INSERT INTO NOTES VALUES ('x\ty\r\nz', 1234.56)"));
        db.DbExecuteSQL(QStringLiteral("INSERT INTO NOTES VALUES ('x\ty\r\nz', 1235)"));
        s.app.state.options.NoMessages = true;
        s.app.state.options.CommaNumbers = true;
        frmMasterA browser(s.app.state);
        QVERIFY(openSearched(browser, QStringLiteral("NOTES"), QStringLiteral("N = 1234.56")));
        // The list cell keeps the tab and the line break.
        QCOMPARE(browser.listView().ListItemsText(0, 0), QStringLiteral("x\ty\r\nz"));
        browser.openEditor(2);
        frmMasterB *editor = browser.editor();
        // The one-line field shows the text without its line break. With CommaNumbers, 1234.56
        // shows as 1,235. Saving 7 changes only the searched row, and the row whose N is 1235 and
        // the text column keep their values.
        QCOMPARE(editor->field(0)->text(), QStringLiteral("x\tyz"));
        QCOMPARE(editor->field(1)->text(), QStringLiteral("1,235"));
        retype(*editor, 1, QStringLiteral("7"));
        editor->execute();
        QCOMPARE(s.rows(QStringLiteral("SELECT T, N FROM NOTES ORDER BY N")),
                 (QStringList{"x\ty\r\nz|7", "x\ty\r\nz|1235"}));
        QCOMPARE(browser.listView().ListItemsText(0, 1), QStringLiteral("7"));
        VERIFY_PROMPTS(s.app.prompts);
    }

    void theEditorOpensColumnInformationAndFileOutputForItsTable()
    {
        Sample s;
        s.app.state.db.database->DbExecuteSQL(
            QStringLiteral("CREATE TABLE MEMO (ID NUMBER(5) PRIMARY KEY, NOTE VARCHAR2(10) DEFAULT 'none')"));
        frmMasterA browser(s.app.state);
        QVERIFY(browser.S_LoadForm({QStringLiteral("SCOTT"), QStringLiteral("MEMO")}, true));
        browser.show();
        browser.openEditor(0);
        frmMasterB *editor = browser.editor();
        QVERIFY(editor && editor->isVisible());

        // The browser's load leaves the defaults out; the dictionary line keeps them.
        QStringList names;
        // Column information opens as a modal child of the editor. cmdToDic writes a tab-separated
        // line that keeps the default.
        QVERIFY(onModal<frmColumnInfo>(*editor, "cmdInfo", [&](frmColumnInfo &info) {
            for (int r = 0; r < info.listView().ListItemsCount(); ++r)
                names << info.listView().ListItemsText(r, 1);
            QCOMPARE(info.parentWidget(), editor);
            s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("辞書へ登録しました。"));
            test::click(info, "cmdToDic");
            info.reject();
        }));
        QCOMPARE(names, (QStringList{"ID", "NOTE"}));
        QVERIFY(s.app.folder.read(QStringLiteral("VELD_O.dic")).contains("NOTE\tVARCHAR2\t10\t\t'none'\t"));

        QString select;
        // where starts as "unset", so the empty result proves the action read the box.
        QString where = QStringLiteral("unset");
        QVERIFY(onModal<frmFileOutput>(*editor, "cmdOutput", [&](frmFileOutput &output) {
            select = label(output, "lblSelect");
            where = test::child<QPlainTextEdit>(output, "txtWhere")->toPlainText();
            QCOMPARE(output.parentWidget(), editor);
            test::click(output, "cmdExit");
        }));
        // File output from the editor gets an unquoted SELECT of the same table and an empty
        // WHERE.
        QCOMPARE(select, QStringLiteral("SELECT * FROM SCOTT.MEMO"));
        QCOMPARE(where, QString());
        QVERIFY(editor->isVisible());
        VERIFY_PROMPTS(s.app.prompts);
    }

    void anEditorThatCannotBuildItsLinesSaysSo()
    {
        Sample s;
        frmMasterA browser(s.app.state);
        QVERIFY(browser.S_LoadForm({QStringLiteral("SCOTT"), QStringLiteral("DEPT")}, true));
        browser.show();
        // With the definition's columns cleared, openEditor warns, makes no editor and leaves the
        // browser showing.
        CurrentTableDefinition(s.app.state).Columns.clear();
        s.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("テーブル情報の取得に失敗しました！"));
        browser.openEditor(0);
        QVERIFY(!browser.editor());
        QVERIFY(browser.isVisible());
        VERIFY_PROMPTS(s.app.prompts);
    }

    void theExportHoldsTheRowsTheBrowserListsInItsOrder()
    {
        Sample s;
        frmMasterA browser(s.app.state);
        QVERIFY(browser.S_LoadForm({QStringLiteral("SCOTT"), QStringLiteral("EMP")}, true));
        browser.show();
        QVERIFY(test::child<QCheckBox>(browser, "chkOrderBy")->isChecked());
        // Each condition is searched, then exported. The first CSV field of each line, with quotes
        // removed, must match column 0 of the list in order. Splitting on commas is enough here
        // because column 0 holds numbers.
        const char *conditions[] = {
            // The comment ends at its line; the second line still filters.
            "DEPTNO = 10 -- 営業\nAND SAL > 2000",
            // ORDER inside a literal splits nothing; the key order joins the typed one.
            "JOB <> 'A ORDER B' AND DEPTNO = 20\nORDER BY ENAME DESC",
            "ORDER BY ENAME",
        };
        int n = 0;
        for (const char *condition : conditions) {
            setCondition(browser, QString::fromUtf8(condition));
            browser.search();
            QStringList listed;
            for (int r = 0; r < browser.listView().ListItemsCount(); ++r)
                listed << browser.listView().ListItemsText(r, 0);
            QVERIFY2(!listed.isEmpty(), condition);

            const QString file = QStringLiteral("export%1.csv").arg(++n);
            QVERIFY(onModal<frmFileOutput>(browser, "cmdOtherA1", [&](frmFileOutput &output) {
                test::type(output, "txtPath", s.app.folder.file(file));
                QTest::mouseClick(test::child<QRadioButton>(output, "optHeader1"), Qt::LeftButton);
                s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
                test::click(output, "cmdExe");
                test::click(output, "cmdExit");
            }));
            QStringList exported;
            for (const QByteArray &line : s.app.folder.read(file).split('\n'))
                if (!line.trimmed().isEmpty())
                    exported << QString::fromLatin1(line.split(',').value(0)).remove(u'"');
            QCOMPARE(exported, listed);
        }
        // The last condition sorts by ENAME, so ADAMS is listed first.
        QCOMPARE(browser.listView().ListItemsText(0, 1), QStringLiteral("ADAMS"));
        VERIFY_PROMPTS(s.app.prompts);
    }

    void aSetOperatorIsRefusedForATableReadByRowId()
    {
        Sample s;
        s.app.state.db.database->DbExecuteSQL(QStringLiteral("CREATE TABLE PAIR (N NUMBER, NOTE VARCHAR2(20))"));
        frmMasterA browser(s.app.state);
        QVERIFY(browser.S_LoadForm({QStringLiteral("SCOTT"), QStringLiteral("PAIR")}, true));
        browser.show();
        // The condition holds UNION, a set operator, so it is refused with a warning and nothing
        // is listed.
        setCondition(browser, QStringLiteral("N = 1\nUNION\nSELECT * FROM PAIR"));
        s.app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("集合演算子"));
        browser.search();
        QCOMPARE(browser.listView().ListItemsCount(), 0);
        VERIFY_PROMPTS(s.app.prompts);
    }

    void theKeyboardReachesEveryLineOfAWideTable()
    {
        Sample s;
        s.app.state.options.NoMessages = true;
        QStringList columns;
        // Forty columns: C1 is the key and C40 is NOT NULL. The scroll bar's maximum of 25 shows
        // that not every line fits at once.
        for (int i = 1; i <= 40; ++i)
            columns << (i == 1    ? QStringLiteral("C1 NUMBER(5) PRIMARY KEY")
                        : i == 40 ? QStringLiteral("C40 VARCHAR2(5) NOT NULL")
                                  : QStringLiteral("C%1 VARCHAR2(5)").arg(i));
        s.app.state.db.database->DbExecuteSQL(QStringLiteral("CREATE TABLE WIDE (") + columns.join(u',') + u')');
        frmMasterA browser(s.app.state);
        QVERIFY(browser.S_LoadForm({QStringLiteral("SCOTT"), QStringLiteral("WIDE")}, true));
        browser.show();
        browser.openEditor(0);
        frmMasterB *editor = browser.editor();
        QVERIFY(editor && editor->isVisible());
        auto *bar = test::child<QScrollBar>(*editor, "VScroll1");
        QCOMPARE(bar->maximum(), 25);
        QCOMPARE(editor->focusWidget(), editor->field(0));
        QTest::keyClicks(editor->field(0), QStringLiteral("1"));

        // Tab through every NULL box and field: the lines below come into view.
        for (int n = 0; n < 200 && editor->focusWidget() != editor->field(39); ++n)
            QTest::keyClick(editor->focusWidget(), Qt::Key_Tab);
        QCOMPARE(editor->focusWidget(), editor->field(39));
        QVERIFY(editor->field(39)->isVisible());
        QVERIFY(!editor->field(0)->isVisible());
        QTest::keyClicks(editor->field(39), QStringLiteral("Z"));

        // Page Up and Down move a page of lines; the wheel scrolls them.
        QTest::keyClick(editor->field(39), Qt::Key_PageUp);
        QCOMPARE(editor->focusWidget(), editor->field(24));
        QTest::keyClick(editor->field(24), Qt::Key_PageUp);
        QCOMPARE(editor->focusWidget(), editor->field(9));
        QVERIFY(editor->field(9)->isVisible());
        const int before = bar->value();
        QWheelEvent up(QPointF(5, 5), editor->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor, &up);
        QVERIFY(bar->value() < before);
        QTest::keyClick(editor->field(9), Qt::Key_PageDown);
        QCOMPARE(editor->focusWidget(), editor->field(24));

        // Enter walks field by field past the last line to the execute button.
        auto *execute = test::child<QPushButton>(*editor, "cmdExe");
        // The loop stops at 60 presses. From 24, Return steps through the remaining fields and
        // then to cmdExe.
        for (int n = 0; n < 60 && editor->focusWidget() != execute; ++n)
            QTest::keyClick(editor->focusWidget(), Qt::Key_Return);
        QCOMPARE(editor->focusWidget(), execute);
        // Shift+Tab from the button goes back into the last line.
        QTest::keyClick(execute, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(editor->focusWidget(), editor->field(39));
        // Return on the last field moves back to the button, and Space there saves C1 = 1 and C40
        // = Z.
        QTest::keyClick(editor->field(39), Qt::Key_Return);
        QTest::keyClick(execute, Qt::Key_Space);
        QCOMPARE(s.rows(QStringLiteral("SELECT C1, C40 FROM WIDE")), QStringList{"1|Z"});
        VERIFY_PROMPTS(s.app.prompts);
    }

    void aDefinitionThatCannotBeLoadedOpensNothing()
    {
        Sample s;
        QWidget mainScreen;
        mainScreen.show();
        // A missing table gives the ORA-00942 warning and then a second warning. No browser is
        // returned, and the calling screen stays shown.
        s.app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("ORA-00942"));
        s.app.prompts.expectMessage(PromptIcon::Warning,
                                    QStringLiteral("権限がない、またはビューの元表が削除されている可能性があります！"));
        QVERIFY(!OpenDataBrowser(s.app.state, &mainScreen, {QStringLiteral("SCOTT"), QStringLiteral("GONE")}, false));
        QVERIFY(mainScreen.isVisible());
        VERIFY_PROMPTS(s.app.prompts);
    }

    void theMainScreenOpensTheBrowserOnTheSelectedTable()
    {
        Sample s;
        auto *main = new frmMain(s.app.state);
        main->show();
        clsListViewEX &list = main->listView();
        // The search starts from -1, and a failed find would give a negative index.
        const int emp = list.ListItemsFind(QStringLiteral("SCOTT.EMP"), -1);
        QVERIFY(emp >= 0);
        list.LV_SetIndex(emp);
        // cmdTableExe0 opens the browser on the selected table and hides the main screen. Closing
        // the browser shows it again.
        test::click(*main, "cmdTableExe0");
        frmMasterA *browser = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<frmMasterA *>(w))
                browser = b;
        QVERIFY(browser && browser->isVisible());
        QVERIFY(!main->isVisible());
        QCOMPARE(browser->windowTitle(), QStringLiteral("SCOTT.EMP テーブル ： データ編集前画面（検索 ・ 一覧）"));
        browser->close();
        QVERIFY(main->isVisible());
        main->close();
        VERIFY_PROMPTS(s.app.prompts);
    }

    void asksBeforeManyRowsAndListsAtMost9999()
    {
        Sample s;
        Database &db = *s.app.state.db.database;
        db.DbExecuteSQL(QStringLiteral("CREATE TABLE DIGITS (D NUMBER(1))"));
        for (int i = 0; i < 10; ++i)
            db.DbExecuteSQL(QStringLiteral("INSERT INTO DIGITS VALUES (%1)").arg(i));
        db.DbExecuteSQL(QStringLiteral("CREATE TABLE MANY (N NUMBER(5) PRIMARY KEY)"));
        // A cross join of four copies of 0–9 gives the 10,000 values 0 to 9999, one per row.
        db.DbExecuteSQL(QStringLiteral("INSERT INTO MANY SELECT a.D * 1000 + b.D * 100 + c.D * 10 + d.D "
                                       "FROM DIGITS a, DIGITS b, DIGITS c, DIGITS d"));
        QWidget mainScreen;
        mainScreen.show();
        frmMasterA *browser =
            OpenDataBrowser(s.app.state, &mainScreen, {QStringLiteral("SCOTT"), QStringLiteral("MANY")}, true);
        QVERIFY(browser && browser->isVisible() && !mainScreen.isVisible());

        // At 999 rows there is no question. At 1,000 the search asks: No lists nothing and leaves
        // the count blank, Yes lists all 1,000. At 10,000 the question also warns of the cap, and
        // only the first 9,999 rows are listed.
        struct Case {
            const char *condition;
            const char *question; // "" when none is asked
            PromptAnswer answer;
            int listed;
            const char *matched;
        } cases[] = {
            {"N < 999", "", PromptAnswer::Yes, 999, "該当 999 件"},
            {"N < 1000", "データ件数が1,000件を超えています！\r\nかなり時間がかかる可能性がありますが検索しますか？",
             PromptAnswer::No, 0, ""},
            {"N < 1000", "データ件数が1,000件を超えています！\r\nかなり時間がかかる可能性がありますが検索しますか？",
             PromptAnswer::Yes, 1000, "該当 1,000 件"},
            {"N >= 0",
             "データ件数が10,000件を超えています！\r\nかなり時間がかかる可能性がありますが検索しますか？\r\n\r\n"
             "(10,000件目以降のデータはリストに表示されません)",
             PromptAnswer::Yes, 9999, "該当 10,000 件（先頭の 9,999 件を表示）"},
        };
        for (const Case &c : cases) {
            if (*c.question)
                s.app.prompts.expectMessage(PromptIcon::Question, QString::fromUtf8(c.question), c.answer);
            setCondition(*browser, QString::fromUtf8(c.condition));
            browser->search();
            QCOMPARE(browser->listView().ListItemsCount(), c.listed);
            QCOMPARE(label(*browser, "lblMatched"), QString::fromUtf8(c.matched));
        }
        // Sorted by the key, the last listed row, index 9998, holds 9998.
        QCOMPARE(browser->listView().ListItemsText(9998, 0), QStringLiteral("9998"));
        browser->close();
        QVERIFY(mainScreen.isVisible());
        VERIFY_PROMPTS(s.app.prompts);
    }

    void dateHelperReturnsThePickAsText()
    {
        // A fixed now gives the pickers a known value when the text cannot be read.
        const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));
        {
            // Date-only text with spaces around it sets the time picker to 00:00, and cmdExe0
            // returns the date with that time.
            frmDateTime dialog(QStringLiteral(" 2010/06/28 "), now);
            VERIFY_NAMED_CONTROLS(dialog);
            QCOMPARE(dialog.datePicker().Value().date(), QDate(2010, 6, 28));
            QCOMPARE(dialog.timePicker().Value().time(), QTime(0, 0));
            test::click(dialog, "cmdExe0");
            QCOMPARE(dialog.resultText(), QStringLiteral("2010/06/28 00:00:00"));
        }
        {
            // With chkUse1 off, the result drops the time and gives only the date.
            frmDateTime dialog(QStringLiteral("0001/01/01 23:59:59"), now);
            QCOMPARE(dialog.datePicker().Value().date(), QDate(1, 1, 1));
            test::child<QCheckBox>(dialog, "chkUse1")->setChecked(false);
            test::click(dialog, "cmdExe0");
            QCOMPARE(dialog.resultText(), QStringLiteral("0001/01/01"));
        }
        {
            // Time-only text puts 1899/12/30 in the date picker. With chkUse0 off, the result is
            // the time alone.
            frmDateTime dialog(QStringLiteral("12:30:00"), now);
            QCOMPARE(dialog.datePicker().Value().date(), QDate(1899, 12, 30));
            test::child<QCheckBox>(dialog, "chkUse0")->setChecked(false);
            test::click(dialog, "cmdExe0");
            QCOMPARE(dialog.resultText(), QStringLiteral("12:30:00"));
        }
        {
            // Unreadable text sets both pickers to now, and cmdExe1 returns the text unchanged.
            frmDateTime dialog(QStringLiteral("no date"), now);
            QCOMPARE(dialog.datePicker().Value().date(), now.date());
            QCOMPARE(dialog.timePicker().Value().time(), now.time());
            test::click(dialog, "cmdExe1");
            QCOMPARE(dialog.resultText(), QStringLiteral("no date"));
        }
        {
            // With both check boxes off, cmdExe0 returns empty text.
            frmDateTime dialog(QStringLiteral("2010/06/28"), now);
            test::child<QCheckBox>(dialog, "chkUse0")->setChecked(false);
            test::child<QCheckBox>(dialog, "chkUse1")->setChecked(false);
            test::click(dialog, "cmdExe0");
            QCOMPARE(dialog.resultText(), QString());
        }
    }
};

QTEST_MAIN(DataScreensTest)
#include "DataScreensTest.moc"
