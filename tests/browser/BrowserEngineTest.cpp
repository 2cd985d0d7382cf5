// The catalogue lists and object operations against the embedded engine's
// sample database, through the login path a user takes: by the engine's own
// driver and by the Oracle driver over the stand-in client library.

#include "browser/CatalogueLists.h"
#include "browser/ObjectKinds.h"
#include "browser/ObjectOperations.h"
#include "DriverPaths.h"
#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"

#include "support/FakeServices.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veld;

namespace
{

class SampleBrowser : public ::testing::TestWithParam<test::DriverPath>
{
protected:
    void SetUp() override
    {
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        test::DriverConnection c = test::driverConnection(GetParam(), app.folder.path(), QString());
        factory = std::move(c.factory);
        host = c.host;
        app.state.services.sessions = factory.get();
    }
    void login(const QString &user, const QString &password)
    {
        LoginModel model(app.state);
        bool connected = false;
        model.connect({{}, user, password, host}, connected);
        ASSERT_TRUE(connected) << app.prompts.problems().join('\n').toStdString();
    }
    QStringList names(int position, const OwnerSelection &owner)
    {
        ObjectList list = LoadObjectList(app.state, position, owner);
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

INSTANTIATE_TEST_SUITE_P(Drivers, SampleBrowser, ::testing::Values(test::DriverPath::Embedded, test::DriverPath::Oci),
                         test::driverPathName);

} // namespace

TEST_P(SampleBrowser, EveryKindListsForOneUserAndForAll)
{
    login(QStringLiteral("scott"), QStringLiteral("tiger"));
    EXPECT_EQ(app.state.connection.LoginUser, QStringLiteral("SCOTT"));
    EXPECT_EQ(names(kTable, {QStringLiteral("scott"), false}),
              (QStringList{"SCOTT.BONUS", "SCOTT.DEPT", "SCOTT.EMP", "SCOTT.SALGRADE"}));
    const OwnerSelection shop{QStringLiteral("SHOP"), false};
    for (int k = 0; k < kKindCount; ++k)
        EXPECT_FALSE(names(k, shop).isEmpty()) << KindAt(k).caption.toStdString();
    for (const OwnerSelection &all : {OwnerSelection{QStringLiteral("*"), false}, OwnerSelection{"*", true}})
        for (int k = 0; k < kKindCount; ++k)
            names(k, all);

    // Without system objects nothing of SYS shows; with them the dictionary views do.
    const QStringList views = names(kView, {QStringLiteral("*"), false});
    EXPECT_FALSE(views.filter(QStringLiteral("SYS.")).size());
    EXPECT_TRUE(names(kView, {QStringLiteral("*"), true}).contains(QStringLiteral("SYS.ALL_OBJECTS")));

    ObjectList indexes = LoadObjectList(app.state, kIndex, shop);
    QStringList types;
    for (const QStringList &row : indexes.rows)
        types << row[1] + u'/' + row[2];
    EXPECT_TRUE(types.contains(QStringLiteral("--/BITMAP"))) << types.join(' ').toStdString();
    EXPECT_TRUE(types.filter(QStringLiteral("/REVERSE")).size());

    const UserList users = LoadUserList(app.state);
    EXPECT_EQ(users.entries.value(users.selected), QStringLiteral("SCOTT"));
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST_P(SampleBrowser, OperationsRunAgainstTheEngine)
{
    login(QStringLiteral("SHOP"), QStringLiteral("shop"));
    // Rename, truncate, compile and drop, each as the main screen runs it.
    ASSERT_EQ(RenameObject(app.state, QStringLiteral("MEMBER"), QStringLiteral("Member2")), 0);
    EXPECT_TRUE(names(kTable, {QStringLiteral("SHOP"), false}).contains(QStringLiteral("SHOP.Member2")));
    ASSERT_EQ(RenameObject(app.state, QStringLiteral("Member2"), QStringLiteral("MEMBER")), 0);

    app.prompts
        .expectMessageContaining(PromptIcon::Question, QStringLiteral("の全データを本当に削除"), PromptAnswer::Yes)
        .expectMessage(PromptIcon::Information, QStringLiteral("SHOP.ORDER_LINE のデータを全件削除しました"));
    EXPECT_TRUE(TruncateTable(app.state, QStringLiteral("SHOP.ORDER_LINE")));

    const QStringList views = names(kView, {QStringLiteral("SHOP"), false});
    ASSERT_FALSE(views.isEmpty());
    app.prompts.expectMessage(PromptIcon::Information, u'[' + views[0] + QStringLiteral("]をコンパイルしました。"));
    EXPECT_TRUE(CompileObject(app.state, kView, views[0]));

    ObjectList indexes = LoadObjectList(app.state, kIndex, {QStringLiteral("SHOP"), false});
    QStringList bitmap;
    for (const QStringList &row : indexes.rows)
        if (row[2] == QLatin1String("BITMAP"))
            bitmap = row;
    ASSERT_FALSE(bitmap.isEmpty());
    app.prompts.expectMessageContaining(PromptIcon::Question, QStringLiteral("を本当に削除しても良いですか？"),
                                        PromptAnswer::Yes);
    EXPECT_EQ(DropSelected(app.state, kIndex, bitmap), QStringLiteral("インデックス[") + bitmap[0] + "]を削除しました");
    EXPECT_FALSE(names(kIndex, {QStringLiteral("SHOP"), false}).contains(bitmap[0]));

    // A failing statement: the Oracle error in the standard box, nothing changed.
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("ORA-00942"));
    EXPECT_EQ(RenameObject(app.state, QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("X")), -1);
    EXPECT_EQ(app.state.db.database->LastServerErr(), 0);
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}
