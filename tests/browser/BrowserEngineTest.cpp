// The catalogue lists and object operations against the embedded engine's
// sample database, through the login path a user takes: by the engine's own
// driver and by the Oracle driver over the stand-in client library.

#include "browser/CatalogueLists.h"
#include "browser/ObjectKinds.h"
#include "browser/ObjectOperations.h"
#include "DriverPaths.h"
#include "ddl/ObjectScript.h"
#include "ddl/TableDefinition.h"
#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"

#include "support/FakeServices.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veld;

namespace
{

// Runs once for each driver path; every test gets its own folder, state and session factory.
class SampleBrowser : public ::testing::TestWithParam<test::DriverPath>
{
protected:
    void SetUp() override
    {
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        test::DriverConnection c = test::driverConnection(GetParam(), app.folder.path(), QString());
        factory = std::move(c.factory);
        // The host comes from the driver connection and is what login() connects to.
        host = c.host;
        app.state.services.sessions = factory.get();
    }
    void login(const QString &user, const QString &password)
    {
        LoginModel model(app.state);
        bool connected = false;
        model.connect({{}, user, password, host}, connected);
        // A fatal assertion in this helper ends only the helper; the prompts' problems are printed
        // with the failure.
        ASSERT_TRUE(connected) << app.prompts.problems().join('\n').toStdString();
    }
    QStringList names(int position, const OwnerSelection &owner)
    {
        ObjectList list = LoadObjectList(app.state, position, owner);
        // Every load must report ok; the kind's caption names the failing one.
        EXPECT_TRUE(list.ok) << KindAt(position).caption.toStdString();
        QStringList out;
        for (const QStringList &row : list.rows)
            out << SelectedObjectName(position, row);
        return out;
    }
    test::TestApp app;
    std::unique_ptr<SessionFactory> factory;
    QString host;
};

// Two instances are created, one through the engine's own driver and one through the Oracle path,
// named by driverPathName.
INSTANTIATE_TEST_SUITE_P(Drivers, SampleBrowser, ::testing::Values(test::DriverPath::Embedded, test::DriverPath::Oci),
                         test::driverPathName);

} // namespace

