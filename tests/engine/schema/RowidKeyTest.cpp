/*
 * Checks that a single-column whole-number primary key is stored as the SQLite rowid of its
 * storage table, while the Oracle-style dictionary views and error messages still behave as if a
 * separate unique index existed. Every test starts from EMP with key PK_EMP and two rows. The
 * helpers then look at the SQLite file directly through rawRows, which opens its own raw
 * connection on the same path and bypasses the engine. storageName maps a table to its storage
 * table through user_objects, storage reads that table's CREATE text and explicit indexes from
 * sqlite_master, and expectKeyInRowid asserts the rowid layout. makeOldLayout closes the engine's
 * database, rebuilds EMP's storage as a plain table plus a unique index, and reopens it, so the
 * last test can check that this layout works and is converted by the next ALTER.
 */
#include "EngineFixture.h"

#include <sqlite3.h>

using veld::test::EngineFixture;

namespace
{

// The SQLite objects behind a table, read from the file itself.
struct Storage {
    // Empty when sqlite_master has no matching table, because storage takes value(0) of an empty
    // list.
    QString tableSql;    // CREATE TABLE of the storage table
    // Only indexes whose sql is not NULL are listed, so SQLite's automatic indexes (those it makes
    // itself for UNIQUE or non-rowid PRIMARY KEY clauses) are not counted.
    QStringList indexes; // its explicit indexes
};

// Returns the first column of each result row as text. Open, prepare and step failures are
// reported through ADD_FAILURE instead of being thrown, so the caller still gets the rows read so
// far. Statements without results, such as ALTER or CREATE, also go through here and return an
// empty list.
QStringList rawRows(const QString &path, const QString &sql)
{
    sqlite3 *raw = nullptr;
    QStringList out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        // SQLite can hand back a handle even when the open fails, and that handle still has to be
        // closed.
        sqlite3_close(raw);
        return out;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sqlite3_errmsg(raw) << " in " << sql.toStdString();
    // Starts as SQLITE_DONE so that a failed prepare, which leaves stmt null and skips the loop,
    // is not reported a second time below.
    int rc = SQLITE_DONE;
    while (stmt && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << sqlite3_errmsg(raw) << " in " << sql.toStdString();
    // Finalizing a null statement is a no-op in SQLite, so this line also runs on the
    // prepare-failure path.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return out;
}

class RowidKey : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // NUMBER(4) is short enough for the rowid layout, so EMP starts with its key in the rowid.
        execAll({"CREATE TABLE emp (empno NUMBER(4) CONSTRAINT pk_emp PRIMARY KEY, ename VARCHAR2(10))",
                 "INSERT INTO emp VALUES (1, 'ADAMS')", "INSERT INTO emp VALUES (2, 'BLAKE')"});
    }
    // The storage table is named "t" followed by the object_id, so object_id 57 gives t57. Zero or
    // several matches give an empty name, and later sqlite_master lookups then find nothing.
    QString storageName(const QString &table)
    {
        const QStringList id =
            rows(QStringLiteral("SELECT object_id FROM user_objects WHERE object_name = '%1'").arg(table));
        return id.size() == 1 ? QStringLiteral("t") + id[0] : QString();
    }
    // Reads through rawRows rather than the engine, so it sees the real SQLite schema of the
    // storage table.
    Storage storage(const QString &table)
    {
        const QString name = storageName(table);
        Storage s;
        const QStringList sql = rawRows(
            path, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(name));
        s.tableSql = sql.value(0);
        s.indexes = rawRows(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                                 "'%1' AND sql IS NOT NULL")
                                      .arg(name));
        return s;
    }
    // In SQLite, a column declared INTEGER PRIMARY KEY is an alias of the rowid. Together with an
    // empty index list, this shows that the key is enforced by the rowid alone.
    void expectKeyInRowid(const QString &table)
    {
        const Storage s = storage(table);
        EXPECT_TRUE(s.tableSql.contains(QLatin1String("INTEGER PRIMARY KEY"))) << s.tableSql.toStdString();
        EXPECT_TRUE(s.indexes.isEmpty()) << s.indexes.join(u',').toStdString();
    }
    // Changes the storage of EMP back to the layout of files made before keys
    // were kept in the rowid: a plain table and a unique index "u<constraint>".
    void makeOldLayout()
    {
        // Must run while the engine connection is still open, because storageName queries through
        // it.
        const QString t = storageName(QStringLiteral("EMP"));
        // Closes the engine's database so that only raw connections touch the file while its
        // schema is rewritten; it is reopened at the end.
        db.reset();
        const QString consId =
            rawRows(path, QStringLiteral("SELECT cons_id FROM veld_constraints WHERE name = 'PK_EMP'")).value(0);
        // When the constraint row is missing, this stops before any rewrite, and db is left reset.
        ASSERT_FALSE(consId.isEmpty());
        rawRows(path, QStringLiteral("ALTER TABLE %1 RENAME TO old_emp").arg(t));
        // Untyped columns and no key clause, so nothing ties EMPNO to the rowid.
        rawRows(path, QStringLiteral("CREATE TABLE %1 (\"EMPNO\",\"ENAME\")").arg(t));
        // Rowids are shifted by 100, so rows 1 and 2 become 101 and 102. They no longer equal
        // EMPNO, and reading the key from the rowid would give different values.
        rawRows(path, QStringLiteral("INSERT INTO %1 (rowid, \"EMPNO\", \"ENAME\") SELECT rowid + 100, \"EMPNO\", "
                                     "\"ENAME\" FROM old_emp")
                          .arg(t));
        rawRows(path, QStringLiteral("DROP TABLE old_emp"));
        // The index name is "u" plus the constraint id, so a cons_id of 12 gives "u12".
        rawRows(path, QStringLiteral("CREATE UNIQUE INDEX \"u%1\" ON %2 (\"EMPNO\")").arg(consId, t));
        db = session->DbOpenDatabase(QStringLiteral("embedded:") + path, QStringLiteral("tester/secret"), 0);
    }
};

