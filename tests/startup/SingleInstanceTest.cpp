/*
 * Checks that SingleInstance allows one successful claim per program folder, that a trailing slash
 * names the same folder, that another folder claims on its own, and that a claim ends with its
 * owner's scope.
 */
#include "startup/SingleInstance.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

using namespace veld;

TEST(SingleInstance, OneCopyPerProgramFolder)
{
    test::TestFolder locks;
    {
        SingleInstance first(QStringLiteral("/opt/veld"), locks.path());
        ASSERT_TRUE(first.claim());
        SingleInstance second(QStringLiteral("/opt/veld/"), locks.path());
        EXPECT_FALSE(second.claim());
        SingleInstance other(QStringLiteral("/opt/other"), locks.path());
        EXPECT_TRUE(other.claim());
    }
    SingleInstance again(QStringLiteral("/opt/veld"), locks.path());
    EXPECT_TRUE(again.claim()); // released when the first copy ended
}
