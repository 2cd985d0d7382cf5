#include "engine/session/Passwords.h"

#include "engine/session/Engine.h"
#include "startup/DatabaseSession.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace veld::engine;

namespace
{

struct KnownHash {
    const char *password;
    const char *stored;
};

class PasswordHash : public ::testing::TestWithParam<KnownHash>
{
};

// Published PBKDF2-HMAC-SHA256 results (salt "salt" = 73616c74): a stored hash
// made by any correct implementation verifies, and only with its password.
TEST_P(PasswordHash, VerifiesKnownAnswers)
{
    const QString password = QString::fromUtf8(GetParam().password);
    const QString stored = QString::fromLatin1(GetParam().stored);
    EXPECT_TRUE(verifyPassword(password, stored));
    EXPECT_FALSE(verifyPassword(password + u'x', stored));
    EXPECT_FALSE(verifyPassword(password.chopped(1), stored));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, PasswordHash,
    ::testing::Values(
        KnownHash{"password",
                  "pbkdf2-sha256$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        KnownHash{"password",
                  "pbkdf2-sha256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        KnownHash{"passwd",
                  "pbkdf2-sha256$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        KnownHash{"日本語",
                  "pbkdf2-sha256$2$73616c74$66abecbe19c77e4aaf79fb9a45f74fa91265baf8a4252707ba7b51b4cd5f9add"}));

TEST(PasswordHashes, AreSaltedAndNeverHoldTheText)
{
    const QString a = hashPassword(QStringLiteral("tiger"), 10);
    const QString b = hashPassword(QStringLiteral("tiger"), 10);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QLatin1String("tiger")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("tiger"), a));
    EXPECT_TRUE(verifyPassword(QStringLiteral("tiger"), b));
    for (const char *bad : {"", "plain", "pbkdf2-sha256$0$73616c74$00", "md5$1$73616c74$00"})
        EXPECT_FALSE(verifyPassword(QStringLiteral("tiger"), QString::fromLatin1(bad))) << bad;
}

// The permission bits of a file, -1 when it is missing.
int fileMode(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The one text column of `sql` on the file at `path`, read past the engine.
QString storedText(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    QString text;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return text;
}

// At the engine's real strength: a new database hashes with 600,000
// iterations and is readable by its owner only; a hash of the older 4,096
// iterations still logs on and is made again at that logon.
TEST(PasswordHashes, NewDatabaseUsesTodaysIterationsAndUpgradesOlderHashes)
{
    veld::test::TestFolder folder;
    const QString path = folder.file(QStringLiteral("real.db"));
    Engine::create(path, QStringLiteral("OWNER"), QStringLiteral("Secret_1"));
    EXPECT_EQ(fileMode(path), 0600);
    const char *const read = "SELECT password FROM veld_users WHERE username = 'OWNER'";
    EXPECT_EQ(passwordIterations(storedText(path, read)), 600000);

    const QString old = hashPassword(QStringLiteral("Secret_1"), 4096);
    storedText(
        path,
        QStringLiteral("UPDATE veld_users SET password = '%1' WHERE username = 'OWNER'").arg(old).toUtf8().constData());
    ASSERT_EQ(storedText(path, read), old);
    EXPECT_THROW(Engine::open(path, QStringLiteral("owner"), QStringLiteral("wrong")), veld::DbError);
    EXPECT_EQ(storedText(path, read), old) << "a failed logon changes nothing";
    {
        auto engine = Engine::open(path, QStringLiteral("owner"), QStringLiteral("Secret_1"));
        EXPECT_EQ(fileMode(path + QStringLiteral("-wal")), 0600);
    }
    const QString upgraded = storedText(path, read);
    EXPECT_EQ(passwordIterations(upgraded), 600000);
    EXPECT_TRUE(verifyPassword(QStringLiteral("Secret_1"), upgraded));
}

} // namespace
