#include "startup/ui/KeychainCredentialStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace veld
{
namespace
{

// Runs a keychain job to its end; the jobs report asynchronously. Clicks and
// keys wait until it has ended (they are delivered afterwards), so no second
// look-up or edit can start while one is waiting on the store.
bool runJob(QKeychain::Job &job, QString &error)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() != QKeychain::NoError) {
        error = job.errorString();
        return false;
    }
    return true;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

bool KeychainCredentialStore::write(const QString &key, const QString &secret, QString &error)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job, error);
}

std::optional<QString> KeychainCredentialStore::read(const QString &key, QString &error)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    if (!runJob(job, error))
        return std::nullopt;
    return job.textData();
}

bool KeychainCredentialStore::remove(const QString &key, QString &error)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    return runJob(job, error);
}

} // namespace veld
