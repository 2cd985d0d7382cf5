/*
 * Tests the builders of DROP, ALTER, RENAME and TRUNCATE text, and the confirm-then-run flows
 * DropSelected and TruncateTable. It also covers MayRename's owner check and the text helpers
 * behind the details, find and save-to-file features. Every built statement quotes owner and name
 * in double quotes, exactly as the catalogue gives them. The flows run against a FakeDatabase and
 * ScriptedPrompts whose expectations are queued in order of use, and problems() reports any
 * mismatch or leftover.
 */
#include "browser/ObjectKinds.h"
#include "browser/ObjectOperations.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;

namespace
{

// Builds an ObjectId from owner and name, in that order.
ObjectId id(const char *owner, const char *name)
{
    return {QString::fromUtf8(owner), QString::fromUtf8(name)};
}

} // namespace

TEST(ObjectOperations, Statements)
{
    // The second column name holds a comma and a space, to show that quoting keeps it as one
    // identifier.
    const QStringList ab{QStringLiteral("A"), QStringLiteral("b, c")};
    const std::pair<QString, QString> cases[] = {
        {DropObjectStatement(id("PUBLIC", "X"), QStringLiteral("SYNON")), QStringLiteral("DROP PUBLIC SYNONYM \"X\"")},
        {DropObjectStatement(id("SCOTT", "X"), QStringLiteral("SYNON")),
         QStringLiteral("DROP SYNONYM \"SCOTT\".\"X\"")},
        {DropObjectStatement(id("SHOP", "PKG"), QStringLiteral("PKGBD")),
         QStringLiteral("DROP PACKAGE BODY \"SHOP\".\"PKG\"")},
        // Catalogue names are exact: never upper-cased into a namesake.
        {DropObjectStatement(id("SHOP", "Member2"), QStringLiteral("TABLE")),
         QStringLiteral("DROP TABLE \"SHOP\".\"Member2\"")},
        {DropObjectStatement(id("shop", "a.b"), QStringLiteral("VIEW")), QStringLiteral("DROP VIEW \"shop\".\"a.b\"")},
        {DropIndexStatement(id("SHOP", "ix[1]")), QStringLiteral("DROP INDEX \"SHOP\".\"ix[1]\"")},
        // Constraints act on their own owner's table, with exact column names.
        {DropConstraintStatement(QStringLiteral("UQ"), QStringLiteral("U1"), id("SCOTT", "T"), ab),
         QStringLiteral("ALTER TABLE \"SCOTT\".\"T\" DROP UNIQUE (\"A\", \"b, c\")")},
        {DropConstraintStatement(QStringLiteral("PK"), QStringLiteral("P"), id("SHOP", "t"), {}),
         QStringLiteral("ALTER TABLE \"SHOP\".\"t\" DROP PRIMARY KEY")},
        {DropConstraintStatement(QStringLiteral("FK"), QStringLiteral("Fk_1"), id("SHOP", "T"), {}),
         QStringLiteral("ALTER TABLE \"SHOP\".\"T\" DROP CONSTRAINT \"Fk_1\"")},
        {DropConstraintStatement(QStringLiteral("VW"), QStringLiteral("V"), id("SHOP", "T"), {}), QString()},
        {CompileStatement(kPackage, id("SHOP", "Pkg")),
         QStringLiteral("ALTER PACKAGE \"SHOP\".\"Pkg\" COMPILE PACKAGE")},
        {CompileStatement(kPackageBody, id("SHOP", "PKG")),
         QStringLiteral("ALTER PACKAGE \"SHOP\".\"PKG\" COMPILE BODY")},
        {CompileStatement(kTable, id("SHOP", "T")), QString()},
        {RenameStatement(QStringLiteral("EMP"), QStringLiteral("NewEmp")),
         QStringLiteral("RENAME \"EMP\" TO \"NewEmp\"")},
        {TruncateStatement(id("SCOTT", "emp")), QStringLiteral("TRUNCATE TABLE \"SCOTT\".\"emp\"")},
    };
    for (const auto &[built, expected] : cases)
        EXPECT_EQ(built, expected);
}

