// The view, index and user statements: their exact text, and each run on the
// embedded engine's sample database to make the object it names.

#include "designers/IndexDesign.h"
#include "designers/UserCreation.h"
#include "designers/ViewDesign.h"
#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"

#include "support/FakeServices.h"
#include "support/QuickPasswords.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veld;

namespace
{

// Each test gets a fresh TestApp whose folder holds the engine's sample script, with a session
// factory over that folder installed in the application state. Tests then log in through
// LoginModel the same way the application does.
class SampleDesign : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy comes first so the folder already holds veld_sample.sql when the factory is
        // made over it.
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
        // The services keep only a raw pointer, while the fixture's factory member owns the
        // object.
        app.state.services.sessions = factory.get();
    }
    bool login(const QString &user, const QString &password)
    {
        // The first connection field is left empty, and "embedded" names the target.
        LoginModel model(app.state);
        bool connected = false;
        // The result comes back through the connected flag, not a return value.
        model.connect({{}, user, password, QStringLiteral("embedded")}, connected);
        return connected;
    }
    bool run(const QString &sql)
    {
        QString error;
        qint64 rows = 0;
        // The error text and row count are dropped; only success is reported.
        return ExecuteStatement(app.state, sql, error, true, rows);
    }
    QString one(const QString &sql)
    {
        // Reads the first column of the first row as text, or a null QString when there is no row.
        // The result set is released in both cases before returning.
        Dynaset &rs = app.state.db.openResultSet(sql);
        const QString v = rs.Eof() ? QString() : rs.Fields().Item(0).value().toText();
        app.state.db.releaseResultSet();
        return v;
    }
    void checkPrompts()
    {
        // Fails the test when the fake prompts recorded any problem, printing them one per line.
        EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
    }
    test::TestApp app;
    std::unique_ptr<SessionFactory> factory;
};

} // namespace

TEST_F(SampleDesign, ViewOfEmpAndDeptJoinsOnDeptno)
{
    ASSERT_TRUE(login(QStringLiteral("scott"), QStringLiteral("tiger")));
    // BONUS's third field is false, so it stays out of both the field list and the query.
    std::vector<ViewTableItem> items = {{QStringLiteral("BONUS"), {}, false},
                                        {QStringLiteral("DEPT"), QStringLiteral("D"), true},
                                        {QStringLiteral("EMP"), QStringLiteral("E"), true}};
    // Each chosen table enters the list as its own entry followed by its columns. The first two
    // items are therefore DEPT under alias D and its first column.
    const QStringList fields = BuildViewFieldItems(app.state, items);
    EXPECT_EQ(fields.mid(0, 2), QStringList({"\"DEPT\" \"D\"", "\"D\".\"DEPTNO\""}));
    // DEPTNO is the column name both tables share, so it becomes the only join condition.
    const QString query = ProposeViewQuery(items, fields);
    EXPECT_EQ(query, QStringLiteral("SELECT *\r\n  FROM \"DEPT\" \"D\",\r\n       \"EMP\" \"E\"\r\n"
                                    " WHERE \"D\".\"DEPTNO\" = \"E\".\"DEPTNO\"\r\n"));
    // The proposed select list is replaced by keeping the query from "  FROM" onward behind a
    // written column list.
    const QString sql = BuildCreateViewStatement(ViewStatementHead(QStringLiteral("EMP_DEPT_V")),
                                                 QStringLiteral("SELECT \"E\".\"ENAME\", \"D\".\"DNAME\"\r\n") +
                                                     query.mid(query.indexOf(QStringLiteral("  FROM"))));
    EXPECT_TRUE(sql.startsWith(QStringLiteral("CREATE VIEW \"EMP_DEPT_V\" AS\r\nSELECT")));
    ASSERT_TRUE(run(sql)) << sql.toStdString();
    // Counting through the view shows that the CREATE VIEW ran and that the join returns rows.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP_DEPT_V")), QStringLiteral("14"));
    checkPrompts();
}

