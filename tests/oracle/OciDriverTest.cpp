// The Oracle driver against the stand-in client library: values both ways,
// describe data, errors with their numbers and offsets, array fetches, the
// statement cache, commits and a lost connection. Where both drivers reach the
// same engine database, the results must agree.

#include "DriverPaths.h"

#include "browser/ObjectKinds.h"
#include "browser/ObjectOperations.h"
#include "engine/EngineSessionFactory.h"
#include "oracle/OciApi.h"
#include "oracle/OracleSessionFactory.h"
#include "startup/CompileErrors.h"
#include "startup/LoginModel.h"
#include "support/FakeServices.h"
#include "support/QuickPasswords.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

using namespace veld;
using namespace veld::test;

namespace
{

// Each test gets a new database file, logged on as TESTER through the driver chosen by the
// parameter. The same body must then give the same results on both paths.
class OnBothDrivers : public ::testing::TestWithParam<DriverPath>
{
protected:
    void SetUp() override
    {
        path = folder.file(QStringLiteral("test.db"));
        // The TESTER/secret account is created here so that the logon in this SetUp succeeds.
        engine::createDatabase(path, QStringLiteral("TESTER"), QStringLiteral("secret"), veld::test::kQuickPasswords);
        // On the Oci path this also points VELD_STANDIN_DB at this test's file.
        connection = driverConnection(GetParam(), folder.path(), path);
        session = connection.factory->CreateSession(connection.host);
        ASSERT_TRUE(session);
        // An ASSERT in SetUp ends the test before its body runs.
        ASSERT_EQ(session->LastServerErr(), 0) << session->LastServerErrText().toStdString();
        db = session->DbOpenDatabase(connection.host, QStringLiteral("tester/secret"), 0);
        // Reset comes after logon so that counters read in a test exclude the setup work. It also
        // drops column describes left by earlier tests, which last until a reset.
        standIn.reset();
    }
    // The database is released before the session that opened it.
    void TearDown() override
    {
        db.reset();
        session.reset();
    }
    bool oci() const { return GetParam() == DriverPath::Oci; }
    // A failed statement is recorded with its SQL and error text, and the test carries on instead
    // of unwinding.
    void exec(const QString &sql)
    {
        try {
            db->DbExecuteSQL(sql);
        } catch (const DbError &e) {
            ADD_FAILURE() << sql.toStdString() << "\n" << e.text().toStdString();
        }
    }
    // Returns the DbError thrown by call. When nothing is thrown, it records a failure and returns
    // an error numbered 0.
    DbError errorOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const DbError &e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return DbError(0, {});
    }

    TestFolder folder;
    QString path;
    DriverConnection connection;
    std::unique_ptr<Session> session;
    std::unique_ptr<Database> db;
    StandIn standIn;
};

// Runs every TEST_P twice, with names ending in Embedded or Oci.
INSTANTIATE_TEST_SUITE_P(Drivers, OnBothDrivers, ::testing::Values(DriverPath::Embedded, DriverPath::Oci),
                         driverPathName);

// The unit is 11 QChars long and is repeated until it is long enough, then cut. For example, 15
// gives two units (22) cut to 15. Sizes count UTF-16 units.
QString japanese(int characters)
{
    const QString unit = QStringLiteral("日本語のテキスト～①髙");
    QString out;
    while (out.size() < characters)
        out += unit;
    return out.left(characters);
}

// Byte i is (7i+3) mod 256, e.g. 3, 10, 17, and for i=37 it is 262&255=6. Because 7 is odd, every
// byte value appears in each run of 256 bytes, zero included.
QByteArray binary(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 7 + 3) & 0xFF);
    return out;
}

} // namespace

