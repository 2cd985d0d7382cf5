#pragma once
// The session factory of the program: the embedded engine for "embedded" and
// "embedded:PATH" host strings.

#include "startup/DatabaseSession.h"

#include <memory>

namespace veld::engine
{

// `programFolder` holds the sample database ("embedded").
std::unique_ptr<SessionFactory> makeSessionFactory(const QString &programFolder);

// Makes a new, empty database file at `path` whose first user `user` (with
// `password`) has the DBA role. Throws DbError when the file exists or cannot
// be written.
void createDatabase(const QString &path, const QString &user, const QString &password);

} // namespace veld::engine
