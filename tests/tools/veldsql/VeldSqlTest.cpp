/*
 * Tests the veldsql script runner over a fake database that records each statement it executes and
 * answers queries from canned tables. The tests cover command handling, column and tab-separated
 * output, error reports and WHENEVER, nested scripts and substitution, CONNECT, feedback texts,
 * session date formats and the parsing of connect text. Each test builds a Harness whose two
 * strings collect standard output and standard error, then compares what was executed and what was
 * printed.
 */
#include "ConnectText.h"
#include "ResultPrinter.h"
#include "ScriptRunner.h"
#include "support/FakeDatabase.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

#include <ostream>

// Lets GoogleTest show QString values in quotes when an expectation fails; the engine tests
// declare and use the same function.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

using namespace veld;
using veld::test::FakeColumn;
using veld::test::FakeDatabase;
using veld::test::FakeTable;
using veld::veldsql::ScriptRunner;

// A runner over a fake database, capturing both streams.
struct Harness {
    // The runner owns the fake. db keeps a plain pointer to it, valid until setDatabase or a
    // CONNECT replaces the runner's database.
    explicit Harness(bool tsv = false) : out(&outText), err(&errText), runner(out, err, tsv)
    {
        auto owned = std::make_unique<FakeDatabase>();
        db = owned.get();
        runner.setDatabase(std::move(owned));
    }
    bool run(const QString &script, const QString &path = QString()) { return runner.runText(script, path); }

    QString outText, errText;
    QTextStream out, err;
    ScriptRunner runner;
    FakeDatabase *db = nullptr;
};

FakeTable empTable()
{
    FakeTable t;
    // EMPNO is NUMBER(4,0) and COMM is NUMBER(7,2). The second ENAME holds a tab and double-width
    // text, and the first COMM is null.
    t.columns = {{QStringLiteral("EMPNO"), OraType::Number, 22, 4, 0, false},
                 {QStringLiteral("ENAME"), OraType::Varchar2, 10},
                 {QStringLiteral("HIREDATE"), OraType::Date, 7},
                 {QStringLiteral("COMM"), OraType::Number, 22, 7, 2}};
    t.rows = {{Value::fromInteger(7369), Value::fromText(QStringLiteral("SMITH")),
               Value::fromDate(QDateTime(QDate(1980, 12, 17), QTime(0, 0), Qt::UTC)), Value()},
              {Value::fromInteger(7499), Value::fromText(QStringLiteral("日本\t語")),
               Value::fromDate(QDateTime(QDate(1981, 2, 20), QTime(9, 5, 1), Qt::UTC)),
               Value::fromNumber(QStringLiteral("0.5"))}};
    return t;
}

TEST(VeldSqlRunner, RunsStatementsAndQueriesInOrder)
{
    Harness h;
    h.db->setResult(QStringLiteral("select * from emp"), empTable());
    h.db->setRowsProcessed(3);
    // REM is skipped and PROMPT prints its text. The slash ends the procedure, which is executed
    // with its final "end;" but without the slash. setRowsProcessed(3) makes the insert report 3
    // rows.
    EXPECT_TRUE(h.run(QStringLiteral("rem load\nprompt Loading\ninsert into t values (1);\n"
                                     "create or replace procedure p is\nbegin\n  null;\nend;\n/\n"
                                     "select * from emp;\ncommit;\n")));
    EXPECT_EQ(h.db->executed, (QStringList{QStringLiteral("insert into t values (1)"),
                                           QStringLiteral("create or replace procedure p is\nbegin\n  null;\nend;"),
                                           QStringLiteral("select * from emp"), QStringLiteral("commit")}));
    // ENAME is 7 columns wide because "日本\t語" counts 2+2+1+2. Dates use the default YY-MM-DD, 0.5
    // prints as .5, and the null COMM leaves the line ending after the date.
    EXPECT_EQ(h.outText, QStringLiteral("Loading\n\n3 rows created.\n\nProcedure created.\n"
                                        "\nEMPNO ENAME   HIREDATE COMM\n"
                                        "----- ------- -------- ----\n"
                                        " 7369 SMITH   80-12-17\n"
                                        " 7499 日本\t語 81-02-20   .5\n"
                                        "\n2 rows selected.\n\nCommit complete.\n"));
    EXPECT_TRUE(h.errText.isEmpty()) << h.errText.toStdString();
    EXPECT_EQ(h.runner.exitCode(), 0);
}

