/*
 * Checks, character for character, the SQL text that ObjectListStatement and FillStatement build
 * for each object kind and owner selection. It then runs LoadObjectList and LoadUserList against a
 * FakeDatabase scripted with result tables. Expected statements are written as arrays of lines
 * joined by CRLF through the lines helper, so any change to spacing or line breaks in the builders
 * shows up here. The owner selections cover one named owner, all owners without SYS and SYSTEM,
 * and all owners including them. The loading tests also check that a failing query reports its
 * error through the scripted prompts and still returns the list's column headers.
 */
#include "browser/CatalogueLists.h"
#include "browser/CatalogueStatements.h"
#include "browser/ObjectKinds.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;

namespace
{

// Joins its arguments with CRLF and adds no trailing separator, matching the builders' output; for
// example {"A", "B"} gives "A\r\nB" and an empty list gives an empty string.
QString lines(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out.join(QStringLiteral("\r\n"));
}

// An owner selection pairs an owner name with a flag for system schemas; the lower-case "scott"
// here is expected to come out as 'SCOTT' in the WHERE clause.
const OwnerSelection kScott{QStringLiteral("scott"), false};
// "*" means every owner; with the flag false, the statements add lines that exclude SYS and
// SYSTEM.
const OwnerSelection kAll{QStringLiteral("*"), false};
// "*" with the flag true removes every owner condition, as the expected statements below show.
const OwnerSelection kAllWithSystem{QStringLiteral("*"), true};

} // namespace

