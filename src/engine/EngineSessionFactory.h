#pragma once
// The session factory of the program: the embedded engine for "embedded" and
// "embedded:PATH" host strings.

#include "startup/DatabaseSession.h"

#include <memory>

namespace veld::engine
{

// `programFolder` holds the sample database ("embedded").
std::unique_ptr<SessionFactory> makeSessionFactory(const QString &programFolder);

} // namespace veld::engine
