/*
 * Gives each test its own temporary folder, names files inside it and reads or writes their raw
 * bytes, with helpers for CP932 test data and for the path of a shared fixture file.
 */
#include "support/TestFolder.h"

#include "util/Cp932.h"

#include <QDir>
#include <QFile>

namespace veld::test
{

// QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder with its contents
// when destroyed.
TestFolder::TestFolder() : m_dir(QDir::tempPath() + QStringLiteral("/veld-test-XXXXXX")) {}

QString TestFolder::path() const
{
    return m_dir.path() + QDir::separator();
}

QString TestFolder::file(const QString &name) const
{
    return path() + name;
}

QByteArray TestFolder::read(const QString &name) const
{
    QFile f(file(name));
    // A missing or unreadable file reads as empty bytes.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TestFolder::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    // If the file cannot be opened, nothing is written and no error is reported.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray sjis(const QString &text)
{
    QByteArray out;
    cp932::encode(text, out);
    return out;
}

QString sharedFixture(const QString &relativePath)
{
    // The environment variable wins; otherwise the VELD_SHARED_DIR value that the build defines is
    // used.
    const QString shared = qEnvironmentVariable("VELD_SHARED_DIR", QStringLiteral(VELD_SHARED_DIR));
    return shared + QStringLiteral("/fixtures/") + relativePath;
}

} // namespace veld::test