TEST(CatalogueStatements, ObjectListsToTheCharacter)
{
    // A named owner yields one equality line after the type line; the kind only chooses the
    // OBJECT_TYPE literal.
    EXPECT_EQ(ObjectListStatement(kTable, kScott),
              lines({"SELECT OWNER,", "       OBJECT_NAME,",
                     "       TO_CHAR(CREATED, 'YYYY/MM/DD HH:MI:SS')       AS CREATED,",
                     "       TO_CHAR(LAST_DDL_TIME, 'YYYY/MM/DD HH:MI:SS') AS LAST_DDL_TIME,",
                     "       NVL(STATUS, '　')                             AS STATUS", "  FROM ALL_OBJECTS",
                     " WHERE OBJECT_TYPE = 'TABLE'", "   AND OWNER = 'SCOTT'", " ORDER BY OWNER, OBJECT_NAME"}));
    EXPECT_EQ(ObjectListStatement(kPackageBody, kAll),
              lines({"SELECT OWNER,", "       OBJECT_NAME,",
                     "       TO_CHAR(CREATED, 'YYYY/MM/DD HH:MI:SS')       AS CREATED,",
                     "       TO_CHAR(LAST_DDL_TIME, 'YYYY/MM/DD HH:MI:SS') AS LAST_DDL_TIME,",
                     "       NVL(STATUS, '　')                             AS STATUS", "  FROM ALL_OBJECTS",
                     " WHERE OBJECT_TYPE = 'PACKAGE BODY'", "   AND OWNER <> 'SYS'", "   AND OWNER <> 'SYSTEM'",
                     " ORDER BY OWNER, OBJECT_NAME"}));
    // Index lists join ALL_INDEXES to ALL_OBJECTS for the dates and status; with all owners
    // including system, only the two join conditions remain in the WHERE clause.
    EXPECT_EQ(ObjectListStatement(kIndex, kAllWithSystem),
              lines({"SELECT A.OWNER AS IDX_OWNER,", "       A.INDEX_NAME AS INDEX_NAME,",
                     "       A.TABLE_OWNER AS TBL_OWNER,", "       A.TABLE_NAME AS TABLE_NAME,",
                     "       A.UNIQUENESS AS UNIQUENESS,", "       A.INDEX_TYPE AS INDEX_TYPE,",
                     "       TO_CHAR(O.CREATED, 'YYYY/MM/DD HH:MI:SS')       AS CREATED,",
                     "       TO_CHAR(O.LAST_DDL_TIME, 'YYYY/MM/DD HH:MI:SS') AS LAST_DDL_TIME,",
                     "       NVL(O.STATUS, '　')                             AS STATUS", "  FROM ALL_INDEXES A,",
                     "       ALL_OBJECTS O", " WHERE A.OWNER = O.OWNER", "   AND A.INDEX_NAME = O.OBJECT_NAME",
                     " ORDER BY IDX_OWNER, INDEX_NAME"}));
    // Constraint statements put ORDER BY at column zero, with no leading space, and the expected
    // text keeps that exactly.
    EXPECT_EQ(ObjectListStatement(kConstraint, kScott),
              lines({"SELECT CONSTRAINT_TYPE,", "       CONSTRAINT_NAME,", "       TABLE_NAME,", "       OWNER",
                     "  FROM ALL_CONSTRAINTS", " WHERE OWNER = 'SCOTT'", "ORDER BY OWNER, TABLE_NAME"}));
    // With no owner condition at all, the constraint statement has no WHERE line.
    EXPECT_EQ(ObjectListStatement(kConstraint, kAllWithSystem),
              lines({"SELECT CONSTRAINT_TYPE,", "       CONSTRAINT_NAME,", "       TABLE_NAME,", "       OWNER",
                     "  FROM ALL_CONSTRAINTS", "ORDER BY OWNER, TABLE_NAME"}));
    // The SYS and SYSTEM exclusions are qualified with the T alias, since both joined views have
    // an OWNER column.
    EXPECT_EQ(
        ObjectListStatement(kTrigger, kAll),
        lines({"SELECT T.OWNER,", "       T.TRIGGER_NAME,", "       T.TRIGGER_TYPE,", "       T.TRIGGERING_EVENT,",
               "       T.TABLE_NAME,", "       TO_CHAR(O.CREATED, 'YYYY/MM/DD HH:MI:SS')       AS CREATED,",
               "       TO_CHAR(O.LAST_DDL_TIME, 'YYYY/MM/DD HH:MI:SS') AS LAST_DDL_TIME,",
               "       NVL(O.STATUS, '　')                             AS STATUS", "  FROM ALL_TRIGGERS T,",
               "       ALL_OBJECTS  O", " WHERE T.OWNER = O.OWNER", "   AND T.TRIGGER_NAME = O.OBJECT_NAME",
               "   AND T.OWNER <> 'SYS'", "   AND T.OWNER <> 'SYSTEM'", " ORDER BY T.OWNER, T.TRIGGER_NAME"}));
    // A quote in an owner name cannot end the literal.
    EXPECT_TRUE(ObjectListStatement(kView, {QStringLiteral("o'x"), false}).contains(QStringLiteral("OWNER = 'O''X'")));
}

TEST(CatalogueStatements, TypeLineOfEveryAllObjectsKind)
{
    // Each of these kinds reads ALL_OBJECTS with the type literal shown; PACKAGE BODY keeps its
    // inner space.
    const std::pair<int, const char *> cases[] = {
        {kTable, "TABLE"},       {kView, "VIEW"},       {kProcedure, "PROCEDURE"},
        {kFunction, "FUNCTION"}, {kPackage, "PACKAGE"}, {kPackageBody, "PACKAGE BODY"},
        {kSequence, "SEQUENCE"}, {kSynonym, "SYNONYM"},
    };
    for (auto [position, type] : cases) {
        // With all owners and system included, the statement is five select lines, FROM, the type
        // line and ORDER BY, eight in all: index 6 is the type line and 7 the ordering.
        const QStringList got = ObjectListStatement(position, kAllWithSystem).split(QStringLiteral("\r\n"));
        // ASSERT stops this case before got[6] or got[7] could index past the end.
        ASSERT_EQ(got.size(), 8);
        EXPECT_EQ(got[6], QStringLiteral(" WHERE OBJECT_TYPE = '") + QLatin1String(type) + u'\'');
        EXPECT_EQ(got[7], QStringLiteral(" ORDER BY OWNER, OBJECT_NAME")); // no owner line with "*" and system
    }
}