TEST_P(SampleBrowser, EveryKindListsForOneUserAndForAll)
{
    login(QStringLiteral("scott"), QStringLiteral("tiger"));
    EXPECT_EQ(app.state.connection.LoginUser, QStringLiteral("SCOTT"));
    // The owner is given as lower-case "scott", and SCOTT's four tables are still listed.
    EXPECT_EQ(names(kTable, {QStringLiteral("scott"), false}),
              (QStringList{"SCOTT.BONUS", "SCOTT.DEPT", "SCOTT.EMP", "SCOTT.SALGRADE"}));
    const OwnerSelection shop{QStringLiteral("SHOP"), false};
    // SCOTT holds no privilege on SHOP's tables: the list is empty; every user is listed.
    EXPECT_EQ(names(kTable, shop), QStringList());
    const UserList users = LoadUserList(app.state);
    // users.selected indexes the logged-in user within entries.
    EXPECT_EQ(users.entries.value(users.selected), QStringLiteral("SCOTT"));
    EXPECT_TRUE(users.entries.contains(QStringLiteral("SHOP")));

    // SYSTEM (DBA) sees every kind of object of every user.
    login(QStringLiteral("system"), QStringLiteral("manager"));
    for (int k = 0; k < kKindCount; ++k)
        EXPECT_FALSE(names(k, shop).isEmpty()) << KindAt(k).caption.toStdString();
    // Every kind is loaded for all users, with and without system objects; names() itself checks
    // that each load is ok.
    for (const OwnerSelection &all : {OwnerSelection{QStringLiteral("*"), false}, OwnerSelection{"*", true}})
        for (int k = 0; k < kKindCount; ++k)
            names(k, all);

    // Without system objects nothing of SYS shows; with them the dictionary views do.
    const QStringList views = names(kView, {QStringLiteral("*"), false});
    // filter() matches "SYS." anywhere in a name, so no listed view may contain it.
    EXPECT_FALSE(views.filter(QStringLiteral("SYS.")).size());
    EXPECT_TRUE(names(kView, {QStringLiteral("*"), true}).contains(QStringLiteral("SYS.ALL_OBJECTS")));

    ObjectList indexes = LoadObjectList(app.state, kIndex, shop);
    QStringList types;
    for (const QStringList &row : indexes.rows)
        types << row[1] + u'/' + row[2];
    EXPECT_TRUE(types.contains(QStringLiteral("--/BITMAP"))) << types.join(' ').toStdString();
    EXPECT_TRUE(types.filter(QStringLiteral("/REVERSE")).size());
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST_P(SampleBrowser, OperationsRunAgainstTheEngine)
{
    login(QStringLiteral("SHOP"), QStringLiteral("shop"));
    // Rename, truncate, compile and drop, each as the main screen runs it.
    ASSERT_EQ(RenameObject(app.state, QStringLiteral("MEMBER"), QStringLiteral("Member2")), 0);
    EXPECT_TRUE(names(kTable, {QStringLiteral("SHOP"), false}).contains(QStringLiteral("SHOP.Member2")));
    ASSERT_EQ(RenameObject(app.state, QStringLiteral("Member2"), QStringLiteral("MEMBER")), 0);

    // The question is matched by part of its text and answered Yes; the notice must match exactly.
    app.prompts
        .expectMessageContaining(PromptIcon::Question, QStringLiteral("の全データを本当に削除"), PromptAnswer::Yes)
        .expectMessage(PromptIcon::Information, QStringLiteral("SHOP.ORDER_LINE のデータを全件削除しました"));
    EXPECT_TRUE(TruncateTable(app.state, {QStringLiteral("SHOP"), QStringLiteral("ORDER_LINE")}));

    const QStringList views = names(kView, {QStringLiteral("SHOP"), false});
    ASSERT_FALSE(views.isEmpty());
    app.prompts.expectMessage(PromptIcon::Information, u'[' + views[0] + QStringLiteral("]をコンパイルしました。"));
    EXPECT_TRUE(CompileObject(app.state, kView, ObjectId::fromTyped(views[0])));

    ObjectList indexes = LoadObjectList(app.state, kIndex, {QStringLiteral("SHOP"), false});
    QStringList bitmap;
    ListedObject bitmapIndex;
    // rows and objects are parallel, so index i describes one object in both.
    ASSERT_EQ(indexes.rows.size(), indexes.objects.size());
    // The last BITMAP index in the list is the one that gets dropped.
    for (std::size_t i = 0; i < indexes.rows.size(); ++i)
        if (indexes.rows[i][2] == QLatin1String("BITMAP")) {
            bitmap = indexes.rows[i];
            bitmapIndex = indexes.objects[i];
        }
    ASSERT_FALSE(bitmap.isEmpty());
    app.prompts.expectMessageContaining(PromptIcon::Question, QStringLiteral("を本当に削除しても良いですか？"),
                                        PromptAnswer::Yes);
    EXPECT_EQ(DropSelected(app.state, kIndex, bitmap, bitmapIndex),
              QStringLiteral("インデックス[") + bitmap[0] + "]を削除しました");
    EXPECT_FALSE(names(kIndex, {QStringLiteral("SHOP"), false}).contains(bitmap[0]));

    // A failing statement: the Oracle error in the standard box, nothing changed.
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("ORA-00942"));
    // ORA-00942 is expected as a warning; afterwards LastServerErr reads 0.
    EXPECT_EQ(RenameObject(app.state, QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("X")), -1);
    EXPECT_EQ(app.state.db.database->LastServerErr(), 0);
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

namespace
{

// The listed entry of `name` (exact) among the objects of a kind.
std::pair<QStringList, ListedObject> findListed(const ObjectList &list, const QString &name)
{
    // Mismatched lengths fail the test and return an empty pair, so callers see empty rows.
    if (list.rows.size() != list.objects.size()) {
        ADD_FAILURE() << "rows and objects differ in number";
        return {};
    }
    for (std::size_t i = 0; i < list.rows.size(); ++i)
        if (list.objects[i].object.name == name)
            return {list.rows[i], list.objects[i]};
    ADD_FAILURE() << "not listed: " << name.toStdString();
    return {};
}

qint64 countRows(AppState &state, const QString &table)
{
    // The table text is appended as it is, so callers quote mixed-case names themselves, as in
    // "\"Mixed\"".
    Dynaset &rs = state.db.openResultSet(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
    const qint64 n = rs.Fields().Item(0).value().toInteger();
    state.db.releaseResultSet();
    return n;
}

} // namespace

// A mixed-case object next to its upper-case namesake: every operation acts on
// the object listed, never on the namesake.
TEST_P(SampleBrowser, OperationsActOnTheExactObjectListed)
{
    login(QStringLiteral("SHOP"), QStringLiteral("shop"));
    // Statement results are not checked. "Mixed" gets the row (1, 2) and MIXED gets (7), so the
    // counts below tell the two tables apart.
    for (const char *sql :
         {"CREATE TABLE \"Mixed\" (ID NUMBER(5) PRIMARY KEY, \"Qty\" NUMBER(3))", "CREATE TABLE MIXED (ID NUMBER(5))",
          "INSERT INTO \"Mixed\" VALUES (1, 2)", "INSERT INTO MIXED VALUES (7)",
          "CREATE VIEW \"vMixed\" AS SELECT ID FROM \"Mixed\"", "CREATE VIEW VMIXED AS SELECT ID FROM MIXED"})
        app.state.db.database->DbExecuteSQL(QString::fromUtf8(sql));
    const OwnerSelection shop{QStringLiteral("SHOP"), false};

    auto [row, mixed] = findListed(LoadObjectList(app.state, kTable, shop), QStringLiteral("Mixed"));
    EXPECT_EQ(mixed.object, (ObjectId{QStringLiteral("SHOP"), QStringLiteral("Mixed")}));

    // CREATE script and the loader.
    const ObjectScript script = BuildObjectCreateScript(app.state, kTable, mixed.object, row);
    // Owner and name are both quoted in the script, which keeps the mixed case.
    EXPECT_TRUE(script.text.startsWith(QStringLiteral("CREATE TABLE \"SHOP\".\"Mixed\""))) << script.text.toStdString();
    EXPECT_TRUE(script.text.contains(QStringLiteral("\"Qty\""))) << script.text.toStdString();

    // Truncate empties "Mixed" only.
    app.prompts.expectDestructiveQuestion(
        QStringLiteral("[SHOP.Mixed]の全データを本当に削除しても良いですか？\n(実行すると元には戻せません)"),
        PromptAnswer::Yes);
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("SHOP.Mixed のデータを全件削除しました"));
    EXPECT_TRUE(TruncateTable(app.state, mixed.object));
    // Only the quoted table is emptied; its upper-case namesake keeps its one row.
    EXPECT_EQ(countRows(app.state, QStringLiteral("\"Mixed\"")), 0);
    EXPECT_EQ(countRows(app.state, QStringLiteral("MIXED")), 1);

    // Compile and drop of the mixed-case view.
    auto [viewRow, view] = findListed(LoadObjectList(app.state, kView, shop), QStringLiteral("vMixed"));
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("[SHOP.vMixed]をコンパイルしました。"));
    EXPECT_TRUE(CompileObject(app.state, kView, view.object));
    app.prompts.expectMessageContaining(PromptIcon::Question, QStringLiteral("[SHOP.vMixed]を本当に削除"),
                                        PromptAnswer::Yes);
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("SHOP.vMixed を削除しました"));
    EXPECT_TRUE(DropSelected(app.state, kView, viewRow, view));
    // After the drop, the upper-case view is still listed and the mixed-case one is not.
    EXPECT_TRUE(names(kView, shop).contains(QStringLiteral("SHOP.VMIXED")));
    EXPECT_FALSE(names(kView, shop).contains(QStringLiteral("SHOP.vMixed")));

    // Rename, then drop, of the mixed-case table.
    ASSERT_TRUE(MayRename(app.state, mixed.object));
    // RenameObject takes bare names and acts on the logged-in user's object, here SHOP's.
    ASSERT_EQ(RenameObject(app.state, mixed.object.name, QStringLiteral("Mixed2")), 0);
    auto [row2, mixed2] = findListed(LoadObjectList(app.state, kTable, shop), QStringLiteral("Mixed2"));
    app.prompts.expectMessageContaining(PromptIcon::Question, QStringLiteral("[SHOP.Mixed2]を本当に削除"),
                                        PromptAnswer::Yes);
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("SHOP.Mixed2 を削除しました"));
    EXPECT_TRUE(DropSelected(app.state, kTable, row2, mixed2));
    // Renaming and dropping "Mixed2" leave MIXED's row in place.
    EXPECT_EQ(countRows(app.state, QStringLiteral("MIXED")), 1);
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

