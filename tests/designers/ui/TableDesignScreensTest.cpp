// The table design screens offscreen over the embedded engine: the column
// dialog, the dictionary editor and picker, the designer, the alteration
// screen and the column information list.

#include "browser/ui/frmMain.h"
#include "controls/clsListViewEX.h"
#include "ddl/TableDefinition.h"
#include "ddl/ui/frmColumnInfo.h"
#include "ddl/ui/frmFileOutput.h"
#include "designers/ColumnDictionary.h"
#include "designers/TableDesign.h"
#include "designers/ui/frmAlter.h"
#include "designers/ui/frmColumn.h"
#include "designers/ui/frmCreateTBL.h"
#include "designers/ui/frmDicList.h"
#include "designers/ui/frmDicMst.h"

#include "support/EngineScreenApp.h"
#include "support/FakeServices.h"
#include "support/ScreenTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using namespace veld;
using test::child;
using test::click;
using test::sjis;
using test::type;

namespace
{

// Answers the column dialog with the given texts in order.
ColumnDialogFn answers(QStringList texts, QStringList *given = nullptr)
{
    // The texts sit in a shared queue, so every copy of the returned function takes from the same
    // list. Each call records the text the dialog was opened with in given, when given is set.
    // Once the queue is empty, a call returns that text unchanged, as a cancelled dialog does. For
    // example, answers({"X"}) returns "X" on the first call and the input itself on the second.
    auto queue = std::make_shared<QStringList>(std::move(texts));
    return [queue, given](const QString &text) {
        if (given)
            *given << text;
        return queue->isEmpty() ? text : queue->takeFirst();
    };
}

// Returns the first visible top-level widget of type W, or nullptr. Hidden widgets of that type
// are skipped, so a closed screen is not found again.
template <typename W>
W *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<W *>(w); found && found->isVisible())
            return found;
    return nullptr;
}

} // namespace

