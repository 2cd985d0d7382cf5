#pragma once
// The two ways to the embedded engine's database, for tests that check the
// same results on both: the engine's own driver, and the Oracle driver over
// the stand-in client library (which answers from the same engine).

#include "standin/StandInControl.h"
#include "startup/DatabaseSession.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

namespace veld::test
{

enum class DriverPath { Embedded, Oci };

std::string driverPathName(const ::testing::TestParamInfo<DriverPath> &info);

// The folder of the stand-in client library.
QString standInFolder();

struct DriverConnection {
    std::unique_ptr<SessionFactory> factory; // the program's factory
    QString host;                            // the host string the user would type
};

// Reaches `databaseFile`, or with an empty one the sample database in
// `programFolder` (made from veld_sample.sql there when missing).
DriverConnection driverConnection(DriverPath path, const QString &programFolder, const QString &databaseFile);

// The stand-in's test controls, from the loaded library.
class StandIn
{
public:
    StandIn();
    VeldStandInCounters counters() const;
    void reset() const;
    void loseConnection(int fetchCalls) const;
    void failNextLogon(int number) const;
    void nextErrorPosition(int characters) const;
    // Columns named `name` are described as `type` (0: as the engine says),
    // with this character set form and type name, until the next reset.
    void describeColumn(const char *name, int type, int charsetForm = 1, const char *typeName = "") const;

private:
    VeldStandInCounters_t m_counters = nullptr;
    VeldStandInReset_t m_reset = nullptr;
    VeldStandInLoseConnection_t m_lose = nullptr;
    VeldStandInFailNextLogon_t m_failLogon = nullptr;
    VeldStandInNextErrorPosition_t m_position = nullptr;
    VeldStandInDescribeColumn_t m_describe = nullptr;
};

} // namespace veld::test