TEST(ObjectOperations, DropAsksWithNoAsDefaultReportsAndHonoursNoMessages)
{
    test::TestApp app;
    test::FakeDatabase &db = app.connectFake();
    const QStringList row{QStringLiteral("SCOTT.EMP"), "a", "b", "VALID"};
    // The second id is empty for a table row; constraint rows below use it for the owning table.
    const ListedObject emp{id("SCOTT", "EMP"), {}};
    const QString question = QStringLiteral("[SCOTT.EMP]を本当に削除しても良いですか？\n(実行すると元には戻せません)");
    // Three drop attempts are queued: No, then Yes followed by the message, then Yes again with
    // NoMessages set, where no message is queued, so a shown message would count as a problem.
    app.prompts.expectDestructiveQuestion(question, PromptAnswer::No)
        .expectDestructiveQuestion(question, PromptAnswer::Yes)
        .expectMessage(PromptIcon::Information, QStringLiteral("SCOTT.EMP を削除しました"))
        .expectDestructiveQuestion(question, PromptAnswer::Yes);
    // Answering No returns an empty result and runs no statement.
    EXPECT_FALSE(DropSelected(app.state, kTable, row, emp));
    EXPECT_TRUE(db.executed.isEmpty());
    // On success the returned text names the kind and the object.
    EXPECT_EQ(DropSelected(app.state, kTable, row, emp), QStringLiteral("テーブル[SCOTT.EMP]を削除しました"));
    app.state.options.NoMessages = true;
    // With NoMessages set, the returned text is unchanged and only the information message is
    // skipped.
    EXPECT_EQ(DropSelected(app.state, kTable, row, emp), QStringLiteral("テーブル[SCOTT.EMP]を削除しました"));
    // Only the two answered-Yes attempts reached the database.
    EXPECT_EQ(db.executed, QStringList(2, QStringLiteral("DROP TABLE \"SCOTT\".\"EMP\"")));

    // Constraint rows drop by their kind on their owner's table; a failure leaves nothing to report.
    db.failOn(QStringLiteral("DROP CONSTRAINT"), 2443,
              QStringLiteral("ORA-02443: Cannot drop constraint  - nonexistent constraint"));
    app.prompts
        .expectDestructiveQuestion(QStringLiteral("[FK_X]を本当に削除しても良いですか？\n(実行すると元には戻せません)"),
                                   PromptAnswer::Yes)
        .expectMessage(PromptIcon::Warning,
                       QStringLiteral("2443\nORA-02443: Cannot drop constraint  - nonexistent constraint"));
    // A constraint row is kind code, name and table; the statement targets HR.EMP from the second
    // id, not the login schema.
    EXPECT_FALSE(DropSelected(app.state, kConstraint, {QStringLiteral("FK"), QStringLiteral("FK_X"), "EMP"},
                              {id("HR", "FK_X"), id("HR", "EMP")}));
    EXPECT_EQ(db.executed.last(), QStringLiteral("ALTER TABLE \"HR\".\"EMP\" DROP CONSTRAINT \"FK_X\""));
    // The server error is cleared once its warning has been shown.
    EXPECT_EQ(db.LastServerErr(), 0);

    // Truncate asks the same way.
    app.prompts.expectDestructiveQuestion(
        QStringLiteral("[SCOTT.EMP]の全データを本当に削除しても良いですか？\n(実行すると元には戻せません)"),
        PromptAnswer::No);
    // Answering No to the truncate question returns empty and runs nothing.
    EXPECT_FALSE(TruncateTable(app.state, id("SCOTT", "EMP")));
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

// Asking the drop question through plain question(), expected here as an ordinary Question
// answered No, leaves exactly one problem in the script.
TEST(ObjectOperations, ADestructiveQuestionThatDefaultsToYesIsReported)
{
    test::ScriptedPrompts prompts;
    prompts.expectMessage(PromptIcon::Question,
                          QStringLiteral("[X]を本当に削除しても良いですか？\n(実行すると元には戻せません)"),
                          PromptAnswer::No);
    prompts.question(QStringLiteral("[X]を本当に削除しても良いですか？\n(実行すると元には戻せません)"));
    EXPECT_EQ(prompts.problems().size(), 1);
}

TEST(ObjectOperations, RenameIsForTheLoginUsersObjectsOnly)
{
    test::TestApp app;
    app.connectFake(QStringLiteral("SCOTTY@fake"));
    const QString refused = QStringLiteral("現在ログイン中のスキーマオブジェクトしか変更出来ません。");
    app.prompts.expectMessage(PromptIcon::Warning, refused).expectMessage(PromptIcon::Warning, refused);
    // SCOTT is not SCOTTY, so the refusal warning is shown; each refusal uses one queued message.
    EXPECT_FALSE(MayRename(app.state, id("SCOTT", "EMP")));
    // An exact match with the login user passes without any prompt.
    EXPECT_TRUE(MayRename(app.state, id("SCOTTY", "EMP")));
    // RENAME acts in the login user's own schema: another user "scotty" is not SCOTTY.
    EXPECT_FALSE(MayRename(app.state, id("scotty", "EMP")));
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}

TEST(ObjectOperations, DetailsFindAndListFile)
{
    // Index details end every line with CRLF, the last one included; the constraint details below
    // have no trailing CRLF.
    EXPECT_EQ(IndexDetailsText({QStringLiteral("SHOP.IX"), "UQ", "REVERSE", "SHOP.ITEM"}, QStringLiteral("A, B")),
              QStringLiteral("インデックス名　　　SHOP.IX\r\nユニーク　　　　　　UQ\r\nインデックス種類　　REVERSE\r\n"
                             "テーブル　　　　　　SHOP.ITEM\r\nカラム　　　　　　　A, B\r\n"));
    // The PK code is shown as a descriptive label rather than as the code itself.
    EXPECT_EQ(ConstraintDetailsText({QStringLiteral("PK"), "PK_EMP", "EMP"}, QStringLiteral("EMPNO")),
              QStringLiteral(
                  "制約名称　　PK_EMP\r\n制約種類　　プリイマリーキー制約\r\nテーブル　　EMP\r\nカラム　　　EMPNO"));

    const QStringList names{QStringLiteral("SCOTT.BONUS"), "SCOTT.DEPT", "SCOTT.EMP", "SCOTT.SALGRADE"};
    // Search starts after the selected row and wraps around: from 3 it goes on to 0 and finds DEPT
    // at 1. Matching ignores case and looks for the text inside the name.
    EXPECT_EQ(FindObjectRow(names, 3, QStringLiteral("dept")), 1); // wraps to the top
    // When only the selected row matches, that row is returned again.
    EXPECT_EQ(FindObjectRow(names, 2, QStringLiteral("emp")), 2);  // only the selected row: found again
    EXPECT_EQ(FindObjectRow(names, 0, QStringLiteral("zzz")), -1);
    // An empty list with no selection (-1) gives -1.
    EXPECT_EQ(FindObjectRow({}, -1, QStringLiteral("a")), -1);

    // Each name, the last one included, ends with CRLF.
    EXPECT_EQ(ListFileText(names.mid(0, 3)), QStringLiteral("SCOTT.BONUS\r\nSCOTT.DEPT\r\nSCOTT.EMP\r\n"));
}
