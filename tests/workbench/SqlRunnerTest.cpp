/*
 * Drives RunSqlText against a fake database and checks what the user is shown: a query's rows as
 * tab text, a command's affected-row count, or an error with its line and column. IsQueryText
 * decides between the query and command paths. Each RunnerApp's check() fails the test if the
 * prompts recorded any problem. A successful run enters the history even when it returns no rows;
 * a failure does not.
 */
#include "workbench/SqlRunner.h"

#include "util/CsvText.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;

namespace
{

// Two columns, EMPNO numeric and ENAME, holding rows i and Ni for i from 1 to rows; table(0) gives
// the heading alone.
test::FakeTable table(int rows)
{
    test::FakeTable t;
    t.columns = {{QStringLiteral("EMPNO"), OraType::Number}, {QStringLiteral("ENAME")}};
    for (int i = 1; i <= rows; ++i)
        t.rows.push_back({Value::fromInteger(i), Value::fromText(QStringLiteral("N%1").arg(i))});
    return t;
}

// db is declared after app, so app already exists when connectFake() runs in db's initializer.
struct RunnerApp {
    test::TestApp app;
    test::FakeDatabase &db = app.connectFake();
    // Fails with every recorded problem printed one per line, so each test calls it after its last
    // run.
    void check() { EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString(); }
};

const QString kQuery = QStringLiteral("SELECT EMPNO, ENAME FROM EMP");

} // namespace

TEST(SqlRunner, QueriesAreRecognisedAfterBlanksCommentsAndParentheses)
{
    // Leading blanks, line and block comments and opening parentheses are skipped before the
    // keyword, which must stand as a whole word. SELECTED_ROWS and WITHDRAW are not queries, and a
    // SELECT inside a comment does not count.
    const std::pair<const char *, bool> cases[] = {
        {"SELECT 1 FROM DUAL", true},
        {"select\t1 from dual", true},
        {"\r\n   SELECT 1 FROM DUAL", true},
        {"-- the staff\r\nSELECT * FROM EMP", true},
        {"/* a\r\n b */ WITH d AS (SELECT 1 FROM DUAL) SELECT * FROM d", true},
        {"((SELECT 1 FROM DUAL) UNION (SELECT 2 FROM DUAL))", true},
        {"SELECTED_ROWS", false},
        {"WITHDRAW", false},
        {"UPDATE EMP SET SAL = 1", false},
        {"-- SELECT\r\nDELETE FROM EMP", false},
        {"BEGIN NULL; END;", false},
    };
    for (const auto &[text, query] : cases)
        EXPECT_EQ(IsQueryText(QString::fromUtf8(text)), query) << text;
}

TEST(SqlRunner, QueryResultIsTabTextWithOrWithoutHeading)
{
    RunnerApp r;
    test::FakeTable t = table(2);
    // A row with a null EMPNO and a U+301C wave dash; it shows as an empty cell and a U+FF5E
    // full-width tilde.
    t.rows.push_back({Value(), Value::fromText(QStringLiteral("a\u301Cb"))});
    r.db.setResult(kQuery, t);

    // Blanks and line breaks around the statement are trimmed before it runs, as executed.last()
    // shows. Every line of the display, the heading included, ends with CRLF.
    SqlRunOutcome withHeading = RunSqlText(r.app.state, QStringLiteral("\r\n  ") + kQuery + "  \r\n", true);
    EXPECT_TRUE(withHeading.isQuery);
    EXPECT_TRUE(withHeading.hasResult);
    EXPECT_EQ(withHeading.display, QStringLiteral("EMPNO\tENAME\r\n1\tN1\r\n2\tN2\r\n\ta～b\r\n"));
    EXPECT_EQ(r.db.executed.last(), kQuery);

    SqlRunOutcome without = RunSqlText(r.app.state, kQuery, false);
    EXPECT_EQ(without.display, QStringLiteral("1\tN1\r\n2\tN2\r\n\ta～b\r\n"));
    // Two runs of the same statement leave a single history entry.
    EXPECT_EQ(r.app.state.sqlHistory, QStringList{kQuery});
    r.check();
}

TEST(SqlRunner, QueryWithoutRowsShowsTheHeadingOrNoData)
{
    RunnerApp r;
    r.db.setResult(kQuery, table(0));
    SqlRunOutcome withHeading = RunSqlText(r.app.state, kQuery, true);
    EXPECT_EQ(withHeading.display, QStringLiteral("EMPNO\tENAME\r\n"));
    EXPECT_TRUE(withHeading.hasResult);
    SqlRunOutcome without = RunSqlText(r.app.state, kQuery, false);
    // Without a heading, an empty result has nothing to show, so the no-data text appears and
    // hasResult is false.
    EXPECT_EQ(without.display, QStringLiteral("データはありませんでした"));
    EXPECT_FALSE(without.hasResult);
    EXPECT_EQ(r.app.state.sqlHistory, QStringList{kQuery}); // also without rows
    r.check();
}