TEST(VeldSqlRunner, TsvKeepsResultsAloneOnStandardOutput)
{
    Harness h(true);
    h.db->setResult(QStringLiteral("select * from emp"), empTable());
    FakeTable none;
    none.columns = {{QStringLiteral("X"), OraType::Varchar2, 1}};
    h.db->setResult(QStringLiteral("select x from dual where 1 = 0"), none);
    EXPECT_TRUE(h.run(QStringLiteral("prompt hello\nselect * from emp;\nselect x from dual where 1 = 0;\n"
                                     "update t set a = 1;")));
    // Only result rows reach standard output: a tab inside a value becomes "\t", a null is an
    // empty field, dates are printed in full, and an empty result still prints its heading. PROMPT
    // text and feedback go to standard error, and the last UPDATE runs even though no semicolon
    // ends it.
    EXPECT_EQ(h.outText, QStringLiteral("EMPNO\tENAME\tHIREDATE\tCOMM\n"
                                        "7369\tSMITH\t1980-12-17 00:00:00\t\n"
                                        "7499\t日本\\t語\t1981-02-20 09:05:01\t0.5\n"
                                        "X\n"));
    EXPECT_EQ(h.errText, QStringLiteral("hello\n\n2 rows selected.\n\nno rows selected\n\n1 row updated.\n"));
}

TEST(VeldSqlRunner, ErrorsNameTheLineAndWheneverStops)
{
    Harness h;
    h.db->failOn(QStringLiteral("bad"), 942, QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_TRUE(
        h.run(QStringLiteral("\n\nselect *\n from bad;\ninsert into ok values (1);\n"), QStringLiteral("/x/load.sql")));
    // The line named is where the statement starts, after the two blank lines, and the file is
    // named without its folder.
    EXPECT_EQ(h.errText, QStringLiteral("ERROR at line 3 of load.sql:\nORA-00942: table or view does not exist\n\n"));
    // Without WHENEVER both statements are attempted and the exit code stays 0.
    EXPECT_EQ(h.db->executed.size(), 2);
    EXPECT_EQ(h.runner.exitCode(), 0);

    Harness stop;
    stop.db->failOn(QStringLiteral("bad"), 942, QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_FALSE(stop.run(QStringLiteral("whenever sqlerror exit sql.sqlcode\ninsert into bad values (1);\n"
                                         "insert into ok values (1);\n")));
    EXPECT_EQ(stop.db->executed, QStringList{QStringLiteral("insert into bad values (1)")});
    // The exit code is the error number reduced to a byte: 942 % 256 = 174.
    EXPECT_EQ(stop.runner.exitCode(), 942 % 256);

    Harness undefined;
    // The undefined &who stops the statement before it reaches the database, and WHENEVER then
    // exits with 5.
    EXPECT_FALSE(undefined.run(QStringLiteral("whenever sqlerror exit 5\ninsert into t values ('&who');\n"
                                              "insert into t values (2);\n")));
    EXPECT_TRUE(undefined.db->executed.isEmpty());
    EXPECT_EQ(undefined.runner.exitCode(), 5);
    EXPECT_TRUE(undefined.errText.contains(QStringLiteral("\"&who\" is not defined")));
}

TEST(VeldSqlRunner, UnexpectedFailuresAreReportedLikeErrors)
{
    // A database whose every execute throws a plain std::runtime_error.
    struct Throwing : Database {
        std::unique_ptr<Dynaset> DbCreateDynaset(const QString &, int) override { return nullptr; }
        qint64 DbExecuteSQL(const QString &) override { throw std::runtime_error("disk I/O error"); }
        int LastServerErr() const override { return 0; }
        QString LastServerErrText() const override { return {}; }
        void LastServerErrReset() override {}
    };
    Harness h;
    h.runner.setDatabase(std::make_unique<Throwing>());
    EXPECT_FALSE(h.run(QStringLiteral("whenever sqlerror exit 4\ninsert into t values (1);\n")));
    // The exception's message is reported like a server error, and no file name appears because
    // the script text has no path.
    EXPECT_EQ(h.errText, QStringLiteral("ERROR at line 2:\ndisk I/O error\n\n"));
    EXPECT_EQ(h.runner.exitCode(), 4);
}

TEST(VeldSqlRunner, ExitAndUnknownCommands)
{
    Harness h;
    // The error output names ACCEPT and calls frobnicate unknown. Neither stops the script, but
    // EXIT 3 does, so the insert into b never runs.
    EXPECT_FALSE(h.run(QStringLiteral("accept x\nfrobnicate\ninsert into a values (1);\nexit 3\n"
                                      "insert into b values (1);\n")));
    EXPECT_EQ(h.db->executed, QStringList{QStringLiteral("insert into a values (1)")});
    EXPECT_EQ(h.runner.exitCode(), 3);
    EXPECT_TRUE(h.errText.contains(QStringLiteral("SP2-0734: unknown command beginning \"frobnicate...\"")));
    EXPECT_TRUE(h.errText.contains(QStringLiteral("ACCEPT")));
}

TEST(VeldSqlRunner, CalledScriptsShareDefinitionsAndFindTheirNeighbours)
{
    test::TestFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("sub")));
    // @@ resolves against the calling script's folder and adds ".sql". The child defines owner
    // from its first argument, "one", and both the grandchild and main then see that definition.
    folder.write(QStringLiteral("main.sql"), "@@sub/child one\nselect '&owner' from dual;\n");
    folder.write(QStringLiteral("sub/child.sql"), "define owner = &1\n@@grandchild.sql\n");
    folder.write(QStringLiteral("sub/grandchild.sql"), "insert into t values ('&&owner');\n");
    Harness h;
    // An empty canned result with the single heading 'ONE', for main's query after substitution.
    h.db->setResult(QStringLiteral("select 'one' from dual"), FakeTable{{{QStringLiteral("'ONE'")}}, {}});
    EXPECT_TRUE(h.runner.runFile(folder.file(QStringLiteral("main.sql"))));
    EXPECT_EQ(h.db->executed,
              (QStringList{QStringLiteral("insert into t values ('one')"), QStringLiteral("select 'one' from dual")}));
    EXPECT_TRUE(h.errText.isEmpty()) << h.errText.toStdString();

    // A script that calls itself stops at the nesting limit instead of looping.
    folder.write(QStringLiteral("loop.sql"), "@@loop\n");
    Harness loop;
    EXPECT_TRUE(loop.runner.runFile(folder.file(QStringLiteral("loop.sql"))));
    // The nesting limit is reported as SP2-0309, and run still returns true.
    EXPECT_TRUE(loop.errText.contains(QStringLiteral("SP2-0309")));

    Harness missing;
    EXPECT_TRUE(missing.run(QStringLiteral("@nowhere/none\n")));
    // @ uses the relative name as given and adds ".sql" to it.
    EXPECT_EQ(missing.errText, QStringLiteral("SP2-0310: unable to open file \"nowhere/none.sql\"\n"));
}

