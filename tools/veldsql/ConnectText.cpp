/*
 * Splits veldsql's connection text into user, optional password and host, and creates a new
 * database only where no file exists yet.
 */
#include "ConnectText.h"

#include "engine/EngineSessionFactory.h"
#include "startup/DatabaseSession.h"

#include <QFileInfo>

namespace veld::veldsql
{

ConnectText parseConnectText(const QString &text)
{
    ConnectText c;
    QString who = text.trimmed();
    // The host is what follows the last "@": "scott/p@ss@db" takes "db" and leaves "scott/p@ss",
    // and an empty host after "@" keeps the default.
    const qsizetype at = who.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString host = who.mid(at + 1).trimmed();
        if (!host.isEmpty())
            c.host = host;
        who = who.left(at);
    }
    // The first "/" splits, so the password may hold more slashes, and "scott/" gives a present
    // but empty password.
    const qsizetype slash = who.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        c.user = who.left(slash).trimmed();
        c.password = who.mid(slash + 1);
    } else {
        c.user = who.trimmed();
    }
    return c;
}

bool createDatabase(const QString &path, const QString &user, const QString &password, QString *error,
                    engine::EngineSettings settings)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("veldsql: %1 already exists; a new database needs a new file").arg(path);
        return false;
    }
    try {
        engine::createDatabase(path, user, password, settings);
    } catch (const DbError &e) {
        *error = e.text();
        return false;
    }
    return true;
}

} // namespace veld::veldsql
