/*
 * Runs statement tracing and execution against a fake database in a test app, and compares whole
 * log files with expected bytes built by the helpers below and encoded with sjis. The tests cover
 * failures with and without an error entry, quiet failures, blank-line collapsing and password
 * masking, per-connection folders and daily files, folder fallbacks, and characters the log
 * encoding cannot hold.
 */
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"

#include "support/FakeServices.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace veld;
using veld::test::sjis;

namespace
{

// The fifty-character rules that frame each expected entry.
const QString kStars(50, u'*');
const QString kDashes(50, u'-');

// Expected statement entry: star rule, time and place lines, dash rule, the statement, then a
// closing star rule, with every line ending in CRLF.
QString statementEntry(const QString &sql)
{
    return kStars + "\r\n実行日時　2010/06/28 09:05:07\r\n実行場所　メイン画面\r\n" + kDashes + "\r\n" + sql + "\r\n" +
           kStars + "\r\n";
}

// Expected error entry: a code line and an empty content line, then the message between two dash
// rules, with no closing star rule.
QString errorEntry()
{
    return kStars + "\r\nエラー日時　2010/06/28 09:05:07\r\nエラー番号　942\r\nエラー内容　\r\n" + kDashes +
           "\r\nORA-00942: table or view does not exist\r\n" + kDashes + "\r\n";
}

// Log path under the program folder: a folder named after the connection label, then that day's
// file.
const QString kLog = QStringLiteral("scott@fake/SQLO20100628.log");

} // namespace

TEST(SqlTraceLog, FailingStatementRaisingAnErrorLeavesBothEntries)
{
    test::TestApp app;
    app.state.options.TraceOn = true;
    test::FakeDatabase &db = app.connectFake();
    db.failOn(QStringLiteral("DROP"), 942, QStringLiteral("ORA-00942: table or view does not exist"));
    const QString sql = QStringLiteral("DROP TABLE \"SCOTT\".\"X\"");
    // The call is not quiet, so the warning holds the code, the text, a blank line and the
    // statement.
    app.prompts.expectMessage(PromptIcon::Warning,
                              QStringLiteral("942\nORA-00942: table or view does not exist\n\n") + sql);

    // The statement entry is written first, and the failing ExecuteStatement appends the error
    // entry after it.
    TraceStatement(app.state, sql, TraceLocation::Main);
    QString error;
    qint64 rows = -1;
    EXPECT_FALSE(ExecuteStatement(app.state, sql, error, false, rows));
    EXPECT_EQ(error, QStringLiteral("942\nORA-00942: table or view does not exist"));
    // The server's error code is cleared once it has been read, so the next call does not see it.
    EXPECT_EQ(db.LastServerErr(), 0); // reset for the next call
    EXPECT_EQ(app.folder.read(kLog), sjis(statementEntry(sql) + errorEntry()));
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST(SqlTraceLog, FailureRecordedOnlyByTheServerLeavesTheStatementEntry)
{
    test::TestApp app;
    app.state.options.TraceOn = true;
    test::FakeDatabase &db = app.connectFake();
    db.failOn(QStringLiteral("DROP"), 942, QStringLiteral("ORA-00942: table or view does not exist"), true);
    const QString sql = QStringLiteral("DROP TABLE \"SCOTT\".\"X\"");
    // Unlike the test above, no blank line or statement follows the text.
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("942\nORA-00942: table or view does not exist"));

    TraceStatement(app.state, sql, TraceLocation::Main);
    QString error = QStringLiteral("untouched");
    qint64 rows = 0;
    EXPECT_FALSE(ExecuteStatement(app.state, sql, error, true, rows)); // quiet is not consulted here
    EXPECT_EQ(error, QStringLiteral("untouched"));
    EXPECT_EQ(db.LastServerErr(), 0);
    // Only the statement entry is written: this kind of failure adds no error entry and leaves the
    // error text untouched.
    EXPECT_EQ(app.folder.read(kLog), sjis(statementEntry(sql)));
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}

TEST(SqlTraceLog, QuietFailureShowsNothingButReturnsTheText)
{
    test::TestApp app;
    test::FakeDatabase &db = app.connectFake();
    db.failOn(QStringLiteral("BAD"), 900, QStringLiteral("ORA-00900: invalid SQL statement"));
    QString error;
    qint64 rows = 0;
    EXPECT_FALSE(ExecuteStatement(app.state, QStringLiteral("BAD"), error, true, rows));
    EXPECT_EQ(error, QStringLiteral("900\nORA-00900: invalid SQL statement"));
    // In quiet mode nothing is shown, yet the code-and-text form still comes back.
    EXPECT_TRUE(app.prompts.shown().empty());
    // On success the server's processed row count comes back through rows.
    db.setRowsProcessed(3);
    EXPECT_TRUE(ExecuteStatement(app.state, QStringLiteral("DELETE FROM T"), error, false, rows));
    EXPECT_EQ(rows, 3);
}