TEST(VeldSqlRunner, ScriptsInCp932AreRead)
{
    test::TestFolder folder;
    // The file holds CP932 bytes, and the executed text must come back as the same Japanese.
    folder.write(QStringLiteral("sjis.sql"), test::sjis(QStringLiteral("insert into t values ('日本語');\n")));
    Harness h;
    h.runner.runFile(folder.file(QStringLiteral("sjis.sql")));
    EXPECT_EQ(h.db->executed, QStringList{QStringLiteral("insert into t values ('日本語')")});
}

TEST(VeldSqlRunner, ConnectReplacesTheDatabase)
{
    Harness h;
    FakeDatabase *second = nullptr;
    QStringList asked;
    // The connector receives the text after CONNECT or CONN, and any text containing "wrong" fails
    // with ORA-01017.
    h.runner.setConnector([&](const QString &text) -> std::unique_ptr<Database> {
        asked << text;
        if (text.contains(QLatin1String("wrong")))
            throw DbError(1017, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        auto db = std::make_unique<FakeDatabase>();
        second = db.get();
        return db;
    });
    EXPECT_TRUE(h.run(QStringLiteral("connect hr/hr@embedded\ninsert into x values (1);\nconn a/wrong\n"
                                     "insert into y values (1);\n")));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("hr/hr@embedded"), QStringLiteral("a/wrong")}));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(h.errText.contains(QStringLiteral("ORA-01017")));
    // After the failed CONN the runner is no longer connected, so the next insert is refused with
    // SP2-0640.
    EXPECT_TRUE(h.errText.contains(QStringLiteral("SP2-0640: Not connected")));
}

