// The engine tells the time by the program's clock: SYSDATE and its kin, the
// defaults of TO_DATE, and the catalogue's CREATED and LAST_DDL_TIME, as the
// local time zone (the server's) reads the clock's instant.

#include "EngineFixture.h"

#include "support/FakeServices.h"

using namespace veld;

namespace
{

class EngineClock : public test::EngineFixture
{
protected:
    EngineClock() { clock = &fixed; }
    void SetUp() override
    {
        fixed.time = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC);
        EngineFixture::SetUp();
        exec(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS'"));
    }
    test::FixedClock fixed;
    test::ScopedTimeZone utc{"UTC"};
};

TEST_F(EngineClock, NowIsTheClocksTimeInTheLocalZone)
{
    const QString now = QStringLiteral(
        "SELECT TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS'), TO_CHAR(CURRENT_DATE, 'YYYY-MM-DD HH24:MI:SS'), "
        "TO_CHAR(SYSTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS'), TO_CHAR(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS'), "
        "TO_CHAR(SYSDATE + 1 / 86400, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL");
    EXPECT_EQ(rows(now), QStringList({"2026-12-31 23:59:59|2026-12-31 23:59:59|2026-12-31 23:59:59|"
                                      "2026-12-31 23:59:59|2027-01-01 00:00:00"}));
    // The same instant nine hours east: already the next day, and year.
    {
        const test::ScopedTimeZone tokyo("JST-9");
        EXPECT_EQ(rows(now), QStringList({"2027-01-01 08:59:59|2027-01-01 08:59:59|2027-01-01 08:59:59|"
                                          "2027-01-01 08:59:59|2027-01-01 09:00:00"}));
        // A date without a year or month takes the current ones (Oracle's TO_DATE).
        EXPECT_EQ(rows("SELECT TO_CHAR(TO_DATE('15', 'DD'), 'YYYY-MM-DD') FROM DUAL"), QStringList({"2027-01-15"}));
    }
    EXPECT_EQ(rows("SELECT TO_CHAR(TO_DATE('15', 'DD'), 'YYYY-MM-DD') FROM DUAL"), QStringList({"2026-12-15"}));
    // A default of SYSDATE is the statement's time.
    execAll({"CREATE TABLE stamp (id NUMBER, at DATE DEFAULT SYSDATE)", "INSERT INTO stamp (id) VALUES (1)"});
    EXPECT_EQ(rows("SELECT TO_CHAR(at, 'YYYY-MM-DD HH24:MI:SS') FROM stamp"), QStringList({"2026-12-31 23:59:59"}));
}

TEST_F(EngineClock, CatalogueTimesFollowTheClock)
{
    exec(QStringLiteral("CREATE TABLE t (a NUMBER)"));
    fixed.time = fixed.time.addSecs(2); // past midnight
    exec(QStringLiteral("ALTER TABLE t ADD (b NUMBER)"));
    exec(QStringLiteral("CREATE VIEW v AS SELECT a FROM t"));
    EXPECT_EQ(rows("SELECT OBJECT_NAME, TO_CHAR(CREATED, 'YYYY-MM-DD HH24:MI:SS'), "
                   "TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD HH24:MI:SS') FROM USER_OBJECTS ORDER BY OBJECT_NAME"),
              QStringList({"T|2026-12-31 23:59:59|2027-01-01 00:00:01", "V|2027-01-01 00:00:01|2027-01-01 00:00:01"}));
}

} // namespace
