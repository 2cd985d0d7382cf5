// veldsql commits as SQL*Plus does: AUTOCOMMIT OFF, ROLLBACK, SET AUTOCOMMIT,
// EXIT, WHENEVER SQLERROR and the end of the input; and work that was not
// committed does not survive the program being killed.

#include "ConnectText.h"
#include "SchemaCommands.h"
#include "ScriptRunner.h"
#include "engine/EngineSessionFactory.h"
#include "support/QuickPasswords.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <unistd.h>

// Declared at global scope so that googletest's value printer picks this overload when an
// assertion shows a QString.
void PrintTo(const QString &text, std::ostream *os);

namespace
{

using namespace veld;

// The rows of T another session sees, joined by ",".
QString committedRows(SessionFactory &factory, const QString &path)
{
    // The host text has the same "embedded:<path>" form that the test's connector gets from
    // parsing connect text, so both reach the same database file.
    const QString host = QStringLiteral("embedded:") + path;
    // A fresh session on its own sees only committed rows, never the runner's open transaction;
    // that is what makes this a test of commits.
    std::unique_ptr<Session> session = factory.CreateSession(host);
    std::unique_ptr<Database> db = session->DbOpenDatabase(host, QStringLiteral("admin/secret"), 0);
    // ORDER BY n keeps the joined text fixed, e.g. rows 1, 2 and 3 give "1,2,3"; an empty table
    // gives "".
    std::unique_ptr<Dynaset> d = db->DbCreateDynaset(QStringLiteral("SELECT n FROM t ORDER BY n"), 0);
    QStringList rows;
    for (; !d->Eof(); d->MoveNext())
        rows << d->Fields().Item(0).value().toText();
    return rows.join(u',');
}

// One scenario per row: whileOn is checked after the script's runText returns but before finish,
// and atEnd after finish, so the two columns separate what the script committed from what the end
// of input decides.
struct ScriptCase {
    const char *name;
    const char *script;
    bool stops;          // the script ends the run (EXIT, WHENEVER SQLERROR EXIT)
    const char *whileOn; // rows another session sees before the input ends
    const char *atEnd;   // rows another session sees once it has ended
    const char *printed; // a text the run shows (results and feedback), or ""
};

// Prints only the case name, so a failing parameter is reported by its name and not as raw struct
// bytes.
void PrintTo(const ScriptCase &c, std::ostream *out)
{
    *out << c.name;
}

// Worked example, AutocommitCountCommitsEveryNth: with a count of 2, the second insert commits
// rows 1 and 2 ("1,2" while on), row 3 waits for the end of input ("1,2,3"). In
// WheneverSqlerrorExitCommits, 1000 does not fit number(3), and the failing statement ends the run
// with row 1 committed.
const ScriptCase kScripts[] = {
    {"RollbackUndoesTheInsert", "insert into t values (1);\nrollback;\n", false, "", "", "Rollback complete."},
    {"AutocommitIsOffUntilTheInputEnds", "show autocommit\ninsert into t values (1);\nselect n from t;\n", false, "",
     "1", "autocommit OFF"},
    {"CommitStatement", "insert into t values (1);\ncommit;\ninsert into t values (2);\n", false, "1", "1,2",
     "Commit complete."},
    {"ExitCommits", "insert into t values (1);\nexit\n", true, "1", "1", ""},
    {"ExitRollbackDoesNot", "insert into t values (1);\nexit 0 rollback\n", true, "", "", ""},
    {"ExitcommitOffRollsBack", "set exitcommit off\ninsert into t values (1);\nquit\n", true, "", "", ""},
    {"AutocommitOnCommitsEachStatement", "set autocommit on\nshow autocommit\ninsert into t values (1);\n", false, "1",
     "1", "autocommit IMMEDIATE"},
    {"AutocommitCountCommitsEveryNth",
     "set autocommit 2\nshow autocommit\ninsert into t values (1);\ninsert into t values (2);\ninsert into t values "
     "(3);\n",
     false, "1,2", "1,2,3", "AUTOCOMMIT ON for every 2 DML statements"},
    {"WheneverSqlerrorExitRollback",
     "whenever sqlerror exit rollback\ninsert into t values (1);\ninsert into missing values (2);\n", true, "", "", ""},
    // SQL*Plus commits when WHENEVER SQLERROR EXIT names neither.
    {"WheneverSqlerrorExitCommits",
     "whenever sqlerror exit failure\ninsert into t values (1);\ninsert into t values (1000);\n", true, "1", "1", ""},
    {"WheneverSqlerrorContinueRollback",
     "whenever sqlerror continue rollback\ninsert into t values (1);\ninsert into missing values (2);\n"
     "insert into t values (3);\n",
     false, "", "3", ""},
};

class VeldSqlTransactions : public ::testing::TestWithParam<ScriptCase>
{
};

// Every case builds its own folder, database and runner, so no rows or settings carry from one
// script to the next.
TEST_P(VeldSqlTransactions, WorkEndsAsSqlPlusEndsIt)
{
    const ScriptCase &c = GetParam();
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("tx.db"));
    QString error;
    ASSERT_TRUE(veldsql::createDatabase(path, QStringLiteral("ADMIN"), QStringLiteral("secret"), &error,
                                        veld::test::kQuickPasswords))
        << error.toStdString();
    const std::unique_ptr<SessionFactory> factory =
        engine::makeSessionFactory(folder.path(), veld::test::kQuickPasswords);
    // Holds every Session the connector creates for the whole test, because the connector hands
    // only the Database back to the runner.
    std::vector<std::unique_ptr<Session>> sessions;
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    veldsql::ScriptRunner runner(out, err, false);
    // The runner calls this for each CONNECT; the text is split into user, password and host, and
    // a missing password becomes an empty one ("user/").
    runner.setConnector([&](const QString &text) -> std::unique_ptr<Database> {
        const veldsql::ConnectText who = veldsql::parseConnectText(text);
        std::unique_ptr<Session> session = factory->CreateSession(who.host);
        auto db = session->DbOpenDatabase(who.host, who.user + u'/' + who.password.value_or(QString()), 0);
        sessions.push_back(std::move(session));
        return db;
    });
    // The connection and the table are set up in a separate runText call, so each case's script
    // starts connected, with t empty.
    ASSERT_TRUE(runner.runText(
        QStringLiteral("connect admin/secret@embedded:%1\ncreate table t (n number(3));\n").arg(path), QString()));
    // runText returns false when the script ends the run, hence the expected value !stops.
    EXPECT_EQ(runner.runText(QString::fromUtf8(c.script), QStringLiteral("tx.sql")), !c.stops);
    EXPECT_EQ(committedRows(*factory, path), QString::fromUtf8(c.whileOn));
    // finish stands for the end of the input; whatever it commits or drops shows up in the atEnd
    // column.
    runner.finish();
    EXPECT_EQ(committedRows(*factory, path), QString::fromUtf8(c.atEnd));
    // With printed "" this check always passes, so cases without a feedback text check nothing
    // here.
    EXPECT_TRUE(outText.contains(QString::fromUtf8(c.printed))) << outText.toStdString();
}

