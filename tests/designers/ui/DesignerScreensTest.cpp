// The view, index and user designers driven offscreen on the embedded
// engine's sample database.

#include "browser/ObjectKinds.h"
#include "designers/ui/frmCreateIDX.h"
#include "designers/ui/frmCreateUSR.h"
#include "designers/ui/frmCreateVW.h"
#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"

#include "support/FakeServices.h"
#include "support/QuickPasswords.h"
#include "support/ScreenTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using namespace veld;
using test::child;
using test::click;
using test::type;

namespace
{

// Gives each test its own folder holding a copy of the engine's sample script and a session
// factory built on that folder path. The app's services receive the factory's raw pointer, so the
// owned factory must stay alive for as long as the app uses sessions.
struct SampleApp {
    test::TestApp app;
    std::unique_ptr<SessionFactory> factory;
    SampleApp()
    {
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
        app.state.services.sessions = factory.get();
    }
    // Connects through LoginModel as the given user on the embedded engine and reports success
    // through the out flag. Whatever the db holds is released first, because the user test logs in
    // a second time as the user it has just made.
    bool login(const QString &user, const QString &password)
    {
        app.state.db.releaseAll();
        LoginModel model(app.state);
        bool connected = false;
        model.connect({{}, user, password, QStringLiteral("embedded")}, connected);
        return connected;
    }
    // Runs a query and returns the first column of its first row as text, or a null QString when
    // no row comes back. The result set is released before returning so the next call can open
    // one; for example, the count over the new view gives "14".
    QString one(const QString &sql)
    {
        Dynaset &rs = app.state.db.openResultSet(sql);
        const QString v = rs.Eof() ? QString() : rs.Fields().Item(0).value().toText();
        app.state.db.releaseResultSet();
        return v;
    }
};

// Checks the item with exactly this text and also makes it current, because buttons such as the
// alias and order buttons act on the current item. If the text is missing, the check fails with
// the text as its message and returns from here at once.
void tick(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    found.first()->setCheckState(Qt::Checked);
    list->setCurrentItem(found.first());
}

} // namespace

// Every slot builds its own SampleApp, so no test sees objects that another test created.
class DesignerScreensTest : public QObject
{
    Q_OBJECT

private slots:
    // The first page refuses, in turn, an empty name, a name starting with a digit and a list with
    // no ticked table. After ticking and aliasing, the second page shows a join on DEPTNO, which
    // is edited and then executed.
    void viewDesignerCreatesAViewOfEmpAndDept()
    {
        SampleApp s;
        QVERIFY(s.login(QStringLiteral("scott"), QStringLiteral("tiger")));
        QList<int> refreshed;
        frmCreateVW designer(s.app.state, [&](int kind) { refreshed << kind; });
        VERIFY_NAMED_CONTROLS(designer);
        designer.show();
        auto *tables = child<QListWidget>(designer, "lstTable");
        QCOMPARE(tables->item(0)->text(), QStringLiteral("BONUS"));

        // Each expected prompt is queued before the click that should raise it.
        s.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("ビュー名を入力して下さい！"));
        click(designer, "cmdNext");
        type(designer, "txtViewName", QStringLiteral("1v"));
        s.app.prompts.expectMessage(PromptIcon::Warning,
                                    QStringLiteral("ビュー名の１文字目に数字または一部の記号は使えません！"));
        click(designer, "cmdNext");
        type(designer, "txtViewName", QStringLiteral(" emp_dept_v "));
        // Leaving the box trims it and turns it into upper case.
        emit child<QLineEdit>(designer, "txtViewName")->editingFinished();
        QCOMPARE(child<QLineEdit>(designer, "txtViewName")->text(), QStringLiteral("EMP_DEPT_V"));
        s.app.prompts.expectMessage(PromptIcon::Warning,
                                    QStringLiteral("少なくても１つのテーブルを使用状態にして下さい！"));
        click(designer, "cmdNext");
        VERIFY_PROMPTS(s.app.prompts);

