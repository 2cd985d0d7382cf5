#pragma once
// A result set over an OCI statement: columns described once, rows fetched in
// arrays into buffers defined once, values decoded when they are asked for.

#include "oracle/OciConnection.h"
#include "startup/DatabaseSession.h"

#include <functional>

namespace veld::oracle
{

// `record` is called with every error before it is thrown (the database's
// LastServerErr).
std::unique_ptr<Dynaset> openOciDynaset(std::shared_ptr<OciConnection> connection, const QString &sql,
                                        std::function<void(const DbError &)> record);

} // namespace veld::oracle