// Although the key lives in the rowid, user_constraints, user_indexes and user_ind_columns still
// report a unique index PK_EMP on EMPNO. rows joins the columns of each row with '|'.
TEST_F(RowidKey, KeyIsTheRowidAndTheDictionaryStillShowsItsIndex)
{
    expectKeyInRowid(QStringLiteral("EMP"));
    EXPECT_EQ(rows("SELECT constraint_name, constraint_type, index_name FROM user_constraints WHERE table_name = 'EMP' "
                   "AND constraint_type = 'P'"),
              QStringList({"PK_EMP|P|PK_EMP"}));
    EXPECT_EQ(rows("SELECT index_name, uniqueness FROM user_indexes WHERE table_name = 'EMP'"),
              QStringList({"PK_EMP|UNIQUE"}));
    EXPECT_EQ(rows("SELECT column_name FROM user_ind_columns WHERE index_name = 'PK_EMP'"), QStringList({"EMPNO"}));
}

// One statement that must fail against EMP, together with the exact error text it must give.
struct KeyCase {
    const char *sql;
    const char *error;
};

// Keeps RowidKey's SetUp and helpers and adds a KeyCase parameter.
class RowidKeyStatements : public RowidKey, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(RowidKeyStatements, KeepOracleSemantics)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(error(QString::fromUtf8(c.sql)), QString::fromUtf8(c.error)) << c.sql;
    // The original two rows must be unchanged after each refusal, so a failed statement may leave
    // no partial write.
    EXPECT_EQ(rows("SELECT empno, ename FROM emp ORDER BY empno"), QStringList({"1|ADAMS", "2|BLAKE"})) << c.sql;
}