TEST_P(OnBothDrivers, EveryValueTypeBothWays)
{
    exec("CREATE TABLE t (id NUMBER(4) PRIMARY KEY, n NUMBER, v VARCHAR2(200), c CHAR(4), nv NVARCHAR2(20), "
         "d DATE, r RAW(16), cl CLOB, bl BLOB)");
    // Every character of the unit takes 3 bytes in UTF-8, so 70000 characters come to about 210000
    // bytes.
    const QString big = japanese(70000); // over one LOB piece of 64 KB in UTF-8
    const QByteArray blob = binary(150000);
    // A leap day one second short of two seconds before midnight shows any shift of day or time
    // zone.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);
    // 28 digits before the point and 10 after make 38 significant digits.
    const QString n38 = QStringLiteral("-1234567890123456789012345678.9012345678");

    // Bound through AddNew and Update.
    {
        // WHERE 1 = 0 opens an empty dynaset that still carries every column, which is enough for
        // AddNew.
        auto d = db->DbCreateDynaset(QStringLiteral("SELECT * FROM t WHERE 1 = 0"), 0);
        d->AddNew();
        FieldCollection &f = d->Fields();
        f.Item(QStringLiteral("ID")).setValue(Value::fromInteger(1));
        f.Item(QStringLiteral("N")).setValue(Value::fromNumber(n38));
        f.Item(QStringLiteral("V")).setValue(Value::fromText(QStringLiteral("髙橋 'quoted' ～")));
        f.Item(QStringLiteral("C")).setValue(Value::fromText(QStringLiteral("ab")));
        f.Item(QStringLiteral("NV")).setValue(Value::fromText(QStringLiteral("全角テキスト")));
        f.Item(QStringLiteral("D")).setValue(Value::fromDate(when));
        f.Item(QStringLiteral("R")).setValue(Value::fromBytes(QByteArray::fromHex("00ff10")));
        f.Item(QStringLiteral("CL")).setValue(Value::fromText(big));
        f.Item(QStringLiteral("BL")).setValue(Value::fromBytes(blob));
        d->Update();
        // The second row sets everything but ID to a null Value, so nulls must come back as nulls
        // on both paths.
        d->AddNew();
        f.Item(QStringLiteral("ID")).setValue(Value::fromInteger(2));
        for (const char *name : {"N", "V", "C", "NV", "D", "R", "CL", "BL"})
            f.Item(QString::fromLatin1(name)).setValue(Value());
        d->Update();
    }
    // Written as literals.
    exec(QStringLiteral("INSERT INTO t (id, n, v, d) VALUES (3, 0.000000000000000000000000000000000001, "
                        "'テスト', TO_DATE('1999-12-31 00:00:00', 'YYYY-MM-DD HH24:MI:SS'))"));

    auto d = db->DbCreateDynaset(QStringLiteral("SELECT * FROM t ORDER BY id"), 0);
    FieldCollection &f = d->Fields();
    ASSERT_FALSE(d->Eof());
    // The number is checked both as a Value and as text, so no digit may be lost in either form.
    EXPECT_EQ(f.Item(QStringLiteral("N")).value(), Value::fromNumber(n38));
    EXPECT_EQ(f.Item(QStringLiteral("N")).value().toText(), n38);
    EXPECT_EQ(f.Item(QStringLiteral("V")).value().toText(), QStringLiteral("髙橋 'quoted' ～"));
    // CHAR(4) pads "ab" with blanks, so the read value is trimmed first.
    EXPECT_EQ(f.Item(QStringLiteral("C")).value().toText().trimmed(), QStringLiteral("ab"));
    EXPECT_EQ(f.Item(QStringLiteral("NV")).value().toText(), QStringLiteral("全角テキスト"));
    EXPECT_EQ(f.Item(QStringLiteral("D")).value(), Value::fromDate(when));
    EXPECT_EQ(f.Item(QStringLiteral("R")).value().toText(), QStringLiteral("00FF10"));
    const Value clob = f.Item(QStringLiteral("CL")).value();
    // The lengths are compared first so that a mismatch prints the sizes. EXPECT_TRUE then
    // compares the whole text without printing 70000 characters.
    EXPECT_EQ(clob.toText().size(), big.size());
    EXPECT_TRUE(clob.toText() == big);
    const Value blobValue = f.Item(QStringLiteral("BL")).value();
    if (oci()) {
        // The client hands binary columns over as bytes.
        EXPECT_TRUE(f.Item(QStringLiteral("R")).value().isBytes());
        EXPECT_TRUE(blobValue.toBytes() == blob);
    } else {
        // On the embedded path the BLOB reads as uppercase hex text instead of bytes.
        EXPECT_TRUE(blobValue.toText() == QString::fromLatin1(blob.toHex().toUpper()));
    }
    d->MoveNext();
    ASSERT_FALSE(d->Eof());
    // The loop starts at 1 to skip ID, the only column set on row 2.
    for (int i = 1; i < f.Count(); ++i)
        EXPECT_TRUE(f.Item(i).value().isNull()) << f.Item(i).Name().toStdString();
    d->MoveNext();
    ASSERT_FALSE(d->Eof());
    EXPECT_EQ(f.Item(QStringLiteral("N")).value().toText(), QStringLiteral("0.000000000000000000000000000000000001"));
    // A date with a zero time reads as text in the form shown here.
    EXPECT_EQ(f.Item(QStringLiteral("D")).value().toText(), QStringLiteral("1999/12/31"));
    d->MoveNext();
    EXPECT_TRUE(d->Eof());
    if (oci()) {
        EXPECT_GE(standIn.counters().lobReads, 3); // the CLOB came in more than one piece
    }
}

