#include "browser/ObjectKinds.h"
#include "browser/ObjectOperations.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;

TEST(ObjectOperations, Statements)
{
    const std::pair<QString, QString> cases[] = {
        {DropObjectStatement(QStringLiteral("PUBLIC.X"), QStringLiteral("SYNON")),
         QStringLiteral("DROP PUBLIC SYNONYM \"X\"")},
        {DropObjectStatement(QStringLiteral("SCOTT.X"), QStringLiteral("SYNON")),
         QStringLiteral("DROP SYNONYM \"SCOTT\".\"X\"")},
        {DropObjectStatement(QStringLiteral("SHOP.PKG"), QStringLiteral("PKGBD")),
         QStringLiteral("DROP PACKAGE BODY \"SHOP\".\"PKG\"")},
        {DropConstraintStatement(QStringLiteral("UQ"), QStringLiteral("U1"), QStringLiteral("T"),
                                 QStringLiteral("A, B")),
         QStringLiteral("ALTER TABLE \"T\" DROP UNIQUE (\"A\", \"B\")")},
        {DropConstraintStatement(QStringLiteral("PK"), QStringLiteral("P"), QStringLiteral("T"), QString()),
         QStringLiteral("ALTER TABLE \"T\" DROP PRIMARY KEY")},
        {DropConstraintStatement(QStringLiteral("FK"), QStringLiteral("Fk_1"), QStringLiteral("T"), QString()),
         QStringLiteral("ALTER TABLE \"T\" DROP CONSTRAINT \"Fk_1\"")},
        {DropConstraintStatement(QStringLiteral("VW"), QStringLiteral("V"), QStringLiteral("T"), QString()), QString()},
        {CompileStatement(kPackage, QStringLiteral("shop.pkg")),
         QStringLiteral("ALTER PACKAGE \"SHOP\".\"PKG\" COMPILE PACKAGE")},
        {CompileStatement(kPackageBody, QStringLiteral("SHOP.PKG")),
         QStringLiteral("ALTER PACKAGE \"SHOP\".\"PKG\" COMPILE BODY")},
        {CompileStatement(kTable, QStringLiteral("SHOP.T")), QString()},
        {RenameStatement(QStringLiteral("EMP"), QStringLiteral("NewEmp")),
         QStringLiteral("RENAME \"EMP\" TO \"NewEmp\"")},
        {TruncateStatement(QStringLiteral("SCOTT.EMP")), QStringLiteral("TRUNCATE TABLE \"SCOTT\".\"EMP\"")},
    };
    for (const auto &[built, expected] : cases)
        EXPECT_EQ(built, expected);
}

TEST(ObjectOperations, DropAsksReportsAndHonoursNoMessages)
{
    test::TestApp app;
    test::FakeDatabase &db = app.connectFake();
    const QStringList row{QStringLiteral("SCOTT.EMP"), "a", "b", "VALID"};
    const QString question = QStringLiteral("[SCOTT.EMP]を本当に削除しても良いですか？\n(実行すると元には戻せません)");
    app.prompts.expectMessage(PromptIcon::Question, question, PromptAnswer::No)
        .expectMessage(PromptIcon::Question, question, PromptAnswer::Yes)
        .expectMessage(PromptIcon::Information, QStringLiteral("SCOTT.EMP を削除しました"))
        .expectMessage(PromptIcon::Question, question, PromptAnswer::Yes);
    EXPECT_FALSE(DropSelected(app.state, kTable, row));
    EXPECT_TRUE(db.executed.isEmpty());
    EXPECT_EQ(DropSelected(app.state, kTable, row), QStringLiteral("テーブル[SCOTT.EMP]を削除しました"));
    app.state.options.NoMessages = true;
    EXPECT_EQ(DropSelected(app.state, kTable, row), QStringLiteral("テーブル[SCOTT.EMP]を削除しました"));
    EXPECT_EQ(db.executed, QStringList(2, QStringLiteral("DROP TABLE \"SCOTT\".\"EMP\"")));

    // Constraint rows drop by their kind; a failure leaves nothing to report.
    db.failOn(QStringLiteral("DROP CONSTRAINT"), 2443,
              QStringLiteral("ORA-02443: Cannot drop constraint  - nonexistent constraint"));
    app.prompts
        .expectMessage(PromptIcon::Question,
                       QStringLiteral("[FK_X]を本当に削除しても良いですか？\n(実行すると元には戻せません)"),
                       PromptAnswer::Yes)
        .expectMessage(PromptIcon::Warning,
                       QStringLiteral("2443\nORA-02443: Cannot drop constraint  - nonexistent constraint"));
    EXPECT_FALSE(DropSelected(app.state, kConstraint, {QStringLiteral("FK"), QStringLiteral("FK_X"), "EMP"}));
    EXPECT_EQ(db.LastServerErr(), 0);
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST(ObjectOperations, RenameIsForTheLoginUsersObjectsOnly)
{
    test::TestApp app;
    app.connectFake(QStringLiteral("SCOTTY@fake"));
    app.prompts.expectMessage(PromptIcon::Warning,
                              QStringLiteral("現在ログイン中のスキーマオブジェクトしか変更出来ません。"));
    EXPECT_FALSE(MayRename(app.state, QStringLiteral("SCOTT.EMP")));
    EXPECT_TRUE(MayRename(app.state, QStringLiteral("scotty.EMP")));
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}

TEST(ObjectOperations, DetailsFindAndListFile)
{
    EXPECT_EQ(IndexDetailsText({QStringLiteral("SHOP.IX"), "UQ", "REVERSE", "SHOP.ITEM"}, QStringLiteral("A, B")),
              QStringLiteral("インデックス名　　　SHOP.IX\r\nユニーク　　　　　　UQ\r\nインデックス種類　　REVERSE\r\n"
                             "テーブル　　　　　　SHOP.ITEM\r\nカラム　　　　　　　A, B\r\n"));
    EXPECT_EQ(ConstraintDetailsText({QStringLiteral("PK"), "PK_EMP", "EMP"}, QStringLiteral("EMPNO")),
              QStringLiteral(
                  "制約名称　　PK_EMP\r\n制約種類　　プリイマリーキー制約\r\nテーブル　　EMP\r\nカラム　　　EMPNO"));

    const QStringList names{QStringLiteral("SCOTT.BONUS"), "SCOTT.DEPT", "SCOTT.EMP", "SCOTT.SALGRADE"};
    EXPECT_EQ(FindObjectRow(names, 3, QStringLiteral("dept")), 1); // wraps to the top
    EXPECT_EQ(FindObjectRow(names, 2, QStringLiteral("emp")), 2);  // only the selected row: found again
    EXPECT_EQ(FindObjectRow(names, 0, QStringLiteral("zzz")), -1);
    EXPECT_EQ(FindObjectRow({}, -1, QStringLiteral("a")), -1);

    EXPECT_EQ(ListFileText(names.mid(0, 3)), QStringLiteral("SCOTT.BONUS\r\nSCOTT.DEPT\r\nSCOTT.EMP\r\n"));
}
