// The SQL screen, the history picker and the input assistance driven offscreen.

#include "browser/ui/frmMain.h"
#include "controls/TextBoxEdit.h"
#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"
#include "workbench/SqlHistory.h"
#include "workbench/ui/frmExeSQL.h"
#include "workbench/ui/frmHistory.h"
#include "workbench/ui/frmTextCopy.h"

#include "support/EngineScreenApp.h"
#include "support/FakeServices.h"
#include "support/QuickPasswords.h"
#include "support/ScreenTest.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace veld;
using test::child;
using test::click;

namespace
{

// Two text rows: the comma in the first NOTE exercises CSV quoting, and the null NOTE of the
// second row becomes an empty cell.
test::FakeTable staff()
{
    test::FakeTable t;
    t.columns = {{QStringLiteral("ENAME")}, {QStringLiteral("NOTE")}};
    t.rows = {{Value::fromText(QStringLiteral("KING")), Value::fromText(QStringLiteral("Tokyo, Japan"))},
              {Value::fromText(QStringLiteral("FORD")), Value()}};
    return t;
}

// Replaces the whole SQL text. Statements typed here use \n, and they reach the database with
// \r\n, as failurePutsTheCaretAtTheError shows.
void typeSql(frmExeSQL &screen, const QString &text)
{
    SetBoxText(*child<QPlainTextEdit>(screen, "txtSQL"), text);
}

// The result box as plain text, whose lines end with \n where the runner's display has \r\n.
QString result(frmExeSQL &screen)
{
    return child<QPlainTextEdit>(screen, "txtResult")->toPlainText();
}

// The permission bits of a file, -1 when it is missing.
int fileMode(const QString &path)
{
    struct stat st {
    };
    // The 0777 mask keeps the permission bits and drops the file type, so a 0600 file gives 0600;
    // a failed stat gives -1.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class frmExeSQLTest : public QObject
{
    Q_OBJECT

private slots:
    void runsQueriesAndCommands()
    {
        test::TestApp app;
        // strict() is set on the fake here, and each statement without a set result is named with
        // expectStatement before it runs.
        test::FakeDatabase &db = app.connectFake().strict();
        db.setResult(QStringLiteral("SELECT ENAME, NOTE FROM EMP"), staff());
        frmExeSQL screen(app.state);
        VERIFY_NAMED_CONTROLS(screen);
        QCOMPARE(screen.windowTitle(), QStringLiteral("SQL文実行画面"));
        // The heading box starts checked, and the SQL box uses the system's fixed-width font.
        QVERIFY(child<QCheckBox>(screen, "chkColumn")->isChecked());
        QCOMPARE(child<QPlainTextEdit>(screen, "txtSQL")->font().family(),
                 QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

        // The leading line break is trimmed before the run, so the result set for the bare SELECT
        // matches.
        typeSql(screen, QStringLiteral("\nSELECT ENAME, NOTE FROM EMP"));
        click(screen, "cmdExe2");
        QCOMPARE(result(screen), QStringLiteral("ENAME\tNOTE\nKING\tTokyo, Japan\nFORD\t\n"));
        child<QCheckBox>(screen, "chkColumn")->setChecked(false);
        // Unchecking chkColumn drops the heading line on the next run.
        click(screen, "cmdExe2");
        QCOMPARE(result(screen), QStringLiteral("KING\tTokyo, Japan\nFORD\t\n"));

        db.setRowsProcessed(3);
        db.expectStatement(QStringLiteral("UPDATE EMP SET SAL = 1"));
        typeSql(screen, QStringLiteral("UPDATE EMP SET SAL = 1"));
        click(screen, "cmdExe2");
        QCOMPARE(result(screen), QStringLiteral("正常終了(2010/06/28 09:05:07)　影響を受けた件数：3件"));
        // After a command, resultText() stays empty, so cmdExe5 below warns that there is no
        // result instead of saving the message.
        QCOMPARE(screen.resultText(), QString()); // a command's text is no result
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("実行結果がありません。"));
        click(screen, "cmdExe5");

        // Blank text brings a warning and runs nothing. The history lists UPDATE first, then the
        // SELECT, which appears once although it ran twice.
        typeSql(screen, QStringLiteral("  "));
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("SQL文を入力して下さい！"));
        click(screen, "cmdExe2");
        QCOMPARE(app.state.sqlHistory, QStringList({QStringLiteral("UPDATE EMP SET SAL = 1"),
                                                    QStringLiteral("SELECT ENAME, NOTE FROM EMP")}));
        VERIFY_PROMPTS(app.prompts);
    }

    void failurePutsTheCaretAtTheError()
    {
        test::TestApp app;
        test::FakeDatabase &db = app.connectFake().strict();
        db.failOn(QStringLiteral("SETT"), 971, QStringLiteral("ORA-00971: missing SET keyword"), false, 23);
        db.expectStatement(QStringLiteral("-- raise\r\nUPDATE EMP\r\n SETT SAL = 1"));
        frmExeSQL screen(app.state);
        typeSql(screen, QStringLiteral("-- raise\nUPDATE EMP\n SETT SAL = 1"));
        click(screen, "cmdExe2");
        QCOMPARE(result(screen), QStringLiteral("971\nORA-00971: missing SET keyword\nエラー位置：3行目 2列目"));
        // In the editor a line break is a single character, so the caret is placed by line and
        // column: block 2 (0-based), position 1.
        const QTextCursor caret = child<QPlainTextEdit>(screen, "txtSQL")->textCursor();
        QCOMPARE(caret.blockNumber(), 2);
        QCOMPARE(caret.positionInBlock(), 1);
        QVERIFY(app.state.sqlHistory.isEmpty());
        VERIFY_PROMPTS(app.prompts);
    }

    void savesTheResultAsCsvAndText()
    {
        test::TestApp app;
        test::FakeDatabase &db = app.connectFake().strict();
        db.setResult(QStringLiteral("SELECT ENAME, NOTE FROM EMP"), staff());
        frmExeSQL screen(app.state);
        typeSql(screen, QStringLiteral("SELECT ENAME, NOTE FROM EMP"));
        click(screen, "cmdExe2");

        // cmdExe5 saves CSV through the file dialog, with csv as the default extension. Lines end
        // with CRLF, and one more CRLF ends the file.
        const QString csv = app.folder.file(QStringLiteral("out.csv"));
        app.prompts.expectFileDialog({csv});
        app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
        click(screen, "cmdExe5");
        QCOMPARE(app.folder.read(QStringLiteral("out.csv")),
                 QByteArray("ENAME,NOTE\r\nKING,\"Tokyo, Japan\"\r\nFORD,\r\n\r\n"));
        QCOMPARE(app.prompts.fileRequests.back().defaultExtension, QStringLiteral("csv"));

        const QString txt = app.folder.file(QStringLiteral("out.txt"));
        app.prompts.expectFileDialog({txt});
        app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
        // cmdExe4 saves the same rows as tab text.
        click(screen, "cmdExe4");
        QCOMPARE(app.folder.read(QStringLiteral("out.txt")),
                 QByteArray("ENAME\tNOTE\r\nKING\tTokyo, Japan\r\nFORD\t\r\n\r\n"));

        // After cmdExe3 no result is left, so cmdExe4 only warns and asks for no file.
        click(screen, "cmdExe3");
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("実行結果がありません。"));
        click(screen, "cmdExe4");
        VERIFY_PROMPTS(app.prompts);
    }

