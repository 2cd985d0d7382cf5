#pragma once
// The embedded engine behind the client interface: session, database,
// dynaset and fields as the program calls them.

#include "startup/DatabaseSession.h"

namespace veld::engine
{

// A session for host strings "embedded" (the sample database in
// `programFolder`, made on first use with `passwordIterations`) and "embedded:PATH".
std::unique_ptr<Session> makeEngineSession(const QString &programFolder, int passwordIterations);

// The sample database file and the script it is made from, in the program folder.
QString sampleDatabasePath(const QString &programFolder);
QString sampleScriptPath(const QString &programFolder);

} // namespace veld::engine
