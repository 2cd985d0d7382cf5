/*
 * Checks statements that must fail against a table of error cases: ExpectError runs the statement
 * and compares the DbError it throws with the case's text and with the position
 * ExpectedErrorPosition derives from the case's marker.
 */
#include "support/ErrorCases.h"

#include "startup/DatabaseSession.h"

#include <gtest/gtest.h>

namespace veld::test
{

int ExpectedErrorPosition(const ErrorCase &c)
{
    const QString sql = QString::fromUtf8(c.sql);
    const QString at = QString::fromUtf8(c.at);
    if (at.isEmpty())
        return -1;
    if (at == QLatin1String("$"))
        return int(sql.size());
    // Uses the last occurrence: for sql "SELECT a, a FROM t" and at "a", the expected position is
    // 10, not 7.
    const int position = int(sql.lastIndexOf(at));
    if (position < 0)
        ADD_FAILURE() << "\"" << c.at << "\" is not in " << c.sql;
    return position;
}

void ExpectError(const ErrorCase &c, const std::function<void()> &statement)
{
    try {
        statement();
        ADD_FAILURE() << "no error: " << c.sql;
    } catch (const DbError &e) {
        EXPECT_EQ(e.text().toStdString(), std::string(c.error)) << c.sql;
        EXPECT_EQ(e.position(), ExpectedErrorPosition(c)) << c.sql;
    }
}

} // namespace veld::test