// Each case reaches the key by a different route: a duplicate value after numeric conversion, a
// NULL that SQLite would otherwise replace with a new rowid, precision overflow, and non-numeric
// text.
INSTANTIATE_TEST_SUITE_P(
    Engine, RowidKeyStatements,
    ::testing::Values(
        KeyCase{"INSERT INTO emp VALUES (1, 'CLARK')", "ORA-00001: unique constraint (TESTER.PK_EMP) violated"},
        // 1.6 is stored as 2 before the key is checked.
        KeyCase{"INSERT INTO emp VALUES (1.6, 'CLARK')", "ORA-00001: unique constraint (TESTER.PK_EMP) violated"},
        KeyCase{"INSERT INTO emp VALUES ('2', 'CLARK')", "ORA-00001: unique constraint (TESTER.PK_EMP) violated"},
        KeyCase{"UPDATE emp SET empno = 2 WHERE empno = 1", "ORA-00001: unique constraint (TESTER.PK_EMP) violated"},
        // SQLite would number a NULL rowid itself.
        KeyCase{"INSERT INTO emp VALUES (NULL, 'CLARK')",
                "ORA-01400: cannot insert NULL into (\"TESTER\".\"EMP\".\"EMPNO\")"},
        KeyCase{"INSERT INTO emp (ename) VALUES ('CLARK')",
                "ORA-01400: cannot insert NULL into (\"TESTER\".\"EMP\".\"EMPNO\")"},
        KeyCase{"INSERT INTO emp SELECT NULL, 'CLARK' FROM dual",
                "ORA-01400: cannot insert NULL into (\"TESTER\".\"EMP\".\"EMPNO\")"},
        KeyCase{"UPDATE emp SET empno = NULL WHERE empno = 1",
                "ORA-01407: cannot update (\"TESTER\".\"EMP\".\"EMPNO\") to NULL"},
        KeyCase{"INSERT INTO emp VALUES (10000, 'CLARK')",
                "ORA-01438: value larger than specified precision allowed for this column"},
        KeyCase{"INSERT INTO emp VALUES ('x', 'CLARK')", "ORA-01722: invalid number"}));

// '3' converts to 3, 3.5 rounds to 4 under NUMBER(4), and -9999 and 9999 are the limits of four
// digits.
TEST_F(RowidKey, AcceptedValuesAreStoredAsOracleStoresThem)
{
    execAll({"INSERT INTO emp VALUES ('3', 'CLARK')", "INSERT INTO emp VALUES (3.5, 'FORD')",
             "INSERT INTO emp VALUES (-9999, 'JONES')", "UPDATE emp SET empno = 9999 WHERE empno = 1"});
    EXPECT_EQ(rows("SELECT empno, ename FROM emp ORDER BY ename"),
              QStringList({"9999|ADAMS", "2|BLAKE", "3|CLARK", "4|FORD", "-9999|JONES"}));
    // Finding FORD by empno = 4 shows that the rounded value is the stored key.
    EXPECT_EQ(rows("SELECT ename FROM emp WHERE empno = 4"), QStringList({"FORD"}));
}

