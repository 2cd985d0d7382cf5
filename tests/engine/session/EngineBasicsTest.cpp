#include "EngineFixture.h"

using veld::test::EngineFixture;

namespace
{

class EngineBasics : public EngineFixture
{
};

TEST_F(EngineBasics, CreateInsertSelect)
{
    execAll(
        {"CREATE TABLE dept (deptno NUMBER(2) CONSTRAINT pk_dept PRIMARY KEY, dname VARCHAR2(14), loc VARCHAR2(13))",
         "INSERT INTO dept VALUES (10, 'ACCOUNTING', 'NEW YORK')",
         "INSERT INTO dept (deptno, dname) VALUES (20, 'RESEARCH')"});
    EXPECT_EQ(rows("SELECT deptno, dname, loc FROM dept ORDER BY deptno"),
              QStringList({"10|ACCOUNTING|NEW YORK", "20|RESEARCH|<null>"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM dept"), QStringList({"2"}));
}

} // namespace
