#pragma once
// A temporary program folder for one test, removed afterwards, and helpers
// for the raw bytes of files.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace veld::test
{

class TestFolder
{
public:
    TestFolder();
    // The folder path with a trailing separator, as the program folder is kept.
    QString path() const;
    QString file(const QString &name) const;
    QByteArray read(const QString &name) const;
    void write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};

// The text as CP932 bytes (test data only; the text must be encodable).
QByteArray sjis(const QString &text);

// A file of the third-party fixtures shared with the project: in the
// "fixtures" folder of VELD_SHARED_DIR (the environment's, else the folder
// "shared" beside the source tree).
QString sharedFixture(const QString &relativePath);

} // namespace veld::test