    void templatesAndConversionsWorkOnTheSelection()
    {
        test::TestApp app;
        app.connectFake().strict();
        frmExeSQL screen(app.state);
        auto *sql = child<QPlainTextEdit>(screen, "txtSQL");
        typeSql(screen, QStringLiteral("x ｶﾞｽ y"));
        QTextCursor c = sql->textCursor();
        // Positions 2 to 5 select ｶﾞｽ, three characters, because the half-width voiced mark is a
        // character of its own.
        c.setPosition(2);
        c.setPosition(5, QTextCursor::KeepAnchor);
        sql->setTextCursor(c);
        auto *conversions = child<QComboBox>(screen, "cboText");
        // setCurrentIndex does not emit activated, so the test emits it as a user's pick would.
        conversions->setCurrentIndex(1);
        emit conversions->activated(1);
        // The three half-width characters become the two of ガス, and the selection follows the
        // converted text.
        QCOMPARE(sql->toPlainText(), QStringLiteral("x ガス y"));
        QCOMPARE(sql->textCursor().selectedText(), QStringLiteral("ガス"));

        auto *templates = child<QComboBox>(screen, "cboSQL");
        templates->setCurrentIndex(4);
        // The template's CRLFs show as \n. It goes in at the start of the selection, before ガス,
        // and replaces nothing; the combo stays on the chosen item.
        emit templates->activated(4);
        QCOMPARE(sql->toPlainText(), QStringLiteral("x DELETE FROM [表名]\n WHERE [条件]\nガス y"));
        QCOMPARE(templates->currentIndex(), 4);
        VERIFY_PROMPTS(app.prompts);
    }