// Each column becomes one line: name, data type code, maximum size, precision, scale and
// nullability. Both drivers must produce the same list; only the NOT NULL column A shows 0.
TEST_P(OnBothDrivers, DescribeDataAsTheTableDefinitionReadsIt)
{
    exec("CREATE TABLE t (a NUMBER(7,2) NOT NULL, b NUMBER, c VARCHAR2(30), d CHAR(3), e DATE, f RAW(8), "
         "g CLOB, h TIMESTAMP, i FLOAT)");
    // The quoted owner and table name must resolve like the plain name.
    auto d = db->DbCreateDynaset(QStringLiteral("SELECT * FROM \"TESTER\".\"T\" WHERE 1 = 0"), 0);
    EXPECT_TRUE(d->Eof());
    QStringList described;
    for (int i = 0; i < d->Fields().Count(); ++i) {
        Field &f = d->Fields().Item(i);
        described << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(f.Name())
                         .arg(f.OraIDataType())
                         .arg(f.OraMaxSize())
                         .arg(f.OraPrecision())
                         .arg(f.OraScale())
                         .arg(f.OraNullOK() ? 1 : 0);
    }
    EXPECT_EQ(described, (QStringList{"A 2 22 7 2 0", "B 2 22 0 -127 1", "C 1 30 0 0 1", "D 96 3 0 0 1", "E 12 7 0 0 1",
                                      "F 23 8 0 0 1", "G 112 4000 0 0 1", "H 187 11 0 6 1", "I 2 22 126 -127 1"}));
}

TEST_P(OnBothDrivers, AQueryOpenedAgainSeesItsTableAsItIsNow)
{
    // The client's statement cache keeps the first describe of a query; after
    // the table changes, the cached statement fails once and is parsed anew.
    exec("CREATE TABLE t (id NUMBER, name VARCHAR2(10))");
    exec("INSERT INTO t VALUES (1, 'a')");
    // Any error text is returned as a row, so a failed open shows up in the comparison instead of
    // aborting the test.
    auto columns = [&] {
        QStringList out;
        try {
            auto d = db->DbCreateDynaset(QStringLiteral("SELECT * FROM t"), 0);
            for (int i = 0; i < d->Fields().Count(); ++i)
                out << d->Fields().Item(i).Name() + u'=' + d->Fields().Item(i).value().toText();
        } catch (const DbError &e) {
            out << e.text();
        }
        return out;
    };
    EXPECT_EQ(columns(), (QStringList{"ID=1", "NAME=a"}));
    // After the reset, the parse counter shows whether the second open needed a parse.
    standIn.reset();
    EXPECT_EQ(columns(), (QStringList{"ID=1", "NAME=a"}));
    if (oci()) {
        EXPECT_EQ(standIn.counters().parses, 0); // served by the statement cache
    }
    // Each ALTER changes the column list under the cached statement, and the next open must show
    // the new shape.
    exec("ALTER TABLE t ADD (extra VARCHAR2(5) DEFAULT 'x')");
    EXPECT_EQ(columns(), (QStringList{"ID=1", "NAME=a", "EXTRA=x"}));
    exec("ALTER TABLE t DROP COLUMN name");
    EXPECT_EQ(columns(), (QStringList{"ID=1", "EXTRA=x"}));
    exec("ALTER TABLE t DROP COLUMN extra");
    // EXTRA comes back as a DATE column with no default, so the existing row reads it as empty
    // text.
    exec("ALTER TABLE t ADD (extra DATE)");
    EXPECT_EQ(columns(), (QStringList{"ID=1", "EXTRA="}));
    // Opening again checks that the statement parsed anew after the failure is reused with its new
    // shape.
    EXPECT_EQ(columns(), (QStringList{"ID=1", "EXTRA="}));
    // The failure and re-parse inside the cache must not leave a server error behind.
    EXPECT_EQ(db->LastServerErr(), 0);
}

