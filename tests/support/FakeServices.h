#pragma once
// Stand-ins for the desktop services and the session factory, and an
// application state wired to them over a temporary program folder.

#include "startup/AppState.h"
#include "startup/Passwords.h"
#include "support/FakeDatabase.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFolder.h"
#include "util/Prompts.h"

#include <QMap>

#include <functional>

namespace veld::test
{

class FixedClock final : public Clock
{
public:
    QDateTime time = QDateTime(QDate(2010, 6, 28), QTime(9, 5, 7));
    QDateTime now() const override { return time; }
};

// Sets the time zone (TZ) for its lifetime and restores the one before, or
// its absence, however the scope ends.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

class MemoryClipboard final : public Clipboard
{
public:
    QString content;
    void setText(const QString &text) override { content = text; }
    QString text() const override { return content; }
};

class RecordingLauncher final : public DesktopLauncher
{
public:
    QStringList opened;
    bool openFile(const QString &path) override
    {
        opened << path;
        return true;
    }
};

class MemoryCredentialStore final : public CredentialStore
{
public:
    bool reachable = true;
    QMap<QString, QString> secrets;
    bool write(const QString &key, const QString &secret, QString &error) override;
    std::optional<QString> read(const QString &key, QString &error) override;
    bool remove(const QString &key, QString &error) override;
};

// Sessions for the host "fake" accept the user SCOTT with the password TIGER
// (any case of the user) and open a strict FakeDatabase; other hosts have no
// client.
class FakeSessionFactory final : public SessionFactory
{
public:
    // Called with each database opened, so a test can script it.
    std::function<void(FakeDatabase &)> onOpen;
    std::unique_ptr<Session> CreateSession(const QString &host) override;
};

// A complete application state over a temporary program folder.
struct TestApp {
    TestApp();
    TestFolder folder;
    ScriptedPrompts prompts;
    FixedClock clock;
    MemoryClipboard clipboard;
    RecordingLauncher launcher;
    FakeSessionFactory sessions;
    MemoryCredentialStore credentials;
    AppState state;
    // Connects state.db to a new FakeDatabase and returns it.
    FakeDatabase &connectFake(const QString &label = QStringLiteral("scott@fake"));
};

} // namespace veld::test