TEST_F(SampleDesign, LowerCaseAliasNamesTheSameAliasInFromAndInTheJoins)
{
    ASSERT_TRUE(login(QStringLiteral("scott"), QStringLiteral("tiger")));
    // CleanViewAlias trims the spaces and drops the quote but keeps the lower case. "d" is then
    // quoted alike in FROM and in the join.
    std::vector<ViewTableItem> items = {{QStringLiteral("DEPT"), CleanViewAlias(QStringLiteral(" d\" ")), true},
                                        {QStringLiteral("EMP"), QStringLiteral("e"), true}};
    const QString query = ProposeViewQuery(items, BuildViewFieldItems(app.state, items));
    EXPECT_EQ(query, QStringLiteral("SELECT *\r\n  FROM \"DEPT\" \"d\",\r\n       \"EMP\" \"e\"\r\n"
                                    " WHERE \"d\".\"DEPTNO\" = \"e\".\"DEPTNO\"\r\n"));
    // SELECT * would repeat DEPTNO; the user names the columns.
    const QString edited =
        QString(query).replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT \"e\".\"ENAME\", \"d\".\"DNAME\""));
    ASSERT_TRUE(run(BuildCreateViewStatement(ViewStatementHead(QStringLiteral("EMP_DEPT_L")), edited)));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP_DEPT_L")), QStringLiteral("14"));
    checkPrompts();
}

// Fields alternate: a quoted table entry, then that table's quoted columns.
TEST(ViewDesign, JoinsEveryPairAndEndsWithAnEmptyWhereWithoutOne)
{
    const QStringList fields = {"\"A\"", "\"A\".\"ID\"", "\"B\"",      "\"B\".\"ID\"",
                                "\"C\"", "\"C\".\"ID\"", "\"C\".\"X\""};
    // Each table pair sharing a column name gets one condition, in list order: A-B, A-C, B-C. Only
    // the first has no AND, and C.X, which no other table has, adds none.
    EXPECT_EQ(ViewJoinConditions(fields), QStringLiteral("\"A\".\"ID\" = \"B\".\"ID\"\r\n"
                                                         "   AND \"A\".\"ID\" = \"C\".\"ID\"\r\n"
                                                         "   AND \"B\".\"ID\" = \"C\".\"ID\"\r\n"));
    // With one table there is no pair, so the query ends at an empty WHERE.
    EXPECT_EQ(ProposeViewQuery({{QStringLiteral("T"), {}, true}}, {"\"T\"", "\"T\".\"X\""}),
              QStringLiteral("SELECT *\r\n  FROM \"T\"\r\n WHERE "));
    // Text of only spaces and line breaks counts as blank.
    EXPECT_TRUE(ViewQueryIsBlank(QStringLiteral(" \r\n  ")));
    // An item's text is name, tab, alias.
    EXPECT_EQ(ParseViewTableItem(QStringLiteral("EMP\tE")).alias, QStringLiteral("E"));
    // The flag is not part of the item's text.
    EXPECT_EQ(ViewTableItemText({QStringLiteral("EMP"), QStringLiteral("E"), false}), QStringLiteral("EMP\tE"));
}

TEST_F(SampleDesign, IndexOnTwoColumnsOneDescending)
{
    ASSERT_TRUE(login(QStringLiteral("scott"), QStringLiteral("tiger")));
    // The index name is trimmed and upper-cased, and "SCOTT.EMP" splits into owner and table.
    // Toggling the ascending-prefixed HIREDATE once turns it descending.
    const QString sql =
        BuildCreateIndexStatement(QStringLiteral(" ix_emp_1 "), ObjectIdFromListText(QStringLiteral("SCOTT.EMP")),
                                  {IndexColumnOfItem(kAscendingPrefix + "DEPTNO"),
                                   IndexColumnOfItem(ToggleIndexOrder(kAscendingPrefix + "HIREDATE"))},
                                  false);
    EXPECT_EQ(sql,
              QStringLiteral("CREATE INDEX \"IX_EMP_1\"\r\nON \"SCOTT\".\"EMP\"(\"DEPTNO\" ASC, \"HIREDATE\" DESC)"));
    ASSERT_TRUE(run(sql));
    // Two catalogue rows for the index show that both columns reached the engine.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'IX_EMP_1'")),
              QStringLiteral("2"));
    // Owner, table and column names keep their case, and the last argument true adds UNIQUE.
    EXPECT_TRUE(BuildCreateIndexStatement(QStringLiteral("U"), {QStringLiteral("S"), QStringLiteral("t")},
                                          {{QStringLiteral("c"), false}}, true)
                    .startsWith(QStringLiteral("CREATE UNIQUE INDEX \"U\"\r\nON \"S\".\"t\"(\"c\" ASC)")));
    checkPrompts();
}

