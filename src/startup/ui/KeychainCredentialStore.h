#pragma once
// Saved passwords in the desktop's credential store (Secret Service, Windows
// Credential Manager, macOS Keychain).

#include "startup/Passwords.h"

namespace veld
{

class KeychainCredentialStore final : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service);
    bool write(const QString &key, const QString &secret, QString &error) override;
    std::optional<QString> read(const QString &key, QString &error) override;
    bool remove(const QString &key, QString &error) override;

private:
    QString m_service;
};

} // namespace veld
