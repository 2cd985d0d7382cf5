#pragma once
// What a test needs from the machine (a tool, a fixture). Outside CI a test
// whose needs are not met skips, saying why; under CI (the environment
// variable CI set) it fails with the same reason, so a run that lacks what it
// should have never passes by skipping.

#include <gtest/gtest.h>

#include <QString>

namespace veld::test
{

// Whether the run is under CI: CI is set to anything but "" or "false".
bool underCi();

// Fails the running test, GoogleTest or Qt Test (once per Qt Test function),
// from anywhere, a destructor included; outside a test it ends the program.
void failRunningTest(const QByteArray &text);

} // namespace veld::test

// In a GoogleTest body or SetUp: unless `condition` holds, skips (outside CI)
// or fails (under CI), streaming `reason` after it, and returns.
#define VELD_REQUIRE(condition, reason)                                                                                \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            if (::veld::test::underCi())                                                                               \
                GTEST_FAIL() << "CI is set and a test cannot run: " << reason;                                         \
            GTEST_SKIP() << reason;                                                                                    \
        }                                                                                                              \
    } while (false)