TEST(SqlTraceLog, CollapsesBlankLinesAndMasksPasswords)
{
    const QDateTime when(QDate(2010, 6, 28), QTime(23, 59, 59));
    // The four CRLFs after SELECT * and the two LFs after FROM EMP each become one CRLF.
    QString entry = BuildStatementEntry(when, QStringLiteral("SELECT *\r\n\r\n\r\n\r\nFROM EMP\n\nWHERE 1 = 1"),
                                        TraceLocation::SqlScreen);
    EXPECT_TRUE(entry.contains(QStringLiteral("SELECT *\r\nFROM EMP\r\nWHERE 1 = 1\r\n"))) << entry.toStdString();

    // In each case a masked value becomes eight stars whatever its length, while REPLACE used as a
    // function and the slash after CONNECT BY are left alone.
    const std::pair<const char *, const char *> cases[] = {
        {"CREATE USER \"APP\" IDENTIFIED BY \"s3cret\" DEFAULT TABLESPACE USERS",
         "CREATE USER \"APP\" IDENTIFIED BY ******** DEFAULT TABLESPACE USERS"},
        {"alter user app identified by new1 replace old1;", "alter user app identified by ******** replace ********;"},
        {"CREATE OR REPLACE VIEW V AS SELECT REPLACE(A, 'x', 'y') FROM T",
         "CREATE OR REPLACE VIEW V AS SELECT REPLACE(A, 'x', 'y') FROM T"},
        {"CONNECT scott/tiger@orcl", "CONNECT scott/********@orcl"},
        {"conn \"App\"/\"p w\"", "conn \"App\"/********"},
        {"CREATE DATABASE LINK l CONNECT TO u IDENTIFIED BY pw USING 'x'",
         "CREATE DATABASE LINK l CONNECT TO u IDENTIFIED BY ******** USING 'x'"},
        {"SELECT a FROM t START WITH a = 1 CONNECT BY PRIOR a = b/2",
         "SELECT a FROM t START WITH a = 1 CONNECT BY PRIOR a = b/2"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(MaskSecrets(QString::fromUtf8(in)), QString::fromUtf8(out));
}

TEST(SqlTraceLog, FilesFoldersAndDays)
{
    test::TestApp app;
    // Slashes and the colon in the label become underscores in its folder name, so
    // scott@//db:1521/orcl gives scott@__db_1521_orcl.
    app.connectFake(QStringLiteral("scott@//db:1521/orcl"));
    TraceStatement(app.state, QStringLiteral("SELECT 1 FROM DUAL"), TraceLocation::Main);
    // With tracing off, no folder is created.
    EXPECT_TRUE(QDir(app.folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()); // tracing off

    app.state.options.TraceOn = true;
    TraceStatement(app.state, QStringLiteral("A"), TraceLocation::Main);
    TraceStatement(app.state, QStringLiteral("B"), TraceLocation::Main);
    // The clock is now past midnight, so C starts a new daily file.
    app.clock.time = QDateTime(QDate(2010, 6, 29), QTime(0, 0, 1));
    TraceStatement(app.state, QStringLiteral("C"), TraceLocation::Main);
    const QString folder = QStringLiteral("scott@__db_1521_orcl/");
    // Each entry ends both of its star rules with ten stars and CRLF, so A and B give four
    // matches, and halving that gives 2 entries.
    EXPECT_EQ(app.folder.read(folder + "SQLO20100628.log").count("**********\r\n") / 2, 2);
    EXPECT_TRUE(app.folder.read(folder + "SQLO20100629.log").contains("\r\nC\r\n"));

    // A trace folder that has gone: the program folder takes its place.
    app.state.options.TraceFolder = app.folder.file(QStringLiteral("gone/"));
    // The missing trace folder gives way to the program folder, so D lands beside C.
    TraceStatement(app.state, QStringLiteral("D"), TraceLocation::Main);
    EXPECT_TRUE(app.folder.read(folder + "SQLO20100629.log").contains("\r\nD\r\n"));
    // Neither exists: the warning, and nothing written.
    app.state.startup.ProgramFolder = app.state.options.TraceFolder;
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("オプション画面で設定を見直して下さい！"));
    // With the program folder missing too, only the warning comes and nothing is written.
    TraceStatement(app.state, QStringLiteral("E"), TraceLocation::Main);
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}

TEST(SqlTraceLog, KeepsEntriesWithCharactersCp932CannotHold)
{
    test::TestApp app;
    app.connectFake();
    app.state.options.TraceOn = true;
    const QString sql = QStringLiteral("UPDATE T SET NOTE = 'caf\u00E9 😀'");
    TraceStatement(app.state, sql, TraceLocation::Main);
    TraceError(app.state, QStringLiteral("1"), QStringLiteral("ORA-00001: 'caf\u00E9'"));
    const QByteArray log = app.folder.read(kLog);
    EXPECT_EQ(log,
              sjis(statementEntry(QStringLiteral("UPDATE T SET NOTE = 'caf\\u00E9 \\U0001F600'")))
                  .append(sjis(kStars + "\r\nエラー日時　2010/06/28 09:05:07\r\nエラー番号　1\r\nエラー内容　\r\n" +
                               kDashes + "\r\nORA-00001: 'caf\\u00E9'\r\n" + kDashes + "\r\n")));
}