TEST(SqlRunner, ReadingStopsAtOneThousandRows)
{
    RunnerApp r;
    r.db.setResult(kQuery, table(1000));
    // Exactly 1000 rows are read with no warning.
    EXPECT_EQ(RunSqlText(r.app.state, kQuery, false).query.rows.size(), 1000u);
    r.check();

    r.db.setResult(kQuery, table(1001));
    r.app.prompts.expectMessage(PromptIcon::Warning,
                                QStringLiteral("1000行を超えました！\nこれ以降のデータは取得しません！"));
    // With 1001 rows, reading stops at 1000 after the warning. The display has 1001 CRLFs: one for
    // the heading and one per row.
    SqlRunOutcome over = RunSqlText(r.app.state, kQuery, true);
    EXPECT_TRUE(over.query.truncated);
    ASSERT_EQ(over.query.rows.size(), 1000u);
    EXPECT_EQ(over.query.rows.back().first(), QStringLiteral("1000"));
    EXPECT_EQ(over.display.count(QStringLiteral("\r\n")), 1001);
    r.check();
}

TEST(SqlRunner, WithQueryAfterALineBreakRunsAsAQuery)
{
    RunnerApp r;
    const QString with = QStringLiteral("WITH E AS (SELECT * FROM EMP)\r\nSELECT EMPNO, ENAME FROM E");
    r.db.setResult(with, table(1));
    SqlRunOutcome outcome = RunSqlText(r.app.state, QStringLiteral("\r\n") + with, false);
    EXPECT_TRUE(outcome.isQuery);
    EXPECT_EQ(outcome.display, QStringLiteral("1\tN1\r\n"));
    r.check();
}

TEST(SqlRunner, CommandReportsTheRowsAffectedAndGoesIntoTheHistory)
{
    RunnerApp r;
    r.db.setRowsProcessed(14);
    const QString update = QStringLiteral("UPDATE EMP SET SAL = SAL * 1.1;");
    SqlRunOutcome outcome = RunSqlText(r.app.state, update, true);
    EXPECT_FALSE(outcome.isQuery);
    EXPECT_FALSE(outcome.hasResult);
    EXPECT_EQ(outcome.display, QStringLiteral("正常終了(2010/06/28 09:05:07)　影響を受けた件数：14件"));
    EXPECT_EQ(r.db.executed, QStringList{update}); // the semicolon is passed on
    EXPECT_EQ(r.app.state.sqlHistory, QStringList{update});
    r.check();
}

TEST(SqlRunner, FailuresNameTheLineAndColumnAndStayOutOfTheHistory)
{
    RunnerApp r;
    // Offsets count in the statement as run; the box text has a leading line.
    r.db.failOn(QStringLiteral("UPDATE"), 904, QStringLiteral("ORA-00904: \"SALL\": invalid identifier"), false, 19);
    SqlRunOutcome command = RunSqlText(r.app.state, QStringLiteral("\r\nUPDATE EMP\r\n   SET SALL = 1"), true);
    EXPECT_EQ(command.display,
              QStringLiteral("904\nORA-00904: \"SALL\": invalid identifier\r\nエラー位置：3行目 8列目"));
    EXPECT_EQ(command.errorPosition, 2 + 19);

    r.db.failOn(QStringLiteral("FROMM"), 923, QStringLiteral("ORA-00923: FROM keyword not found where expected"), false,
                9);
    r.app.prompts.expectMessage(PromptIcon::Warning,
                                QStringLiteral("923\nORA-00923: FROM keyword not found where expected\n"
                                               "エラー位置：1行目 12列目"));
    // FROMM starts at offset 9 in SELECT 1 FROMM DUAL. The two leading blanks make errorPosition
    // 11 and the column 12. A failed query shows its error in a warning box whose lines break with
    // \n, and the display falls back to the no-data text.
    SqlRunOutcome query = RunSqlText(r.app.state, QStringLiteral("  SELECT 1 FROMM DUAL"), true);
    EXPECT_EQ(query.display, QStringLiteral("データはありませんでした"));
    EXPECT_FALSE(query.hasResult);
    EXPECT_EQ(query.errorPosition, 11);
    EXPECT_TRUE(r.app.state.sqlHistory.isEmpty());
    r.check();
}

TEST(SqlRunner, NothingToRun)
{
    RunnerApp r;
    // Text of only blanks and line breaks sets empty, and nothing reaches the database.
    EXPECT_TRUE(RunSqlText(r.app.state, QStringLiteral(" \r\n\t "), true).empty);
    EXPECT_TRUE(r.db.executed.isEmpty());
}

TEST(SqlRunner, CsvQuotesOnlyValuesThatNeedIt)
{
    QueryResult result;
    result.heading = {QStringLiteral("NAME"), QStringLiteral("NOTE")};
    result.rows = {{QStringLiteral("A, B"), QStringLiteral("say \"hi\"")},
                   {QStringLiteral("tab\there"), QStringLiteral("two\r\nlines")},
                   {QStringLiteral("plain"), QString()}};
    // Values holding a comma, quote, tab or line break are quoted, with inner quotes doubled. An
    // empty value stays empty, and a lone single quote needs no quoting.
    EXPECT_EQ(QueryResultCsv(result), QStringLiteral("NAME,NOTE\r\n\"A, B\",\"say \"\"hi\"\"\"\r\n"
                                                     "\"tab\there\",\"two\r\nlines\"\r\nplain,\r\n"));
    EXPECT_EQ(csv::line({QStringLiteral("x"), QStringLiteral("'")}, u','), QStringLiteral("x,'"));
}
