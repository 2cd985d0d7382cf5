/*
 * Implements Session and Database over a loaded client library. OciSession holds the library, or
 * the load error, and DbOpenDatabase splits "user/password" to open an OciConnection wrapped in an
 * OciDatabase. OciDatabase runs statements and dynasets on that shared connection and clears its
 * warning before each one. It records every DbError it meets in an ErrorSlot before rethrowing,
 * and the LastServerErr methods report from that slot. Transaction state lives in the connection's
 * inTransaction and commitOnRequest flags.
 */
#include "oracle/OciSession.h"

#include "oracle/OciConnection.h"
#include "oracle/OciDynaset.h"
#include "oracle/OciLibrary.h"

#include <type_traits>

namespace veld::oracle
{
namespace
{

// The last error, as the LastServerErr methods read it. Number 0 and position -1 mean none, and a
// reset assigns a fresh slot.
struct ErrorSlot {
    int number = 0;
    int position = -1;
    QString text;
    void record(const DbError &e)
    {
        number = e.number();
        text = e.text();
        position = e.position();
    }
};

class OciDatabase final : public Database
{
public:
    explicit OciDatabase(std::shared_ptr<OciConnection> connection) : m_connection(std::move(connection)) {}

    std::unique_ptr<Dynaset> DbCreateDynaset(const QString &sql, int) override
    {
        m_connection->clearWarning();
        // The dynaset records its errors into this database's slot through the callback.
        return openOciDynaset(m_connection, sql, [this](const DbError &e) { m_errors.record(e); });
    }
    qint64 DbExecuteSQL(const QString &sql) override
    {
        m_connection->clearWarning();
        return guard([&]() -> qint64 {
            {
                // The statement lives only in this block, so for a query it is released before
                // DbCreateDynaset prepares the same text again. Any other statement type is
                // executed once, in the connection's execute mode, and its row count is returned.
                OciStatement stmt(m_connection, sql);
                if (stmt.type() != OCI_STMT_SELECT) {
                    stmt.execute(1, m_connection->executeMode());
                    return stmt.rowCount();
                }
            }
            // A query run as a statement: the number of rows it gives.
            return DbCreateDynaset(sql, 0)->RecordCount();
        });
    }
    int LastServerErr() const override { return m_errors.number; }
    QString LastServerErrText() const override { return m_errors.text; }
    void LastServerErrReset() override { m_errors = ErrorSlot(); }
    int LastServerErrPos() const override { return m_errors.position; }
    int LastServerWarning() const override { return m_connection->warning().number(); }
    QString LastServerWarningText() const override { return m_connection->warning().text(); }

    void BeginTrans() override
    {
        // Beginning a transaction makes no server call; it only sets the flag. A second call
        // before a commit or rollback fails with 4127, which is recorded first.
        if (m_connection->inTransaction)
            fail(DbError(4127, QStringLiteral("OIP-04127: a transaction has already begun")));
        m_connection->inTransaction = true;
    }
    void CommitTrans() override
    {
        guard([&] {
            m_connection->check(m_connection->fn().TransCommit(m_connection->svc(), m_connection->err(), OCI_DEFAULT));
            // The flag is cleared only after the commit succeeds. When check throws, the
            // transaction stays open and guard records the error.
            m_connection->inTransaction = false;
            return 0;
        });
    }
    void setCommitMode(CommitMode mode) override { m_connection->commitOnRequest = mode == CommitMode::OnRequest; }
    CommitMode commitMode() const override
    {
        return m_connection->commitOnRequest ? CommitMode::OnRequest : CommitMode::EachStatement;
    }
    void Rollback() override
    {
        // The transaction ends even when the server cannot be told (a lost
        // connection rolls back on the server's side).
        m_connection->inTransaction = false;
        guard([&] {
            m_connection->check(
                m_connection->fn().TransRollback(m_connection->svc(), m_connection->err(), OCI_DEFAULT));
            return 0;
        });
    }

private:
    // Runs body and passes its result through. A DbError is recorded in m_errors and rethrown
    // unchanged, so callers get both the exception and LastServerErr.
    template <typename F>
    std::invoke_result_t<F> guard(F &&body)
    {
        try {
            return body();
        } catch (const DbError &e) {
            m_errors.record(e);
            throw;
        }
    }
    [[noreturn]] void fail(const DbError &e)
    {
        m_errors.record(e);
        throw e;
    }

    std::shared_ptr<OciConnection> m_connection;
    ErrorSlot m_errors;
};

class OciSession final : public Session
{
public:
    OciSession(std::shared_ptr<const OciLibrary> library, const QString &loadError)
        : m_library(std::move(library)), m_loadError(loadError)
    {
        if (!m_library)
            m_errors.record(DbError(kClientError, loadError));
    }

    std::unique_ptr<Database> DbOpenDatabase(const QString &host, const QString &userSlashPassword, int) override
    {
        // Every open attempt without a library fails with the load message and records it again,
        // because LastServerErrReset may have cleared it.
        if (!m_library) {
            const DbError e(kClientError, m_loadError);
            m_errors.record(e);
            throw e;
        }
        try {
            // Only the first slash splits, so "u/a/b" gives user "u" and password "a/b". With no
            // slash the whole text is the user and the password is empty. The int argument is
            // ignored.
            const qsizetype slash = userSlashPassword.indexOf(u'/');
            const QString user = slash < 0 ? userSlashPassword : userSlashPassword.left(slash);
            const QString password = slash < 0 ? QString() : userSlashPassword.mid(slash + 1);
            return std::make_unique<OciDatabase>(std::make_shared<OciConnection>(m_library, host, user, password));
        } catch (const DbError &e) {
            // No database exists yet, so errors from building the connection go to the session's
            // slot.
            m_errors.record(e);
            throw;
        }
    }
    QString OipVersionNumber() const override { return m_library ? m_library->version() : QString(); }
    int LastServerErr() const override { return m_errors.number; }
    QString LastServerErrText() const override { return m_errors.text; }
    void LastServerErrReset() override { m_errors = ErrorSlot(); }

private:
    std::shared_ptr<const OciLibrary> m_library;
    QString m_loadError;
    ErrorSlot m_errors;
};

} // namespace

std::unique_ptr<Session> makeOciSession(std::shared_ptr<const OciLibrary> library, const QString &loadError)
{
    return std::make_unique<OciSession>(std::move(library), loadError);
}

} // namespace veld::oracle
