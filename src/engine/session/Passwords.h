#pragma once
// Salted password hashes (PBKDF2-HMAC-SHA256), stored as
// "pbkdf2-sha256$ITERATIONS$SALT_HEX$HASH_HEX"; passwords never stored in clear.

#include <QString>

namespace veld::engine
{

QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &stored);

} // namespace veld::engine
