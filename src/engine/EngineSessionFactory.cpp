/*
 * Builds the program's SessionFactory, which opens embedded-engine sessions using the program
 * folder and the engine settings. It also creates new database files with the configured password
 * iterations and clock.
 */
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
    EngineSessionFactory(QString programFolder, EngineSettings settings)
        : m_folder(std::move(programFolder)), m_settings(settings)
    {
    }

    std::unique_ptr<Session> CreateSession(const QString &host) override
    {
        // Host matching ignores surrounding blanks and case, so " Embedded:x " counts as embedded.
        const QString h = host.trimmed();
        if (h.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0 ||
            h.startsWith(QLatin1String("embedded:"), Qt::CaseInsensitive))
            return makeEngineSession(m_folder, m_settings.passwordIterations, m_settings.clock);
        // Other hosts need the Oracle client, which is not installed.
        return nullptr;
    }

private:
    QString m_folder;
    EngineSettings m_settings;
};

} // namespace

// The default iteration count must equal kPasswordIterations, or the build fails.
static_assert(EngineSettings{}.passwordIterations == kPasswordIterations);

std::unique_ptr<SessionFactory> makeSessionFactory(const QString &programFolder, EngineSettings settings)
{
    return std::make_unique<EngineSessionFactory>(programFolder, settings);
}

void createDatabase(const QString &path, const QString &user, const QString &password, EngineSettings settings)
{
    // The first user's name is trimmed and upper-cased before the database is made, so "scott "
    // becomes SCOTT.
    Engine::create(path, user.trimmed().toUpper(), password, settings.passwordIterations, settings.clock);
}

} // namespace veld::engine
