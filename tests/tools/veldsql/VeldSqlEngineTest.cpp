// veldsql against the real embedded engine: database creation, scripts, the
// program's own arguments and exit codes, and a schema written by others.

#include "ConnectText.h"
#include "SchemaCommands.h"
#include "ScriptRunner.h"
#include "engine/EngineSessionFactory.h"
#include "support/QuickPasswords.h"
#include "support/FakeServices.h"
#include "support/Requirements.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDate>
#include <QProcess>
#include <QRegularExpression>

#include <ostream>

#include <unistd.h>

// Defined in VeldSqlTest.cpp and declared here, so GoogleTest also prints QString values readably
// in this file's failures.
void PrintTo(const QString &text, std::ostream *os);

namespace
{

using namespace veld;

// A new database at `path`, administered by ADMIN/secret.
::testing::AssertionResult created(const QString &path)
{
    // kQuickPasswords supplies the password settings, including the iteration count that the
    // session factory also takes. On failure, the engine's message becomes the assertion text.
    QString error;
    if (veldsql::createDatabase(path, QStringLiteral("ADMIN"), QStringLiteral("secret"), &error,
                                veld::test::kQuickPasswords))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error.toStdString();
}

// A runner connected through the engine's session factory.
struct EngineHarness {
    // tsv defaults to true, so results arrive as tab-separated lines that compare exactly. The
    // clock, when given, reaches the engine through the session factory. Members are initialized
    // in declaration order, so the strings exist before the streams, and the streams before the
    // runner that writes to them.
    explicit EngineHarness(const QString &programFolder, bool tsv = true, const Clock *clock = nullptr)
        : factory(engine::makeSessionFactory(programFolder, {veld::test::kQuickPasswords.passwordIterations, clock})),
          out(&outText), err(&errText), runner(out, err, tsv)
    {
        // Each CONNECT parses its text, opens a session for the host and logs in with
        // "user/password". A missing password becomes empty, so "admin@embedded:x" logs in as
        // "admin/".
        runner.setConnector([this](const QString &text) -> std::unique_ptr<Database> {
            const veldsql::ConnectText who = veldsql::parseConnectText(text);
            std::unique_ptr<Session> session = factory->CreateSession(who.host);
            if (!session)
                throw DbError(12154, QStringLiteral("ORA-12154: no session"));
            auto db =
                session->DbOpenDatabase(who.host, who.user + QLatin1Char('/') + who.password.value_or(QString()), 0);
            // Sessions are kept for the harness's lifetime. Members are destroyed in reverse
            // order, so the runner and the databases it holds go before these sessions and the
            // factory.
            sessions.push_back(std::move(session));
            return db;
        });
    }
    bool run(const QString &script) { return runner.runText(script, QStringLiteral("test.sql")); }

    std::unique_ptr<SessionFactory> factory;
    std::vector<std::unique_ptr<Session>> sessions;
    QString outText, errText;
    QTextStream out, err;
    veldsql::ScriptRunner runner;
};

TEST(VeldSqlEngine, CreatesADatabaseAndRunsAScript)
{
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("new.db"));
    QString error;
    ASSERT_TRUE(veldsql::createDatabase(path, QStringLiteral("ADMIN"), QStringLiteral("secret"), &error,
                                        veld::test::kQuickPasswords))
        << error.toStdString();
    // A second create on an existing path is refused.
    EXPECT_FALSE(veldsql::createDatabase(path, QStringLiteral("ADMIN"), QStringLiteral("secret"), &error,
                                         veld::test::kQuickPasswords));

    EngineHarness h(folder.path());
    EXPECT_TRUE(h.run(QStringLiteral("connect admin/secret@embedded:%1\n"
                                     "create table t (id number(5) primary key, name varchar2(10), born date);\n"
                                     "insert into t values (1, 'A', to_date('2024-01-02 03:04:05', "
                                     "'YYYY-MM-DD HH24:MI:SS'));\n"
                                     "insert into t values (2, null, null);\n"
                                     "insert into t values (1, 'dup', null);\n"
                                     "select id, name, born from t order by id;\n")
                          .arg(path)));
    // In tab-separated output a null prints as an empty field and a date as YYYY-MM-DD HH24:MI:SS.
    EXPECT_EQ(h.outText, QStringLiteral("ID\tNAME\tBORN\n1\tA\t2024-01-02 03:04:05\n2\t\t\n"));
    EXPECT_TRUE(h.errText.contains(QStringLiteral("ERROR at line 5 of test.sql:\nORA-00001: unique constraint")))
        << h.errText.toStdString();
    EXPECT_EQ(h.runner.errorCount(), 1);

