/*
 * Converts between passwords and the older form of slash-joined code units, and builds and reads
 * the "keychain:" marker that a Pass value holds in place of a password.
 */
#include "startup/Passwords.h"

#include <QStringList>
#include <QUuid>

namespace veld
{
namespace
{
const QString kMarkerPrefix = QStringLiteral("keychain:");
}

QString EncodePassword(const QString &password)
{
    QStringList codes;
    codes.reserve(password.size());
    for (QChar c : password)
        codes << QString::number(static_cast<qint16>(c.unicode()));
    return codes.join(u'/');
}

QString DecodePassword(const QString &encoded)
{
    // A marker value is not a code list, so it decodes to "" rather than to junk.
    if (encoded.isEmpty() || encoded.startsWith(kMarkerPrefix))
        return {};
    QString out;
    for (const QString &part : encoded.split(u'/')) {
        bool ok = false;
        int code = part.toInt(&ok);
        if (!ok || code < -32768 || code > 65535)
            return {};
        // Negatives get 65536 added back: -32768 gives 0x8000, matching the encoder.
        out.append(QChar(char16_t(code < 0 ? code + 65536 : code)));
    }
    return out;
}

QString credentialMarker(const QString &key)
{
    return kMarkerPrefix + key;
}

QString credentialKeyOf(const QString &passValue)
{
    return passValue.startsWith(kMarkerPrefix) ? passValue.mid(kMarkerPrefix.size()) : QString();
}

QString newCredentialKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace veld
