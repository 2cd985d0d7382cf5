#include "startup/LoginModel.h"
#include "startup/Passwords.h"
#include "startup/SettingsFile.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

using namespace veld;

namespace
{

QString ini(test::TestApp &app, int n, const char *key)
{
    return ReadIniValue(QStringLiteral("DataBase_%1").arg(n), QLatin1String(key), QStringLiteral("<none>"),
                        app.state.startup.SettingsFilePath);
}

} // namespace

TEST(Passwords, EncodedForm)
{
    EXPECT_EQ(EncodePassword(QStringLiteral("abc")), QStringLiteral("97/98/99"));
    EXPECT_EQ(EncodePassword(QString()), QString());
    EXPECT_EQ(EncodePassword(QStringLiteral("\uFF21")), QStringLiteral("-223"));
    EXPECT_EQ(DecodePassword(QStringLiteral("97/98/99")), QStringLiteral("abc"));
    EXPECT_EQ(DecodePassword(QStringLiteral("-223")), QStringLiteral("\uFF21"));
    EXPECT_EQ(DecodePassword(QStringLiteral("65313")), QStringLiteral("\uFF21"));
    EXPECT_EQ(DecodePassword(QStringLiteral("97/x/99")), QString());
    EXPECT_EQ(DecodePassword(QStringLiteral("70000")), QString());
    EXPECT_EQ(DecodePassword(QString()), QString());
}

TEST(LoginModel, FirstStartShowsThirtyEmptyEntries)
{
    test::TestApp app;
    LoginModel model(app.state);
    QStringList entries = model.listEntries();
    ASSERT_EQ(entries.size(), 30);
    EXPECT_EQ(entries.count(QStringLiteral("────────────")), 30);
    EXPECT_EQ(LoginModel::frameCaption(0), QStringLiteral("接続01"));
    EXPECT_EQ(LoginModel::frameCaption(29), QStringLiteral("接続30"));
    EXPECT_FALSE(model.savePassword());
}

TEST(LoginModel, SavedPasswordsGoToTheCredentialStoreOnly)
{
    test::TestApp app;
    LoginModel model(app.state);
    EXPECT_EQ(model.save(
                  2, {QStringLiteral("本番"), QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("fake")},
                  true),
              LoginField::None);
    const QString pass = ini(app, 2, "Pass");
    EXPECT_FALSE(pass.contains(QStringLiteral("tiger")));
    EXPECT_FALSE(app.folder.read(QStringLiteral("VELD_O.ini")).contains("tiger"));
    EXPECT_EQ(app.credentials.secrets.value(credentialKeyOf(pass)), QStringLiteral("tiger"));
    EXPECT_EQ(model.fieldsOf(2).password, QStringLiteral("tiger"));

    // Saved again without the check box: Pass is "" and the secret is gone.
    model.save(2, {QStringLiteral("本番"), QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("fake")},
               false);
    EXPECT_EQ(ini(app, 2, "Pass"), QString());
    EXPECT_TRUE(app.credentials.secrets.isEmpty());
    EXPECT_EQ(model.fieldsOf(2).password, QString());

    // No credential store: refused, with nothing written in the clear.
    app.credentials.reachable = false;
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("資格情報ストアが使えません"));
    EXPECT_EQ(model.save(3, {QStringLiteral("x"), QStringLiteral("u"), QStringLiteral("pw"), QString()}, true),
              LoginField::Password);
    EXPECT_EQ(ini(app, 3, "Name"), QStringLiteral("<none>"));
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}

TEST(LoginModel, OldEncodedPasswordsAreReadAndReplacedOnSave)
{
    test::TestApp app;
    const QString file = app.state.startup.SettingsFilePath;
    WriteIniValue(QStringLiteral("DataBase_0"), QStringLiteral("Name"), QStringLiteral("old"), file);
    WriteIniValue(QStringLiteral("DataBase_0"), QStringLiteral("User"), QStringLiteral("scott"), file);
    WriteIniValue(QStringLiteral("DataBase_0"), QStringLiteral("Pass"), QStringLiteral("97/98/99"), file);
    WriteIniValue(QStringLiteral("DataBase_1"), QStringLiteral("Pass"), QStringLiteral("97/zz"), file);
    LoginModel model(app.state);
    EXPECT_EQ(model.fieldsOf(0).password, QStringLiteral("abc"));
    EXPECT_EQ(model.fieldsOf(1).password, QString());
    model.save(0, model.fieldsOf(0), true);
    EXPECT_TRUE(ini(app, 0, "Pass").startsWith(QStringLiteral("keychain:")));
    EXPECT_EQ(model.fieldsOf(0).password, QStringLiteral("abc"));
}