    EngineHarness wrong(folder.path());
    // A wrong password is reported, not thrown, so the run still succeeds.
    EXPECT_TRUE(wrong.run(QStringLiteral("connect admin/nope@embedded:%1\n").arg(path)));
    EXPECT_TRUE(wrong.errText.contains(QStringLiteral("ORA-01017"))) << wrong.errText.toStdString();
}

// --export-csv writes the file it was given even when the table has no rows.
TEST(VeldSqlEngine, ExportCsvWritesTheHeadingOfAnEmptyTable)
{
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("csv.db"));
    QString error;
    ASSERT_TRUE(veldsql::createDatabase(path, QStringLiteral("ADMIN"), QStringLiteral("pw"), &error,
                                        veld::test::kQuickPasswords))
        << error.toStdString();
    // Here the factory takes kQuickPasswords directly, without a clock.
    auto factory = engine::makeSessionFactory(folder.path(), veld::test::kQuickPasswords);
    std::unique_ptr<Session> session = factory->CreateSession(QStringLiteral("embedded:") + path);
    std::unique_ptr<Database> db =
        session->DbOpenDatabase(QStringLiteral("embedded:") + path, QStringLiteral("admin/pw"), 0);
    db->DbExecuteSQL(QStringLiteral("CREATE TABLE E (ID NUMBER(5), NAME VARCHAR2(10))"));
    QString errText;
    QTextStream err(&errText);
    const QString file = folder.file(QStringLiteral("e.csv"));
    EXPECT_EQ(veldsql::exportCsv(db, QStringLiteral("e"), file, csv::Encoding::Cp932, err), 0) << errText.toStdString();
    // Every field is quoted and lines end in CR LF, so an empty table still yields its heading
    // line.
    EXPECT_EQ(folder.read(QStringLiteral("e.csv")), QByteArray("\"ID\",\"NAME\"\r\n"));
    EXPECT_TRUE(errText.contains(QStringLiteral("0 rows written"))) << errText.toStdString();

    db->DbExecuteSQL(QStringLiteral("INSERT INTO E VALUES (1, 'a')"));
    // The second export rewrites the file rather than appending to it: the file holds the heading
    // and exactly one row.
    EXPECT_EQ(veldsql::exportCsv(db, QStringLiteral("e"), file, csv::Encoding::Cp932, err), 0);
    EXPECT_EQ(folder.read(QStringLiteral("e.csv")), QByteArray("\"ID\",\"NAME\"\r\n\"1\",\"a\"\r\n"));
    db.reset();
}

// A second user does not see the first one's table until it is granted, and
// then may do only what was granted.
TEST(VeldSqlEngine, SecondUserSeesOnlyWhatWasGranted)
{
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("two.db"));
    ASSERT_TRUE(created(path));
    EngineHarness h(folder.path());
    // Bob's first select fails with ORA-00942 because the table is invisible before the grant.
    // After GRANT SELECT his select works, his insert fails with ORA-01031, and the count stays 1.
    EXPECT_TRUE(h.run(QStringLiteral("connect admin/secret@embedded:%1\n"
                                     "create user alice identified by a;\n"
                                     "grant connect, resource to alice;\n"
                                     "create user bob identified by b;\n"
                                     "grant connect to bob;\n"
                                     "connect alice/a@embedded:%1\n"
                                     "create table notes (id number, text varchar2(20));\n"
                                     "insert into notes values (1, 'hello');\n"
                                     "commit;\n"
                                     "connect bob/b@embedded:%1\n"
                                     "select text from alice.notes;\n"
                                     "connect alice/a@embedded:%1\n"
                                     "grant select on notes to bob;\n"
                                     "connect bob/b@embedded:%1\n"
                                     "select text from alice.notes;\n"
                                     "insert into alice.notes values (2, 'mine');\n"
                                     "select count(*) from alice.notes;\n")
                          .arg(path)));
    EXPECT_EQ(h.outText, QStringLiteral("TEXT\nhello\nCOUNT(*)\n1\n")) << h.outText.toStdString();
    // Only lines carrying an ORA- code are compared, in order, so exactly these two errors
    // occurred.
    const QStringList errors = h.errText.split(u'\n').filter(QStringLiteral("ORA-"));
    EXPECT_EQ(errors, QStringList({QStringLiteral("ORA-00942: table or view does not exist"),
                                   QStringLiteral("ORA-01031: insufficient privileges")}))
        << h.errText.toStdString();
}

