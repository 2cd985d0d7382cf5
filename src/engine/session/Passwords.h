#pragma once
// Salted password hashes (PBKDF2-HMAC-SHA256), stored as
// "pbkdf2-sha256$ITERATIONS$SALT_HEX$HASH_HEX"; passwords never stored in clear.
// The iteration count goes with each hash, so that hashes made with fewer
// iterations (4,096 before) still verify and can be made again with more.

#include <QString>

namespace veld::engine
{

QString hashPassword(const QString &password, int iterations);
bool verifyPassword(const QString &password, const QString &stored);
// The iteration count `stored` was made with; 0 when it is not a hash of ours.
int passwordIterations(const QString &stored);

} // namespace veld::engine