TEST(CatalogueStatements, FillStatementsToTheCharacter)
{
    EXPECT_EQ(FillStatement(FillKind::TableNames, kScott),
              lines({"SELECT OWNER,TABLE_NAME", "  FROM ALL_TABLES", " WHERE OWNER = 'SCOTT'",
                     " ORDER BY OWNER,TABLE_NAME"}));
    EXPECT_EQ(FillStatement(FillKind::ViewNames, kAllWithSystem),
              lines({"SELECT OWNER,VIEW_NAME", "  FROM ALL_VIEWS", " ORDER BY OWNER,VIEW_NAME"}));
    // StoredCodeNames takes the kind code as a third argument; "PKGHD" yields OBJECT_TYPE
    // 'PACKAGE'.
    EXPECT_EQ(FillStatement(FillKind::StoredCodeNames, kAll, QStringLiteral("PKGHD")),
              lines({"SELECT OWNER, OBJECT_NAME", "  FROM ALL_OBJECTS", " WHERE OBJECT_TYPE = 'PACKAGE'",
                     "   AND OWNER <> 'SYS'", "   AND OWNER <> 'SYSTEM'", " ORDER BY OWNER, OBJECT_NAME"}));
    // Sequences filter on SEQUENCE_OWNER, the owner column of ALL_SEQUENCES, not OWNER.
    EXPECT_EQ(FillStatement(FillKind::SequenceNames, kAll),
              lines({"SELECT SEQUENCE_OWNER, SEQUENCE_NAME", "  FROM ALL_SEQUENCES", " WHERE SEQUENCE_OWNER <> 'SYS'",
                     "   AND SEQUENCE_OWNER <> 'SYSTEM'", " ORDER BY SEQUENCE_OWNER, SEQUENCE_NAME"}));
    // IndexItems has no ALL_OBJECTS join and no date or status columns, unlike the kIndex list,
    // leaving six selected columns.
    EXPECT_EQ(FillStatement(FillKind::IndexItems, kScott),
              lines({"SELECT A.OWNER AS IDX_OWNER,", "       A.INDEX_NAME AS INDEX_NAME,",
                     "       A.TABLE_OWNER AS TBL_OWNER,", "       A.TABLE_NAME AS TABLE_NAME,",
                     "       A.UNIQUENESS AS UNIQUENESS,", "       A.INDEX_TYPE AS INDEX_TYPE", "  FROM ALL_INDEXES A",
                     " WHERE A.OWNER = 'SCOTT'", " ORDER BY OWNER, INDEX_NAME"}));
    EXPECT_EQ(FillStatement(FillKind::ConstraintItems, kAll),
              lines({"SELECT CONSTRAINT_TYPE,", "       CONSTRAINT_NAME,", "       TABLE_NAME,", "       OWNER",
                     "  FROM ALL_CONSTRAINTS", " WHERE OWNER <> 'SYS'", "   AND OWNER <> 'SYSTEM'",
                     "ORDER BY OWNER, TABLE_NAME"}));
}