    void loadsAFile()
    {
        test::TestApp app;
        app.connectFake().strict();
        // The file is written as sjis bytes with CRLF, and it shows in the box with \n.
        app.folder.write(QStringLiteral("q.sql"), test::sjis(QStringLiteral("SELECT '表' FROM DUAL\r\n")));
        app.folder.write(QStringLiteral("empty.sql"), QByteArray());
        frmExeSQL screen(app.state);
        app.prompts.expectFileDialog({app.folder.file(QStringLiteral("q.sql"))});
        click(screen, "cmdExe0");
        QCOMPARE(child<QPlainTextEdit>(screen, "txtSQL")->toPlainText(), QStringLiteral("SELECT '表' FROM DUAL\n"));
        QCOMPARE(app.prompts.fileRequests.back().title, QStringLiteral("ファイルのオープン"));
        // An empty file brings an information message and leaves the SQL text as it was.
        app.prompts.expectFileDialog({app.folder.file(QStringLiteral("empty.sql"))});
        app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("ファイルの中身がありません。"));
        click(screen, "cmdExe0");
        QCOMPARE(child<QPlainTextEdit>(screen, "txtSQL")->toPlainText(), QStringLiteral("SELECT '表' FROM DUAL\n"));
        VERIFY_PROMPTS(app.prompts);
    }

    void historyPicksAndDeletes()
    {
        test::TestApp app;
        // The first entry has a line break followed by two blanks.
        app.state.sqlHistory = {QStringLiteral("SELECT 1\r\n  FROM DUAL"), QStringLiteral("COMMIT")};
        {
            frmHistory picker(app.state, QStringLiteral("typed"));
            auto *list = child<QListWidget>(picker, "lstData");
            VERIFY_NAMED_CONTROLS(picker);
            QCOMPARE(list->count(), 2);
            // The list shows each entry on one line: the CRLF becomes one blank, giving three
            // before FROM. txtSQL shows the first entry with its line break.
            QCOMPARE(list->item(0)->text(), QStringLiteral("SELECT 1   FROM DUAL"));
            QCOMPARE(child<QPlainTextEdit>(picker, "txtSQL")->toPlainText(), QStringLiteral("SELECT 1\n  FROM DUAL"));
            list->setCurrentRow(1);
            // cmdExe0 takes the selected row, here COMMIT.
            click(picker, "cmdExe0");
            QCOMPARE(picker.chosenText(), QStringLiteral("COMMIT"));
        }
        {
            frmHistory picker(app.state, QStringLiteral("typed"));
            // cmdExe1 deletes the current entry, the first, from state.sqlHistory itself. cmdExe0
            // then has no selection and chooses nothing, and cmdExe2 leaves chosenText as the text
            // the picker was opened with.
            click(picker, "cmdExe1");
            click(picker, "cmdExe0"); // nothing selected after the delete
            QCOMPARE(app.state.sqlHistory, QStringList{QStringLiteral("COMMIT")});
            QCOMPARE(child<QListWidget>(picker, "lstData")->count(), 1);
            click(picker, "cmdExe2");
            QCOMPARE(picker.chosenText(), QStringLiteral("typed"));
        }
        VERIFY_PROMPTS(app.prompts);
    }

    // A password typed on the SQL screen reaches no file: the history and the
    // trace keep the statement masked, the database only the hash. Reusing
    // the masked entry fails until the mask is replaced.
    void passwordsReachNoFile()
    {
        test::EngineScreenApp engine;
        test::TestApp &app = engine.app;
        // The real engine runs behind the screen, and the trace is switched on and written into
        // the test folder, so every file the run writes sits in one place to scan.
        app.state.connection.ConnectionLabel = QStringLiteral("SHOP@embedded");
        app.state.connection.HistoryFilePath = app.folder.file(QStringLiteral("History.dat"));
        app.state.options.TraceOn = true;
        app.state.options.TraceFolder = app.folder.path();
        {
            frmExeSQL screen(app.state);
            screen.show();
            typeSql(screen, QStringLiteral("CREATE USER X IDENTIFIED BY \"Secret_1\""));
            click(screen, "cmdExe2");
            QVERIFY2(result(screen).startsWith(QStringLiteral("正常終了")), qPrintable(result(screen)));
            QCOMPARE(app.state.sqlHistory.value(0), QStringLiteral("CREATE USER X IDENTIFIED BY ********"));

            // The masked entry, run as it stands, fails: the result shows ORA-00988 instead of
            // success.
            typeSql(screen, app.state.sqlHistory.value(0));
            click(screen, "cmdExe2");
            QVERIFY2(result(screen).contains(QStringLiteral("ORA-00988")), qPrintable(result(screen)));
            // Closing the screen writes the history file before the scan below.
            click(screen, "cmdExe6");
        }

        QStringList written;
        // Every file, hidden ones and those in subfolders included, is searched for the password
        // both as plain bytes and as the hex of its UTF-8.
        QDirIterator files(app.folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            written << QFileInfo(file).fileName();
            QVERIFY2(!bytes.contains("Secret_1"), qPrintable(file));
            QVERIFY2(!bytes.contains(QStringLiteral("Secret_1").toUtf8().toHex()), qPrintable(file));
        }
        // These three checks prove the scan saw the history file, screens.db and a file starting
        // with SQLO, so a run that wrote nothing cannot pass.
        QVERIFY2(written.contains(QStringLiteral("History.dat")), qPrintable(written.join(u' ')));
        QVERIFY2(written.contains(QStringLiteral("screens.db")), qPrintable(written.join(u' ')));
        QVERIFY2(std::any_of(written.begin(), written.end(), [](const QString &f) { return f.startsWith("SQLO"); }),
                 qPrintable(written.join(u' ')));
        // Both files are readable and writable by their owner alone.
        QCOMPARE(fileMode(app.state.connection.HistoryFilePath), 0600);
        QCOMPARE(fileMode(app.folder.file(QStringLiteral("screens.db"))), 0600);
        VERIFY_PROMPTS(app.prompts);
    }

    void closingWritesTheHistoryFile()
    {
        test::TestApp app;
        app.connectFake().strict();
        app.state.connection.HistoryFilePath = app.folder.file(QStringLiteral("History.dat"));
        // The good file is loaded first because Save leaves a file alone after a load that failed.
        app.folder.write(QStringLiteral("History.dat"), "OLD\r\n[NEXT HISTORY]\r\n\r\n");
        LoadSqlHistory(app.state);
        app.state.sqlHistory.clear(); // every entry deleted in the picker
        frmExeSQL screen(app.state);
        screen.show();
        // Closing hides the screen and saves the emptied list as a zero-byte file.
        click(screen, "cmdExe6");
        QVERIFY(!screen.isVisible());
        QCOMPARE(app.folder.read(QStringLiteral("History.dat")), QByteArray());
        VERIFY_PROMPTS(app.prompts);
    }

    void assistancePastesNamesFromTheSampleDatabase()
    {
        test::TestApp app;
        // The engine's sample SQL is copied into the folder the session factory is given. Logging
        // in as scott then gives real names for the assistant to list.
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        auto factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
        app.state.services.sessions = factory.get();
        LoginModel model(app.state);
        bool connected = false;
        model.connect({{}, QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("embedded")}, connected);
        QVERIFY(connected);

        frmExeSQL screen(app.state);
        screen.show();
        typeSql(screen, QStringLiteral("SELECT  FROM "));
        auto *sql = child<QPlainTextEdit>(screen, "txtSQL");
        QTextCursor c = sql->textCursor();
        // Position 7 lies between the two blanks of SELECT  FROM, so the pasted column lands as
        // SELECT EMPNO FROM.
        c.setPosition(7);
        sql->setTextCursor(c);
        click(screen, "cmdAssist");
        frmTextCopy *assist = screen.assistScreen();
        QVERIFY(assist && assist->isVisible());
        VERIFY_NAMED_CONTROLS(*assist);
        // The assistant's controls must be reached in exactly this tab order, and the assistant
        // stays on top of the SQL screen.
        QCOMPARE(test::TabOrder(*assist, "cboUser"), (QStringList{"cboUser", "cboKind", "cboObject", "cmdPaste0",
                                                                  "cboColumn", "cmdPaste1", "chkSysTBL", "cmdExit"}));
        QVERIFY(assist->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(child<QComboBox>(*assist, "cboUser")->currentText(), QStringLiteral("SCOTT"));
        auto *objects = child<QComboBox>(*assist, "cboObject");
        // The assistant opens on the logged-in user and the first table, SCOTT.BONUS. Choosing
        // SCOTT.EMP fills the column list, with EMPNO first.
        QCOMPARE(objects->currentText(), QStringLiteral("SCOTT.BONUS"));
        objects->setCurrentText(QStringLiteral("SCOTT.EMP"));
        auto *columns = child<QComboBox>(*assist, "cboColumn");
        QCOMPARE(columns->itemText(0), QStringLiteral("EMPNO"));
        click(*assist, "cmdPaste1");
        QCOMPARE(sql->toPlainText(), QStringLiteral("SELECT EMPNO FROM "));

        child<QComboBox>(*assist, "cboKind")->setCurrentIndex(3); // constraints: bare names
        // Constraint names carry no owner and have no columns, so the column box is disabled while
        // the name list still has entries.
        QVERIFY(!objects->currentText().contains(u'.'));
        QVERIFY(!columns->isEnabled());
        QVERIFY(objects->count() > 0);

        child<QComboBox>(*assist, "cboKind")->setCurrentIndex(2); // indexes: OWNER.NAME
        QVERIFY(objects->currentText().startsWith(QStringLiteral("SCOTT.")));

        // Closing the SQL screen also closes or hides the assistant.
        click(screen, "cmdExe6");
        QVERIFY(!screen.assistScreen() || !screen.assistScreen()->isVisible());
        VERIFY_PROMPTS(app.prompts);
    }

    void mainScreenLoadsTheHistoryAndOpensTheSqlScreen()
    {
        test::TestApp app;
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        auto factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
        app.state.services.sessions = factory.get();
        LoginModel model(app.state);
        bool connected = false;
        model.connect({{}, QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("embedded")}, connected);
        QVERIFY(connected);
        // HistoryFilePath is set by the login, since the test never sets it. The file is written
        // after the login and before frmMain exists.
        QFile history(app.state.connection.HistoryFilePath);
        QVERIFY(history.open(QIODevice::WriteOnly));
        history.write("SELECT * FROM DEPT\r\n[NEXT HISTORY]\r\nSELECT * FROM EMP\r\n[NEXT HISTORY]\r\n\r\n");
        history.close();

        auto *main = new frmMain(app.state);
        main->show();
        // Showing the main screen has already loaded the history in file order.
        QCOMPARE(app.state.sqlHistory,
                 QStringList({QStringLiteral("SELECT * FROM DEPT"), QStringLiteral("SELECT * FROM EMP")}));
        bool opened = false;
        bool mainHidden = false;
        // cmdSubForm5 opens the SQL screen modally, so this check runs inside that screen's loop.
        // The main screen is hidden while the SQL screen is up, and reject() ends the loop.
        QTimer::singleShot(0, [&] {
            auto *screen = qobject_cast<frmExeSQL *>(QApplication::activeModalWidget());
            opened = screen != nullptr;
            mainHidden = !main->isVisible();
            if (screen)
                screen->reject();
        });
        click(*main, "cmdSubForm5");
        QVERIFY(opened);
        QVERIFY(mainHidden);
        // The main screen is shown again once the SQL screen closes.
        QVERIFY(main->isVisible());
        main->close();
        VERIFY_PROMPTS(app.prompts);
    }
};

QTEST_MAIN(frmExeSQLTest)
#include "frmExeSQLTest.moc"
