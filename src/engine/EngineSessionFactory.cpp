#include "engine/EngineSessionFactory.h"

#include "engine/session/Engine.h"
#include "engine/session/EngineSession.h"

namespace veld::engine
{
namespace
{

class EngineSessionFactory final : public SessionFactory
{
public:
    explicit EngineSessionFactory(QString programFolder) : m_folder(std::move(programFolder)) {}

    std::unique_ptr<Session> CreateSession(const QString &host) override
    {
        const QString h = host.trimmed();
        if (h.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0 ||
            h.startsWith(QLatin1String("embedded:"), Qt::CaseInsensitive))
            return makeEngineSession(m_folder);
        // Other hosts need the Oracle client, which is not installed.
        return nullptr;
    }

private:
    QString m_folder;
};

} // namespace

std::unique_ptr<SessionFactory> makeSessionFactory(const QString &programFolder)
{
    return std::make_unique<EngineSessionFactory>(programFolder);
}

void createDatabase(const QString &path, const QString &user, const QString &password)
{
    Engine::create(path, user.trimmed().toUpper(), password);
}

} // namespace veld::engine