// CONNECT as a user without CREATE SESSION is refused, and nothing runs as
// that user afterwards.
TEST(VeldSqlEngine, ConnectNeedsCreateSession)
{
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("two.db"));
    ASSERT_TRUE(created(path));
    EngineHarness h(folder.path());
    // The result is not checked, because the refused CONNECT is itself an error. CAROL is granted
    // nothing, so her logon is refused and her CREATE TABLE never runs as her, which the count of
    // 0 confirms.
    h.run(QStringLiteral("connect admin/secret@embedded:%1\n"
                         "create user carol identified by c;\n"
                         "connect carol/c@embedded:%1\n"
                         "create table mine (id number);\n"
                         "connect admin/secret@embedded:%1\n"
                         "select count(*) from all_tables where owner = 'CAROL';\n")
              .arg(path));
    EXPECT_EQ(h.outText, QStringLiteral("COUNT(*)\n0\n")) << h.outText.toStdString();
    EXPECT_TRUE(
        h.errText.contains(QStringLiteral("ORA-01045: user CAROL lacks CREATE SESSION privilege; logon denied")))
        << h.errText.toStdString();
}

// An error with a place in the statement shows the statement's line and a
// "*" under the place, as the line of the script it is on.
TEST(VeldSqlEngine, ShowsWhereAStatementWentWrong)
{
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("new.db"));
    ASSERT_TRUE(created(path));
    EngineHarness h(folder.path());
    EXPECT_TRUE(h.run(QStringLiteral("connect admin/secret@embedded:%1\n"
                                     "create table t (id number(5), \"名前\" varchar2(10));\n"
                                     "select id,\n"
                                     "\t\"名前\", nme from t;\n"
                                     "select (id from t;\n")
                          .arg(path)));
    EXPECT_TRUE(h.errText.endsWith(QStringLiteral("\t\"名前\", nme from t\n"
                                                  "\t        *\n"
                                                  "ERROR at line 4 of test.sql:\n"
                                                  "ORA-00904: \"NME\": invalid identifier\n\n"
                                                  "select (id from t\n"
                                                  "           *\n"
                                                  "ERROR at line 5 of test.sql:\n"
                                                  "ORA-00907: missing right parenthesis\n\n")))
        << h.errText.toStdString();
}

// The first statement most people type: headed SYSDATE, shown as a date in
// NLS_DATE_FORMAT.
TEST(VeldSqlEngine, ShowsSysdateAsADate)
{
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("new.db"));
    ASSERT_TRUE(created(path));
    // The zone and the fixed clock make SYSDATE 2026-03-04 05:06:07 UTC, which the session's date
    // format shortens to 2026-03-04.
    const test::ScopedTimeZone zone("UTC");
    test::FixedClock clock;
    clock.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // Column mode, not tab-separated, so each result is a heading, a dash line and the value, each
    // possibly padded; the pattern allows the padding.
    EngineHarness h(folder.path(), false, &clock);
    EXPECT_TRUE(h.run(QStringLiteral("connect admin/secret@embedded:%1\n"
                                     "alter session set nls_date_format = 'YYYY-MM-DD';\n"
                                     "select sysdate from dual;\n"
                                     "select sysdate || '' today from dual;\n")
                          .arg(path)));
    // Both SYSDATE and the text made by concatenating it with '' must show 2026-03-04 under their
    // heading.
    auto shows = [&](const QString &heading) {
        const QString table = QStringLiteral("%1\\s*\\n-+\\s*\\n2026-03-04\\s*\\n").arg(heading);
        return QRegularExpression(table).match(h.outText).hasMatch();
    };
    EXPECT_TRUE(shows(QStringLiteral("SYSDATE"))) << h.outText.toStdString();
    EXPECT_TRUE(shows(QStringLiteral("TODAY"))) << h.outText.toStdString();
    // No statement may report an error, the ALTER SESSION included.
    EXPECT_TRUE(h.errText.isEmpty()) << h.errText.toStdString();
}

#ifdef VELDSQL_PROGRAM
TEST(VeldSqlEngine, ProgramReadsPasswordAndStatementsAndExitsOnError)
{
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("prog.db"));
    QProcess create;
    // VELDSQL_PROGRAM is the built program's path. --create takes the file and user/password, and
    // each wait allows 60 s.
    create.start(QStringLiteral(VELDSQL_PROGRAM), {QStringLiteral("--create"), path, QStringLiteral("admin/pw")});
    ASSERT_TRUE(create.waitForFinished(60000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();

    // No password on the command line: without a terminal it is the first line
    // of standard input. The child leaves the test's terminal, if any.
    QProcess run;
    run.setChildProcessModifier([] { ::setsid(); });
    run.start(QStringLiteral(VELDSQL_PROGRAM), {QStringLiteral("--tsv"), QStringLiteral("admin@embedded:") + path});
    // The first line answers the password question. WHENEVER then ends the program with code 3 at
    // the missing table, so the last select never runs.
    run.write("pw\n"
              "whenever sqlerror exit 3\n"
              "create table n (v number, s varchar2(5));\n"
              "insert into n values (0.5, 'x');\n"
              "select v, s from n;\n"
              "insert into missing values (1);\n"
              "select 'not reached' from dual;\n");
    run.closeWriteChannel();
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 3) << err.toStdString();
    // Standard output holds only the tab-separated rows; errors go to standard error.
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()), QStringLiteral("V\tS\n0.5\tx\n"));
    EXPECT_TRUE(err.contains(QStringLiteral("ORA-00942"))) << err.toStdString();
}