        // DEPT is ticked before EMP, so EMP is the current item when the alias button is pressed.
        tick(tables, QStringLiteral("DEPT"));
        tick(tables, QStringLiteral("EMP"));
        // The answer has blanks around the alias, but the item shows only "e" after a tab, so the
        // blanks are dropped and the tick stays.
        s.app.prompts.expectInput(QStringLiteral("別名を入力して下さい。"), QStringLiteral(" e "));
        click(designer, "cmdAlias");
        QCOMPARE(tables->currentItem()->text(), QStringLiteral("EMP\te"));
        QCOMPARE(tables->currentItem()->checkState(), Qt::Checked);
        click(designer, "cmdNext");
        QVERIFY(designer.onSecondPage());
        QCOMPARE(child<QLabel>(designer, "lblCreate")->text(), QStringLiteral("CREATE VIEW \"EMP_DEPT_V\" AS"));
        auto *query = child<QPlainTextEdit>(designer, "txtCreate");
        // The join condition uses the alias "e" for EMP, while DEPT keeps its own name.
        QCOMPARE(query->toPlainText(), QStringLiteral("SELECT *\n  FROM \"DEPT\",\n       \"EMP\" \"e\"\n"
                                                      " WHERE \"DEPT\".\"DEPTNO\" = \"e\".\"DEPTNO\"\n"));

        // Edit: replace the "*" by a column item and a phrase.
        QTextCursor c = query->textCursor();
        // In "SELECT *\n" the star sits at position 7, so selecting 7 to 8 and removing it leaves
        // the cursor where the clicked column is then inserted.
        c.setPosition(7);
        c.setPosition(8, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        query->setTextCursor(c);
        auto *fields = child<QListWidget>(designer, "lstFieldV");
        const auto ename = fields->findItems(QStringLiteral("\"e\".\"ENAME\""), Qt::MatchExactly);
        QCOMPARE(ename.size(), 1);
        // Clicking a field item writes its quoted text at the cursor, which gives "SELECT
        // "e"."ENAME"".
        emit fields->itemClicked(ename.first());
        QVERIFY(query->toPlainText().startsWith(QStringLiteral("SELECT \"e\".\"ENAME\"\n")));

        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("ビューを作成しました。"));
        click(designer, "cmdCreate");
        QVERIFY(!designer.onSecondPage());
        // The refresh callback receives kView exactly once after the create.
        QCOMPARE(refreshed, QList<int>{kView});
        QCOMPARE(s.one(QStringLiteral("SELECT COUNT(*) FROM EMP_DEPT_V")), QStringLiteral("14"));

