/*
 * Checks how the Value type renders numbers, doubles, integers and dates as text, and a
 * DatabaseSession driven by a fake database. The first test also fixes which inputs give null. The
 * second test gives a FakeDatabase one canned result and one failing statement, then moves the
 * fake into the session. It then opens a result set, walks it to Eof, catches the DbError with its
 * server error number, and releases the session.
 */
#include "startup/DatabaseSession.h"

#include "support/FakeDatabase.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veld;

TEST(Value, DefaultTextForms)
{
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value().toText(), QString());
    // Leading zeros and trailing fractional zeros are dropped, so "0012.50" reads back as "12.5",
    // and the 38-digit case below shows the digits are kept beyond double precision.
    EXPECT_EQ(Value::fromNumber(QStringLiteral("0012.50")).toText(), QStringLiteral("12.5"));
    EXPECT_EQ(Value::fromNumber(QStringLiteral("99999999999999999999999999999999999999")).toText(),
              QStringLiteral("99999999999999999999999999999999999999"));
    EXPECT_TRUE(Value::fromNumber(QStringLiteral("x")).isNull());
    // Doubles as Oracle's 15-digit view shows them.
    const std::pair<double, const char *> doubles[] = {
        {0.1 + 0.2, "0.3"},  {1.5, "1.5"},
        {-2.25, "-2.25"},    {1.0 / 3, "0.333333333333333"},
        {3e-7, "0.0000003"}, {1e20 / 7, "14285714285714300000"},
        {4.0, "4"},          {1e300 / 1e290, "10000000000"},
    };
    // Each pair expects at most 15 significant digits and no exponent: 1e20/7 rounds to
    // 142857142857143 and is padded with zeros to its magnitude, and 3e-7 is written out in full.
    for (auto [d, text] : doubles)
        EXPECT_EQ(Value::fromDouble(d).toText(), QLatin1String(text)) << text;
    EXPECT_TRUE(Value::fromDouble(std::nan("")).isNull());
    EXPECT_EQ(Value::fromDouble(2.0), Value::fromNumber(QStringLiteral("2.0"))); // equal by their text
    bool ok = false;
    EXPECT_EQ(Value::fromDouble(42.0).toInteger(&ok), 42);
    EXPECT_TRUE(ok);
    // 2.5 has a fractional part, so the integer conversion reports failure through ok.
    Value::fromDouble(2.5).toInteger(&ok);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(Value::fromInteger(7).toDouble(), 7.0);
    EXPECT_EQ(Value::fromInteger(-7).toText(), QStringLiteral("-7"));
    // A midnight time prints as the date alone, while any other time adds hh:mm:ss and drops the
    // 700 ms.
    EXPECT_EQ(Value::fromDate(QDateTime(QDate(1981, 2, 20), QTime(0, 0))).toText(), QStringLiteral("1981/02/20"));
    EXPECT_EQ(Value::fromDate(QDateTime(QDate(2001, 2, 1), QTime(13, 5, 9, 700))).toText(),
              QStringLiteral("2001/02/01 13:05:09"));
}

TEST(DatabaseSession, OneResultSetAtATimeAndErrorsCarryOracleNumbers)
{
    auto fake = std::make_unique<test::FakeDatabase>();
    test::FakeTable t;
    t.columns = {{QStringLiteral("ENAME")}, {QStringLiteral("SAL"), OraType::Number, 22, 7, 2}};
    t.rows = {{Value::fromText(QStringLiteral("KING")), Value::fromNumber(QStringLiteral("5000"))}};
    fake->setResult(QStringLiteral("SELECT ENAME, SAL FROM EMP"), t);
    fake->failOn(QStringLiteral("DROP"), 942, QStringLiteral("ORA-00942: table or view does not exist"));
    // A raw pointer is kept before ownership moves into the session, so the fake's last-error
    // state can still be read after the move.
    test::FakeDatabase *db = fake.get();

    DatabaseSession s;
    EXPECT_THROW(s.openResultSet(QStringLiteral("SELECT 1 FROM DUAL")), DbError); // not connected
    s.database = std::move(fake);
    Dynaset &rs = s.openResultSet(QStringLiteral("SELECT ENAME, SAL FROM EMP"));
    ASSERT_FALSE(rs.Eof());
    // Field lookup by name ignores case, so "sal" finds SAL, and Item(1) is that same column by
    // zero-based index, with the precision 7 set in the fake's column list.
    EXPECT_EQ(rs.Fields().Item(QStringLiteral("sal")).value().toText(), QStringLiteral("5000"));
    EXPECT_EQ(rs.Fields().Item(1).OraPrecision(), 7);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());

    try {
        // The fake fails any statement matching "DROP" with 942; the thrown DbError carries that
        // number, and the database keeps it as its last server error until reset.
        s.database->DbExecuteSQL(QStringLiteral("DROP TABLE X"));
        FAIL();
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 942);
        EXPECT_EQ(s.database->LastServerErr(), 942);
    }
    s.database->LastServerErrReset();
    EXPECT_EQ(db->LastServerErr(), 0);
    // releaseAll has to clear both the result set and the database, as the next check shows.
    s.releaseAll();
    EXPECT_FALSE(s.dynaset || s.database);
}