TEST(IndexDesign, NamesAreLimitedToThirtyBytesAndOrdersToggle)
{
    // Sixteen of these characters are refused as too long, while thirty single-byte letters pass
    // at the limit. Length is therefore counted in bytes, with each of these characters taking at
    // least two.
    EXPECT_EQ(IndexNameRefusal(QString(16, u'索')), QStringLiteral("インデックス名が長すぎます！(最大30バイト)"));
    EXPECT_EQ(IndexNameRefusal(QString(30, u'A')), std::nullopt);
    // A blank name gets the enter-name message rather than a length one.
    EXPECT_EQ(IndexNameRefusal(QStringLiteral("  ")), QStringLiteral("インデックス名を入力して下さい！"));
    const QString item = kAscendingPrefix + "SAL";
    EXPECT_EQ(ToggleIndexOrder(item), kDescendingPrefix + "SAL");
    // Toggling twice gives back the original item.
    EXPECT_EQ(ToggleIndexOrder(ToggleIndexOrder(item)), item);
}

TEST(UserCreation, StatementLinesFollowTheOptions)
{
    UserCreationInput in;
    in.userName = QStringLiteral("tanaka");
    in.password = QStringLiteral("p w");
    // The user name is upper-cased and left unquoted; the password is double-quoted with its space
    // kept. PROFILE DEFAULT appears with no profile set.
    EXPECT_EQ(BuildCreateUserStatement(in), QStringLiteral("CREATE USER TANAKA\r\n       IDENTIFIED BY \"p w\"\r\n"
                                                           "       PROFILE DEFAULT\r\n"));
    // Each flag adds its line in a fixed order: default tablespace, temporary tablespace, quota,
    // PASSWORD EXPIRE, then the profile last.
    in.useDefaultTablespace = in.useTemporaryTablespace = in.useQuota = in.passwordExpire = true;
    in.defaultTablespace = QStringLiteral("USERS");
    in.temporaryTablespace = QStringLiteral("TEMP");
    // The quota text goes in as written, so its second line gets no indent.
    in.quota = QStringLiteral("QUOTA 10M ON USERS\r\nQUOTA 1M ON TOOLS");
    EXPECT_EQ(BuildCreateUserStatement(in),
              QStringLiteral("CREATE USER TANAKA\r\n       IDENTIFIED BY \"p w\"\r\n       DEFAULT TABLESPACE USERS\r\n"
                             "       TEMPORARY TABLESPACE TEMP\r\n       QUOTA 10M ON USERS\r\nQUOTA 1M ON TOOLS\r\n"
                             "       PASSWORD EXPIRE\r\n       PROFILE DEFAULT\r\n"));
    EXPECT_EQ(BuildGrantConnectStatement(in), QStringLiteral("GRANT CONNECT TO TANAKA\r\n"));
}

