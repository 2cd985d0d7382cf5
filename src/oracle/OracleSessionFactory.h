#pragma once
// The program's session factory: host strings "embedded" and "embedded:PATH"
// go to the embedded engine, every other host string (a TNS alias, EZConnect
// "//host:port/service" or "host:port/service", a full descriptor) to the
// Oracle client library.

#include "startup/DatabaseSession.h"

#include <functional>
#include <memory>

namespace veld::oracle
{

bool isEmbeddedHost(const QString &host);

// `embedded` makes the engine's sessions. `libraryFolder` gives the client
// library folder set in the options at the moment a session is made (empty
// for the usual search). The library is loaded by the first Oracle session
// and kept; while it cannot be loaded, each new session tries again and
// carries the reason as its LastServerErr.
std::unique_ptr<SessionFactory> makeSessionFactory(std::unique_ptr<SessionFactory> embedded,
                                                   std::function<QString()> libraryFolder);

} // namespace veld::oracle
