#pragma once
// The session factory of the program: the embedded engine for "embedded" and
// "embedded:PATH" host strings.

#include "startup/DatabaseSession.h"

#include <memory>

namespace veld
{
class Clock;
}

namespace veld::engine
{

// `programFolder` holds the sample database ("embedded"). The databases tell
// the time by `clock` (the system's when null), which must outlive them.
std::unique_ptr<SessionFactory> makeSessionFactory(const QString &programFolder, const Clock *clock = nullptr);

// Makes a new, empty database file at `path` whose first user `user` (with
// `password`) has the DBA role. Throws DbError when the file exists or cannot
// be written.
void createDatabase(const QString &path, const QString &user, const QString &password);

} // namespace veld::engine
