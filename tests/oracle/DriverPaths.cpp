/*
 * Builds the session factory and host string that tests log on with for either DriverPath, and
 * wraps the control functions exported by the library in standInFolder(). driverConnection always
 * stacks the Oracle factory on top of the engine factory. On the Oci path the database location
 * goes through the process environment, not through the host string. StandIn loads that library by
 * path and resolves six entry points. Each wrapper does nothing when its symbol was not found.
 */
#include "DriverPaths.h"

#include "engine/EngineSessionFactory.h"
#include "oracle/OracleSessionFactory.h"
#include "support/QuickPasswords.h"

#include <QDir>
#include <QLibrary>

namespace veld::test
{

std::string driverPathName(const ::testing::TestParamInfo<DriverPath> &info)
{
    // Becomes the suffix of each parameterized test name; any value other than Embedded is named
    // Oci.
    return info.param == DriverPath::Embedded ? "Embedded" : "Oci";
}

QString standInFolder()
{
    // VELD_STANDIN_DIR is a compile-time macro, so the folder is fixed when the tests are built.
    return QStringLiteral(VELD_STANDIN_DIR);
}

DriverConnection driverConnection(DriverPath path, const QString &programFolder, const QString &databaseFile)
{
    DriverConnection c;
    // The lambda tells the Oracle factory where to look for its client library; here it is always
    // standInFolder().
    c.factory = oracle::makeSessionFactory(engine::makeSessionFactory(programFolder, veld::test::kQuickPasswords),
                                           [] { return standInFolder(); });
    if (path == DriverPath::Embedded) {
        // For example, an empty file gives "embedded" and "/tmp/a/test.db" gives
        // "embedded:/tmp/a/test.db".
        c.host = databaseFile.isEmpty() ? QStringLiteral("embedded") : QStringLiteral("embedded:") + databaseFile;
    } else {
        // The variable is process-wide, so each Oci call overwrites the previous one. An empty
        // databaseFile falls back to programFolder.
        qputenv("VELD_STANDIN_DB", (databaseFile.isEmpty() ? programFolder : databaseFile).toLocal8Bit());
        c.host = QStringLiteral("//localhost:1521/FREEPDB1");
    }
    return c;
}

StandIn::StandIn()
{
    // QLibrary leaves the library loaded when this local object is destroyed, so the resolved
    // pointers stay usable.
    QLibrary lib(QDir(standInFolder()).filePath(QStringLiteral("libclntsh.so")));
    // The failure is recorded but construction goes on; resolve then yields null and every wrapper
    // becomes a no-op.
    if (!lib.load())
        ADD_FAILURE() << "the stand-in client library does not load: " << lib.errorString().toStdString();
    m_counters = reinterpret_cast<VeldStandInCounters_t>(lib.resolve("veld_standin_counters"));
    m_reset = reinterpret_cast<VeldStandInReset_t>(lib.resolve("veld_standin_reset"));
    m_lose = reinterpret_cast<VeldStandInLoseConnection_t>(lib.resolve("veld_standin_lose_connection"));
    m_failLogon = reinterpret_cast<VeldStandInFailNextLogon_t>(lib.resolve("veld_standin_fail_next_logon"));
    m_position = reinterpret_cast<VeldStandInNextErrorPosition_t>(lib.resolve("veld_standin_next_error_position"));
    m_describe = reinterpret_cast<VeldStandInDescribeColumn_t>(lib.resolve("veld_standin_describe_column"));
    if (!m_counters || !m_reset || !m_lose || !m_failLogon || !m_position || !m_describe)
        ADD_FAILURE() << "the stand-in lacks its test controls";
}

VeldStandInCounters StandIn::counters() const
{
    // Value-initialised so that every counter reads zero when the symbol is missing.
    VeldStandInCounters c{};
    if (m_counters)
        m_counters(&c);
    return c;
}

void StandIn::reset() const
{
    if (m_reset)
        m_reset();
}

void StandIn::loseConnection(int fetchCalls) const
{
    if (m_lose)
        m_lose(fetchCalls);
}

void StandIn::failNextLogon(int number) const
{
    if (m_failLogon)
        m_failLogon(number);
}

void StandIn::describeColumn(const char *name, int type, int charsetForm, const char *typeName) const
{
    if (m_describe)
        m_describe(name, type, charsetForm, typeName);
}

void StandIn::nextErrorPosition(int characters) const
{
    if (m_position)
        m_position(characters);
}

} // namespace veld::test