TEST(CatalogueLists, RowsFromTheCatalogue)
{
    test::TestApp app;
    // connectFake returns the fake that app.state now uses as its database.
    test::FakeDatabase &db = app.connectFake();
    test::FakeTable t;
    // The column names follow the aliases of the kIndex statement, nine in all.
    for (const char *c : {"IDX_OWNER", "INDEX_NAME", "TBL_OWNER", "TABLE_NAME", "UNIQUENESS", "INDEX_TYPE", "CREATED",
                          "LAST_DDL_TIME", "STATUS"})
        t.columns.push_back({QLatin1String(c)});
    // A null pointer gives an empty Value, standing for a NULL cell.
    auto row = [](std::initializer_list<const char *> values) {
        std::vector<Value> r;
        for (const char *v : values)
            r.push_back(v ? Value::fromText(QString::fromUtf8(v)) : Value());
        return r;
    };
    t.rows = {row({"SHOP", "IX_B", "SHOP", "ITEM", "NONUNIQUE", "BITMAP", "2024/01/02 01:02:03", "x", "VALID"}),
              row({"SHOP", "IX_R", "SHOP", "ITEM", "UNIQUE", "NORMAL/REV", "a", "b", "VALID"}),
              row({"SHOP", "IX_F", "SHOP", "ITEM", "NONUNIQUE", "FUNCTION-BASED NORMAL", "a", "b", "VALID"})};
    // Results are keyed on the exact statement text, so LoadObjectList must build the same string
    // that ObjectListStatement returns.
    db.setResult(ObjectListStatement(kIndex, kScott), t);
    ObjectList list = LoadObjectList(app.state, kIndex, kScott);
    ASSERT_EQ(list.rows.size(), 3u);
    // Nine database columns become seven list columns, because owner and index name, and table
    // owner and table name, are each joined with a dot.
    EXPECT_EQ(list.columns.size(), 7u);
    // NONUNIQUE shows as "--" and BITMAP passes through unchanged; the date columns are copied as
    // text, even a value like "x".
    EXPECT_EQ(list.rows[0],
              (QStringList{"SHOP.IX_B", "--", "BITMAP", "SHOP.ITEM", "2024/01/02 01:02:03", "x", "VALID"}));
    // UNIQUE becomes "UQ" and the NORMAL/REV index type becomes "REVERSE".
    EXPECT_EQ(list.rows[1][1], QStringLiteral("UQ"));
    EXPECT_EQ(list.rows[1][2], QStringLiteral("REVERSE"));
    // A FUNCTION-BASED NORMAL index shows an empty type.
    EXPECT_EQ(list.rows[2][2], QString());

    // A failing list shows the error and keeps what it had.
    db.failOn(QStringLiteral("ALL_TRIGGERS"), 942, QStringLiteral("ORA-00942: table or view does not exist"));
    // The expected warning is the error number and the server text, one per line.
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("942\nORA-00942: table or view does not exist"));
    // The kTrigger statement reads ALL_TRIGGERS, so it hits the scripted failure.
    ObjectList failed = LoadObjectList(app.state, kTrigger, kScott);
    EXPECT_FALSE(failed.ok);
    // Columns are still filled on failure, so a view can keep its headers.
    EXPECT_EQ(failed.columns.size(), 7u);
    // The stored server error is reset to 0 once it has been shown.
    EXPECT_EQ(db.LastServerErr(), 0);
    // problems() is empty only if every queued prompt was met in order and no extra one appeared.
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}

TEST(CatalogueLists, UserListSelectsTheLoginUserWithoutCase)
{
    test::TestApp app;
    test::FakeDatabase &db = app.connectFake(QStringLiteral("Scott@fake"));
    test::FakeTable users;
    users.columns = {{QStringLiteral("USERNAME")}};
    users.rows = {{Value::fromText(QStringLiteral("SCOTT"))}, {Value::fromText(QStringLiteral("SHOP"))}};
    db.setResult(kUserListStatement, users);
    UserList list = LoadUserList(app.state);
    // The all-users entry comes first, so the user at result row r is selected at r+1; "Scott"
    // matches SCOTT regardless of case, giving 1.
    EXPECT_EQ(list.entries, (QStringList{QStringLiteral("全ユーザ"), "SCOTT", "SHOP"}));
    EXPECT_EQ(list.selected, 1);

    app.state.connection.LoginUser = QStringLiteral("NOBODY");
    // A login user missing from the list falls back to the all-users entry at 0.
    EXPECT_EQ(LoadUserList(app.state).selected, 0);

    db.failOn(QStringLiteral("ALL_USERS"), 942, QStringLiteral("ORA-00942: table or view does not exist"));
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("ユーザ情報の取得に失敗しました！"));
    UserList failed = LoadUserList(app.state);
    // On failure only the all-users entry is left, and it is selected.
    EXPECT_EQ(failed.entries, QStringList{QStringLiteral("全ユーザ")});
    EXPECT_EQ(failed.selected, 0);
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}
