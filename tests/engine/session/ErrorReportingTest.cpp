#include "EngineFixture.h"

#include <QElapsedTimer>

using veld::test::EngineFixture;

namespace
{

struct NumberCase {
    const char *sql;
    const char *result; // the row, or the error when it starts with "ORA-"
};

class HugeExponents : public EngineFixture, public ::testing::WithParamInterface<NumberCase>
{
};

// Exponents far beyond NUMBER's range are refused or read as zero at once,
// without writing out their digits.
TEST_P(HugeExponents, AreRefusedOrReadAsZero)
{
    exec("CREATE TABLE n (v NUMBER, w NUMBER(10,2))");
    const QString sql = QString::fromUtf8(GetParam().sql);
    const QString expected = QString::fromUtf8(GetParam().result);
    if (expected.startsWith(QLatin1String("ORA-")))
        EXPECT_EQ(error(sql), expected) << GetParam().sql;
    else
        EXPECT_EQ(rows(sql), QStringList({expected})) << GetParam().sql;
    EXPECT_EQ(rows("SELECT COUNT(*) FROM n"), QStringList({"0"}));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, HugeExponents,
    ::testing::Values(NumberCase{"SELECT TO_NUMBER('1e999999999') FROM dual", "ORA-01426: numeric overflow"},
                      NumberCase{"SELECT TO_NUMBER('-1E126') FROM dual", "ORA-01426: numeric overflow"},
                      NumberCase{"SELECT TO_NUMBER('9.9E125') FROM dual",
                                 "990000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                 "000000000000000000000000000000000000000000"},
                      NumberCase{"SELECT CAST('1e-999999999' AS NUMBER) FROM dual", "0"},
                      NumberCase{"SELECT TO_NUMBER('1e-131') FROM dual", "0"},
                      NumberCase{"SELECT 1e999999999 FROM dual", "ORA-01426: numeric overflow"},
                      NumberCase{"SELECT -1e999999999 FROM dual", "ORA-01426: numeric overflow"},
                      NumberCase{"SELECT 1e-999999999 FROM dual", "0"},
                      NumberCase{"INSERT INTO n (v) VALUES ('1e999999999')", "ORA-01426: numeric overflow"},
                      NumberCase{"INSERT INTO n (w) VALUES ('2e999999999')", "ORA-01426: numeric overflow"}));

} // namespace
