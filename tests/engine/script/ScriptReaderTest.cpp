/*
 * Tests ScriptReader, which splits SQL*Plus-style script text into ScriptUnit values. Each unit
 * carries a kind, its starting line, its text and a problem message, plus a terminated flag and,
 * for DEFINE, a name and a value. readAll handles a whole string at once and can fill a
 * ScriptVariables. The incremental form feeds lines through addLine and collects units with
 * hasUnit and takeUnit, substituting variables as each line arrives. parseWhenever, parseExitCode
 * and parseExitWork read WHENEVER SQLERROR and EXIT arguments into an exit decision, a status code
 * and how open work ends.
 */
#include "engine/script/ScriptReader.h"

#include <gtest/gtest.h>

using veld::engine::parseExitCode;
using veld::engine::parseWhenever;
using veld::engine::ScriptReader;
using veld::engine::ScriptUnit;
using veld::engine::ScriptUnitKind;
using veld::engine::ScriptVariables;
using K = ScriptUnitKind;

namespace
{

// One expected unit: its kind, the 1-based line where it starts, and its text without the
// terminator.
struct Expected {
    K kind;
    int line;
    const char *text;
};

// name is used only to label the case in test output.
struct SplitCase {
    const char *name;
    const char *script;
    std::vector<Expected> units;
};

// gtest finds this overload by argument-dependent lookup, so a failing case is labelled by its
// name instead of a byte dump of the struct.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScriptSplit : public testing::TestWithParam<SplitCase>
{
};

TEST_P(ScriptSplit, GivesUnitsWithTheirLines)
{
    const SplitCase &c = GetParam();
    const std::vector<ScriptUnit> units = ScriptReader::readAll(QString::fromUtf8(c.script));
    // ASSERT stops the test here, so the indexed loop below never reads past the end of c.units.
    ASSERT_EQ(units.size(), c.units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(units[i].kind, c.units[i].kind);
        EXPECT_EQ(units[i].line, c.units[i].line);
        EXPECT_EQ(units[i].text, QString::fromUtf8(c.units[i].text));
        // A correctly split script must carry no problem on any unit.
        EXPECT_TRUE(units[i].problem.isEmpty()) << units[i].problem.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSplit,
    testing::Values(
        SplitCase{"semicolons",
                  "select 1 from dual;\n\n  insert into t\n  values (1);\n",
                  {{K::Sql, 1, "select 1 from dual"}, {K::Sql, 3, "insert into t\n  values (1)"}}},
        SplitCase{"two on one line",
                  "select 1 from dual; select 2 from dual;",
                  {{K::Sql, 1, "select 1 from dual"}, {K::Sql, 1, "select 2 from dual"}}},
        SplitCase{"semicolon in quotes and comments",
                  "insert into t values ('a;b', \"x;y\"); -- done;\n"
                  "select /* ; */ q'[it's;]' , Q'{;}' from dual -- ;\n;",
                  {{K::Sql, 1, "insert into t values ('a;b', \"x;y\")"},
                   {K::Sql, 2, "select /* ; */ q'[it's;]' , Q'{;}' from dual -- ;"}}},
        SplitCase{"quote spanning lines and doubled quotes",
                  "insert into t values ('it''s\n;still');\n",
                  {{K::Sql, 1, "insert into t values ('it''s\n;still')"}}},
        SplitCase{"comment lines before a statement are left out",
                  "-- header\n/* block\n   comment; */\n\ncreate table t (a number);",
                  {{K::Sql, 5, "create table t (a number)"}}},
        SplitCase{"slash ends a statement and a lone slash runs nothing",
                  "select 1 from dual\n/\nselect 2 from dual;\n/\n",
                  {{K::Sql, 1, "select 1 from dual"}, {K::Sql, 3, "select 2 from dual"}}},
        SplitCase{"procedure keeps its semicolons",
                  "create or replace\nprocedure p is\nbegin\n  null;\nend;\n/\nselect 1 from dual;",
                  {{K::PlSql, 1, "create or replace\nprocedure p is\nbegin\n  null;\nend;"},
                   {K::Sql, 7, "select 1 from dual"}}},
        SplitCase{"other PL/SQL units",
                  "CREATE PACKAGE BODY k AS x number; END;\n/\n"
                  "create editionable trigger t before insert on x begin null; end;\n /  \n"
                  "DECLARE n number; BEGIN n := 1; END;\n/\nbegin\n  null;\nend;\n/\n"
                  "create type t as object (a number);\n/\n",
                  {{K::PlSql, 1, "CREATE PACKAGE BODY k AS x number; END;"},
                   {K::PlSql, 3, "create editionable trigger t before insert on x begin null; end;"},
                   {K::PlSql, 5, "DECLARE n number; BEGIN n := 1; END;"},
                   {K::PlSql, 7, "begin\n  null;\nend;"},
                   {K::PlSql, 11, "create type t as object (a number);"}}},
        SplitCase{"views and tables are not PL/SQL",
                  "create or replace force view v as select 1 a from dual;\ncreate table function_t (a int);",
                  {{K::Sql, 1, "create or replace force view v as select 1 a from dual"},
                   {K::Sql, 2, "create table function_t (a int)"}}},
        SplitCase{"SQL*Plus commands",
                  "rem hello; world\nREMARK x\nprompt Loading  data;\nset echo on\nspool out.log\n"
                  "whenever sqlerror exit 3\n@setup.sql\n@@ child.sql arg1\nstart other\nconn scott/tiger@embedded\n"
                  "exec p(1);\nexit;\n",
                  {{K::Remark, 1, "hello; world"},
                   {K::Remark, 2, "x"},
                   {K::Prompt, 3, "Loading  data;"},
                   {K::Set, 4, "echo on"},
                   {K::Ignored, 5, "out.log"},
                   {K::Whenever, 6, "sqlerror exit 3"},
                   {K::RunFile, 7, "setup.sql"},
                   {K::RunRelative, 8, "child.sql arg1"},
                   {K::RunFile, 9, "other"},
                   {K::Connect, 10, "scott/tiger@embedded"},
                   {K::PlSql, 11, "BEGIN p(1); END;"},
                   {K::Exit, 12, ""}}},
        SplitCase{"commands only at the start of a statement",
                  "select *\nprompt\nfrom t;\nset transaction read only;\n",
                  {{K::Sql, 1, "select *\nprompt\nfrom t"}, {K::Sql, 4, "set transaction read only"}}},
        SplitCase{"commands continued with a hyphen",
                  "prompt one -\ntwo\nselect 5 -\n3 from dual;\n",
                  {{K::Prompt, 1, "one two"}, {K::Sql, 3, "select 5 -\n3 from dual"}}},
        SplitCase{"CRLF line ends", "select 1\r\nfrom dual;\r\n/\r\n", {{K::Sql, 1, "select 1\nfrom dual"}}}));

// An unknown first word gives SP2-0734, with the word cut short and followed by "...". HOST has a
// message of its own. Both become Unknown units, and the SQL after them still parses. DESC and DDL
// keep only the object name as text.
TEST(ScriptReaderTest, UnknownAndUnsupportedCommandsCarryAProblem)
{
    const auto units = ScriptReader::readAll(QStringLiteral("frobnicate the table\nhost ls\nselect 1 from dual;"));
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].kind, K::Unknown);
    EXPECT_EQ(units[0].problem, QStringLiteral("SP2-0734: unknown command beginning \"frobnicate...\" - rest of "
                                               "line ignored."));
    EXPECT_EQ(units[1].kind, K::Unknown);
    EXPECT_EQ(units[1].problem, QStringLiteral("command \"HOST\" is not supported here - rest of line ignored."));
    EXPECT_EQ(units[2].kind, K::Sql);
    const auto schema = ScriptReader::readAll(QStringLiteral("desc emp\nddl scott.emp\n"));
    ASSERT_EQ(schema.size(), 2u);
    EXPECT_EQ(schema[0].kind, K::Describe);
    EXPECT_EQ(schema[0].text, QStringLiteral("emp"));
    EXPECT_EQ(schema[1].kind, K::Ddl);
    EXPECT_EQ(schema[1].text, QStringLiteral("scott.emp"));
}

