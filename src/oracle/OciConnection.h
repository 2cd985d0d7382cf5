#pragma once
// One logged-on connection: the OCI environment, error, server, service
// context and session handles, shared by the database and its result sets so
// that a result set never outlives the handles it reads from.

#include "oracle/OciLibrary.h"
#include "startup/DatabaseSession.h"

#include <QString>

#include <memory>

namespace veld::oracle
{

class OciConnection
{
public:
    // Attaches to `host` (a TNS alias, EZConnect or a full descriptor, as the
    // client library reads it) and logs on. Throws DbError with Oracle's
    // number and text.
    OciConnection(std::shared_ptr<const OciLibrary> library, const QString &host, const QString &user,
                  const QString &password);
    ~OciConnection();
    OciConnection(const OciConnection &) = delete;
    OciConnection &operator=(const OciConnection &) = delete;

    const OciFunctions &fn() const { return m_library->fn(); }
    OCIEnv *env() const { return m_env; }
    OCIError *err() const { return m_err; }
    OCISvcCtx *svc() const { return m_svc; }

    // Throws DbError for a result that is not a success. `statement` and
    // `stmt` give the parse error offset a position in the statement's text.
    // A success with information (OCI_SUCCESS_WITH_INFO) is kept as the
    // warning.
    void check(sword result, const QString *statement = nullptr, OCIStmt *stmt = nullptr) const;
    DbError errorOf(sword result, const QString *statement = nullptr, OCIStmt *stmt = nullptr) const;

    // The warning of the last call that succeeded with information: ORA-28002
    // at logon, ORA-24344 for a unit compiled with errors; number 0 for none.
    const DbError &warning() const { return m_warning; }
    void clearWarning() const { m_warning = DbError(0, {}); }

    // Outside a transaction every statement commits as it completes.
    bool inTransaction = false;
    // CommitMode::OnRequest: work stays open until TransCommit or TransRollback.
    bool commitOnRequest = false;
    ub4 executeMode() const { return inTransaction || commitOnRequest ? OCI_DEFAULT : OCI_COMMIT_ON_SUCCESS; }

private:
    void release();

    std::shared_ptr<const OciLibrary> m_library;
    OCIEnv *m_env = nullptr;
    OCIError *m_err = nullptr;
    OCIServer *m_srv = nullptr;
    OCISvcCtx *m_svc = nullptr;
    OCISession *m_usr = nullptr;
    bool m_attached = false;
    bool m_loggedOn = false;
    mutable DbError m_warning{0, {}};
};

// A prepared statement taken from the connection's statement cache and given
// back to it on destruction, so that a text run again is parsed only once. A
// statement that failed is dropped from the cache instead: its describe data
// may be stale (its table changed), and the next prepare parses it anew.
class OciStatement
{
public:
    OciStatement(std::shared_ptr<OciConnection> connection, const QString &sql);
    ~OciStatement();
    OciStatement(const OciStatement &) = delete;
    OciStatement &operator=(const OciStatement &) = delete;

    OCIStmt *handle() const { return m_stmt; }
    const QString &sql() const { return m_sql; }
    OciConnection &connection() const { return *m_connection; }
    const std::shared_ptr<OciConnection> &sharedConnection() const { return m_connection; }
    void check(sword result) const
    {
        if (result != OCI_SUCCESS && result != OCI_SUCCESS_WITH_INFO)
            m_failed = true;
        m_connection->check(result, &m_sql, m_stmt);
    }

    ub2 type() const;
    // Runs the statement `iterations` times (0 for a query: execute only).
    void execute(ub4 iterations, ub4 mode);
    ub4 rowCount() const;

private:
    std::shared_ptr<OciConnection> m_connection;
    QString m_sql;
    QByteArray m_utf8;
    OCIStmt *m_stmt = nullptr;
    mutable bool m_failed = false;
};

} // namespace veld::oracle