// One constraint name in two schemas: the one listed for SCOTT is described
// and dropped on SCOTT's table.
TEST_P(SampleBrowser, AConstraintIsDroppedOnItsOwnersTable)
{
    login(QStringLiteral("SYSTEM"), QStringLiteral("manager"));
    // The same constraint name is created on column A in SCOTT's table and on column B in SHOP's.
    for (const char *sql : {"CREATE TABLE SCOTT.TWIN (A NUMBER, B NUMBER, CONSTRAINT TWIN_UQ UNIQUE (A))",
                            "CREATE TABLE SHOP.TWIN (A NUMBER, B NUMBER, CONSTRAINT TWIN_UQ UNIQUE (B))"})
        app.state.db.database->DbExecuteSQL(QString::fromUtf8(sql));
    const ObjectList list = LoadObjectList(app.state, kConstraint, {QStringLiteral("SCOTT"), false});
    auto [row, listed] = findListed(list, QStringLiteral("TWIN_UQ"));
    // Although SYSTEM is logged in, the listed constraint carries SCOTT's table.
    EXPECT_EQ(listed.table, (ObjectId{QStringLiteral("SCOTT"), QStringLiteral("TWIN")}));
    EXPECT_EQ(ConstraintColumnNames(app.state, listed.table, listed.object.name), QStringList{QStringLiteral("A")});

    app.prompts.expectMessageContaining(PromptIcon::Question, QStringLiteral("[TWIN_UQ]を本当に削除"),
                                        PromptAnswer::Yes);
    // The callback reads the constraint's columns on SCOTT's table.
    EXPECT_TRUE(DropSelected(app.state, kConstraint, row, listed,
                             [&] { return ConstraintColumnNames(app.state, listed.table, listed.object.name); }));
    EXPECT_TRUE(ConstraintColumnNames(app.state, listed.table, QStringLiteral("TWIN_UQ")).isEmpty());
    // SHOP's namesake is untouched and still covers column B.
    EXPECT_EQ(
        ConstraintColumnNames(app.state, {QStringLiteral("SHOP"), QStringLiteral("TWIN")}, QStringLiteral("TWIN_UQ")),
        QStringList{QStringLiteral("B")});
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}
