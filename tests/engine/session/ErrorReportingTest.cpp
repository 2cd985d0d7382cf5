/*
 * Checks how the engine reports errors: number literals with huge exponents, the place in the SQL
 * text an error points at, library failures turned into Oracle error numbers, very deep nesting,
 * passwords with unusual characters, and a database whose accounts table cannot be read.
 * Parameterised suites pair each statement with its expected row or error text; ErrorCase and the
 * helpers that check it come from the support header.
 */
#include "EngineFixture.h"
#include "support/ErrorCases.h"
#include "support/QuickPasswords.h"

#include <sqlite3.h>

using namespace veld;
using veld::test::EngineFixture;

namespace
{

struct NumberCase {
    const char *sql;
    // The test picks error() or rows() by this prefix, so a result row must never itself begin
    // with "ORA-".
    const char *result; // the row, or the error when it starts with "ORA-"
};

class HugeExponents : public EngineFixture, public ::testing::WithParamInterface<NumberCase>
{
};

// Exponents far beyond NUMBER's range are refused or read as zero at once,
// without writing out their digits.
TEST_P(HugeExponents, AreRefusedOrReadAsZero)
{
    // w is a scaled column, giving the insert cases a second kind of target; the count at the end
    // shows that no failing insert left a row.
    exec("CREATE TABLE n (v NUMBER, w NUMBER(10,2))");
    const QString sql = QString::fromUtf8(GetParam().sql);
    const QString expected = QString::fromUtf8(GetParam().result);
    if (expected.startsWith(QLatin1String("ORA-")))
        EXPECT_EQ(error(sql), expected) << GetParam().sql;
    else
        EXPECT_EQ(rows(sql), QStringList({expected})) << GetParam().sql;
    EXPECT_EQ(rows("SELECT COUNT(*) FROM n"), QStringList({"0"}));
}

// 9.9E125 stays below NUMBER's limit of 1E126 and is written out in full as 126 digits, while
// -1E126 already overflows; 1e-131 is smaller than the smallest NUMBER and reads as 0.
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

using PositionCase = veld::test::ErrorCase;

class ErrorPositions : public EngineFixture, public ::testing::WithParamInterface<PositionCase>
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        execAll({"CREATE TABLE t (a NUMBER(5) PRIMARY KEY, b VARCHAR2(10))", "CREATE VIEW v AS SELECT a FROM t"});
    }
};

// Both paths, a query opened as a dynaset and a statement run, hand the
// position on with the error and through LastServerErrPos.
TEST_P(ErrorPositions, PointAtTheFault)
{
    const PositionCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    // Every statement runs once through DbExecuteSQL; only those beginning with SELECT also run a
    // second time, opened as a dynaset.
    for (const bool asQuery : {false, true}) {
        if (asQuery && !sql.startsWith(QLatin1String("SELECT")))
            continue;
        veld::test::ExpectError(c, [&] {
            if (asQuery)
                db->DbCreateDynaset(sql, 0);
            else
                db->DbExecuteSQL(sql);
        });
        // Each path must leave the position readable after the call, and a reset must bring it
        // back to -1 so a stale position is not read for the next statement.
        EXPECT_EQ(db->LastServerErrPos(), veld::test::ExpectedErrorPosition(c)) << c.sql;
        db->LastServerErrReset();
        EXPECT_EQ(db->LastServerErrPos(), -1);
    }
}

// The third field is the text the error should point at; for the PL/SQL block it is the failing
// inner INSERT, not the start of the block, and an empty field means the error has no position.
INSTANTIATE_TEST_SUITE_P(
    Engine, ErrorPositions,
    ::testing::Values(
        PositionCase{"SELECT a,\n  nosuch FROM t", "ORA-00904: \"NOSUCH\": invalid identifier", "nosuch"},
        PositionCase{"SELECT x.a FROM t x WHERE x.zz = 1", "ORA-00904: \"X\".\"ZZ\": invalid identifier", "x.zz"},
        PositionCase{"SELECT (1 FROM dual", "ORA-00907: missing right parenthesis", "FROM"},
        PositionCase{"SELECT 1 FROM dual)", "ORA-00933: SQL command not properly ended", ")"},
        PositionCase{"SELECT 'abc FROM dual", "ORA-01756: quoted string not properly terminated", "'abc"},
        PositionCase{"SELECT * FROM t, nothing", "ORA-00942: table or view does not exist", "nothing"},
        PositionCase{"SELECT 1e200 FROM dual", "ORA-01426: numeric overflow", "1e200"},
        PositionCase{"INSERT INTO t (a, qq) VALUES (1, 'x')", "ORA-00904: \"QQ\": invalid identifier", "qq"},
        PositionCase{"INSERT INTO nothing VALUES (1)", "ORA-00942: table or view does not exist", "nothing"},
        PositionCase{"UPDATE t SET zz = 1", "ORA-00904: \"ZZ\": invalid identifier", "zz"},
        PositionCase{"CREATE TABLE u (a NUMBER", "ORA-00907: missing right parenthesis", "$"},
        PositionCase{"CREATE VIEW w AS SELECT nosuch FROM t", "ORA-00904: \"NOSUCH\": invalid identifier", "nosuch"},
        PositionCase{"BEGIN INSERT INTO t VALUES (1, 'a'); INSERT INTO t (zz) VALUES (2); END;",
                     "ORA-00904: \"ZZ\": invalid identifier", "INSERT INTO t (zz)"},
        // Errors found while the statement runs have no place in its text.
        PositionCase{"SELECT 1 / 0 FROM dual", "ORA-01476: divisor is equal to zero", ""}));