TEST_P(OnBothDrivers, AUnitCompiledWithErrorsIsReportedWithItsLineAndPosition)
{
    const QString broken =
        QStringLiteral("CREATE OR REPLACE PROCEDURE p IS\nBEGIN\n  IF 1 = 1 THEN\n    NULL;\n  END;\n"
                       "END;");
    exec(broken);
    // A unit created with errors gives a warning, not a thrown DbError.
    EXPECT_EQ(db->LastServerWarning(), 24344);
    EXPECT_EQ(db->LastServerWarningText(), QStringLiteral("ORA-24344: success with compilation error"));
    const QString report =
        QStringLiteral("警告: コンパイル・エラーがあります。(PROCEDURE TESTER.P)\r\nLINE/COL ERROR\r\n"
                       "5/6      PLS-00103: Encountered the symbol \";\" when expecting one of "
                       "the following: if");
    TestApp app;
    // The fixture's db is moved into the app state, so the TearDown reset finds it null.
    app.state.db.database = std::move(db);
    app.state.connection.LoginUser = QStringLiteral("TESTER");
    EXPECT_EQ(CompileErrorReport(app.state, broken), report);
    auto status = [&] {
        auto d = app.state.db.database->DbCreateDynaset(
            QStringLiteral("SELECT status FROM user_objects WHERE object_name = 'P'"), 0);
        return d->Fields().Item(0).value().toText();
    };
    EXPECT_EQ(status(), QStringLiteral("INVALID"));

    // The main screen's compile says the same, and the list shows INVALID.
    app.prompts.expectMessage(PromptIcon::Warning, report);
    EXPECT_TRUE(CompileObject(app.state, kProcedure, {QStringLiteral("TESTER"), QStringLiteral("P")}));

    // Mended: no warning, no errors, VALID.
    app.state.db.database->DbExecuteSQL(
        QStringLiteral("CREATE OR REPLACE PROCEDURE p IS\nBEGIN\n  IF 1 = 1 THEN\n    NULL;\n  END IF;\nEND;"));
    EXPECT_EQ(app.state.db.database->LastServerWarning(), 0);
    EXPECT_EQ(status(), QStringLiteral("VALID"));
    // Once the unit is fixed, user_errors holds no rows.
    EXPECT_TRUE(app.state.db.database->DbCreateDynaset(QStringLiteral("SELECT * FROM user_errors"), 0)->Eof());
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("[TESTER.P]をコンパイルしました。"));
    EXPECT_TRUE(CompileObject(app.state, kProcedure, {QStringLiteral("TESTER"), QStringLiteral("P")}));
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST_P(OnBothDrivers, ErrorsKeepTheirNumbersAndPositions)
{
    exec("CREATE TABLE t (id NUMBER PRIMARY KEY)");
    exec("INSERT INTO t VALUES (1)");
    const QString bad = QStringLiteral("SELECT '日本語' FROM nosuch");
    // The table name is unknown, so opening the dynaset throws. The Japanese literal puts
    // multi-byte characters before the failing position.
    const DbError missing = errorOf([&] { db->DbCreateDynaset(bad, 0); });
    EXPECT_EQ(missing.number(), 942);
    EXPECT_EQ(missing.text(), QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_EQ(db->LastServerErr(), 942);
    // Only equality with the thrown position is checked here, so the check holds on both paths.
    // The exact value is tested on the Oci path alone below.
    EXPECT_EQ(db->LastServerErrPos(), missing.position());
    const DbError dup = errorOf([&] { db->DbExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1)")); });
    EXPECT_EQ(dup.number(), 1);
    EXPECT_TRUE(dup.text().startsWith(QStringLiteral("ORA-00001: unique constraint"))) << dup.text().toStdString();
    // A reset sets the number back to 0 and the position to -1.
    db->LastServerErrReset();
    EXPECT_EQ(db->LastServerErr(), 0);
    EXPECT_EQ(db->LastServerErrPos(), -1);
    // The connection still works after the two errors; the single row is updated.
    EXPECT_EQ(db->DbExecuteSQL(QStringLiteral("UPDATE t SET id = id + 1")), 1);
}

// Runs only on the Oci path, with its own database, so the position travels through the client
// library.
TEST(OciDriver, ParseOffsetsComeBackAsCharacterPositions)
{
    // A position crosses the wire as a byte offset in the UTF-8 statement and
    // comes back as the character position; without one, -1.
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("test.db"));
    engine::createDatabase(path, QStringLiteral("TESTER"), QStringLiteral("secret"), veld::test::kQuickPasswords);
    DriverConnection c = driverConnection(DriverPath::Oci, folder.path(), path);
    auto session = c.factory->CreateSession(c.host);
    auto db = session->DbOpenDatabase(c.host, QStringLiteral("tester/secret"), 0);
    db->DbExecuteSQL(QStringLiteral("CREATE TABLE t (id NUMBER PRIMARY KEY)"));
    db->DbExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
    StandIn standIn;
    const QString sql = QStringLiteral("SELECT '日本語テキスト' FROM 存在しない表");
    // The table name starts at character 22. In UTF-8, the seven three-byte characters before it
    // make that byte offset 36, which must come back as 22.
    const int at = int(sql.indexOf(QStringLiteral("存在")));
    // The engine behind the stand-in reports the position itself.
    try {
        db->DbCreateDynaset(sql, 0);
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 942);
        EXPECT_EQ(e.position(), at);
        EXPECT_EQ(db->LastServerErrPos(), at);
    }
    try {
        db->DbExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 1);
        // A unique-key violation has no parse position, so -1 is expected.
        EXPECT_EQ(e.position(), -1);
        EXPECT_EQ(db->LastServerErrPos(), -1);
    }
}

