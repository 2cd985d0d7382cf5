#include "startup/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>

namespace veld
{

SingleInstance::SingleInstance(const QString &programFolder, const QString &lockFolder)
{
    const QByteArray id =
        QCryptographicHash::hash(QDir(programFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    m_lock = std::make_unique<QLockFile>(
        QDir(lockFolder).filePath(QStringLiteral("veld_o-%1.lock").arg(QString::fromLatin1(id))));
    m_lock->setStaleLockTime(0); // a lock left by a crashed copy is recognised by its dead process id
}

bool SingleInstance::claim()
{
    return m_lock->tryLock(0);
}

} // namespace veld
