/*
 * Derives password keys with PBKDF2 over HMAC-SHA256, one 32-byte key per password. hashPassword
 * draws a random 16-byte salt and writes the iteration count, salt and key into one string.
 * verifyPassword and passwordIterations split that string on '$' and read the same four fields
 * back. verifyPassword then runs pbkdf2 again with the stored salt and count and compares the keys
 * byte by byte.
 */
#include "engine/session/Passwords.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace veld::engine
{
namespace
{

constexpr int kKeyBytes = 32;

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray key;
    // Each block is HMAC(password, salt + 4-byte big-endian block number), so block 1 appends the
    // bytes 00 00 00 01; one SHA-256 block already fills kKeyBytes, so the loop runs once.
    for (quint32 block = 1; key.size() < kKeyBytes; ++block) {
        QByteArray index(4, '\0');
        index[0] = char(block >> 24);
        index[1] = char(block >> 16);
        index[2] = char(block >> 8);
        index[3] = char(block);
        QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
        mac.addData(salt);
        mac.addData(index);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Each further round takes the MAC of the previous U and XORs it into T; with one
        // iteration T is just the first U.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        key += t;
    }
    return key.left(kKeyBytes);
}

} // namespace

QString hashPassword(const QString &password, int iterations)
{
    // Counts below 1 are stored as 1, so hashPassword(p, 0) writes "$1$" and verifyPassword still
    // accepts it.
    const int rounds = qMax(1, iterations);
    QByteArray salt(16, '\0');
    for (auto &b : salt)
        b = char(QRandomGenerator::system()->bounded(256));
    QByteArray hash = pbkdf2(password.toUtf8(), salt, rounds);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

int passwordIterations(const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return 0;
    // A count that is not a number converts to 0, and a negative one is clamped to 0.
    return qMax(0, parts[1].toInt());
}

bool verifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    int iterations = parts[1].toInt();
    if (iterations <= 0)
        return false;
    QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    QByteArray actual = pbkdf2(password.toUtf8(), salt, iterations);
    // Constant-time comparison.
    if (actual.size() != expected.size())
        return false;
    // ORing the XOR of every byte pair visits all bytes whatever they hold; any differing byte
    // leaves diff nonzero.
    int diff = 0;
    for (int i = 0; i < actual.size(); ++i)
        diff |= actual[i] ^ expected[i];
    return diff == 0;
}

} // namespace veld::engine