TEST_P(OnBothDrivers, MovesAndCountsOverManyRows)
{
    exec("CREATE TABLE t (id NUMBER)");
    exec("INSERT INTO t SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 1000");
    standIn.reset();
    auto d = db->DbCreateDynaset(QStringLiteral("SELECT id FROM t ORDER BY id"), 0);
    // Going to the last row first means the whole result has been fetched when RecordCount is
    // read.
    d->MoveLast();
    d->MoveFirst();
    EXPECT_EQ(d->RecordCount(), 1000);
    qint64 sum = 0, rows = 0;
    for (; !d->Eof(); d->MoveNext(), ++rows)
        sum += d->Fields().Item(0).value().toInteger();
    EXPECT_EQ(rows, 1000);
    // The ids 1 to 1000 add up to 1000·1001/2 = 500500.
    EXPECT_EQ(sum, 500500);
    d->MoveLast();
    EXPECT_EQ(d->Fields().Item(0).value().toInteger(), 1000);
    if (oci()) {
        // Rows arrive in arrays: the walk, the count and the two returns to
        // the start cost a few dozen round trips, not thousands.
        EXPECT_LT(standIn.counters().fetches, 60);
    }
}

TEST(OciDriver, AddNewPreparesItsInsertOnceAndCommitsEachRow)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("test.db"));
    engine::createDatabase(path, QStringLiteral("TESTER"), QStringLiteral("secret"), veld::test::kQuickPasswords);
    DriverConnection c = driverConnection(DriverPath::Oci, folder.path(), path);
    auto session = c.factory->CreateSession(c.host);
    auto db = session->DbOpenDatabase(c.host, QStringLiteral("tester/secret"), 0);
    db->DbExecuteSQL(QStringLiteral("CREATE TABLE t (id NUMBER, name VARCHAR2(10))"));
    StandIn standIn;
    // Reset after the CREATE TABLE so that only the dynaset and the 50 inserts are counted.
    standIn.reset();
    auto d = db->DbCreateDynaset(QStringLiteral("SELECT * FROM t WHERE 1 = 0"), 0);
    for (int i = 0; i < 50; ++i) {
        d->AddNew();
        d->Fields().Item(0).setValue(Value::fromInteger(i));
        d->Fields().Item(1).setValue(Value::fromText(QStringLiteral("行%1").arg(i)));
        d->Update();
    }
    const VeldStandInCounters n = standIn.counters();
    EXPECT_EQ(n.parses, 2); // the query and the one INSERT
    EXPECT_EQ(n.commits, 50);
    // With no transaction open, each execute carries the commit-on-success mode bit.
    EXPECT_TRUE(n.lastExecuteMode & OCI_COMMIT_ON_SUCCESS);
    // For a SELECT, DbExecuteSQL returns the number of rows.
    EXPECT_EQ(db->DbExecuteSQL(QStringLiteral("SELECT * FROM t")), 50);

    // Inside a transaction nothing is committed until CommitTrans.
    db->BeginTrans();
    // A second BeginTrans while one is open throws.
    EXPECT_THROW(db->BeginTrans(), DbError);
    try {
        db->DbExecuteSQL(QStringLiteral("DELETE FROM t WHERE id < 10"));
        // Inside the transaction, the DELETE runs without the commit bit.
        EXPECT_EQ(standIn.counters().lastExecuteMode & OCI_COMMIT_ON_SUCCESS, 0u);
        db->CommitTrans();
    } catch (const DbError &e) {
        // The engine behind the stand-in may not offer transactions yet.
        EXPECT_EQ(e.number(), 3001) << e.text().toStdString();
        db->Rollback();
    }
    // Row 49 survives in either branch because only ids below 10 are deleted. Outside the
    // transaction, the commit bit is set again.
    EXPECT_EQ(db->DbExecuteSQL(QStringLiteral("UPDATE t SET name = 'x' WHERE id = 49")), 1);
    EXPECT_TRUE(standIn.counters().lastExecuteMode & OCI_COMMIT_ON_SUCCESS);
}

