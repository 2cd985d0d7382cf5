#pragma once
// An in-memory stand-in for a database, for unit tests of code that builds
// and runs statements: scripted result tables by statement text, a record of
// every statement run, and server errors injected for chosen statements.
//
// Strict, it refuses what nobody expected: every statement sent, DDL and DML
// included, must be the next of the statements the test declared, in order,
// or a query whose result is scripted; anything else, and any declared
// statement never sent, fails the running test when the database is
// destroyed (as ScriptedPrompts does for prompts). Screen tests use it strict.

#include "startup/DatabaseSession.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <deque>
#include <optional>

#include <vector>

namespace veld::test
{

struct FakeColumn {
    QString name;
    int type = OraType::Varchar2;
    int maxSize = 0;
    int precision = 0;
    int scale = 0;
    bool nullOk = true;
};

struct FakeTable {
    std::vector<FakeColumn> columns;
    std::vector<std::vector<Value>> rows;
};

class FakeDatabase final : public Database
{
public:
    FakeDatabase() = default;
    ~FakeDatabase() override;

    // Makes the database strict; declaring a statement does too.
    FakeDatabase &strict();
    // The next statement sent is exactly `sql`.
    FakeDatabase &expectStatement(const QString &sql);
    // The next statement sent matches `pattern` as a whole (for tests whose
    // subject is not the statement's text).
    FakeDatabase &expectStatementMatching(const QString &pattern);
    // Unexpected statements and declared ones not sent yet; the destructor
    // reports only what no call of problems() has seen.
    QStringList problems() const;

    // Results for a statement text, matched exactly.
    void setResult(const QString &sql, FakeTable table) { m_results.insert(sql, std::move(table)); }
    // DbCreateDynaset or DbExecuteSQL of a statement containing `part` fails:
    // by raising DbError, or, with `recordOnly`, only by setting LastServerErr.
    // `position` is the error offset the failure reports.
    void failOn(const QString &part, int number, const QString &text, bool recordOnly = false, int position = -1);
    void setRowsProcessed(qint64 rows) { m_rowsProcessed = rows; }

    QStringList executed; // every statement, in order, queries included
    std::vector<std::vector<Value>> addedRows;

    std::unique_ptr<Dynaset> DbCreateDynaset(const QString &sql, int options) override;
    qint64 DbExecuteSQL(const QString &sql) override;
    int LastServerErr() const override { return m_lastErr; }
    int LastServerErrPos() const override { return m_lastErrPos; }
    QString LastServerErrText() const override { return m_lastErrText; }
    void LastServerErrReset() override;
    // Recorded in `executed` as "BeginTrans", "CommitTrans" and "Rollback";
    // nesting a transaction or ending one that is not open fails loudly.
    void BeginTrans() override;
    void CommitTrans() override;
    void Rollback() override;
    bool inTransaction = false;

private:
    // Checks `sql` against the declared statements when strict.
    void check(const QString &sql, bool scriptedQuery);
    void maybeFail(const QString &sql);
    struct ExpectedStatement {
        QString text;
        std::optional<QRegularExpression> pattern; // set when matched by pattern
    };
    bool m_strict = false;
    std::deque<ExpectedStatement> m_expected;
    QStringList m_problems;
    mutable QStringList m_seen;
    QHash<QString, FakeTable> m_results;
    std::vector<std::tuple<QString, int, QString, bool, int>> m_failures;
    qint64 m_rowsProcessed = 1;
    int m_lastErr = 0;
    int m_lastErrPos = -1;
    QString m_lastErrText;
};

} // namespace veld::test
