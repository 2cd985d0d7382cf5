#pragma once
// The engine's settings for tests about something other than passwords.
// Hashing a password at the engine's full strength (600,000 iterations) costs
// most of a second per logon and several under the sanitizers; the tests of
// password hashing keep the real count.

#include "engine/EngineSessionFactory.h"

namespace veld::test
{

inline constexpr engine::EngineSettings kQuickPasswords{1000};

} // namespace veld::test
