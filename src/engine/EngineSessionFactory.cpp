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
    EngineSessionFactory(QString programFolder, const Clock *clock) : m_folder(std::move(programFolder)), m_clock(clock)
    {
    }

    std::unique_ptr<Session> CreateSession(const QString &host) override
    {
        const QString h = host.trimmed();
        if (h.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0 ||
            h.startsWith(QLatin1String("embedded:"), Qt::CaseInsensitive))
            return makeEngineSession(m_folder, m_clock);
        // Other hosts need the Oracle client, which is not installed.
        return nullptr;
    }

private:
    QString m_folder;
    const Clock *m_clock;
};

} // namespace

std::unique_ptr<SessionFactory> makeSessionFactory(const QString &programFolder, const Clock *clock)
{
    return std::make_unique<EngineSessionFactory>(programFolder, clock);
}

void createDatabase(const QString &path, const QString &user, const QString &password)
{
    Engine::create(path, user.trimmed().toUpper(), password);
}

} // namespace veld::engine
