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

// What the engine does when it makes a database.
struct EngineSettings {
    // PBKDF2-SHA256 iterations of the password hashes of a new database (kept
    // in it for the users made later). Only tests about something else lower it.
    int passwordIterations = 600000;
    // The databases tell the time by `clock` (the system's when null), which
    // must outlive them.
    const Clock *clock = nullptr;
};

// `programFolder` holds the sample database ("embedded").
std::unique_ptr<SessionFactory> makeSessionFactory(const QString &programFolder, EngineSettings settings = {});

// Makes a new, empty database file at `path`, readable by its owner only,
// whose first user `user` (with `password`) has the DBA role. Throws DbError
// when the file exists or cannot be written.
void createDatabase(const QString &path, const QString &user, const QString &password, EngineSettings settings = {});

} // namespace veld::engine
