#pragma once
// Tables of statements that must fail: the error's text and the place in the
// statement it points at.

#include <QString>

#include <functional>

namespace veld::test
{

struct ErrorCase {
    const char *sql;
    const char *error;
    const char *at; // the (last) text the error points at; "" when it has no position, "$" for the end
};

// Where `c.at` stands in `c.sql`: -1 for "", the statement's length for "$",
// else the start of its last occurrence (-1, with a test failure, when the
// table names a text the statement lacks).
int ExpectedErrorPosition(const ErrorCase &c);

// Runs `statement`, which must throw DbError with the case's text and position.
void ExpectError(const ErrorCase &c, const std::function<void()> &statement);

} // namespace veld::test