TEST(LoginModel, ValidationDeleteCopyPasteAndMoves)
{
    test::TestApp app;
    LoginModel model(app.state);
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("接続名が未入力です！"))
        .expectMessage(PromptIcon::Warning, QStringLiteral("ユーザー名が未入力です！"));
    EXPECT_EQ(model.save(0, {QStringLiteral("  "), QStringLiteral("u"), {}, {}}, false), LoginField::Name);
    EXPECT_EQ(model.save(0, {QStringLiteral("n"), QStringLiteral(" "), {}, {}}, false), LoginField::User);

    model.save(3, {QStringLiteral(" A "), QStringLiteral("ua"), QStringLiteral("pa"), QStringLiteral("ha")}, true);
    model.save(4, {QStringLiteral("B"), QStringLiteral("ub"), {}, QStringLiteral("hb")}, false);
    EXPECT_EQ(ini(app, 3, "Name"), QStringLiteral("A")); // stored as typed; reading trims
    EXPECT_EQ(model.moveDown(3), 4);
    EXPECT_EQ(ini(app, 3, "Name"), QStringLiteral("B"));
    EXPECT_EQ(model.fieldsOf(4).password, QStringLiteral("pa")); // the secret moved with its profile
    EXPECT_EQ(model.moveUp(0), 0);
    EXPECT_EQ(model.moveDown(29), 29);

    // Paste over entry 0: all four keys, the password included, with a secret of its own.
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("コピー内容が空です！"));
    EXPECT_FALSE(model.paste(0));
    model.copy(4);
    app.prompts
        .expectMessage(PromptIcon::Question, QStringLiteral("元の内容が上書きされますが良いですか？"),
                       PromptAnswer::Cancel)
        .expectMessage(PromptIcon::Question, QStringLiteral("元の内容が上書きされますが良いですか？"),
                       PromptAnswer::Ok);
    EXPECT_FALSE(model.paste(0));
    EXPECT_TRUE(model.paste(0));
    EXPECT_EQ(model.listEntries().at(0), QStringLiteral("A"));
    EXPECT_NE(ini(app, 0, "Pass"), ini(app, 4, "Pass"));
    EXPECT_EQ(app.credentials.secrets.size(), 2);

    app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("削除しても良いですか？"), PromptAnswer::No)
        .expectMessage(PromptIcon::Question, QStringLiteral("削除しても良いですか？"), PromptAnswer::Yes);
    EXPECT_FALSE(model.remove(4));
    EXPECT_TRUE(model.remove(4));
    for (const char *key : {"Name", "User", "Host", "Pass"})
        EXPECT_EQ(ini(app, 4, key), QString()) << key;           // the section stays with empty values
    EXPECT_EQ(model.fieldsOf(0).password, QStringLiteral("pa")); // the copy kept its password
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST(LoginModel, ConnectSetsTheGlobalsOnlyOnSuccess)
{
    test::TestApp app;
    LoginModel model(app.state);
    bool connected = true;
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("ユーザー名が空です！"))
        .expectMessage(PromptIcon::Warning, QStringLiteral("1017\nORA-01017: invalid username/password; logon denied"))
        .expectMessage(PromptIcon::Warning,
                       QStringLiteral("OraSessionオブジェクトの作成に失敗！\noo4o(Oracle Objects for "
                                      "OLE)が正しくインストールされていない可能性があります"));
    EXPECT_EQ(model.connect({{}, QString(), {}, QStringLiteral("fake")}, connected), LoginField::User);
    model.connect({{}, QStringLiteral("scott"), QStringLiteral("wrong"), QStringLiteral("fake")}, connected);
    EXPECT_FALSE(connected);
    model.connect({{}, QStringLiteral("scott"), QStringLiteral("TIGER"), QStringLiteral("//db:1521/orcl")}, connected);
    EXPECT_FALSE(connected);
    EXPECT_TRUE(app.state.connection.LoginUser.isEmpty());
    EXPECT_FALSE(app.state.db.database);

    model.connect({{}, QStringLiteral("scott "), QStringLiteral("TIGER"), QStringLiteral("fake")}, connected);
    EXPECT_TRUE(connected);
    EXPECT_EQ(app.state.connection.LoginUser, QStringLiteral("SCOTT"));
    EXPECT_EQ(app.state.connection.ConnectionLabel, QStringLiteral("scott @fake"));
    EXPECT_EQ(app.state.connection.HistoryFilePath, app.folder.path() + QStringLiteral("scott @fake/History.dat"));
    EXPECT_TRUE(app.state.db.database);
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST(LoginModel, HelpFiles)
{
    test::TestApp app;
    LoginModel model(app.state);
    app.folder.write(QStringLiteral("Readme_O.txt"), "x");
    model.openHelpFile(QStringLiteral("Readme_O.txt"));
    EXPECT_EQ(app.launcher.opened, QStringList{app.folder.file(QStringLiteral("Readme_O.txt"))});
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("ファイルが見つかりません。"));
    model.openHelpFile(QStringLiteral("Help_O.txt"));
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}
