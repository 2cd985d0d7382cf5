// The data browser's and record editor's core: date text, the ORDER splitter,
// the statements to the character, field checks and the exactly-one-row rule.

#include "data/BrowserStatements.h"
#include "data/DateTimeText.h"
#include "data/RecordEditorRules.h"
#include "data/RowStatements.h"
#include "startup/ConditionText.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;

namespace
{

const QString kCrLf = QStringLiteral("\r\n");
const ObjectId kEmp{QStringLiteral("SCOTT"), QStringLiteral("EMP")};

// Builds a column through DescribeColumnType, passing size as the precision only for NUMBER
// columns. The unsupported flag is discarded, and a key column is never nullable.
ColumnDefinition column(const char *name, int type, int size = 10, int scale = 0, bool key = false,
                        bool nullable = true)
{
    ColumnDefinition c;
    c.Name = QLatin1String(name);
    bool unsupported = false;
    DescribeColumnType(c, type, size, type == OraType::Number ? size : 0, scale, unsupported);
    c.IsPrimaryKey = key;
    c.IsNullable = nullable && !key;
    return c;
}

// The five-column EMP shape shared by the tests. withKey marks EMPNO as the primary key and fills
// PrimaryKeyColumnList with its quoted name. Without a key, rows must be named by ROWID or by
// their column values.
TableDefinition empDefinition(bool withKey = true)
{
    TableDefinition d;
    d.Columns = {column("EMPNO", OraType::Number, 17, 0, withKey), column("ENAME", OraType::Varchar2, 10),
                 column("HIREDATE", OraType::Date), column("SAL", OraType::Number, 7, 2),
                 column("PHOTO", OraType::Blob)};
    if (withKey)
        d.PrimaryKeyColumnList = QStringLiteral("\"EMPNO\"");
    return d;
}

// Accepted text is rewritten as YYYY/MM/DD HH:MM:SS. Time-only text takes the date 1899/12/30.
// 1600/02/29 is accepted because 1600 is divisible by 400. The cases refuse 2023/02/29, hour 24,
// mixed separators, year 0 and year 10000.
TEST(DateTimeText, ReadsTheFormsUsersTypeAndEveryDateYear1To9999)
{
    struct Case {
        const char *text;
        const char *written; // "" when refused
    } cases[] = {
        {"2010/06/28", "2010/06/28 00:00:00"},
        {" 2010/6/8 9:05 ", "2010/06/08 09:05:00"},
        {"2010-06-28 23:59:59", "2010/06/28 23:59:59"},
        {"0001/01/01", "0001/01/01 00:00:00"},
        {"9999/12/31 23:59:59", "9999/12/31 23:59:59"},
        {"1600/02/29", "1600/02/29 00:00:00"},
        {"12:30:00", "1899/12/30 12:30:00"},
        {"2023/02/29", ""},
        {"2010/06/28 24:00:00", ""},
        {"2010/06-28", ""},
        {"0/01/01", ""},
        {"10000/01/01", ""},
        {"abc", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const auto read = ReadDateTimeText(QString::fromUtf8(c.text));
        // A refused text maps to a null QString, which compares equal to the empty expected
        // string.
        EXPECT_EQ(read ? WriteDateTimeText(*read) : QString(), QString::fromUtf8(c.written)) << c.text;
    }
}

// The cases expect the split only at a whole-word ORDER BY outside strings, q-quotes, quoted
// names, comments and parentheses. ORDER and BY may be split by a line break and match in any
// case. The space before ORDER stays with the condition, and the tail starts at ORDER.
TEST(ConditionText, SplitsOnlyAtTheStatementsOwnOrderKeyword)
{
    struct Case {
        const char *text;
        const char *condition;
        const char *tail;
    } cases[] = {
        {"DEPTNO = 10 ORDER BY ENAME", "DEPTNO = 10 ", "ORDER BY ENAME"},
        {"ORDER BY ENAME", "", "ORDER BY ENAME"},
        {"X_BORDER = 1", "X_BORDER = 1", ""},
        {"ENAME = 'ORDER BY' order\r\nby 1", "ENAME = 'ORDER BY' ", "order\r\nby 1"},
        {"ENAME = 'it''s ORDER ' ORDER BY 1", "ENAME = 'it''s ORDER ' ", "ORDER BY 1"},
        {"ENAME = q'[ORDER ]' ORDER BY 1", "ENAME = q'[ORDER ]' ", "ORDER BY 1"},
        {"\"ORDER \" = 1 -- ORDER BY x\r\nAND /* ORDER BY */ 1 = 1",
         "\"ORDER \" = 1 -- ORDER BY x\r\nAND /* ORDER BY */ 1 = 1", ""},
        {"RN IN (SELECT ROW_NUMBER() OVER (ORDER BY SAL) FROM EMP) ORDER BY 2",
         "RN IN (SELECT ROW_NUMBER() OVER (ORDER BY SAL) FROM EMP) ", "ORDER BY 2"},
        {"ORDERS = 1", "ORDERS = 1", ""},
    };
    for (const Case &c : cases) {
        const ConditionParts p = SplitOrderClause(QString::fromUtf8(c.text));
        EXPECT_EQ(p.condition, QString::fromUtf8(c.condition)) << c.text;
        EXPECT_EQ(p.tail, QString::fromUtf8(c.tail)) << c.text;
    }
    // Text that is only blanks and line breaks tidies to nothing. Otherwise trailing spaces are
    // cut, blank lines dropped, and each kept line ends in CRLF, as the second case traces.
    EXPECT_EQ(TidyConditionPart(QStringLiteral("  \r\n \r\n")), QString());
    EXPECT_EQ(TidyConditionPart(QStringLiteral("A = 1  \r\n   \r\n\r\nAND B = 2 \r\n")),
              QStringLiteral("A = 1\r\nAND B = 2\r\n"));
    // Spaces alone count as no condition, but text holding a line break counts as one in use.
    EXPECT_FALSE(ConditionInUse(QStringLiteral("   ")));
    EXPECT_TRUE(ConditionInUse(QStringLiteral(" \r\n ")));
}

// AddKeyOrder puts the key after the last ORDER BY item. That is before a trailing CRLF, before
// FOR UPDATE, and before a following FETCH line. An empty tail gets a whole ORDER BY of the key.
// Commas inside DECODE and a quoted 'FOR' do not end the list.
TEST(ConditionText, KeyOrderEndsTheUsersOwnOrderByList)
{
    const QString key = QStringLiteral("\"EMPNO\"");
    struct Case {
        const char *tail;
        const char *ordered;
    } cases[] = {
        {"", "ORDER BY \"EMPNO\""},
        {"ORDER BY ENAME", "ORDER BY ENAME, \"EMPNO\""},
        {"ORDER BY ENAME DESC\r\n", "ORDER BY ENAME DESC, \"EMPNO\"\r\n"},
        // A comment at the end of the list would swallow the key on its line.
        {"ORDER BY ENAME -- by name", "ORDER BY ENAME -- by name\r\n, \"EMPNO\""},
        {"ORDER BY ENAME FOR UPDATE", "ORDER BY ENAME, \"EMPNO\" FOR UPDATE"},
        {"ORDER BY ENAME\r\nFETCH FIRST 5 ROWS ONLY", "ORDER BY ENAME, \"EMPNO\"\r\nFETCH FIRST 5 ROWS ONLY"},
        {"ORDER BY DECODE(JOB, 'FOR', 1, 2)", "ORDER BY DECODE(JOB, 'FOR', 1, 2), \"EMPNO\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddKeyOrder(QString::fromUtf8(c.tail), key), QString::fromUtf8(c.ordered)) << c.tail;

    // Only a -- on the last line, outside quotes, counts as an ending line comment.
    EXPECT_TRUE(EndsInLineComment(QStringLiteral("A = 1 -- x")));
    EXPECT_FALSE(EndsInLineComment(QStringLiteral("A = 1 -- x\r\nAND B = 2")));
    EXPECT_FALSE(EndsInLineComment(QStringLiteral("A = '--'")));
    // The operator is found in any case and returned upper-cased. One inside parentheses or quotes
    // is not found, and the result is then empty.
    EXPECT_EQ(FindSetOperator(QStringLiteral("A = 1 union SELECT * FROM T")), QStringLiteral("UNION"));
    EXPECT_EQ(FindSetOperator(QStringLiteral("A IN (SELECT 1 FROM T MINUS SELECT 2 FROM T) AND B = 'UNION'")),
              QString());
}

// The third argument asks for ROWID and the fifth adds the key order. The row query is the base
// SELECT, then CRLF plus " WHERE" and the condition, then CRLF plus " ORDER BY" and the key. The
// count query carries the WHERE only.
TEST(BrowserStatements, SearchStatementsToTheCharacter)
{
    const QString base = QStringLiteral("SELECT *\r\n  FROM \"SCOTT\".\"EMP\"");
    const QString count = QStringLiteral("SELECT COUNT(*)\r\n  FROM \"SCOTT\".\"EMP\"");
    TableDefinition keyed;
    keyed.PrimaryKeyColumnList = QStringLiteral("\"EMPNO\"");
    const TableDefinition none;
    SearchStatements s = BuildSearchStatements(kEmp, keyed, false, QStringLiteral("DEPTNO = 10"), true);
    EXPECT_EQ(s.rowQuery, base + kCrLf + " WHERE DEPTNO = 10" + kCrLf + " ORDER BY \"EMPNO\"");
    EXPECT_EQ(s.countQuery, count + kCrLf + " WHERE DEPTNO = 10");

    // The key order joins the typed ORDER BY instead of following it as a second one.
    s = BuildSearchStatements(kEmp, keyed, false, QStringLiteral("ORDER BY ENAME"), true);
    // When the condition is only an ORDER BY, the tail follows the CRLF without a leading space,
    // and the count query gets no WHERE at all.
    EXPECT_EQ(s.rowQuery, base + kCrLf + "ORDER BY ENAME, \"EMPNO\"");
    EXPECT_EQ(s.countQuery, count);
    s = BuildSearchStatements(kEmp, keyed, false, QStringLiteral("ORDER BY ENAME"), false);
    EXPECT_EQ(s.rowQuery, base + kCrLf + "ORDER BY ENAME");

    // Blank lines as the condition, with no key order asked, leave the bare base SELECT.
    s = BuildSearchStatements(kEmp, none, false, QStringLiteral("\r\n  \r\n"), false);
    EXPECT_EQ(s.rowQuery, base);

    // A table without a primary key reads each row's ROWID first.
    s = BuildSearchStatements(kEmp, none, true, QStringLiteral("ENAME = 'ORDER '"), false);
    EXPECT_EQ(s.rowQuery,
              QStringLiteral("SELECT ROWID, \"EMP\".*\r\n  FROM \"SCOTT\".\"EMP\"\r\n WHERE ENAME = 'ORDER '"));
    // ... and refuses a set operator, whose rows would have no ROWID of the table.
    s = BuildSearchStatements(kEmp, none, true, QStringLiteral("DEPTNO = 10\r\nUNION\r\nSELECT * FROM EMP2"), false);
    EXPECT_TRUE(s.rowQuery.isEmpty());
    EXPECT_TRUE(s.refusal.contains(QStringLiteral("UNION"))) << s.refusal.toStdString();
    // With a key and no ROWID asked, the same UNION is not refused.
    s = BuildSearchStatements(kEmp, keyed, false, QStringLiteral("DEPTNO = 10 UNION SELECT * FROM EMP2"), false);
    EXPECT_TRUE(s.refusal.isEmpty());

    // Large objects are left unread: NULL under their names keeps field k column k.
    TableDefinition docs;
    for (auto [name, type] : {std::pair{"ID", OraType::Number}, {"PHOTO", OraType::Blob}, {"NOTE", OraType::Long}})
        docs.Columns.push_back(column(name, type));
    // Once a large object is present, the columns are listed by name instead of "EMP".*. The empty
    // {} condition adds no WHERE.
    s = BuildSearchStatements(kEmp, docs, true, {}, false);
    EXPECT_EQ(s.rowQuery, QStringLiteral("SELECT ROWID, \"ID\", NULL AS \"PHOTO\", NULL AS \"NOTE\"\r\n"
                                         "  FROM \"SCOTT\".\"EMP\""));

    // No question is asked below 1,000 rows. From 1,000 rows the text opens with the 1,000-row
    // notice. At 10,000 rows it ends with a note that rows from the 10,000th on are not listed.
    EXPECT_EQ(RowCountQuestion(999), QString());
    EXPECT_TRUE(RowCountQuestion(1000).startsWith(QStringLiteral("データ件数が1,000件を超えています！")));
    EXPECT_TRUE(RowCountQuestion(9999).startsWith(QStringLiteral("データ件数が1,000件")));
    EXPECT_TRUE(RowCountQuestion(10000).endsWith(QStringLiteral("(10,000件目以降のデータはリストに表示されません)")));

    // The folder is joined with the connection text, with ':' and '/' turned into '_'. That is
    // followed by a slash and owner.name, with '/' in the name also turned into '_', and ".WHERE".
    // So "scott@db:1521/x" and A/B give /w/scott@db_1521_x/SCOTT.A_B.WHERE.
    const QString path = ConditionFilePath(QStringLiteral("/w/"), QStringLiteral("scott@db:1521/x"),
                                           {QStringLiteral("SCOTT"), QStringLiteral("A/B")});
    EXPECT_EQ(path, QStringLiteral("/w/scott@db_1521_x/SCOTT.A_B.WHERE"));
}

TEST(RowStatements, StatementsCarryExactValuesAndNameTheRowByWhatWasFetched)
{
    const TableDefinition def = empDefinition();
    DataRow fetched{{Value::fromNumber(QStringLiteral("12345678901234567")), Value::fromText(QStringLiteral("SMITH")),
                     Value::fromDate(QDateTime(QDate(1980, 12, 17), QTime(0, 0))),
                     Value::fromNumber(QStringLiteral("1234.56")), Value()},
                    {}};
    // With a primary key only the key column names the row. Its 17 digits, more than a double
    // holds exactly, are written unquoted just as fetched.
    const QString condition = BuildRowCondition(def, fetched.values, fetched.rowId);
    EXPECT_EQ(condition, QStringLiteral(" WHERE \"EMPNO\" = 12345678901234567"));

    // Update ENAME to O'NEIL: three lines, the name's quote doubled.
    std::vector<FieldInput> in(5);
    in[0] = {QStringLiteral("12345678901234567")};
    // Only this input, whose third member is true, reaches the SET list, and its quote is doubled.
    in[1] = {QStringLiteral("O'NEIL"), false, true};
    in[2] = {QStringLiteral("1980/12/17")};
    // The shown form of SAL 1234.56 is the rounded, separated "1,235".
    in[3] = {EditorFieldText(def.Columns[3], fetched.values[3], true)};
    in[4] = {QString(), true};
    EXPECT_EQ(in[3].text, QStringLiteral("1,235"));
    EXPECT_EQ(BuildEditorStatement(kModeUpdate, kEmp, def, in, condition),
              QStringLiteral("UPDATE \"SCOTT\".\"EMP\"\r\n   SET \"ENAME\" = 'O''NEIL'\r\n WHERE \"EMPNO\" = "
                             "12345678901234567"));
    // The salary shown as 1,235 is not written back while unchanged.
    const DataRow edited = EditedRow(kModeUpdate, def, in, fetched);
    EXPECT_EQ(edited.values[3].toText(), QStringLiteral("1234.56"));
    EXPECT_EQ(edited.values[1].toText(), QStringLiteral("O'NEIL"));

    // An insert writes every input in column order. The date goes through TO_DATE with its format,
    // the null input becomes NULL, and the number is written exactly as typed.
    in[3] = {QStringLiteral("0.30000000000000004"), false, true};
    EXPECT_EQ(BuildEditorStatement(kModeInsert, kEmp, def, in, {}),
              QStringLiteral("INSERT INTO \"SCOTT\".\"EMP\" VALUES(12345678901234567, 'O''NEIL', "
                             "TO_DATE('1980/12/17 00:00:00','YYYY-MM-DD HH24:MI:SS'), 0.30000000000000004, NULL)"));
    EXPECT_EQ(BuildEditorStatement(kModeDelete, kEmp, def, in, condition),
              QStringLiteral("DELETE FROM \"SCOTT\".\"EMP\"\r\n WHERE \"EMPNO\" = 12345678901234567"));

    // Without a primary key: by ROWID when the row has one, else by every
    // comparable column (the BLOB left out), nulls with " Is Null" when fetching.
    const TableDefinition bare = empDefinition(false);
    EXPECT_EQ(BuildRowCondition(bare, fetched.values, QStringLiteral("AAAx'1")),
              QStringLiteral(" WHERE ROWID = 'AAAx''1'"));
    // ENAME is null, HIREDATE holds date text and SAL holds "1e2", and there is no ROWID.
    DataRow noRowId{{Value::fromNumber("7"), Value(), Value::fromText("2010/6/8"), Value::fromText("1e2"), Value()},
                    {}};
    // The expected text shows the BLOB PHOTO left out, the null ENAME written as Is Null,
    // "2010/6/8" rewritten as a full TO_DATE literal and "1e2" written as 100.
    EXPECT_EQ(BuildFetchStatement(kEmp, bare, noRowId, true),
              QStringLiteral("SELECT ROWID, \"EMP\".*\r\n  FROM \"SCOTT\".\"EMP\"\r\n WHERE \"EMPNO\" = 7\r\n"
                             "   AND \"ENAME\" Is Null\r\n   AND \"HIREDATE\" = TO_DATE('2010/06/08 00:00:00',"
                             "'YYYY-MM-DD HH24:MI:SS')\r\n   AND \"SAL\" = 100"));
    // A "number" that is not one cannot change the statement.
    EXPECT_EQ(ValueLiteral(def.Columns[3], Value::fromText(QStringLiteral("1 OR 1=1"))), QStringLiteral("'1 OR 1=1'"));
}

TEST(RowStatements, ListCellsShowNullUnsupportedAndWaveDash)
{
    const TableDefinition def = empDefinition();
    const DataRow row{{Value::fromNumber("1"), Value::fromText(QStringLiteral("a\u301Cb\tc")),
                       Value::fromDate(QDateTime(QDate(5, 1, 2), QTime(3, 4, 5))), Value(), Value::fromText("x")},
                      {}};
    // U+301C is listed as the fullwidth tilde U+FF5E and the tab is kept. Year 5 is zero-padded to
    // four digits, the null SAL shows NULL, and the BLOB column shows its fixed unsupported text
    // whatever it holds.
    EXPECT_EQ(ListRowTexts(def.Columns, row), (QStringList{"1", QStringLiteral("a\uFF5Eb\tc"), "0005/01/02 03:04:05",
                                                           "NULL", QStringLiteral("未対応")}));
}

TEST(RecordEditorRules, FieldChecksAndExecuteChecks)
{
    const TableDefinition def = empDefinition();
    struct Case {
        int column;
        const char *text;
        bool ok;
        const char *message;
    } cases[] = {
        {3, "12,345.67", true, ""},  {3, "123456", false, "このカラムの最大桁数は 5 です！"},
        {3, "1-2", false, ""},       {2, "2010/02/30", false, ""},
        {2, "0001/01/01", true, ""}, {1, "ＡＢＣＤＥＦ", false, "文字数を越えています。"},
        {1, "ABCDEFGHIJ", true, ""},
    };
    for (const Case &c : cases) {
        // For SAL, NUMBER(7,2), separators are accepted. 123456 exceeds the 5 integer digits that
        // precision 7 less scale 2 leaves, and fails with a message. "1-2" and the date 2010/02/30
        // fail with no message. Six fullwidth letters overrun VARCHAR2(10), while ten ASCII
        // letters fit.
        const FieldCheck check = CheckFieldText(def.Columns[std::size_t(c.column)], QString::fromUtf8(c.text));
        EXPECT_EQ(check.ok, c.ok) << c.text;
        EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << c.text;
    }
    // A per-keystroke filter: a date field takes '/' but not letters, and a number field takes ','
    // but not '/'.
    EXPECT_TRUE(FieldAcceptsCharacter(def.Columns[2], u'/'));
    EXPECT_FALSE(FieldAcceptsCharacter(def.Columns[2], u'a'));
    EXPECT_TRUE(FieldAcceptsCharacter(def.Columns[3], u','));
    EXPECT_FALSE(FieldAcceptsCharacter(def.Columns[3], u'/'));

    std::vector<FieldInput> in(5);
    in[0] = {QStringLiteral("1")};
    in[4] = {QString(), true};
    // The inputs are checked in place. The first failing column's index and message come back,
    // here the empty HIREDATE at column 2. The empty ENAME is not an error but is rewritten.
    ExecuteCheck check = CheckBeforeExecute(def, in);
    EXPECT_EQ(check.column, 2);
    EXPECT_EQ(check.message, QStringLiteral("HIREDATE の値を正しく入力して下さい！"));
    EXPECT_EQ(in[1].text, QStringLiteral(" ")) << "an empty VARCHAR2 becomes a blank";
    in[2].isNull = in[3].isNull = true;
    in[0] = {QString(), true};
    // With the date and salary now null, the null key EMPNO is what fails.
    check = CheckBeforeExecute(def, in);
    EXPECT_EQ(check.message, QStringLiteral("EMPNO の値を正しく入力して下さい！"));

    // Up to 15 input lines need no scroll bar, and the maximum is the line count less 15. 16 lines
    // give maximum 1 with large step 1, and 40 lines give maximum 25 with large step 5.
    EXPECT_EQ(InputLineScroll(15).shown, false);
    EXPECT_EQ(InputLineScroll(16).maximum, 1);
    EXPECT_EQ(InputLineScroll(16).largeStep, 1);
    EXPECT_EQ(InputLineScroll(40).maximum, 25);
    EXPECT_EQ(InputLineScroll(40).largeStep, 5);
}

TEST(RecordEditorRules, EnableStatesPerMode)
{
    const TableDefinition def = empDefinition();
    // Prints label, null box and field enablement as a three-digit string of 1s and 0s.
    auto state = [](LineState s) { return QString("%1%2%3").arg(s.label).arg(s.nullBox).arg(s.field); };
    EXPECT_EQ(state(EditorLineState(kModeInsert, def.Columns[0])), "101");
    EXPECT_EQ(state(EditorLineState(kModeInsertCopy, def.Columns[1])), "111");
    // In update mode the key column's field is disabled and the BLOB shows its label only. Delete
    // and view modes disable the whole line.
    EXPECT_EQ(state(EditorLineState(kModeUpdate, def.Columns[0])), "100");
    EXPECT_EQ(state(EditorLineState(kModeUpdate, def.Columns[1])), "111");
    EXPECT_EQ(state(EditorLineState(kModeUpdate, def.Columns[4])), "100");
    EXPECT_EQ(state(EditorLineState(kModeDelete, def.Columns[1])), "000");
    EXPECT_EQ(state(EditorLineState(kModeView, def.Columns[1])), "000");
    // Delete executes without a clear button, and view mode has neither. The second argument true
    // turns both off in update mode.
    EXPECT_TRUE(EditorButtonState(kModeInsert, false).execute && EditorButtonState(kModeInsert, false).clear);
    EXPECT_TRUE(EditorButtonState(kModeDelete, false).execute && !EditorButtonState(kModeDelete, false).clear);
    EXPECT_FALSE(EditorButtonState(kModeView, false).execute || EditorButtonState(kModeView, false).clear);
    EXPECT_FALSE(EditorButtonState(kModeUpdate, true).execute || EditorButtonState(kModeUpdate, true).clear);
}

TEST(RecordEditorRules, AChangeIsCommittedOnlyWhenItChangedExactlyOneRow)
{
    struct Case {
        qint64 rows;
        bool committed;
        QString warning;
    } cases[] = {{1, true, {}}, {0, false, kNoRowChangedMessage}, {2, false, kManyRowsChangedMessage}};
    for (const Case &c : cases) {
        test::TestApp app;
        test::FakeDatabase &db = app.connectFake();
        db.setRowsProcessed(c.rows);
        if (!c.warning.isEmpty())
            app.prompts.expectMessage(PromptIcon::Warning, c.warning);
        EXPECT_EQ(ApplyRowChange(app.state, QStringLiteral("DELETE FROM T")), c.committed);
        EXPECT_EQ(db.executed, (QStringList{"BeginTrans", "DELETE FROM T", c.committed ? "CommitTrans" : "Rollback"}));
        EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
    }
    test::TestApp app;
    test::FakeDatabase &db = app.connectFake();
    // A failing statement reports its server text in a warning, rolls back and leaves no
    // transaction open.
    db.failOn(QStringLiteral("DELETE"), 2292, QStringLiteral("ORA-02292: integrity constraint violated"));
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("ORA-02292"));
    EXPECT_FALSE(ApplyRowChange(app.state, QStringLiteral("DELETE FROM T")));
    EXPECT_EQ(db.executed.last(), QStringLiteral("Rollback"));
    EXPECT_FALSE(db.inTransaction);
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

} // namespace
