/*
 * Routes each session request by its host string: embedded hosts go to the engine's factory passed
 * in, and every other host goes to a session built on one Oracle client library that is loaded on
 * first need and then shared by later sessions.
 */
#include "oracle/OracleSessionFactory.h"

#include "oracle/OciLibrary.h"
#include "oracle/OciSession.h"

namespace veld::oracle
{
namespace
{

class OracleSessionFactory final : public SessionFactory
{
public:
    OracleSessionFactory(std::unique_ptr<SessionFactory> embedded, std::function<QString()> libraryFolder)
        : m_embedded(std::move(embedded)), m_libraryFolder(std::move(libraryFolder))
    {
    }

    std::unique_ptr<Session> CreateSession(const QString &host) override
    {
        // With no embedded factory given, an embedded host yields no session at all.
        if (isEmbeddedHost(host))
            return m_embedded ? m_embedded->CreateSession(host) : nullptr;
        QString error;
        // A failed load leaves m_library empty, so the next Oracle session tries again with the
        // folder as the options give it then; the error text still travels to makeOciSession.
        if (!m_library)
            m_library = OciLibrary::load(m_libraryFolder ? m_libraryFolder() : QString(), &error);
        return makeOciSession(m_library, error);
    }

private:
    std::unique_ptr<SessionFactory> m_embedded;
    std::function<QString()> m_libraryFolder;
    std::shared_ptr<const OciLibrary> m_library;
};

} // namespace

bool isEmbeddedHost(const QString &host)
{
    const QString h = host.trimmed();
    return h.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0 ||
           h.startsWith(QLatin1String("embedded:"), Qt::CaseInsensitive);
}

std::unique_ptr<SessionFactory> makeSessionFactory(std::unique_ptr<SessionFactory> embedded,
                                                   std::function<QString()> libraryFolder)
{
    return std::make_unique<OracleSessionFactory>(std::move(embedded), std::move(libraryFolder));
}

} // namespace veld::oracle