TEST(VeldSqlRunner, FeedbackTexts)
{
    struct Case {
        const char *sql;
        qint64 rows;
        bool plsql;
        const char *expected;
    } cases[] = {
        {"insert into t values (1)", 1, false, "1 row created."},
        {"UPDATE t SET a = 1", 0, false, "0 rows updated."},
        {"delete t", 2, false, "2 rows deleted."},
        {"create table t (a int)", 0, false, "Table created."},
        {"CREATE OR REPLACE FORCE VIEW v AS SELECT 1 FROM dual", 0, false, "View created."},
        {"create unique index i on t(a)", 0, false, "Index created."},
        {"create or replace package body k as end;", 0, true, "Package body created."},
        {"drop public synonym s", 0, false, "Synonym dropped."},
        {"alter table t add (b int)", 0, false, "Table altered."},
        {"alter session set nls_date_format = 'YYYY'", 0, false, "Session altered."},
        {"comment on table t is 'x'", 0, false, "Comment created."},
        {"grant dba to scott", 0, false, "Grant succeeded."},
        {"begin null; end;", 1, true, "PL/SQL procedure successfully completed."},
    };
    // rows picks the count and the number: 1 gives "row", while 0 and 2 give "rows".
    for (const Case &c : cases)
        EXPECT_EQ(veldsql::feedbackText(QString::fromUtf8(c.sql), c.rows, c.plsql), QString::fromUtf8(c.expected))
            << c.sql;
    // Leading comments, WITH and an opening parenthesis still count as queries; INSERT ... SELECT
    // does not.
    EXPECT_TRUE(veldsql::isQuery(QStringLiteral("-- c\n  with x as (select 1 from dual) select * from x")));
    EXPECT_TRUE(veldsql::isQuery(QStringLiteral("(select 1 from dual) union select 2 from dual")));
    EXPECT_FALSE(veldsql::isQuery(QStringLiteral("insert into t select * from s")));
}

TEST(VeldSqlRunner, SessionDateFormatAndSettings)
{
    Harness h;
    h.db->setResult(QStringLiteral("select * from emp"), empTable());
    EXPECT_TRUE(h.run(QStringLiteral("alter session set nls_date_format = 'YYYY/MM/DD HH24:MI:SS';\n"
                                     "set feedback off\nset heading off\nselect * from emp;\n")));
    // Feedback was still on for the ALTER SESSION, so "Session altered." prints. The heading and
    // row count do not, and dates use the session's format.
    EXPECT_EQ(h.outText, QStringLiteral("\nSession altered.\n\n"
                                        " 7369 SMITH   1980/12/17 00:00:00\n"
                                        " 7499 日本\t語 1981/02/20 09:05:01   .5\n"));

    Harness american;
    american.db->setResult(QStringLiteral("select * from emp"), empTable());
    EXPECT_TRUE(
        american.run(QStringLiteral("alter session set nls_language = american;\n"
                                    "alter session set nls_date_format = 'DD-MON-RR' nls_territory = 'AMERICA';\n"
                                    "set feedback off\nselect * from emp;\n")));
    // DD-MON-RR with American month names turns 1980-12-17 into 17-DEC-80.
    EXPECT_TRUE(american.outText.contains(QStringLiteral(" 7369 SMITH   17-DEC-80\n")))
        << american.outText.toStdString();
}

TEST(VeldSqlConnectText, Parts)
{
    // The password runs from the first "/" to the last "@", so an "@" inside it survives.
    auto c = veldsql::parseConnectText(QStringLiteral("scott/ti@ger@embedded:/tmp/a.db"));
    EXPECT_EQ(c.user, QStringLiteral("scott"));
    EXPECT_EQ(c.password, QStringLiteral("ti@ger"));
    EXPECT_EQ(c.host, QStringLiteral("embedded:/tmp/a.db"));
    // A bare user has no password, and the host defaults to "embedded".
    c = veldsql::parseConnectText(QStringLiteral("system"));
    EXPECT_EQ(c.user, QStringLiteral("system"));
    EXPECT_FALSE(c.password.has_value());
    EXPECT_EQ(c.host, QStringLiteral("embedded"));
    // A "/" followed by nothing gives a password that is present but empty, unlike a missing one.
    c = veldsql::parseConnectText(QStringLiteral("hr/@embedded"));
    EXPECT_EQ(c.password, QString());
}

} // namespace