TEST(ScriptReaderTest, UnterminatedLastStatementIsMarked)
{
    // Text left at the end of input without ';' or '/' is still returned as a unit, with
    // terminated false and the line where it began (2).
    const auto units = ScriptReader::readAll(QStringLiteral("select 1 from dual;\nselect 2\nfrom dual"));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_TRUE(units[0].terminated);
    EXPECT_FALSE(units[1].terminated);
    EXPECT_EQ(units[1].text, QStringLiteral("select 2\nfrom dual"));
    EXPECT_EQ(units[1].line, 2);
}

// Names are upper-cased, so tab matches &&TAB. A second dot after a name stays as a single dot,
// and quotes around values are dropped. UNDEFINE removes TAB from vars. With SET DEFINE OFF, AT&T
// is left as written, and a REM line reports no problem for its undefined &nothing.
TEST(ScriptReaderTest, SubstitutesDefinedVariables)
{
    ScriptVariables vars;
    const auto units = ScriptReader::readAll(QStringLiteral("define owner = 'SCOTT'\n"
                                                            "DEF tab=emp\n"
                                                            "select * from &owner..&&TAB where x = '&owner';\n"
                                                            "prompt &tab done\n"
                                                            "undefine tab\n"
                                                            "set define off\n"
                                                            "insert into t values ('AT&T');\n"
                                                            "set define on\n"
                                                            "rem &nothing here\n"),
                                             &vars);
    ASSERT_EQ(units.size(), 9u);
    EXPECT_EQ(units[0].kind, K::Define);
    EXPECT_EQ(units[0].name, QStringLiteral("OWNER"));
    EXPECT_EQ(units[0].value, QStringLiteral("SCOTT"));
    EXPECT_EQ(units[2].text, QStringLiteral("select * from SCOTT.emp where x = 'SCOTT'"));
    EXPECT_EQ(units[3].text, QStringLiteral("emp done"));
    EXPECT_EQ(units[6].text, QStringLiteral("insert into t values ('AT&T')"));
    EXPECT_TRUE(units[6].problem.isEmpty());
    EXPECT_TRUE(units[8].problem.isEmpty());
    EXPECT_EQ(vars.values.value(QStringLiteral("OWNER")), QStringLiteral("SCOTT"));
    EXPECT_FALSE(vars.values.contains(QStringLiteral("TAB")));
}