TEST_F(RowidKey, ChangesOfTheTableKeepRowsAndKey)
{
    // Renaming the key column must rebuild the storage with the key still in the rowid and PK_EMP
    // still enforced.
    exec("ALTER TABLE emp RENAME COLUMN empno TO id");
    expectKeyInRowid(QStringLiteral("EMP"));
    EXPECT_EQ(error("INSERT INTO emp VALUES (1, 'CLARK')"), "ORA-00001: unique constraint (TESTER.PK_EMP) violated");
    exec("ALTER TABLE emp ADD (sal NUMBER(7,2) DEFAULT 0)");
    exec("ALTER TABLE emp DROP COLUMN ename");
    expectKeyInRowid(QStringLiteral("EMP"));
    // SAL is 0 in the existing rows because its DEFAULT fills them when the column is added.
    EXPECT_EQ(rows("SELECT id, sal FROM emp ORDER BY id"), QStringList({"1|0", "2|0"}));
    EXPECT_EQ(error("INSERT INTO emp VALUES (2, 1)"), "ORA-00001: unique constraint (TESTER.PK_EMP) violated");

    // Without the key, duplicates and NULLs are allowed and no index is left.
    exec("ALTER TABLE emp DROP PRIMARY KEY");
    // Once the key is dropped, the storage CREATE text has no PRIMARY KEY clause at all.
    EXPECT_FALSE(storage(QStringLiteral("EMP")).tableSql.contains(QLatin1String("PRIMARY KEY")));
    execAll({"INSERT INTO emp VALUES (2, 5)", "INSERT INTO emp VALUES (NULL, 6)"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM user_indexes WHERE table_name = 'EMP'"), QStringList({"0"}));
    // With both a duplicate 2 and a NULL present, only the ORA-02296 prefix is compared; the NULL
    // is reported before the duplicates.
    EXPECT_EQ(error("ALTER TABLE emp ADD CONSTRAINT pk_emp PRIMARY KEY (id)").left(9), "ORA-02296");
    exec("DELETE FROM emp WHERE id IS NULL");
    // After the NULL row is gone, the remaining duplicate 2 gives ORA-02437 instead.
    EXPECT_EQ(error("ALTER TABLE emp ADD CONSTRAINT pk_emp PRIMARY KEY (id)"),
              "ORA-02437: cannot validate (TESTER.PK_EMP) - primary key violated");
    exec("DELETE FROM emp WHERE sal = 5");
    // Deleting the row with sal 5 removes the duplicate, so the key can be added and returns to
    // the rowid.
    exec("ALTER TABLE emp ADD CONSTRAINT pk_emp PRIMARY KEY (id)");
    expectKeyInRowid(QStringLiteral("EMP"));
    EXPECT_EQ(rows("SELECT id FROM emp ORDER BY id"), QStringList({"1", "2"}));
}

TEST_F(RowidKey, DisabledKeyIsNotEnforced)
{
    // A disabled key lets the duplicate 1 in, and re-enabling validates the existing rows before
    // the rowid layout is restored.
    exec("ALTER TABLE emp DISABLE PRIMARY KEY");
    exec("INSERT INTO emp VALUES (1, 'CLARK')");
    EXPECT_EQ(error("ALTER TABLE emp ENABLE PRIMARY KEY"),
              "ORA-02437: cannot validate (TESTER.PK_EMP) - primary key violated");
    exec("DELETE FROM emp WHERE ename = 'CLARK'");
    exec("ALTER TABLE emp ENABLE PRIMARY KEY");
    expectKeyInRowid(QStringLiteral("EMP"));
    EXPECT_EQ(error("INSERT INTO emp VALUES (1, 'CLARK')"), "ORA-00001: unique constraint (TESTER.PK_EMP) violated");
}

TEST_F(RowidKey, ForeignKeysReferToIt)
{
    // FK_TASK_PARENT refers back to TASK itself, and TASK's NUMBER(9) key is also kept in the
    // rowid.
    execAll({"CREATE TABLE task (id NUMBER(9) PRIMARY KEY, empno NUMBER(4) CONSTRAINT fk_task_emp REFERENCES emp, "
             "parent NUMBER(9) CONSTRAINT fk_task_parent REFERENCES task)",
             "INSERT INTO task VALUES (1, 1, NULL)", "INSERT INTO task VALUES (2, 1, 1)"});
    expectKeyInRowid(QStringLiteral("TASK"));
    EXPECT_EQ(error("INSERT INTO task VALUES (3, 7, NULL)"),
              "ORA-02291: integrity constraint (TESTER.FK_TASK_EMP) violated - parent key not found");
    EXPECT_EQ(error("INSERT INTO task VALUES (3, 1, 9)"),
              "ORA-02291: integrity constraint (TESTER.FK_TASK_PARENT) violated - parent key not found");
    EXPECT_EQ(error("DELETE FROM emp WHERE empno = 1"),
              "ORA-02292: integrity constraint (TESTER.FK_TASK_EMP) violated - child record found");
    // "<null>" is how rows shows a NULL column.
    EXPECT_EQ(rows("SELECT id, empno, parent FROM task ORDER BY id"), QStringList({"1|1|<null>", "2|1|1"}));
}

TEST_F(RowidKey, KeyFromASequenceTakesOneNumberPerRow)
{
    // The foreign key's check runs before the insert, which made SQLite
    // compute the key's value twice.
    execAll({"CREATE SEQUENCE task_seq", "CREATE TABLE task (id NUMBER(9) PRIMARY KEY, empno NUMBER(4) REFERENCES emp)",
             "INSERT INTO task VALUES (task_seq.NEXTVAL, 1)",
             "INSERT INTO task (empno, id) VALUES (2, task_seq.NEXTVAL)",
             "INSERT INTO task SELECT task_seq.NEXTVAL, empno FROM emp"});
    // Four rows get four ids: one from each single-row insert and two from the INSERT ... SELECT
    // over EMP's two rows. CURRVAL ends at 4, so no number was taken twice.
    EXPECT_EQ(rows("SELECT id, empno FROM task ORDER BY id"), QStringList({"1|1", "2|2", "3|1", "4|2"}));
    EXPECT_EQ(rows("SELECT task_seq.CURRVAL FROM dual"), QStringList({"4"}));
}

TEST_F(RowidKey, OnlyShortWholeNumberKeysAreKeptInTheRowid)
{
    struct Shape {
        const char *ddl;
        // True when the key should become the rowid alias with no explicit index.
        bool rowid;
    };
    // Only a single-column NUMBER with precision 18 or less and scale 0 qualifies. The rowid is a
    // signed 64-bit integer whose maximum, 9223372036854775807, has 19 digits, so not every
    // NUMBER(19) value would fit.
    const Shape shapes[] = {
        {"CREATE TABLE k (id NUMBER(18) PRIMARY KEY)", true},
        {"CREATE TABLE k (id NUMBER(18,0), CONSTRAINT k_pk PRIMARY KEY (id))", true},
        {"CREATE TABLE k (id NUMBER(19) PRIMARY KEY)", false},
        {"CREATE TABLE k (id NUMBER PRIMARY KEY)", false},
        {"CREATE TABLE k (id INTEGER PRIMARY KEY)", false},
        {"CREATE TABLE k (id NUMBER(10,2) PRIMARY KEY)", false},
        {"CREATE TABLE k (id VARCHAR2(10) PRIMARY KEY)", false},
        {"CREATE TABLE k (a NUMBER(5), b NUMBER(5), PRIMARY KEY (a, b))", false},
        {"CREATE TABLE k (id NUMBER(5) UNIQUE)", false},
    };
    for (const Shape &s : shapes) {
        exec(QString::fromUtf8(s.ddl));
        const Storage st = storage(QStringLiteral("K"));
        EXPECT_EQ(st.tableSql.contains(QLatin1String("INTEGER PRIMARY KEY")), s.rowid) << s.ddl;
        // Every shape that is not a rowid key has exactly one explicit index, whether it comes
        // from PRIMARY KEY or UNIQUE.
        EXPECT_EQ(st.indexes.size(), s.rowid ? 0 : 1) << s.ddl;
        // Dropping the table lets each shape reuse the name K.
        exec("DROP TABLE k");
    }
    // A 19-digit key works through its index.
    execAll({"CREATE TABLE k (id NUMBER(19) PRIMARY KEY)", "INSERT INTO k VALUES (9999999999999999999)"});
    // The value exceeds the 64-bit range, and the index still catches the duplicate.
    EXPECT_EQ(error("INSERT INTO k VALUES (9999999999999999999)").left(9), "ORA-00001");
}

TEST_F(RowidKey, DatabaseMadeBeforeKeepsWorking)
{
    makeOldLayout();
    // The single explicit index is the "u" index made by makeOldLayout.
    EXPECT_EQ(storage(QStringLiteral("EMP")).indexes.size(), 1);
    EXPECT_EQ(error("INSERT INTO emp VALUES (1, 'CLARK')"), "ORA-00001: unique constraint (TESTER.PK_EMP) violated");
    EXPECT_EQ(error("INSERT INTO emp VALUES (NULL, 'CLARK')"),
              "ORA-01400: cannot insert NULL into (\"TESTER\".\"EMP\".\"EMPNO\")");
    // Inserts work in this layout even though the rowids (101, 102) differ from the keys.
    exec("INSERT INTO emp VALUES (3, 'CLARK')");
    EXPECT_EQ(rows("SELECT empno, ename FROM emp ORDER BY empno"), QStringList({"1|ADAMS", "2|BLAKE", "3|CLARK"}));

    // The next change of the table moves the key into the rowid.
    exec("ALTER TABLE emp ADD (sal NUMBER(7,2))");
    // After the ADD column, the storage has INTEGER PRIMARY KEY and the "u" index is gone.
    expectKeyInRowid(QStringLiteral("EMP"));
    EXPECT_EQ(rows("SELECT empno, ename FROM emp ORDER BY empno"), QStringList({"1|ADAMS", "2|BLAKE", "3|CLARK"}));
    // The insert supplies three values because SAL now exists, and the duplicate key is still
    // refused.
    EXPECT_EQ(error("INSERT INTO emp VALUES (3, 'FORD', 1)"), "ORA-00001: unique constraint (TESTER.PK_EMP) violated");
}

} // namespace
