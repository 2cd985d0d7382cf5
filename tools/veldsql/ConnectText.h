#pragma once
// The connection text of veldsql and CONNECT, and database creation.

#include "engine/EngineSessionFactory.h"
#include <QString>

#include <optional>

namespace veld::veldsql
{

struct ConnectText {
    QString user;
    std::optional<QString> password; // absent when no "/" was given
    QString host = QStringLiteral("embedded");
};

// "USER[/PASSWORD][@HOST]": the host follows the last "@", so a password may
// hold "@" when a host is given.
ConnectText parseConnectText(const QString &text);

// Makes a new empty database file at `path` whose first user has the DBA
// role; false with `error` set when the file exists or cannot be made.
bool createDatabase(const QString &path, const QString &user, const QString &password, QString *error,
                    engine::EngineSettings settings = {});

} // namespace veld::veldsql
