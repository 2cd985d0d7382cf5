#include "engine/EngineSessionFactory.h"

namespace veld::engine
{
namespace
{

class PendingFactory final : public SessionFactory
{
public:
    std::unique_ptr<Session> CreateSession(const QString &) override { return nullptr; }
};

} // namespace

std::unique_ptr<SessionFactory> makeSessionFactory(const QString &)
{
    return std::make_unique<PendingFactory>();
}

} // namespace veld::engine
