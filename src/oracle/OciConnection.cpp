/*
 * Opens and closes an Oracle logon through the client library's function table, and turns OCI
 * return codes into DbError values. The constructor creates a UTF-8 environment, allocates error,
 * server, service-context and session handles, attaches, logs on and sizes the statement cache.
 * Any failure along the way calls release() before the exception leaves, so a half-built
 * connection keeps no handles. release() undoes, in reverse order, whatever the flags and non-null
 * handles show was done, and the destructor is just that call. OciStatement prepares text through
 * the service context's statement cache and passes every result through its own check(), which
 * marks the statement as failed so its destructor drops it from the cache.
 */
#include "oracle/OciConnection.h"

#include "oracle/OciValues.h"

namespace veld::oracle
{
namespace
{

// Statements kept parsed per connection (catalogue lists, AddNew's INSERT).
constexpr ub4 kStatementCacheSize = 40;

} // namespace

OciConnection::OciConnection(std::shared_ptr<const OciLibrary> library, const QString &host, const QString &user,
                             const QString &password)
    : m_library(std::move(library))
{
    const OciFunctions &f = fn();
    // AL32UTF8 for both character sets, whatever the machine's locale says.
    if (f.EnvNlsCreate(&m_env, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr, OCI_AL32UTF8_CSID,
                       OCI_AL32UTF8_CSID) != OCI_SUCCESS ||
        !m_env) {
        // The logon flags are still false here, so release() only frees whatever handle the call
        // did set.
        release();
        throw DbError(kClientError, QStringLiteral("OCIEnvNlsCreate: the client library could not start (check "
                                                   "ORACLE_HOME and the library's message files)"));
    }
    // Each failed allocation frees the handles made so far before throwing, because an exception
    // leaving a constructor means the destructor never runs.
    auto alloc = [&](void **handle, ub4 type) {
        if (f.HandleAlloc(m_env, handle, type, 0, nullptr) != OCI_SUCCESS) {
            release();
            throw DbError(kClientError, QStringLiteral("OCIHandleAlloc: out of memory"));
        }
    };
    alloc(reinterpret_cast<void **>(&m_err), OCI_HTYPE_ERROR);
    alloc(reinterpret_cast<void **>(&m_srv), OCI_HTYPE_SERVER);
    alloc(reinterpret_cast<void **>(&m_svc), OCI_HTYPE_SVCCTX);
    alloc(reinterpret_cast<void **>(&m_usr), OCI_HTYPE_SESSION);
    try {
        // The host is trimmed before it reaches ServerAttach, and the byte array stays alive
        // across the call that reads it.
        const QByteArray link = host.trimmed().toUtf8();
        check(f.ServerAttach(m_srv, m_err, reinterpret_cast<const OraText *>(link.constData()), sb4(link.size()),
                             OCI_DEFAULT));
        // This is set only after a successful attach, so release() detaches only when there is
        // something to detach.
        m_attached = true;
        // The service context must point at the server before SessionBegin uses it.
        check(f.AttrSet(m_svc, OCI_HTYPE_SVCCTX, m_srv, 0, OCI_ATTR_SERVER, m_err));
        QByteArray u = user.toUtf8(), p = password.toUtf8();
        check(f.AttrSet(m_usr, OCI_HTYPE_SESSION, u.data(), ub4(u.size()), OCI_ATTR_USERNAME, m_err));
        check(f.AttrSet(m_usr, OCI_HTYPE_SESSION, p.data(), ub4(p.size()), OCI_ATTR_PASSWORD, m_err));
        // The client may read the password until the session has begun.
        const sword logon = f.SessionBegin(m_svc, m_err, m_usr, OCI_CRED_RDBMS, OCI_STMT_CACHE);
        // The local copy is zeroed before check() can throw, so the password bytes do not outlive
        // the logon attempt whatever its result.
        p.fill('\0');
        // A warning (ORA-28002: the password will expire) still logs on, and is kept.
        check(logon);
        // This is set after check(), so a failed logon is never ended in release().
        m_loggedOn = true;
        check(f.AttrSet(m_svc, OCI_HTYPE_SVCCTX, m_usr, 0, OCI_ATTR_SESSION, m_err));
        ub4 cache = kStatementCacheSize;
        // Sets the cache to kStatementCacheSize entries; OciStatement's StmtPrepare2 and
        // StmtRelease take from it and give back to it.
        check(f.AttrSet(m_svc, OCI_HTYPE_SVCCTX, &cache, 0, OCI_ATTR_STMTCACHESIZE, m_err));
    } catch (...) {
        // This catches DbError from check() and any other exception, and rethrows it unchanged.
        release();
        throw;
    }
}

OciConnection::~OciConnection()
{
    release();
}

void OciConnection::release()
{
    const OciFunctions &f = fn();
    // On a lost connection these calls fail; there is nothing left to tell.
    if (m_loggedOn) {
        // Work left open by a transaction or by commit-on-request mode is rolled back before the
        // session ends.
        if (inTransaction || commitOnRequest)
            f.TransRollback(m_svc, m_err, OCI_DEFAULT);
        f.SessionEnd(m_svc, m_err, m_usr, OCI_DEFAULT);
    }
    if (m_attached)
        f.ServerDetach(m_srv, m_err, OCI_DEFAULT);
    // The flags and pointers are reset so that a second release() does nothing.
    m_loggedOn = m_attached = false;
    if (m_usr)
        f.HandleFree(m_usr, OCI_HTYPE_SESSION);
    if (m_svc)
        f.HandleFree(m_svc, OCI_HTYPE_SVCCTX);
    if (m_srv)
        f.HandleFree(m_srv, OCI_HTYPE_SERVER);
    if (m_err)
        f.HandleFree(m_err, OCI_HTYPE_ERROR);
    if (m_env)
        f.HandleFree(m_env, OCI_HTYPE_ENV);
    m_usr = nullptr;
    m_svc = nullptr;
    m_srv = nullptr;
    m_err = nullptr;
    m_env = nullptr;
}

// On success it returns at once. On success with information it stores the first error record as
// m_warning, leaving the old warning if ErrorGet fails, and returns. Any other result throws the
// DbError from errorOf.
void OciConnection::check(sword result, const QString *statement, OCIStmt *stmt) const
{
    if (result == OCI_SUCCESS)
        return;
    if (result == OCI_SUCCESS_WITH_INFO) {
        sb4 code = 0;
        OraText buffer[3072] = {};
        if (m_err && fn().ErrorGet(m_err, 1, nullptr, &code, buffer, sizeof buffer, OCI_HTYPE_ERROR) == OCI_SUCCESS)
            m_warning = DbError(code, QString::fromUtf8(reinterpret_cast<const char *>(buffer)).trimmed());
        return;
    }
    throw errorOf(result, statement, stmt);
}

// OCI_INVALID_HANDLE is answered without reading the error handle. Otherwise the first record's
// number and text are used, and when both the statement text and its handle are given, the parse
// offset becomes a position.
DbError OciConnection::errorOf(sword result, const QString *statement, OCIStmt *stmt) const
{
    if (result == OCI_INVALID_HANDLE)
        return DbError(kClientError, QStringLiteral("OCI_INVALID_HANDLE: the client library refused a handle"));
    sb4 code = 0;
    OraText buffer[3072] = {};
    if (!m_err || fn().ErrorGet(m_err, 1, nullptr, &code, buffer, sizeof buffer, OCI_HTYPE_ERROR) != OCI_SUCCESS)
        return DbError(kClientError, QStringLiteral("OCI error %1 without a message").arg(result));
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(buffer)).trimmed();
    int position = -1;
    if (statement && stmt) {
        ub2 offset = 0;
        // The offset is asked of the statement handle first, and of the error handle when that
        // fails.
        if (fn().AttrGet(stmt, OCI_HTYPE_STMT, &offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, m_err) != OCI_SUCCESS)
            fn().AttrGet(m_err, OCI_HTYPE_ERROR, &offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, m_err);
        // Oracle reports 0 both for the first byte and for "no position";
        // only a syntax error (ORA-009xx) is taken to point at the start.
        if (offset > 0 || (code >= 900 && code < 1000))
            position = characterOffset(*statement, offset);
    }
    return DbError(code, text, position);
}

