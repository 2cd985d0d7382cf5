#pragma once
// The driver for real Oracle servers: session, database, dynaset and fields
// over the Oracle Call Interface of the client library.

#include "startup/DatabaseSession.h"

#include <memory>

namespace veld::oracle
{

class OciLibrary;

// A session over `library`. With no library (it could not be loaded) the
// session records `loadError` (number kClientError) as its LastServerErr at once, and DbOpenDatabase
// fails with it.
std::unique_ptr<Session> makeOciSession(std::shared_ptr<const OciLibrary> library, const QString &loadError);

} // namespace veld::oracle