// Each instance is named after its case; googletest requires these names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(VeldSql, VeldSqlTransactions, ::testing::ValuesIn(kScripts),
                         [](const auto &info) { return std::string(info.param.name); });

#ifdef VELDSQL_PROGRAM
// The program is killed in the middle of a transaction: on reopening, the
// committed rows are there and the uncommitted one is not.
TEST(VeldSqlCrash, KilledProgramKeepsOnlyCommittedWork)
{
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("crash.db"));
    QString error;
    ASSERT_TRUE(veldsql::createDatabase(path, QStringLiteral("ADMIN"), QStringLiteral("secret"), &error,
                                        veld::test::kQuickPasswords))
        << error.toStdString();
    QProcess run;
    // setsid runs the child in its own session, away from the test runner's terminal and process
    // group, so the only signal it gets is the kill below.
    run.setChildProcessModifier([] { ::setsid(); });
    run.start(QStringLiteral(VELDSQL_PROGRAM), {QStringLiteral("admin/secret@embedded:") + path});
    ASSERT_TRUE(run.waitForStarted(60000));
    // Rows 1 and 2 are committed; then an insert of 3 and an update turning 1 into 11 stay
    // pending. The prompt prints only after every statement before it has run.
    run.write("create table t (n number(3));\n"
              "insert into t values (1);\n"
              "insert into t values (2);\n"
              "commit;\n"
              "insert into t values (3);\n"
              "update t set n = n + 10 where n = 1;\n"
              "prompt ready\n");
    QByteArray seen;
    QElapsedTimer waited;
    waited.start();
    // Output is gathered across reads, since "ready" may arrive in pieces; the loop stops on
    // seeing it, after 60 seconds, or when the program exits.
    while (!seen.contains("ready") && waited.elapsed() < 60000 && run.state() == QProcess::Running) {
        run.waitForReadyRead(1000);
        seen += run.readAllStandardOutput();
    }
    ASSERT_TRUE(seen.contains("ready")) << seen.toStdString() << run.readAllStandardError().toStdString();
    run.kill(); // SIGKILL: no exit, no commit, no clean close
    ASSERT_TRUE(run.waitForFinished(60000));
    // CrashExit confirms the program died from the signal rather than exiting on its own.
    EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);

    const std::unique_ptr<SessionFactory> factory =
        engine::makeSessionFactory(folder.path(), veld::test::kQuickPasswords);
    // Only "1,2": the pending insert of 3 and the change of 1 to 11 are both gone.
    EXPECT_EQ(committedRows(*factory, path), QStringLiteral("1,2"));
    // The dead program's lock is gone: the file takes new work.
    const QString host = QStringLiteral("embedded:") + path;
    std::unique_ptr<Session> session = factory->CreateSession(host);
    std::unique_ptr<Database> db = session->DbOpenDatabase(host, QStringLiteral("admin/secret"), 0);
    // One affected row shows the write went through with no lock left behind by the killed
    // program.
    EXPECT_EQ(db->DbExecuteSQL(QStringLiteral("INSERT INTO t VALUES (4)")), 1);
    // Another session already sees 4, so this insert is committed by the time DbExecuteSQL
    // returns.
    EXPECT_EQ(committedRows(*factory, path), QStringLiteral("1,2,4"));
}
#endif

} // namespace
