#include "engine/session/Passwords.h"

#include <gtest/gtest.h>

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
    const QString a = hashPassword(QStringLiteral("tiger"));
    const QString b = hashPassword(QStringLiteral("tiger"));
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QLatin1String("tiger")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("tiger"), a));
    EXPECT_TRUE(verifyPassword(QStringLiteral("tiger"), b));
    for (const char *bad : {"", "plain", "pbkdf2-sha256$0$73616c74$00", "md5$1$73616c74$00"})
        EXPECT_FALSE(verifyPassword(QStringLiteral("tiger"), QString::fromLatin1(bad))) << bad;
}

} // namespace
