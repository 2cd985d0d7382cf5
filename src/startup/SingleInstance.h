#pragma once
// One running copy of the program per program folder.

#include <QLockFile>
#include <QString>

#include <memory>

namespace veld
{

class SingleInstance
{
public:
    // `lockFolder` holds the lock file (a folder every copy can write).
    SingleInstance(const QString &programFolder, const QString &lockFolder);
    // True when this copy is the only one; the claim lasts as long as the object.
    bool claim();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace veld