// Most slots run on test::EngineScreenApp for a live engine, while the dialog, editor and picker
// slots need only a bare TestApp.
class TableDesignScreensTest : public QObject
{
    Q_OBJECT

private slots:
    // Precision 5 with scale 6 is refused, and so is the type at index 4 while the scale still
    // holds 6. Precision 5, scale 0 and NOT NULL then give the tab-separated result.
    void columnDialogRegistersAndRefuses()
    {
        test::TestApp app;
        frmColumn dialog(app.state);
        VERIFY_NAMED_CONTROLS(dialog);
        dialog.load(QString());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("カラム定義"));
        type(dialog, "txtFieldName", "emp_no");
        auto *types = child<QComboBox>(dialog, "cboType");
        // The type box offers 19 types; index 2 shows the precision/scale label and enables the
        // scale box.
        QCOMPARE(types->count(), 19);
        types->setCurrentIndex(2);
        QCOMPARE(child<QLabel>(dialog, "lblLen")->text(), QStringLiteral("精度/桁"));
        QVERIFY(child<QLineEdit>(dialog, "txtKeta")->isEnabled());
        type(dialog, "txtLen", "5");
        type(dialog, "txtKeta", "6");
        app.prompts.expectMessage(PromptIcon::Warning,
                                  QStringLiteral("桁は精度と同じ、もしくはそれより小さい値にして下さい！"));
        click(dialog, "cmdExe");
        QCOMPARE(dialog.result(), QString()); // still open
        // DATE keeps the scale 6 (disabled), so it is refused the same way.
        types->setCurrentIndex(4);
        QCOMPARE(child<QLineEdit>(dialog, "txtLen")->text(), QStringLiteral("0"));
        QVERIFY(!child<QLineEdit>(dialog, "txtKeta")->isEnabled());
        app.prompts.expectMessage(PromptIcon::Warning,
                                  QStringLiteral("桁は精度と同じ、もしくはそれより小さい値にして下さい！"));
        click(dialog, "cmdExe");
        types->setCurrentIndex(2);
        type(dialog, "txtLen", "5");
        type(dialog, "txtKeta", "0");
        child<QCheckBox>(dialog, "chkNotNull")->setChecked(true);
        click(dialog, "cmdExe");
        // The six fields are name, type, size, NOT NULL mark, default and unique mark. "emp_no"
        // comes back upper-cased, and the size joins precision and scale with a comma.
        QCOMPARE(dialog.result(), QStringLiteral("EMP_NO\tNUMBER\t5,0\t×\t\t"));
        VERIFY_PROMPTS(app.prompts);
    }

    // Loading splits "7,2" into length 7 and scale 2. Until the dialog is accepted, result()
    // returns the loaded text.
    void columnDialogOpensFromText()
    {
        test::TestApp app;
        frmColumn dialog(app.state);
        dialog.load(QStringLiteral("SAL\tNUMBER\t7,2\t\t\t"));
        QCOMPARE(child<QLineEdit>(dialog, "txtLen")->text(), QStringLiteral("7"));
        QCOMPARE(child<QLineEdit>(dialog, "txtKeta")->text(), QStringLiteral("2"));
        QVERIFY(!child<QCheckBox>(dialog, "chkNotNull")->isChecked());
        QCOMPARE(dialog.result(), QStringLiteral("SAL\tNUMBER\t7,2\t\t\t")); // a cancel returns it

        frmColumn other(app.state);
        other.load(QStringLiteral("A\tVARCHAR2\t100\t\t\t"));
        QCOMPARE(child<QLineEdit>(other, "txtLen")->text(), QStringLiteral("100"));
        // Type index 1 resets the length to 1, and an empty length is then refused.
        child<QComboBox>(other, "cboType")->setCurrentIndex(1);
        QCOMPARE(child<QLineEdit>(other, "txtLen")->text(), QStringLiteral("1"));
        type(other, "txtLen", "");
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("長さを正しく入力して下さい！"));
        click(other, "cmdExe");
        VERIFY_PROMPTS(app.prompts);
    }

    // Return moves the focus forward and Shift+Return moves it back. Escape closes the dialog with
    // the loaded text as its result, even though the name box was changed to MEMO.
    void columnDialogFromTheKeyboard()
    {
        test::TestApp app;
        frmColumn dialog(app.state);
        dialog.load(QStringLiteral("A\tDATE\t0\t\t\t"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *name = child<QLineEdit>(dialog, "txtFieldName");
        name->setFocus();
        name->setText(QStringLiteral("memo"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QComboBox>(dialog, "cboType"));
        QCOMPARE(name->text(), QStringLiteral("MEMO")); // leaving the box upper-cases it
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), name);
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), QStringLiteral("A\tDATE\t0\t\t\t"));
        VERIFY_PROMPTS(app.prompts);
    }

    void dictionaryEditorChangesDeletesAndSaves()
    {
        test::TestApp app;
        // The file is encoded by sjis with CRLF endings. "bad line" is not loaded, while the ENAME
        // line with only five fields is, which gives three rows.
        app.folder.write("VELD_O.dic", sjis(QStringLiteral("EMPNO\tNUMBER\t4,0\tNOT NULL\t\tUNIQUE\r\n"
                                                           "ENAME\tVARCHAR2\t10\t\t\r\nbad line\r\n"
                                                           "DEPTNO\tNUMBER\t2,0\t\t\t\r\n")));
        frmDicMst editor(app.state);
        VERIFY_NAMED_CONTROLS(editor);
        editor.load();
        QCOMPARE(editor.windowTitle(), QStringLiteral("カラム辞書編集画面面"));
        QCOMPARE(editor.listView().ListItemsCount(), 3);
        // A NOT NULL field shows as × in column 3 and UNIQUE as ○ in column 5, and the first row
        // starts out selected.
        QCOMPARE(editor.listView().ListItemsText(0, 3), QStringLiteral("×"));
        QCOMPARE(editor.listView().ListItemsText(0, 5), QStringLiteral("○"));
        QCOMPARE(editor.listView().ListItemsSelectIndex(), 0);
        QStringList given;
        editor.columnDialog = answers({QStringLiteral("DEPTNO\tNUMBER\t4,0\t\t\t")}, &given);
        editor.onChange(); // a name that another entry has is allowed
        // The dialog opens with the displayed text, marks included, and its answer renames the row
        // to DEPTNO.
        QCOMPARE(given, QStringList{QStringLiteral("EMPNO\tNUMBER\t4,0\t×\t\t○")});
        // Row 2 is the original DEPTNO; after it is deleted, the selection moves up to row 1.
        editor.listView().LV_SetIndex(2);
        editor.onDelete();
        QCOMPARE(editor.listView().ListItemsSelectIndex(), 1);
        editor.onSave();
        // Saving writes each row with six fields and CRLF, then an empty CRLF line. The changed
        // first row has no marks, so NOT NULL and UNIQUE are gone.
        QCOMPARE(app.folder.read("VELD_O.dic"),
                 QByteArray("DEPTNO\tNUMBER\t4,0\t\t\t\r\nENAME\tVARCHAR2\t10\t\t\t\r\n\r\n"));
        VERIFY_PROMPTS(app.prompts);
    }

    void pickerChoosesASelectedRowOnly()
    {
        test::TestApp app;
        // Row B's default " 1 " comes back trimmed to "1" in the result.
        app.folder.write("VELD_O.dic", QByteArray("A\tDATE\t0\t\t\t\r\nB\tNUMBER\t3,0\t\t 1 \t\r\n"));
        frmDicList picker(app.state);
        picker.load();
        VERIFY_NAMED_CONTROLS(picker);
        QCOMPARE(picker.windowTitle(), QStringLiteral("カラム辞書リスト"));
        // Nothing is selected at first, so the select button leaves the result empty.
        QCOMPARE(picker.listView().ListItemsSelectIndex(), -1);
        click(picker, "cmdSelect");
        QCOMPARE(picker.result(), QString());
        picker.listView().LV_SetIndex(1);
        click(picker, "cmdSelect");
        QCOMPARE(picker.result(), QStringLiteral("B\tNUMBER\t3,0\t\t1\t"));
        VERIFY_PROMPTS(app.prompts);
    }

    // Builds ORDER_MEMO through both pages, checks the generated statement, creates the table,
    // then clones it into a fresh designer.
    void designerCreatesTheTable()
    {
        test::EngineScreenApp e;
        test::TestApp &app = e.app;
        // The dictionary holds only NOTE, which the replaced picker below hands back.
        app.folder.write("VELD_O.dic", QByteArray("NOTE\tVARCHAR2\t100\t\t\t\r\n"));
        frmCreateTBL designer(app.state);
        int refreshed = 0;
        VERIFY_NAMED_CONTROLS(designer); // every page's controls
        QCOMPARE(child<QPushButton>(designer, "cmdExit")->accessibleName(), QStringLiteral("終了"));
        designer.refreshList = [&] { ++refreshed; };
        // Five answers are queued for five new-column clicks. The third answer, "line_no", clashes
        // with LINE_NO and is refused with a warning, so four rows are added and all five answers
        // are used.
        designer.columnDialog =
            answers({QStringLiteral("ORDER_NO\tNUMBER\t10,0\t×\t\t"), QStringLiteral("LINE_NO\tNUMBER\t4,0\t×\t\t"),
                     QStringLiteral("line_no\tDATE\t0\t\t\t"), QStringLiteral("QTY\tNUMBER\t7,2\t\t1\t"),
                     QStringLiteral("NAME\tVARCHAR2\t20\t\t'O''Neil'\t○")});
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("テーブル名を入力して下さい！"));
        click(designer, "cmdNext");
        type(designer, "txtTableName", " order_memo ");
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("カラムを設定して下さい！"));
        click(designer, "cmdNext");
        for (int i = 0; i < 2; ++i)
            click(designer, "cmdNew");
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("既に同名のカラムが設定されています！"));
        click(designer, "cmdNew");
        click(designer, "cmdNew");
        click(designer, "cmdNew");
        // The picker is replaced by a function that returns the dictionary row, which becomes the
        // fifth row.
        designer.dictionaryPicker = [] { return QStringLiteral("NOTE\tVARCHAR2\t100\t\t\t"); };
        click(designer, "cmdFromDic");
        QCOMPARE(designer.listView().ListItemsCount(), 5);
        // The row added from the dictionary is the selected one, so moving it up puts NOTE at row
        // 3, above NAME.
        click(designer, "cmdUp"); // NOTE above NAME
        QCOMPARE(designer.listView().ListItemsText(3, 0), QStringLiteral("NOTE"));
        click(designer, "cmdNext");
        QVERIFY(designer.onPageTwo());
        // Going to page two trims " order_memo " and upper-cases it.
        QCOMPARE(child<QLineEdit>(designer, "txtTableName")->text(), QStringLiteral("ORDER_MEMO"));
        child<QCheckBox>(designer, "chkPK")->setChecked(true);
        type(designer, "txtPK", "PK_ORDER_MEMO");
        auto *keys = child<QComboBox>(designer, "cboPK");
        // The key combo lists all five columns. Index 0 is added twice but kept once, then index 1
        // is added, which gives ORDER_NO and LINE_NO.
        QCOMPARE(keys->count(), 5);
        click(designer, "cmdPKAdd");
        click(designer, "cmdPKAdd"); // the same column once only
        keys->setCurrentIndex(1);
        click(designer, "cmdPKAdd");
        QCOMPARE(child<QListWidget>(designer, "lstPK")->count(), 2);
        child<QPlainTextEdit>(designer, "txtAddWhere")
            ->setPlainText(QStringLiteral("CONSTRAINT CK_QTY CHECK (QTY > 0)"));
        // Names and types are padded into aligned columns, × gives NOT NULL, the default field
        // gives DEFAULT and ○ gives UNIQUE. The key constraint follows the columns, the extra text
        // is appended as typed, and CRLF is used throughout.
        QCOMPARE(BuildCreateTableStatement(designer.design()),
                 QStringLiteral("CREATE TABLE \"ORDER_MEMO\"\r\n(\r\n"
                                " \"ORDER_NO\" NUMBER(10,0)  NOT NULL,\r\n"
                                " \"LINE_NO\"  NUMBER(4,0)   NOT NULL,\r\n"
                                " \"QTY\"      NUMBER(7,2)   DEFAULT 1,\r\n"
                                " \"NOTE\"     VARCHAR2(100),\r\n"
                                " \"NAME\"     VARCHAR2(20)  DEFAULT 'O''Neil' UNIQUE,\r\n"
                                " CONSTRAINT \"PK_ORDER_MEMO\" PRIMARY KEY (\"ORDER_NO\", \"LINE_NO\"),\r\n"
                                "CONSTRAINT CK_QTY CHECK (QTY > 0)\r\n)"));
        app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("テーブルを作成しました。"));
        click(designer, "cmdCreate");
        // refreshList runs once on a successful create, and the screen returns to page one.
        QCOMPARE(refreshed, 1);
        QVERIFY(!designer.onPageTwo());
        QCOMPARE(ListColumnNames(app.state, ObjectId{"SHOP", "ORDER_MEMO"}),
                 (QStringList{"ORDER_NO", "LINE_NO", "QTY", "NOTE", "NAME"}));

        // A similar table from the one just made.
        frmCreateTBL clone(app.state);
        // Cloning reads the table's columns into the list. The NAME row keeps its default but not
        // its unique mark, and the table name stays empty.
        QVERIFY(clone.S_TableClone(ObjectId{"SHOP", "ORDER_MEMO"}));
        QCOMPARE(clone.listView().ListItemsCount(), 5);
        QCOMPARE(AttributeRow(clone.listView(), 4).text(), QStringLiteral("NAME\tVARCHAR2\t20\t\t'O''Neil'\t"));
        QCOMPARE(child<QLineEdit>(clone, "txtTableName")->text(), QString());
        VERIFY_PROMPTS(app.prompts);
    }

    void cloneKeepsEveryColumnAndCreatesTheCopy()
    {
        test::EngineScreenApp e;
        // TIMESTAMP and a size counted in characters are the two cases the column dialog cannot
        // hold.
        e.exec("CREATE TABLE EVENTS (ID NUMBER(5), AT TIMESTAMP, NAME VARCHAR2(20 CHAR))");
        frmCreateTBL designer(e.app.state);
        QVERIFY(designer.S_TableClone(ObjectId{"SHOP", "EVENTS"}));
        QCOMPARE(designer.listView().ListItemsCount(), 3);
        // The type reads back as TIMESTAMP(6) with size 0, and the size of NAME keeps its CHAR
        // suffix.
        QCOMPARE(AttributeRow(designer.listView(), 1).text(), QStringLiteral("AT\tTIMESTAMP(6)\t0\t\t\t"));
        QCOMPARE(AttributeRow(designer.listView(), 2).text(), QStringLiteral("NAME\tVARCHAR2\t20 CHAR\t\t\t"));
        // The column dialog cannot show these two without changing them.
        QStringList given;
        designer.columnDialog = answers({}, &given);
        // For each of the two rows, the change button warns and never opens the dialog, so given
        // stays empty.
        for (int row : {1, 2}) {
            designer.listView().LV_SetIndex(row);
            e.app.prompts.expectMessage(PromptIcon::Warning, kColumnNotEditableMessage);
            click(designer, "cmdChange");
        }
        QVERIFY(given.isEmpty());
        type(designer, "txtTableName", "events_copy");
        click(designer, "cmdNext");
        QVERIFY(designer.onPageTwo());
        e.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("テーブルを作成しました。"));
        click(designer, "cmdCreate");
        // Cloning the copy gives row texts equal to the source's, so the create kept every column
        // as it was.
        frmCreateTBL again(e.app.state);
        QVERIFY(again.S_TableClone(ObjectId{"SHOP", "EVENTS_COPY"}));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(AttributeRow(again.listView(), row).text(), AttributeRow(designer.listView(), row).text());
        // The one left out is deleted like any other.
        designer.listView().LV_SetIndex(1);
        click(designer, "cmdDelete");
        QCOMPARE(designer.listView().ListItemsCount(), 2);
        VERIFY_PROMPTS(e.app.prompts);
    }

    void insertedTextKeepsTheSelectionAfterIt()
    {
        test::EngineScreenApp e;
        e.exec("CREATE TABLE MEMO (ID NUMBER(5) PRIMARY KEY, NOTE VARCHAR2(10))");
        // Fills a box and selects all of it, so each insert below happens while a selection
        // exists.
        auto selectAll = [](QPlainTextEdit *box, const QString &text) {
            box->setPlainText(text);
            box->selectAll();
        };
        frmCreateTBL designer(e.app.state);
        auto *further = child<QPlainTextEdit>(designer, "txtAddWhere");
        selectAll(further, QStringLiteral("kept"));
        child<QPushButton>(designer, "lblUQ")->click();
        // The template goes in front of the selected text, followed by a newline, and the selected
        // text stays.
        QCOMPARE(further->toPlainText(), QStringLiteral("CONSTRAINT UQ_制約名称 UNIQUE (カラム名)\nkept"));

        frmAlter alter(e.app.state);
        alter.S_ShowForm(ObjectId{"SHOP", "MEMO"});
        auto *sql = child<QPlainTextEdit>(alter, "txtSQL");
        selectAll(sql, QStringLiteral("kept"));
        // The alteration screen's key template is inserted the same way, with ADD in front.
        child<QPushButton>(alter, "lblPK")->click();
        QCOMPARE(sql->toPlainText(), QStringLiteral("ADD CONSTRAINT PK_制約名称 PRIMARY KEY (カラム名)\nkept"));

        // IsTable is set on the current definition, and MEMO is loaded into it before the output
        // screen is made.
        CurrentTableDefinition(e.app.state).IsTable = true;
        LoadTableDefinition(e.app.state, ObjectId{"SHOP", "MEMO"});
        frmFileOutput output(e.app.state);
        // prepare puts " = 1" into the where box, and positions 0 to 4 then select all of it.
        output.prepare(ObjectId{"SHOP", "MEMO"}, QStringLiteral(" = 1"));
        auto *where = child<QPlainTextEdit>(output, "txtWhere");
        QTextCursor cursor = where->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(4, QTextCursor::KeepAnchor); // " = 1"
        where->setTextCursor(cursor);
        auto *fields = child<QListWidget>(output, "lstField");
        // Item 1 is NOTE, the second column; it lands at the start of the selection, and " = 1" is
        // kept after it.
        emit fields->itemClicked(fields->item(1));
        QCOMPARE(where->toPlainText(), QStringLiteral("NOTE = 1"));
        VERIFY_PROMPTS(e.app.prompts);
    }

    // Covers adding and dropping columns in one apply, dropping the key constraint after one
    // refused and one accepted question, and running free SQL.
    void alterationAddsDropsAndDropsTheKey()
    {
        test::EngineScreenApp e;
        test::TestApp &app = e.app;
        e.exec("CREATE TABLE MEMO (ID NUMBER(5) CONSTRAINT PK_MEMO PRIMARY KEY, OLD VARCHAR2(10), KEEP DATE)");
        frmAlter screen(app.state);
        screen.S_ShowForm(ObjectId{"SHOP", "MEMO"});
        QCOMPARE(screen.windowTitle(), QStringLiteral("テーブル定義変更【SHOP.MEMOテーブル】"));
        VERIFY_NAMED_CONTROLS(screen); // every mode's frame
        // Counting from cboMode, the second name in the tab order is cmdExit.
        QCOMPARE(test::TabOrder(screen, "cboMode").value(1), QStringLiteral("cmdExit"));
        QCOMPARE(child<QLabel>(screen, "lblOther")->text(), QStringLiteral("ALTER TABLE \"SHOP\".\"MEMO\" "));
        QCOMPARE(screen.listView().ListItemsCount(), 3);
        // Column 4 of the ID row carries the ○ mark.
        QCOMPARE(screen.listView().ListItemsText(0, 4), QStringLiteral("○"));
        // Applying with no added or dropped column gives a warning.
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("追加・または削除するカラムがありません！"));
        click(screen, "cmdApply");

        screen.columnDialog = answers({QStringLiteral("QTY\tNUMBER\t7,2\t\t1\t")});
        click(screen, "cmdAdd");
        screen.listView().LV_SetIndex(1);
        click(screen, "cmdDrop");
        // Dropping only marks row 1 with the drop word; nothing changes in the table until apply.
        QCOMPARE(screen.listView().ListItemsText(1, 0), QStringLiteral("削除"));
        app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("テーブルの変更が完了しました。"));
        click(screen, "cmdApply");
        // Apply adds QTY and drops OLD. The list is then read again, with three rows and no mark
        // on the QTY row.
        QCOMPARE(ListColumnNames(app.state, ObjectId{"SHOP", "MEMO"}), (QStringList{"ID", "KEEP", "QTY"}));
        QCOMPARE(screen.listView().ListItemsCount(), 3);
        QCOMPARE(screen.listView().ListItemsText(2, 0), QString());

        auto *constraints = child<QListWidget>(screen, "lstConst");
        QCOMPARE(constraints->count(), 1);
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("制約を選択して下さい！"));
        click(screen, "cmdDropConst");
        constraints->setCurrentRow(0);
        const QString question = QStringLiteral("一旦削除すると元には戻せません。\r\nそれでも実行しますか？");
        app.prompts.expectDestructiveQuestion(question, PromptAnswer::No);
        click(screen, "cmdDropConst");
        QCOMPARE(constraints->count(), 1);
        // The expectations chain, so the Yes answer is followed by the information message.
        app.prompts.expectDestructiveQuestion(question, PromptAnswer::Yes)
            .expectMessage(PromptIcon::Information, QStringLiteral("制約を削除しました。"));
        click(screen, "cmdDropConst");
        QCOMPARE(constraints->count(), 0);

        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("SQL文が入力されていません！"));
        // Text made only of newlines counts as no SQL.
        child<QPlainTextEdit>(screen, "txtSQL")->setPlainText(QStringLiteral("\n\n"));
        click(screen, "cmdRunSql");
        // A statement split over two lines still runs and creates PK_MEMO2 on ID.
        child<QPlainTextEdit>(screen, "txtSQL")
            ->setPlainText(QStringLiteral("ADD CONSTRAINT PK_MEMO2\nPRIMARY KEY (ID)"));
        app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("SQL文を実行しました。"));
        click(screen, "cmdRunSql");
        QCOMPARE(ConstraintColumnNames(app.state, ObjectId{"SHOP", "MEMO"}, "PK_MEMO2"), QStringList{"ID"});
        VERIFY_PROMPTS(app.prompts);
    }

    // Each button opens its screen and hides the main one, which shows again when that screen
    // closes.
    void mainScreenOpensTheScreens()
    {
        test::EngineScreenApp e;
        e.exec("CREATE TABLE EMP (EMPNO NUMBER(4) PRIMARY KEY, ENAME VARCHAR2(10))");
        frmMain main(e.app.state);
        main.show();
        QCOMPARE(main.listView().ListItemsText(0, 0), QStringLiteral("SHOP.EMP"));
        // The clone and alter buttons act on the selected row, SHOP.EMP, so their lists hold its
        // two columns.
        main.listView().LV_SetIndex(0);

        click(main, "cmdSubForm6");
        auto *editor = topLevel<frmDicMst>();
        QVERIFY(editor);
        QVERIFY(!main.isVisible());
        editor->close();
        QVERIFY(main.isVisible());

        click(main, "cmdTableClone");
        auto *designer = topLevel<frmCreateTBL>();
        QVERIFY(designer);
        QCOMPARE(designer->listView().ListItemsCount(), 2);
        designer->close();
        QVERIFY(main.isVisible());

        click(main, "cmdTableExe3");
        auto *alter = topLevel<frmAlter>();
        QVERIFY(alter);
        QCOMPARE(alter->listView().ListItemsCount(), 2);
        alter->close();
        QVERIFY(main.isVisible());
        // Delivers pending DeferredDelete events now, while e still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VERIFY_PROMPTS(e.app.prompts);
    }

    void columnInformationAddsToTheDictionary()
    {
        test::EngineScreenApp e;
        test::TestApp &app = e.app;
        e.exec("CREATE TABLE ORDER_LINE (ORDER_NO NUMBER(10) NOT NULL, LINE_NO NUMBER(4),"
               " CREATED DATE DEFAULT sysdate , NOTE VARCHAR2(20))");
        // The dictionary already has "note" in lower case with length 5, while the table has NOTE
        // VARCHAR2(20).
        app.folder.write("VELD_O.dic", QByteArray("note\tVARCHAR2\t5\t\t\t\r\n"));
        LoadTableDefinition(app.state, ObjectId{"SHOP", "ORDER_LINE"});
        frmColumnInfo screen(app.state);
        screen.fill();
        VERIFY_NAMED_CONTROLS(screen);
        QCOMPARE(screen.listView().ListItemsCount(), 4);
        // ORDER_NO, declared NOT NULL, shows × in column 6.
        QCOMPARE(screen.listView().ListItemsText(0, 6), QStringLiteral("×"));
        app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("辞書へ登録しました。"))
            .expectMessage(PromptIcon::Warning, QStringLiteral("既に登録済みです！"));
        // The first click adds the three columns not yet in the dictionary, leaving NOTE out even
        // though its case and size differ from "note". The second click adds nothing and warns.
        click(screen, "cmdToDic");
        click(screen, "cmdToDic");
        // NUMBER(10) is written as 10,0 and the default "sysdate " is trimmed. The escaped bytes
        // are replaced by sjis of the mark, so the file holds the mark in that encoding.
        QCOMPARE(app.folder.read("VELD_O.dic"), QByteArray("note\tVARCHAR2\t5\t\t\t\r\n"
                                                           "ORDER_NO\tNUMBER\t10,0\t\xC3\x97\t\t\r\n"
                                                           "LINE_NO\tNUMBER\t4,0\t\t\t\r\n"
                                                           "CREATED\tDATE\t0\t\tsysdate\t\r\n\r\n")
                                                    .replace("\xC3\x97", sjis(QStringLiteral("×"))));
        VERIFY_PROMPTS(app.prompts);
    }
};

QTEST_MAIN(TableDesignScreensTest)
#include "TableDesignScreensTest.moc"
