/*
 * Test doubles for the desktop services and the database client, and TestApp, which wires them
 * into an AppState over a temporary folder. Sessions from FakeSessionFactory check one fixed
 * logon, open a strict FakeDatabase and pass it to the test's onOpen hook for scripting. The
 * credential store keeps secrets in a map and can be made unreachable. ScopedTimeZone swaps TZ for
 * its lifetime.
 */
#include "support/FakeServices.h"

#include <ctime>

namespace veld::test
{

// Records both whether TZ was set and its value, so the destructor can tell an empty TZ from an
// absent one; tzset makes the C library re-read TZ.
ScopedTimeZone::ScopedTimeZone(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_had)
        qputenv("TZ", m_before);
    else
        qunsetenv("TZ");
    tzset();
}

namespace
{

class FakeSession final : public Session
{
public:
    explicit FakeSession(FakeSessionFactory &factory) : m_factory(factory) {}
    std::unique_ptr<Database> DbOpenDatabase(const QString &, const QString &userSlashPassword, int) override
    {
        // Splits at the first slash: "scott/ti/ger" gives user "scott" and password "ti/ger".
        const QString user = userSlashPassword.section(u'/', 0, 0);
        const QString password = userSlashPassword.section(u'/', 1);
        // The user is trimmed and upper-cased but the password is compared exactly: " scott /TIGER
        // logs on, scott/tiger does not.
        if (user.trimmed().toUpper() != QLatin1String("SCOTT") || password != QLatin1String("TIGER")) {
            m_err = 1017;
            m_errText = QStringLiteral("ORA-01017: invalid username/password; logon denied");
            throw DbError(m_err, m_errText);
        }
        auto db = std::make_unique<FakeDatabase>();
        db->strict(); // what the screens send on their own is declared by the test
        // The hook runs after strict(), so the test's declared statements apply to the strict
        // database.
        if (m_factory.onOpen)
            m_factory.onOpen(*db);
        return db;
    }
    QString OipVersionNumber() const override { return QStringLiteral("fake 1.0"); }
    int LastServerErr() const override { return m_err; }
    QString LastServerErrText() const override { return m_errText; }
    void LastServerErrReset() override
    {
        m_err = 0;
        m_errText.clear();
    }

private:
    FakeSessionFactory &m_factory;
    int m_err = 0;
    QString m_errText;
};

} // namespace

bool MemoryCredentialStore::write(const QString &key, const QString &secret, QString &error)
{
    if (!reachable) {
        error = QStringLiteral("The credential store is not available");
        return false;
    }
    secrets[key] = secret;
    return true;
}

std::optional<QString> MemoryCredentialStore::read(const QString &key, QString &error)
{
    // A missing key and an unreachable store report the same error.
    if (!reachable || !secrets.contains(key)) {
        error = QStringLiteral("Entry not found");
        return std::nullopt;
    }
    return secrets.value(key);
}

bool MemoryCredentialStore::remove(const QString &key, QString &error)
{
    if (!reachable) {
        error = QStringLiteral("The credential store is not available");
        return false;
    }
    // Removing a key that is not there still succeeds.
    secrets.remove(key);
    return true;
}

std::unique_ptr<Session> FakeSessionFactory::CreateSession(const QString &host)
{
    if (host != QLatin1String("fake"))
        return nullptr;
    return std::make_unique<FakeSession>(*this);
}

TestApp::TestApp()
{
    state.startup = MakeStartupGlobals(folder.path());
    // state holds the addresses of this TestApp's members, so they are valid only as long as this
    // TestApp lives.
    state.services = {&prompts, &clock, &clipboard, &launcher, &sessions, &credentials};
    LoadOptionFlags(state);
}

FakeDatabase &TestApp::connectFake(const QString &label)
{
    // Unlike databases opened through FakeSessionFactory, this one is not strict unless the test
    // calls strict() on it.
    auto db = std::make_unique<FakeDatabase>();
    FakeDatabase &ref = *db;
    state.db.database = std::move(db);
    state.connection.ConnectionLabel = label;
    // For the default label "scott@fake" the user is "SCOTT".
    state.connection.LoginUser = label.section(u'@', 0, 0).toUpper();
    return ref;
}

} // namespace veld::test