TEST(OciDriver, LogonErrorsCarryOraclesNumbers)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("test.db"));
    engine::createDatabase(path, QStringLiteral("TESTER"), QStringLiteral("secret"), veld::test::kQuickPasswords);
    DriverConnection c = driverConnection(DriverPath::Oci, folder.path(), path);
    StandIn standIn;
    struct Case {
        QString host, login;
        int failLogon;
        int number;
        QString text;
    };
    // The first three cases pass 0 and get their error from the password or host. The last one
    // forces its number through failNextLogon.
    const Case cases[] = {
        {c.host, "tester/wrong", 0, 1017, "ORA-01017: invalid username/password; logon denied"},
        {"NOSUCHALIAS", "tester/secret", 0, 12154, "ORA-12154: TNS:could not resolve the connect identifier specified"},
        {"//localhost:1/FREEPDB1", "tester/secret", 0, 12541, "ORA-12541: TNS:no listener"},
        {"localhost:1521/FREEPDB1", "tester/secret", 28001, 28001, "ORA-28001: the password has expired"},
    };
    for (const Case &k : cases) {
        // Set before each session, so the forced failure applies only to that case's logon.
        standIn.failNextLogon(k.failLogon);
        auto session = c.factory->CreateSession(k.host);
        ASSERT_TRUE(session);
        try {
            session->DbOpenDatabase(k.host, k.login, 0);
            ADD_FAILURE() << k.host.toStdString() << " logged on";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), k.number);
            EXPECT_EQ(e.text(), k.text);
        }
        // The session keeps the number after the throw.
        EXPECT_EQ(session->LastServerErr(), k.number);
    }
    // Every accepted form of a host string reaches the database.
    for (const QString &host : QStringList{"//localhost:1521/FREEPDB1", "localhost:1521/FREEPDB1", "ORCL",
                                           "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=localhost)(PORT=1521))"
                                           "(CONNECT_DATA=(SERVICE_NAME=FREEPDB1)))"}) {
        auto session = c.factory->CreateSession(host);
        EXPECT_NO_THROW(session->DbOpenDatabase(host, QStringLiteral("tester/secret"), 0)) << host.toStdString();
        // The version reported is the fixed string from the library.
        EXPECT_EQ(session->OipVersionNumber(), QStringLiteral("99.1.0.0.0"));
    }
}