TEST(ScriptReaderTest, UndefinedVariableIsAskedOrReported)
{
    const auto reported = ScriptReader::readAll(QStringLiteral("insert into t\nvalues ('&who');\nselect 1 from dual;"));
    ASSERT_EQ(reported.size(), 2u);
    // Without a prompt callback, an undefined variable becomes a problem on that unit only, and
    // the next unit is unaffected.
    EXPECT_EQ(reported[0].problem, QStringLiteral("SP2-0546: substitution variable \"&who\" is not defined"));
    EXPECT_TRUE(reported[1].problem.isEmpty());

    ScriptReader reader;
    QStringList asked;
    // The callback records each name asked and answers v1, v2 and so on, numbered by call count.
    reader.setValuePrompt([&](const QString &name) -> std::optional<QString> {
        asked << name;
        return QStringLiteral("v") + QString::number(asked.size());
    });
    reader.addLine(QStringLiteral("select '&a', '&&b', '&a', '&&b' from dual;"));
    ASSERT_TRUE(reader.hasUnit());
    // &a asks on each use (v1, then v3), while &&b asks once and reuses v2. The names asked are
    // therefore A, B, A.
    EXPECT_EQ(reader.takeUnit().text, QStringLiteral("select 'v1', 'v2', 'v3', 'v2' from dual"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));
}