OciStatement::OciStatement(std::shared_ptr<OciConnection> connection, const QString &sql)
    : m_connection(std::move(connection)), m_sql(sql), m_utf8(sql.toUtf8())
{
    const OciFunctions &f = m_connection->fn();
    // Preparing through the service context lets StmtPrepare2 return a cached handle for the same
    // text. m_utf8 keeps the bytes that were passed in.
    const sword rc = f.StmtPrepare2(m_connection->svc(), &m_stmt, m_connection->err(),
                                    reinterpret_cast<const OraText *>(m_utf8.constData()), ub4(m_utf8.size()), nullptr,
                                    0, OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) {
        // No handle is passed, so this error carries no position. Any handle that was returned is
        // then released with cache delete, so the failed text is not kept.
        const DbError e = m_connection->errorOf(rc, &m_sql, nullptr);
        if (m_stmt)
            f.StmtRelease(m_stmt, m_connection->err(), nullptr, 0, OCI_STRLS_CACHE_DELETE);
        m_stmt = nullptr;
        throw e;
    }
}

OciStatement::~OciStatement()
{
    if (m_stmt)
        m_connection->fn().StmtRelease(m_stmt, m_connection->err(), nullptr, 0,
                                       m_failed ? OCI_STRLS_CACHE_DELETE : OCI_DEFAULT);
}

ub2 OciStatement::type() const
{
    ub2 t = 0;
    check(m_connection->fn().AttrGet(m_stmt, OCI_HTYPE_STMT, &t, nullptr, OCI_ATTR_STMT_TYPE, m_connection->err()));
    return t;
}

void OciStatement::execute(ub4 iterations, ub4 mode)
{
    // Binds and defines must already be set; the result goes through check(), so a failure marks
    // the statement.
    check(m_connection->fn().StmtExecute(m_connection->svc(), m_stmt, m_connection->err(), iterations, 0, nullptr,
                                         nullptr, mode));
}

ub4 OciStatement::rowCount() const
{
    ub4 n = 0;
    // Gives the rows processed so far by the last execute or fetch.
    check(m_connection->fn().AttrGet(m_stmt, OCI_HTYPE_STMT, &n, nullptr, OCI_ATTR_ROW_COUNT, m_connection->err()));
    return n;
}

} // namespace veld::oracle