struct MappedCase {
    const char *sql;
    const char *error;
};

class MappedErrors : public EngineFixture, public ::testing::WithParamInterface<MappedCase>
{
};

// Failures that the underlying library reports in its own words reach the
// user as Oracle's errors.
TEST_P(MappedErrors, AreOracleErrors)
{
    // With three columns, a one-value SELECT is too few for a plain INSERT, and two values for the
    // single listed column are too many.
    exec("CREATE TABLE t (a NUMBER, b NUMBER, c NUMBER)");
    EXPECT_EQ(error(QString::fromUtf8(GetParam().sql)), QString::fromUtf8(GetParam().error)) << GetParam().sql;
}

// Each statement is one the underlying library rejects in its own terms: a row compared with a
// single value, a mismatched column count, a 129-argument call, and an IN subquery with two
// columns.
INSTANTIATE_TEST_SUITE_P(
    Engine, MappedErrors,
    ::testing::Values(
        MappedCase{"SELECT 1 FROM dual WHERE (1, 2) = 1", "ORA-00920: invalid relational operator"},
        MappedCase{"INSERT INTO t SELECT 1 FROM dual", "ORA-00947: not enough values"},
        MappedCase{"INSERT INTO t (a) SELECT 1, 2 FROM dual", "ORA-00913: too many values"},
        MappedCase{
            "SELECT GREATEST(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, "
            "24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, "
            "49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, "
            "74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, "
            "99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, "
            "119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129) FROM dual",
            "ORA-00939: too many arguments for function"},
        MappedCase{"SELECT a FROM t WHERE a IN (SELECT a, b FROM t)", "ORA-00913: too many values"}));

TEST_F(EngineFixture, DeepNestingIsAnOracleError)
{
    // 3000 opening and 3000 closing parentheses around a single literal; only the ORA-00900 prefix
    // is checked, not the text after it.
    const QString deep = QStringLiteral("SELECT %1 1 %2 FROM dual").arg(QString(3000, u'('), QString(3000, u')'));
    const QString text = error(deep);
    EXPECT_TRUE(text.startsWith(QLatin1String("ORA-00900: "))) << text.toStdString();
}

// A password is kept exactly as typed, whatever characters it holds.
TEST_F(EngineFixture, PasswordsHoldAnyCharacter)
{
    // Unquoted, the password holds @, # and /; the quoted one below holds a space.
    exec("CREATE USER u1 IDENTIFIED BY p@ss#1/x");
    exec("CREATE USER u2 IDENTIFIED BY \"two words\"");
    exec("GRANT CREATE SESSION TO u1, u2");
    EXPECT_TRUE(connect("u1", "p@ss#1/x"));
    EXPECT_TRUE(connect("u2", "two words"));
    // A prefix of the right password must still be refused.
    EXPECT_THROW(connect("u1", "p"), DbError);
    exec("ALTER USER u1 IDENTIFIED BY Ab$c:d");
    EXPECT_TRUE(connect("u1", "Ab$c:d"));

    const QString other = folder.file(QStringLiteral("quotes.db"));
    // The owner's password holds both quote characters and a space, and reaches DbOpenDatabase
    // joined to the user name by a slash with the quotes left in place.
    engine::createDatabase(other, QStringLiteral("owner"), QStringLiteral("a\"b' c"), veld::test::kQuickPasswords);
    auto factory = engine::makeSessionFactory(folder.path(), veld::test::kQuickPasswords);
    auto s = factory->CreateSession(QStringLiteral("embedded:") + other);
    EXPECT_TRUE(s->DbOpenDatabase(QStringLiteral("embedded:") + other, QStringLiteral("owner/a\"b' c"), 0));
}

// A database whose accounts cannot be read is not reported as a wrong password.
TEST_F(EngineFixture, UnreadableAccountsAreNotAWrongPassword)
{
    // Both the connection and the session are released, so no engine handle has the file open
    // while the users table is renamed.
    db.reset();
    session.reset();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "ALTER TABLE veld_users RENAME TO veld_users_gone", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    auto factory = engine::makeSessionFactory(folder.path(), veld::test::kQuickPasswords);
    auto s = factory->CreateSession(QStringLiteral("embedded:") + path);
    try {
        s->DbOpenDatabase(QStringLiteral("embedded:") + path, QStringLiteral("tester/secret"), 0);
        ADD_FAILURE() << "logged on without the accounts";
    } catch (const DbError &e) {
        // 1017 is ORA-01017, the invalid username/password error; any other error number passes.
        EXPECT_NE(e.number(), 1017) << e.text().toStdString();
    }
}

} // namespace
