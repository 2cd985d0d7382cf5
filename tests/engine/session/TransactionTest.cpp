// Transactions as Oracle keeps them: what each step leaves visible to the
// session itself and to another session on the same file.

#include "EngineFixture.h"
#include "engine/session/Engine.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using veld::CommitMode;
using veld::DbError;
using veld::test::EngineFixture;
using veld::test::rowsOf;

namespace
{

struct Step {
    const char *sql;
    const char *error; // the expected error's prefix; nullptr when the statement succeeds
    const char *own;   // rows of T the session sees afterwards, joined by ","
    const char *other; // rows of T another session sees afterwards
};

struct TransactionCase {
    const char *name;
    CommitMode mode;
    std::vector<Step> steps;
};

void PrintTo(const TransactionCase &c, std::ostream *out)
{
    *out << c.name;
}

constexpr CommitMode kOnRequest = CommitMode::OnRequest;
constexpr CommitMode kEach = CommitMode::EachStatement;

const TransactionCase kCases[] = {
    {"RollbackUndoesEveryStatement",
     kOnRequest,
     {{"INSERT INTO t VALUES (1)", nullptr, "1", ""},
      {"UPDATE t SET n = 2", nullptr, "2", ""},
      {"INSERT INTO t VALUES (3)", nullptr, "2,3", ""},
      {"ROLLBACK", nullptr, "", ""}}},
    {"CommitMakesWorkVisibleAndLasting",
     kOnRequest,
     {{"INSERT INTO t VALUES (1)", nullptr, "1", ""},
      {"COMMIT WORK", nullptr, "1", "1"},
      {"DELETE FROM t", nullptr, "", "1"},
      {"ROLLBACK WORK", nullptr, "1", "1"}}},
    {"SavepointsUndoWhatFollowsThem",
     kOnRequest,
     {{"INSERT INTO t VALUES (1)", nullptr, "1", ""},
      {"SAVEPOINT a", nullptr, "1", ""},
      {"INSERT INTO t VALUES (2)", nullptr, "1,2", ""},
      {"SAVEPOINT b", nullptr, "1,2", ""},
      {"INSERT INTO t VALUES (3)", nullptr, "1,2,3", ""},
      {"ROLLBACK TO b", nullptr, "1,2", ""},
      {"INSERT INTO t VALUES (4)", nullptr, "1,2,4", ""},
      {"ROLLBACK TO SAVEPOINT a", nullptr, "1", ""},
      // A rollback to a savepoint erases the later ones and keeps the transaction open.
      {"ROLLBACK TO b", "ORA-01086: savepoint 'B' never established", "1", ""},
      {"ROLLBACK TO a", nullptr, "1", ""},
      {"COMMIT", nullptr, "1", "1"},
      {"ROLLBACK TO a", "ORA-01086: savepoint 'A' never established", "1", "1"}}},
    {"SavepointNameUsedAgainMoves",
     kOnRequest,
     {{"SAVEPOINT a", nullptr, "", ""},
      {"INSERT INTO t VALUES (1)", nullptr, "1", ""},
      {"SAVEPOINT a", nullptr, "1", ""},
      {"INSERT INTO t VALUES (2)", nullptr, "1,2", ""},
      {"ROLLBACK TO a", nullptr, "1", ""},
      {"SAVEPOINT \"a\"", nullptr, "1", ""},
      {"ROLLBACK TO \"a\"", nullptr, "1", ""},
      {"ROLLBACK TO nowhere", "ORA-01086: savepoint 'NOWHERE' never established", "1", ""}}},
    {"FailingStatementUndoesOnlyItself",
     kOnRequest,
     {{"INSERT INTO t VALUES (1)", nullptr, "1", ""},
      {"INSERT INTO t VALUES (1000)", "ORA-01438", "1", ""},
      // Two rows, the second a duplicate: the first goes too.
      {"INSERT ALL INTO t VALUES (2) INTO t VALUES (1) SELECT * FROM dual", "ORA-00001", "1", ""},
      {"INSERT INTO t SELECT 5 - LEVEL FROM dual CONNECT BY LEVEL <= 4", "ORA-00001", "1", ""},
      {"UPDATE t SET n = n * 1000", "ORA-01438", "1", ""},
      {"BEGIN INSERT INTO t VALUES (7); INSERT INTO t VALUES (8); INSERT INTO t VALUES (1); END;", "ORA-00001", "1",
       ""},
      {"COMMIT", nullptr, "1", "1"}}},
    {"BlockCommitKeepsWhatCameBefore",
     kOnRequest,
     {{"BEGIN INSERT INTO t VALUES (1); COMMIT; INSERT INTO t VALUES (2); INSERT INTO t VALUES (1000); END;",
       "ORA-01438", "1", "1"},
      {"BEGIN INSERT INTO t VALUES (2); ROLLBACK; INSERT INTO t VALUES (3); END;", nullptr, "1,3", "1"}}},
    {"DdlCommitsBeforeAndAfter",
     kOnRequest,
     {{"INSERT INTO t VALUES (1)", nullptr, "1", ""},
      {"CREATE TABLE u (x NUMBER)", nullptr, "1", "1"},
      {"INSERT INTO t VALUES (2)", nullptr, "1,2", "1"},
      {"ROLLBACK", nullptr, "1", "1"},
      // Failing once parsed, the DDL has committed the work before it ...
      {"INSERT INTO t VALUES (3)", nullptr, "1,3", "1"},
      {"CREATE TABLE t (x NUMBER)", "ORA-00955", "1,3", "1,3"},
      // ... but a statement that does not parse commits nothing.
      {"INSERT INTO t VALUES (4)", nullptr, "1,3,4", "1,3"},
      {"CREATE TABLE v (x NUMBER", "ORA-00907", "1,3,4", "1,3"},
      {"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'", nullptr, "1,3,4", "1,3"},
      {"LOCK TABLE t IN EXCLUSIVE MODE NOWAIT", nullptr, "1,3,4", "1,3"},
      {"ROLLBACK", nullptr, "1,3", "1,3"}}},
    {"ReadOnlyTransactionRefusesChanges",
     kOnRequest,
     {{"SET TRANSACTION READ ONLY", nullptr, "", ""},
      {"INSERT INTO t VALUES (1)", "ORA-01456", "", ""},
      {"COMMIT", nullptr, "", ""},
      {"INSERT INTO t VALUES (1)", nullptr, "1", ""},
      {"SET TRANSACTION READ WRITE", "ORA-01453", "1", ""},
      {"COMMIT", nullptr, "1", "1"}}},
    // The screens' mode: each statement is committed as it completes.
    {"EachStatementCommitsAtOnce",
     kEach,
     {{"INSERT INTO t VALUES (1)", nullptr, "1", "1"},
      {"ROLLBACK", nullptr, "1", "1"},
      {"SAVEPOINT a", nullptr, "1", "1"},
      {"DELETE FROM t", nullptr, "", ""},
      {"ROLLBACK TO a", "ORA-01086", "", ""},
      {"INSERT INTO t VALUES (1000)", "ORA-01438", "", ""},
      // A failing statement of several rows leaves none of them.
      {"INSERT INTO t VALUES (1)", nullptr, "1", "1"},
      {"INSERT INTO t SELECT 3 - LEVEL FROM dual CONNECT BY LEVEL <= 2", "ORA-00001", "1", "1"},
      {"INSERT INTO t VALUES (2)", nullptr, "1,2", "1,2"},
      {"UPDATE t SET n = n * 600", "ORA-01438", "1,2", "1,2"},
      {"DELETE FROM t WHERE n / (2 - n) >= 0", "ORA-01476", "1,2", "1,2"},
      {"DELETE FROM t WHERE n = 2", nullptr, "1", "1"}}},
};

class Transactions : public EngineFixture, public ::testing::WithParamInterface<TransactionCase>
{
};

QString joined(const QStringList &rows)
{
    return rows.join(u',');
}

TEST_P(Transactions, EachStepLeavesTheExpectedRows)
{
    const TransactionCase &c = GetParam();
    exec("CREATE TABLE t (n NUMBER(3) CONSTRAINT t_pk PRIMARY KEY)");
    auto other = connect(QStringLiteral("tester"), QStringLiteral("secret"));
    db->setCommitMode(c.mode);
    for (const Step &step : c.steps) {
        SCOPED_TRACE(step.sql);
        const QString failure = error(QString::fromUtf8(step.sql));
        if (step.error)
            EXPECT_TRUE(failure.startsWith(QString::fromUtf8(step.error))) << failure.toStdString();
        else
            EXPECT_EQ(failure, QString());
        EXPECT_EQ(joined(rows("SELECT n FROM t ORDER BY n")), QString::fromUtf8(step.own));
        EXPECT_EQ(joined(rowsOf(*other, QStringLiteral("SELECT n FROM t ORDER BY n"))), QString::fromUtf8(step.other));
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, Transactions, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

class TransactionBehaviour : public EngineFixture
{
};

// NEXTVAL is never undone: values taken in work that is rolled back (whole,
// to a savepoint, or with a failing statement) are not handed out again, to
// this session or another.
TEST_F(TransactionBehaviour, RollbackKeepsSequenceCounters)
{
    execAll({"CREATE TABLE t (n NUMBER(3))", "CREATE SEQUENCE s CACHE 2"});
    auto other = connect(QStringLiteral("tester"), QStringLiteral("secret"));
    db->setCommitMode(CommitMode::OnRequest);
    execAll({"INSERT INTO t VALUES (s.NEXTVAL)", "INSERT INTO t VALUES (s.NEXTVAL)", "SAVEPOINT a",
             "INSERT INTO t VALUES (s.NEXTVAL)", "ROLLBACK TO a"});
    EXPECT_TRUE(error("INSERT INTO t VALUES (s.NEXTVAL + 997)").startsWith("ORA-01438"));
    exec("ROLLBACK");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t"), QStringList({"0"}));
    exec("INSERT INTO t VALUES (s.NEXTVAL)");
    exec("COMMIT");
    EXPECT_EQ(rows("SELECT n FROM t"), QStringList({"5"}));
    // The other session's batch starts after every value this one has taken.
    EXPECT_EQ(rowsOf(*other, QStringLiteral("SELECT s.NEXTVAL FROM dual")), QStringList({"7"}));
}

// The same with each statement committed as it completes: a failing
// statement leaves no row, and the values it took stay taken.
TEST_F(TransactionBehaviour, FailingAutocommittedStatementKeepsSequenceCounters)
{
    execAll({"CREATE TABLE t (n NUMBER(3))", "CREATE SEQUENCE s NOCACHE", "INSERT INTO t VALUES (0)",
             "INSERT INTO t VALUES (0)"});
    auto other = connect(QStringLiteral("tester"), QStringLiteral("secret"));
    db->setCommitMode(CommitMode::EachStatement);
    QString failure = error("INSERT INTO t VALUES (s.NEXTVAL + 999)");
    EXPECT_TRUE(failure.startsWith("ORA-01438")) << failure.toStdString();
    // Two rows: the first fits, the second does not.
    failure = error("UPDATE t SET n = s.NEXTVAL + 997");
    EXPECT_TRUE(failure.startsWith("ORA-01438")) << failure.toStdString();
    EXPECT_EQ(rowsOf(*other, QStringLiteral("SELECT n FROM t")), QStringList({"0", "0"}));
    exec("INSERT INTO t VALUES (s.NEXTVAL)");
    EXPECT_EQ(rowsOf(*other, QStringLiteral("SELECT MAX(n) FROM t")), QStringList({"4"}));
    EXPECT_EQ(rowsOf(*other, QStringLiteral("SELECT s.NEXTVAL FROM dual")), QStringList({"5"}));
}

// Open work holds the file's write lock: another session reads the committed
// rows meanwhile, and its own write waits, then fails with Oracle's error.
TEST_F(TransactionBehaviour, WriterWaitsForAnotherSessionsOpenWork)
{
    exec("CREATE TABLE t (n NUMBER(3))");
    db.reset();
    auto holder = veld::engine::Engine::open(path, QStringLiteral("tester"), QStringLiteral("secret"));
    auto waiter = veld::engine::Engine::open(path, QStringLiteral("tester"), QStringLiteral("secret"));
    holder->setCommitMode(CommitMode::OnRequest);
    sqlite3_busy_timeout(waiter->handle(), 50);
    holder->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    try {
        waiter->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        ADD_FAILURE() << "the write did not wait for the open transaction";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 54) << e.text().toStdString();
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("ORA-00054: resource busy"))) << e.text().toStdString();
    }
    EXPECT_FALSE(waiter->inTransaction()) << "the failed statement leaves nothing open";
    EXPECT_EQ(waiter->execute(QStringLiteral("SELECT n FROM t")), 0);
    holder->execute(QStringLiteral("COMMIT"));
    EXPECT_EQ(waiter->execute(QStringLiteral("INSERT INTO t VALUES (2)")), 1);
    EXPECT_EQ(holder->execute(QStringLiteral("SELECT n FROM t")), 2);
}