TEST(OciDriver, EveryColumnTypeOpensAndTheOthersRead)
{
    // The engine holds these columns as text; the stand-in describes them as
    // a server would (an object type, BOOLEAN, JSON, XMLType, NVARCHAR2).
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("test.db"));
    engine::createDatabase(path, QStringLiteral("TESTER"), QStringLiteral("secret"));
    DriverConnection c = driverConnection(DriverPath::Oci, folder.path(), path);
    auto session = c.factory->CreateSession(c.host);
    auto db = session->DbOpenDatabase(c.host, QStringLiteral("tester/secret"), 0);
    db->DbExecuteSQL(QStringLiteral("CREATE TABLE t (id NUMBER, shape VARCHAR2(20), flag VARCHAR2(5), "
                                    "doc VARCHAR2(100), xml CLOB, nv NVARCHAR2(20), note VARCHAR2(10), "
                                    "cl CLOB, nc CLOB)"));
    // The tags around 20000 three-byte characters make the value read in several pieces.
    const QString bigXml =
        QStringLiteral("<a>") + japanese(20000) + QStringLiteral("</a>"); // several pieces of a dynamic define
    {
        auto add = db->DbCreateDynaset(QStringLiteral("SELECT * FROM t WHERE 1 = 0"), 0);
        add->AddNew();
        // Values follow the column order of the CREATE TABLE.
        const QStringList values{"1", "point", "TRUE", "{\"a\":1}", bigXml, "全角", "x", "クロブ", "エヌクロブ"};
        for (int i = 0; i < values.size(); ++i)
            add->Fields().Item(i).setValue(Value::fromText(values[i]));
        add->Update();
    }
    db->DbExecuteSQL(QStringLiteral("INSERT INTO t VALUES (2, NULL, 'FALSE', NULL, NULL, NULL, 'y', NULL, NULL)"));
    StandIn standIn;
    // The overrides are set after a reset and before the query, so they apply to its describe and
    // last until the next reset.
    standIn.reset();
    standIn.describeColumn("SHAPE", SQLT_NTY, 1, "SDO_GEOMETRY");
    standIn.describeColumn("FLAG", SQLT_BOL);
    standIn.describeColumn("DOC", SQLT_JSON);
    standIn.describeColumn("XML", SQLT_NTY, 1, "XMLTYPE");
    standIn.describeColumn("NV", 0, SQLCS_NCHAR);
    standIn.describeColumn("NC", 0, SQLCS_NCHAR);

    auto d = db->DbCreateDynaset(QStringLiteral("SELECT * FROM t ORDER BY id"), 0);
    FieldCollection &f = d->Fields();
    EXPECT_EQ(f.Item(QStringLiteral("SHAPE")).OraIDataType(), 108);
    EXPECT_EQ(f.Item(QStringLiteral("FLAG")).OraIDataType(), 252);
    auto row = [&] {
        QStringList out;
        for (int i = 0; i < f.Count(); ++i) {
            const Value v = f.Item(i).value();
            out << (v.isNull() ? QStringLiteral("NULL") : v.toText().left(12));
        }
        return out;
    };
    ASSERT_FALSE(d->Eof());
    EXPECT_EQ(row(),
              (QStringList{"1", "NULL", "TRUE", "{\"a\":1}", bigXml.left(12), "全角", "x", "クロブ", "エヌクロブ"}));
    EXPECT_TRUE(f.Item(QStringLiteral("XML")).value().toText() == bigXml);
    EXPECT_EQ(standIn.counters().lastLobCharsetId, 873); // UTF-8 asked for by name
    EXPECT_EQ(standIn.counters().lastLobCharsetForm, SQLCS_NCHAR);
    d->MoveNext();
    EXPECT_EQ(row(), (QStringList{"2", "NULL", "FALSE", "NULL", "NULL", "NULL", "y", "NULL", "NULL"}));
    // Only the two columns described with SQLCS_NCHAR are defined in the national character set.
    EXPECT_EQ(standIn.counters().nationalDefines, 2); // NV and NC

    // An NVARCHAR2 value is bound in the national character set.
    d->AddNew();
    f.Item(QStringLiteral("ID")).setValue(Value::fromInteger(3));
    f.Item(QStringLiteral("NV")).setValue(Value::fromText(QStringLiteral("髙")));
    f.Item(QStringLiteral("NOTE")).setValue(Value::fromText(QStringLiteral("z")));
    d->Update();
    // Of the three values bound, only NV is bound as national.
    EXPECT_EQ(standIn.counters().nationalBinds, 1);
    // Clears the describe overrides so later tests in this process see the engine's own describes.
    standIn.reset();
}