        // The edited query survives; replacing it is refused by default.
        s.app.prompts.expectDestructiveQuestion(
            QStringLiteral("既にSQLが定義されていますが、新しいSQLに置き換えますか？"), PromptAnswer::No);
        click(designer, "cmdNext");
        QVERIFY(query->toPlainText().startsWith(QStringLiteral("SELECT \"e\".\"ENAME\"\n")));
        VERIFY_PROMPTS(s.app.prompts);
    }

    // Picks SCOTT.EMP, ticks HIREDATE and DEPTNO, flips HIREDATE to descending, then checks the
    // stored index columns. A unique index with no ticked column is refused.
    void indexDesignerCreatesAnIndexOnTwoColumns()
    {
        SampleApp s;
        QVERIFY(s.login(QStringLiteral("scott"), QStringLiteral("tiger")));
        QList<int> refreshed;
        frmCreateIDX designer(s.app.state, [&](int kind) { refreshed << kind; });
        VERIFY_NAMED_CONTROLS(designer);
        designer.show();
        QCOMPARE(child<QComboBox>(designer, "cboUser")->currentText(), QStringLiteral("SCOTT"));
        auto *tables = child<QComboBox>(designer, "cboTable");
        QCOMPARE(tables->currentText(), QStringLiteral("SCOTT.BONUS"));
        tables->setCurrentText(QStringLiteral("SCOTT.EMP"));
        auto *columns = child<QListWidget>(designer, "lstField");
        // Each column item reads as the order word, an ideographic space, then the column name.
        QCOMPARE(columns->item(0)->text(), QStringLiteral("昇順\u3000EMPNO"));

        tick(columns, QStringLiteral("昇順\u3000HIREDATE"));
        // tick made HIREDATE current, so the order button flips that item from ascending to
        // descending.
        click(designer, "cmdOrder");
        QCOMPARE(columns->currentItem()->text(), QStringLiteral("降順\u3000HIREDATE"));
        tick(columns, QStringLiteral("昇順\u3000DEPTNO"));

        s.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("インデックス名を入力して下さい！"));
        click(designer, "cmdCreate");
        type(designer, "txtIdxName", QStringLiteral("ix_emp_hire"));
        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("インデックスを作成しました。"));
        click(designer, "cmdCreate");
        QCOMPARE(refreshed, QList<int>{kIndex});
        // A descending column is kept as an expression, as Oracle keeps it.
        QCOMPARE(s.one(QStringLiteral("SELECT DESCEND FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'IX_EMP_HIRE' "
                                      "AND COLUMN_POSITION = 1")),
                 QStringLiteral("DESC"));
        // DEPTNO at position 2 and a count of 2 show that only the two ticked columns went in,
        // with HIREDATE first.
        QCOMPARE(s.one(QStringLiteral("SELECT COLUMN_NAME FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'IX_EMP_HIRE' "
                                      "AND COLUMN_POSITION = 2")),
                 QStringLiteral("DEPTNO"));
        QCOMPARE(s.one(QStringLiteral("SELECT COUNT(*) FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'IX_EMP_HIRE'")),
                 QStringLiteral("2"));

        // Unchecking every item after ticking the unique box makes the next create fail on the
        // column check.
        child<QCheckBox>(designer, "chkUQ")->setChecked(true);
        for (int i = 0; i < columns->count(); ++i)
            columns->item(i)->setCheckState(Qt::Unchecked);
        s.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("カラムを選択して下さい！"));
        click(designer, "cmdCreate");
        VERIFY_PROMPTS(s.app.prompts);
    }

    // With tracing on, the system login makes a user, the trace is read back, and the new user
    // then logs in.
    void userCreationMakesAUserWhoLogsIn()
    {
        SampleApp s;
        s.app.state.options.TraceOn = true;
        QVERIFY(s.login(QStringLiteral("system"), QStringLiteral("manager")));
        frmCreateUSR screen(s.app.state);
        VERIFY_NAMED_CONTROLS(screen);
        screen.show();
        auto *password = child<QLineEdit>(screen, "txtPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(!child<QLineEdit>(screen, "txtDefTbs")->isEnabled());
        QCOMPARE(child<QLineEdit>(screen, "txtProfile")->text(), QStringLiteral("DEFAULT"));

        type(screen, "txtUserName", QStringLiteral("tanaka"));
        s.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("パスワードを入力して下さい！"));
        click(screen, "cmdCreate");
        // A double quote in the password is refused, and the focus goes back to the password box.
        type(screen, "txtPassword", QStringLiteral("a\"b"));
        s.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("パスワードに「\"」は使用できません！"));
        click(screen, "cmdCreate");
        QCOMPARE(screen.focusWidget(), password);

        type(screen, "txtPassword", QStringLiteral("Open Sesame!"));
        // A typo in the second box stops the creation there.
        auto *again = child<QLineEdit>(screen, "txtPassword2");
        QCOMPARE(again->echoMode(), QLineEdit::Password);
        type(screen, "txtPassword2", QStringLiteral("Open Sesame1"));
        s.app.prompts.expectMessage(PromptIcon::Warning,
                                    QStringLiteral("パスワードが確認用のパスワードと一致しません！"));
        click(screen, "cmdCreate");
        QCOMPARE(screen.focusWidget(), again);
        type(screen, "txtPassword2", QStringLiteral("Open Sesame!"));
        // Ticking the default tablespace box enables its text box, which starts out disabled.
        child<QCheckBox>(screen, "chkDefTbs")->setChecked(true);
        QVERIFY(child<QLineEdit>(screen, "txtDefTbs")->isEnabled());
        type(screen, "txtDefTbs", QStringLiteral("USERS"));
        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("ユーザを作成しました。"));
        click(screen, "cmdCreate");
        // The user name stays in its box after a successful create.
        QCOMPARE(child<QLineEdit>(screen, "txtUserName")->text(), QStringLiteral("tanaka"));
        VERIFY_PROMPTS(s.app.prompts);

        // The trace holds the statement, the password masked.
        QDirIterator logs(s.app.folder.path(), {QStringLiteral("SQLO*.log")}, QDir::Files,
                          QDirIterator::Subdirectories);
        QVERIFY(logs.hasNext());
        QFile log(logs.next());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        QVERIFY(
            bytes.contains("CREATE USER TANAKA\r\n       IDENTIFIED BY ********\r\n       DEFAULT TABLESPACE USERS"));
        QVERIFY(bytes.contains("GRANT CONNECT TO TANAKA"));
        // No part of the password reaches the log.
        QVERIFY(!bytes.contains("Sesame"));

        // Logging in with the full password, space and "!" included, shows the account works.
        QVERIFY(s.login(QStringLiteral("tanaka"), QStringLiteral("Open Sesame!")));
    }
};

QTEST_MAIN(DesignerScreensTest)
#include "DesignerScreensTest.moc"