// The same script through an Oracle host string: the Oracle driver over the
// stand-in client library, which answers from the same database file.
TEST(VeldSqlEngine, ProgramReachesAnOracleHostThroughTheClientLibrary)
{
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("prog.db"));
    QString error;
    ASSERT_TRUE(veldsql::createDatabase(path, QStringLiteral("ADMIN"), QStringLiteral("pw"), &error,
                                        veld::test::kQuickPasswords));
    // A 38-digit number, Japanese text and a leap-day date check that values cross the client
    // library whole. The last statement fails without WHENEVER, so the program still exits with 0.
    const QByteArray script = "create table n (v number, s varchar2(20), d date);\n"
                              "insert into n values (12345678901234567890123456789012345678, '日本語', "
                              "to_date('2024-02-29 23:59:58', 'YYYY-MM-DD HH24:MI:SS'));\n"
                              "select v, s, d from n;\n"
                              "select * from missing;\n";
    // Runs the program against the given host and library folder, captures both streams and
    // returns the exit code. ORACLE_HOME is removed so the parent's setting does not reach the
    // child. EXPECT_TRUE is used because GoogleTest's ASSERT macros need a function that returns
    // void.
    auto run = [&](const QString &host, const QString &libraryFolder, QString *out, QString *err) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELD_OCI_LIB_DIR"), libraryFolder);
        env.insert(QStringLiteral("VELD_STANDIN_DB"), path);
        env.remove(QStringLiteral("ORACLE_HOME"));
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([] { ::setsid(); });
        p.start(QStringLiteral(VELDSQL_PROGRAM), {QStringLiteral("--tsv"), QStringLiteral("admin/pw@") + host});
        p.write(script);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        *out = QString::fromUtf8(p.readAllStandardOutput());
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString out, err;
    EXPECT_EQ(run(QStringLiteral("//localhost:1521/FREEPDB1"), QStringLiteral(VELD_STANDIN_DIR), &out, &err), 0);
    EXPECT_EQ(out, QStringLiteral("V\tS\tD\n12345678901234567890123456789012345678\t日本語\t2024-02-29 23:59:58\n"))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("ORA-00942: table or view does not exist"))) << err.toStdString();

    // Without a client library: the message that says what to install, and no crash.
    EXPECT_EQ(run(QStringLiteral("//localhost:1521/FREEPDB1"), folder.path(), &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("libclntsh.so"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("VELD_OCI_LIB_DIR"))) << err.toStdString();
}
#endif

TEST(VeldSqlEngine, LoadsTheCustomerOrdersSchema)
{
    const QString create = test::sharedFixture(QStringLiteral("co/co_create.sql"));
    const QString populate = test::sharedFixture(QStringLiteral("co/co_populate.sql"));
    // The fixture files come from the shared folder; if they are absent, the create script's path
    // is reported.
    VELD_REQUIRE(QFile::exists(create) && QFile::exists(populate),
                 "the CO schema fixture is not available: " << create.toStdString());
    test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("co.db"));
    QString error;
    ASSERT_TRUE(
        veldsql::createDatabase(path, QStringLiteral("CO"), QStringLiteral("co"), &error, veld::test::kQuickPasswords))
        << error.toStdString();
    EngineHarness h(folder.path());
    // Connects first, so runFile then runs both scripts in that session.
    ASSERT_TRUE(h.run(QStringLiteral("connect co/co@embedded:%1\n").arg(path)));
    ASSERT_TRUE(h.runner.runFile(create));
    ASSERT_TRUE(h.runner.runFile(populate));
    // Cleared so that only the two counts are compared: 392 customers and 23 stores.
    h.outText.clear();
    EXPECT_TRUE(h.run(QStringLiteral("select count(*) n from customers;\nselect count(*) n from stores;\n")));
    EXPECT_EQ(h.outText, QStringLiteral("N\n392\nN\n23\n")) << h.errText.toStdString();
}

} // namespace