TEST(UserCreation, RefusalsComeInOrderAndNamesAreChecked)
{
    struct Case {
        UserCreationInput input;
        QString message;
        UserField field;
    };
    // Starts from a valid input and applies one change, so each case breaks a single rule.
    auto with = [](auto change) {
        UserCreationInput in;
        in.userName = QStringLiteral("U1");
        in.password = QStringLiteral("pw");
        in.passwordAgain = QStringLiteral("pw");
        change(in);
        return in;
    };
    const Case cases[] = {
        {with([](auto &in) { in.userName.clear(); }), QStringLiteral("ユーザ名を入力して下さい！"),
         UserField::UserName},
        {with([](auto &in) { in.userName = QStringLiteral("X IDENTIFIED"); }),
         QStringLiteral("ユーザ名に使用できない文字が含まれています！"), UserField::UserName},
        {with([](auto &in) { in.password.clear(); }), QStringLiteral("パスワードを入力して下さい！"),
         UserField::Password},
        {with([](auto &in) { in.password = QStringLiteral("a\" ACCOUNT LOCK \"b"); }),
         QStringLiteral("パスワードに「\"」は使用できません！"), UserField::Password},
        {with([](auto &in) { in.passwordAgain = QStringLiteral("pW"); }),
         QStringLiteral("パスワードが確認用のパスワードと一致しません！"), UserField::PasswordAgain},
        {with([](auto &in) { in.useDefaultTablespace = true; }), QStringLiteral("デフォルト表領域名を入力して下さい！"),
         UserField::DefaultTablespace},
        {with([](auto &in) { in.useTemporaryTablespace = true, in.temporaryTablespace = QStringLiteral("1TEMP"); }),
         QStringLiteral("一時表領域名の１文字目に数字または一部の記号は使えません！"), UserField::TemporaryTablespace},
        {with([](auto &in) { in.useQuota = true; }), QStringLiteral("領域の割当を入力して下さい！"), UserField::Quota},
        {with([](auto &in) { in.profile.clear(); }), QStringLiteral("プロファイルを入力して下さい！"),
         UserField::Profile},
        {with([](auto &in) { in.profile = QStringLiteral("DEFAULT;"); }),
         QStringLiteral("プロファイル名に使用できない文字が含まれています！"), UserField::Profile},
    };
    for (const Case &c : cases) {
        // Fresh prompts per case expect exactly the one warning. An empty problem list afterwards
        // shows it was shown and nothing else.
        test::ScriptedPrompts prompts;
        prompts.expectMessage(PromptIcon::Warning, c.message);
        // The returned field is the one the dialog should focus.
        EXPECT_EQ(CheckUserCreation(prompts, c.input), c.field) << c.message.toStdString();
        EXPECT_TRUE(prompts.problems().isEmpty()) << prompts.problems().join('\n').toStdString();
    }
    test::ScriptedPrompts quiet;
    // Valid input shows nothing and returns no field.
    EXPECT_EQ(CheckUserCreation(quiet, with([](auto &) {})), std::nullopt);
    const UserCreationInput trimmed =
        TrimUserCreationInput(with([](auto &in) { in.quota = QStringLiteral(" \r\nQ "); }));
    EXPECT_EQ(trimmed.quota, QStringLiteral("\r\nQ"));
}

TEST_F(SampleDesign, CreatedUserLogsInAndTheTraceHidesThePassword)
{
    // The system account is the one allowed to create users here.
    ASSERT_TRUE(login(QStringLiteral("system"), QStringLiteral("manager")));
    UserCreationInput in;
    in.userName = QStringLiteral("tanaka");
    in.password = QStringLiteral("s3cret pass!");
    in.useDefaultTablespace = true;
    in.defaultTablespace = QStringLiteral("USERS");
    const QString create = BuildCreateUserStatement(in);
    ASSERT_TRUE(run(create));
    ASSERT_TRUE(run(BuildGrantConnectStatement(in)));

    // Run again it fails; the warning shows the statement with the password masked.
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("ORA-01920"));
    QString error;
    qint64 rows = 0;
    // The user already exists, so the repeated CREATE fails and the expected warning containing
    // ORA-01920 is shown.
    EXPECT_FALSE(ExecuteStatement(app.state, create, error, false, rows));
    ASSERT_FALSE(app.prompts.shown().empty());
    // The last shown prompt is that warning.
    EXPECT_FALSE(app.prompts.shown().back().text.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(app.prompts.shown().back().text.contains(QStringLiteral("IDENTIFIED BY ********")));

    // The trace entry masks the password too, and the following line keeps its place.
    const QString entry = BuildStatementEntry(app.clock.time, create, TraceLocation::UserCreation);
    EXPECT_FALSE(entry.contains(QStringLiteral("s3cret"))) << entry.toStdString();
    EXPECT_FALSE(entry.contains(QStringLiteral("pass!"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("       IDENTIFIED BY ********\r\n       DEFAULT TABLESPACE USERS")))
        << entry.toStdString();

    // System's connection is released before logging in as the new user.
    app.state.db.releaseAll();
    EXPECT_TRUE(login(QStringLiteral("tanaka"), QStringLiteral("s3cret pass!")));
    checkPrompts();
}