TEST(OciDriver, APasswordAboutToExpireIsShownAfterTheLogon)
{
    TestApp app;
    const QString path = app.folder.file(QStringLiteral("test.db"));
    engine::createDatabase(path, QStringLiteral("TESTER"), QStringLiteral("secret"));
    DriverConnection c = driverConnection(DriverPath::Oci, app.folder.path(), path);
    app.state.services.sessions = c.factory.get();
    StandIn standIn;
    // Forces 28002 on the next logon, which still connects but must show the expected warning.
    standIn.failNextLogon(28002);
    app.prompts.expectMessage(PromptIcon::Warning,
                              QStringLiteral("28002\nORA-28002: the password will expire within 7 days"));
    LoginModel model(app.state);
    bool connected = false;
    model.connect({{}, QStringLiteral("tester"), QStringLiteral("secret"), c.host}, connected);
    EXPECT_TRUE(connected);
    ASSERT_TRUE(app.state.db.database);
    EXPECT_EQ(app.state.db.database->DbExecuteSQL(QStringLiteral("SELECT * FROM DUAL")), 1);
    EXPECT_EQ(app.state.db.database->LastServerWarning(), 0); // the next statement clears it
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST(OciDriver, ALostConnectionIsReportedAndALogonAgainWorks)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("test.db"));
    engine::createDatabase(path, QStringLiteral("TESTER"), QStringLiteral("secret"), veld::test::kQuickPasswords);
    DriverConnection c = driverConnection(DriverPath::Oci, folder.path(), path);
    auto session = c.factory->CreateSession(c.host);
    auto db = session->DbOpenDatabase(c.host, QStringLiteral("tester/secret"), 0);
    db->DbExecuteSQL(QStringLiteral("CREATE TABLE t (id NUMBER)"));
    db->DbExecuteSQL(QStringLiteral("INSERT INTO t SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 5000"));
    StandIn standIn;
    // The connection is lost after three fetch calls. 5000 rows need more round trips than that,
    // so the walk must fail.
    standIn.loseConnection(3);
    auto d = db->DbCreateDynaset(QStringLiteral("SELECT id FROM t"), 0);
    int number = 0;
    try {
        for (; !d->Eof(); d->MoveNext())
            d->Fields().Item(0).value();
    } catch (const DbError &e) {
        number = e.number();
        EXPECT_EQ(e.text(), QStringLiteral("ORA-03113: end-of-file on communication channel"));
    }
    // number stays 0 when nothing is thrown, so this also catches a walk that never failed.
    EXPECT_EQ(number, 3113);
    EXPECT_EQ(db->LastServerErr(), 3113);
    db->LastServerErrReset();
    try {
        db->DbExecuteSQL(QStringLiteral("SELECT 1 FROM DUAL"));
        ADD_FAILURE() << "ran on a lost connection";
    } catch (const DbError &e) {
        // After the loss, every statement fails with 3114 instead of running.
        EXPECT_EQ(e.number(), 3114);
        EXPECT_EQ(e.text(), QStringLiteral("ORA-03114: not connected to ORACLE"));
    }
    // The dynaset and database of the lost connection are released before the new logon.
    d.reset();
    db.reset();

    auto again = c.factory->CreateSession(c.host)->DbOpenDatabase(c.host, QStringLiteral("tester/secret"), 0);
    // A new session from the same factory reaches the same file, where all 5000 rows remain.
    EXPECT_EQ(again->DbExecuteSQL(QStringLiteral("SELECT id FROM t")), 5000);
}

TEST(OciDriver, WithoutAClientLibraryTheLoginSaysWhatToInstall)
{
    TestApp app;
    TestFolder empty;
    // The factory is given an empty folder to search, so no client library can be found there.
    auto factory = oracle::makeSessionFactory(
        engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords), [&] { return empty.path(); });
    app.state.services.sessions = factory.get();
    // Both variables are removed so that neither can lead to a client library during this test.
    qunsetenv("VELD_OCI_LIB_DIR");
    qunsetenv("ORACLE_HOME");
    app.prompts
        .expectMessageContaining(PromptIcon::Warning, QStringLiteral("-1\nOracle クライアントライブラリ (libclntsh.so) "
                                                                     "を読み込めません。"))
        .expectMessageContaining(PromptIcon::Warning,
                                 QStringLiteral("oo4o(Oracle Objects for OLE)が正しくインストールされていない可能性が"
                                                "あります\n\nOracle クライアントライブラリ"));
    LoginModel model(app.state);
    // connected starts true, so the test sees connect set it to false.
    bool connected = true;
    model.connect({{}, QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("//db:1521/ORCL")}, connected);
    EXPECT_FALSE(connected);
    EXPECT_FALSE(app.state.db.database);
    // Runs without a client library as well; by the end, the queued warnings must be used up with
    // no other prompts.
    model.showClientVersion(QStringLiteral("//db:1521/ORCL"));
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}
