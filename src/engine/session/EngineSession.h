#pragma once
// The embedded engine behind the client interface: session, database,
// dynaset and fields as the program calls them.

#include "startup/DatabaseSession.h"

namespace veld
{
class Clock;
}

namespace veld::engine
{

// A session for host strings "embedded" (the sample database in
// `programFolder`, made on first use with `passwordIterations`) and
// "embedded:PATH". Its databases tell the time by `clock` (the system's when
// null), which must outlive them.
std::unique_ptr<Session> makeEngineSession(const QString &programFolder, int passwordIterations,
                                           const Clock *clock = nullptr);

// The sample database file and the script it is made from, in the program folder.
QString sampleDatabasePath(const QString &programFolder);
QString sampleScriptPath(const QString &programFolder);

} // namespace veld::engine