TEST(ScriptReaderTest, DefineTakesEffectForLaterLinesOnly)
{
    // The reader substitutes as lines arrive, so a DEFINE run between lines
    // (as a called script does) reaches the following lines.
    ScriptReader reader;
    reader.addLine(QStringLiteral("@defs"));
    ASSERT_EQ(reader.takeUnit().kind, K::RunFile);
    // Inserting X directly between addLine calls has the same effect as a DEFINE run by the called
    // script.
    reader.variables().values.insert(QStringLiteral("X"), QStringLiteral("42"));
    reader.addLine(QStringLiteral("select &x from dual;"));
    EXPECT_EQ(reader.takeUnit().text, QStringLiteral("select 42 from dual"));
}

// EXIT with no code gives 1, SUCCESS gives 0, FAILURE gives 1, and SQL.SQLCODE gives the kSqlCode
// marker. CONTINUE leaves code 1 with exit false. NONE is valid only after CONTINUE, and extra
// words or an unknown code make the action invalid.
TEST(ScriptReaderTest, WheneverAndExitStatus)
{
    using veld::engine::WorkEnd;
    struct Case {
        const char *text;
        bool valid, exit;
        int code;
        WorkEnd work;
    } cases[] = {
        {"SQLERROR EXIT", true, true, 1, WorkEnd::Default},
        {"sqlerror exit success", true, true, 0, WorkEnd::Default},
        {"SQLERROR EXIT 7 ROLLBACK", true, true, 7, WorkEnd::Rollback},
        {"SQLERROR EXIT ROLLBACK", true, true, 1, WorkEnd::Rollback},
        {"SQLERROR EXIT FAILURE COMMIT", true, true, 1, WorkEnd::Commit},
        {"SQLERROR EXIT SQL.SQLCODE", true, true, veld::engine::WheneverAction::kSqlCode, WorkEnd::Default},
        {"SQLERROR CONTINUE", true, false, 1, WorkEnd::Default},
        {"SQLERROR CONTINUE ROLLBACK", true, false, 1, WorkEnd::Rollback},
        {"SQLERROR CONTINUE NONE", true, false, 1, WorkEnd::None},
        {"SQLERROR EXIT NONE", false, true, 1, WorkEnd::None},
        {"SQLERROR EXIT 3 ROLLBACK 4", false, true, 3, WorkEnd::Rollback},
        {"SQLERROR EXIT maybe", false, true, 1, WorkEnd::Default},
        {"NOTHING EXIT", false, false, 1, WorkEnd::Default},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = parseWhenever(QString::fromUtf8(c.text));
        EXPECT_EQ(a.valid, c.valid);
        // Only valid actions have their fields compared.
        if (c.valid) {
            EXPECT_EQ(a.exit, c.exit);
            EXPECT_EQ(a.exitCode, c.code);
            EXPECT_EQ(a.work, c.work);
        }
    }
    // An empty argument gives 0, and a trailing semicolon after FAILURE is ignored. A number keeps
    // its value even when COMMIT follows, and an unknown word gives nullopt. parseExitWork reads
    // only the COMMIT or ROLLBACK word and gives Default without one.
    EXPECT_EQ(parseExitCode(QString()), 0);
    EXPECT_EQ(parseExitCode(QStringLiteral("failure;")), 1);
    EXPECT_EQ(parseExitCode(QStringLiteral("3 commit")), 3);
    EXPECT_EQ(parseExitCode(QStringLiteral("soon")), std::nullopt);
    EXPECT_EQ(veld::engine::parseExitWork(QStringLiteral("3 rollback;")), WorkEnd::Rollback);
    EXPECT_EQ(veld::engine::parseExitWork(QStringLiteral("commit")), WorkEnd::Commit);
    EXPECT_EQ(veld::engine::parseExitWork(QStringLiteral("2")), WorkEnd::Default);
}

} // namespace