// The first value of a query run on `engine` as an integer; the query's
// errors are thrown.
qint64 firstValue(veld::engine::Engine &engine, const QString &sql)
{
    veld::engine::Engine::Query q = engine.prepareQuery(sql);
    qint64 value = -1;
    try {
        if (engine.step(q.stmt))
            value = sqlite3_column_int64(q.stmt, 0);
    } catch (...) {
        sqlite3_finalize(q.stmt);
        throw;
    }
    sqlite3_finalize(q.stmt);
    return value;
}

// The error number `work` throws; 0 when it throws none.
template <typename Work>
int errorOf(Work work)
{
    try {
        work();
    } catch (const DbError &e) {
        return e.number();
    }
    return 0;
}

// Two sessions read a counter FOR UPDATE, add one and commit: the second
// waits for the first's commit and reads its value, so no update is lost.
// NOWAIT fails at once, WAIT n after n seconds; SKIP LOCKED cannot tell a free
// row from a locked one under the file's one lock, and fails as NOWAIT does.
TEST_F(TransactionBehaviour, ForUpdateMakesTheSecondReaderWait)
{
    execAll({"CREATE TABLE counter (id NUMBER PRIMARY KEY, v NUMBER)", "INSERT INTO counter VALUES (1, 10)"});
    db.reset();
    auto first = veld::engine::Engine::open(path, QStringLiteral("tester"), QStringLiteral("secret"));
    auto second = veld::engine::Engine::open(path, QStringLiteral("tester"), QStringLiteral("secret"));
    first->setCommitMode(CommitMode::OnRequest);
    second->setCommitMode(CommitMode::OnRequest);
    const QString read = QStringLiteral("SELECT v FROM counter WHERE id = 1 FOR UPDATE");

    const qint64 seen = firstValue(*first, read);
    ASSERT_EQ(seen, 10);
    EXPECT_TRUE(first->inTransaction()) << "FOR UPDATE holds its lock until the transaction ends";
    for (const char *form : {" NOWAIT", " OF v NOWAIT", " SKIP LOCKED"}) {
        EXPECT_EQ(errorOf([&] { firstValue(*second, read + QLatin1String(form)); }), 54) << form;
        EXPECT_FALSE(second->inTransaction());
    }
    EXPECT_EQ(errorOf([&] { firstValue(*second, read + QStringLiteral(" WAIT 1")); }), 30006);
    EXPECT_EQ(errorOf([&] { second->execute(QStringLiteral("LOCK TABLE counter IN EXCLUSIVE MODE NOWAIT")); }), 54);
    // A plain read is not held up.
    EXPECT_EQ(firstValue(*second, QStringLiteral("SELECT v FROM counter WHERE id = 1")), 10);

    // The second reader's busy handler says when it has met the lock; then
    // the first writes and commits.
    struct Waiting {
        std::promise<void> met;
        std::atomic<bool> told{false};
        std::atomic<int> calls{0};
    } waiting;
    std::future<void> met = waiting.met.get_future();
    sqlite3_busy_handler(
        second->handle(),
        [](void *data, int) -> int {
            auto *w = static_cast<Waiting *>(data);
            if (!w->told.exchange(true))
                w->met.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return ++w->calls < 10000 ? 1 : 0;
        },
        &waiting);
    qint64 secondSeen = -1;
    QString secondError;
    std::thread other([&] {
        try {
            secondSeen = firstValue(*second, read);
            second->execute(QStringLiteral("UPDATE counter SET v = %1 WHERE id = 1").arg(secondSeen + 1));
            second->execute(QStringLiteral("COMMIT"));
        } catch (const DbError &e) {
            secondError = e.text();
            if (!waiting.told.exchange(true))
                waiting.met.set_value();
        }
    });
    met.wait();
    first->execute(QStringLiteral("UPDATE counter SET v = %1 WHERE id = 1").arg(seen + 1));
    first->execute(QStringLiteral("COMMIT"));
    other.join();
    EXPECT_EQ(secondError, QString());
    EXPECT_EQ(secondSeen, 11) << "the second reader did not wait for the first's commit";
    EXPECT_EQ(firstValue(*first, QStringLiteral("SELECT v FROM counter WHERE id = 1")), 12);
}

// A caller's transaction (BeginTrans) in the screens' mode survives the
// COMMIT statement and DDL: later statements stay open until CommitTrans.
TEST_F(TransactionBehaviour, CallerTransactionOutlivesCommitStatements)
{
    exec("CREATE TABLE t (n NUMBER(3))");
    auto other = connect(QStringLiteral("tester"), QStringLiteral("secret"));
    db->BeginTrans();
    execAll({"INSERT INTO t VALUES (1)", "COMMIT", "INSERT INTO t VALUES (2)"});
    EXPECT_EQ(rowsOf(*other, QStringLiteral("SELECT n FROM t")), QStringList({"1"}));
    db->Rollback();
    exec("INSERT INTO t VALUES (3)");
    EXPECT_EQ(rowsOf(*other, QStringLiteral("SELECT n FROM t ORDER BY n")), QStringList({"1", "3"}));
}

} // namespace
