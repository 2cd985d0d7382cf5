#pragma once
// Saved passwords. A profile's Pass key never holds a password: with the
// password saved it holds a marker naming the entry of the desktop's credential
// store that keeps it. The older encoded form (character codes joined by "/"),
// which anyone opening the file could read back, is still understood when
// found in an existing file, and is replaced the next time the profile is saved.

#include <QString>

#include <optional>

namespace veld
{

// Each UTF-16 code unit as a signed 16-bit decimal number, joined by "/";
// "abc" -> "97/98/99". An empty password gives "".
QString EncodePassword(const QString &password);
// Accepts negative numbers (plus 65536); "" for empty input or any part that
// is not a number in range.
QString DecodePassword(const QString &encoded);

class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    // Each returns false (with a message in `error`) when the store cannot be reached.
    virtual bool write(const QString &key, const QString &secret, QString &error) = 0;
    virtual std::optional<QString> read(const QString &key, QString &error) = 0;
    virtual bool remove(const QString &key, QString &error) = 0;
};

// The Pass value that names a credential-store entry.
QString credentialMarker(const QString &key);
// The entry named by a Pass value, or "" when it is not a marker.
QString credentialKeyOf(const QString &passValue);
QString newCredentialKey();

} // namespace veld
