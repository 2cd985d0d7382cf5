/*
 * Tests LoginModel, the model behind the login screen, which lists thirty connection profiles kept
 * as DataBase_N sections of the settings file. The file also covers the password encoding helpers
 * and the first-start profile writer. Each test builds a TestApp with fake prompts, a fake
 * credential store, a fake launcher and a temporary folder. Prompts must be queued with
 * expectMessage and its siblings before the call that shows them, and problems() lists any that
 * were not met. Saved passwords go to the credential store, while the file holds only a reference,
 * and a refused change leaves both the file and the store untouched.
 */
#include "startup/LoginModel.h"
#include "startup/Passwords.h"
#include "startup/SettingsFile.h"

#include "support/FakeServices.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veld;
using veld::test::ShownPrompt;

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
    // Each UTF-16 code unit is written as its decimal number, and the numbers are joined with "/".
    EXPECT_EQ(EncodePassword(QStringLiteral("abc")), QStringLiteral("97/98/99"));
    EXPECT_EQ(EncodePassword(QString()), QString());
    // U+FF21 is 65313, above the signed 16-bit range, so it is written as 65313 - 65536 = -223,
    // and decoding accepts both that form and 65313.
    EXPECT_EQ(EncodePassword(QStringLiteral("\uFF21")), QStringLiteral("-223"));
    EXPECT_EQ(DecodePassword(QStringLiteral("97/98/99")), QStringLiteral("abc"));
    EXPECT_EQ(DecodePassword(QStringLiteral("-223")), QStringLiteral("\uFF21"));
    EXPECT_EQ(DecodePassword(QStringLiteral("65313")), QStringLiteral("\uFF21"));
    // A non-numeric part, or a number above 65535, makes the whole decode fail with an empty
    // string.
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
    // With no settings file, every slot shows the same placeholder line.
    EXPECT_EQ(entries.count(QStringLiteral("────────────")), 30);
    // Captions count from 1 with two digits, so index 0 is 接続01 and index 29 is 接続30.
    EXPECT_EQ(LoginModel::frameCaption(0), QStringLiteral("接続01"));
    EXPECT_EQ(LoginModel::frameCaption(29), QStringLiteral("接続30"));
    EXPECT_FALSE(model.savePassword());
}

TEST(LoginModel, FirstStartWritesTheSampleConnectionFirst)
{
    test::TestApp app;
    ASSERT_FALSE(QFile::exists(app.state.startup.SettingsFilePath));
    // With no settings file yet, the first-start writer puts a sample profile in slot 0 with an
    // empty Pass and shows no prompt.
    EXPECT_TRUE(WriteFirstStartProfile(app.state));
    LoginModel model(app.state);
    const QStringList entries = model.listEntries();
    EXPECT_EQ(entries.value(0), QStringLiteral("サンプル (embedded)"));
    EXPECT_EQ(entries.count(LoginModel::kEmptyEntry), 29);
    const LoginFields first = model.fieldsOf(0);
    EXPECT_EQ(first.user, QStringLiteral("SCOTT"));
    EXPECT_EQ(first.host, QStringLiteral("embedded"));
    EXPECT_EQ(first.password, QString());
    EXPECT_EQ(ini(app, 0, "Pass"), QString());
    EXPECT_TRUE(app.prompts.shown().empty());
}

TEST(LoginModel, AnExistingSettingsFileIsReadAsItIs)
{
    // A file without any profile, and one whose first profile is someone's own.
    for (const QByteArray &text : {QByteArray("[Option]\r\nSavePass=FALSE\r\n"),
                                   QByteArray("[DataBase_0]\r\nName=本番\r\nUser=HR\r\nHost=prod\r\nPass=\r\n")}) {
        test::TestApp app;
        app.folder.write(QStringLiteral("VELD_O.ini"), text);
        const QByteArray before = app.folder.read(QStringLiteral("VELD_O.ini"));
        // Whether or not the file already holds a profile, an existing file is left byte for byte
        // as it was and no sample entry is added.
        EXPECT_TRUE(WriteFirstStartProfile(app.state));
        EXPECT_EQ(app.folder.read(QStringLiteral("VELD_O.ini")), before);
        EXPECT_NE(LoginModel(app.state).listEntries().value(0), QStringLiteral("サンプル (embedded)"));
    }
}

TEST(LoginModel, SavedPasswordsGoToTheCredentialStoreOnly)
{
    test::TestApp app;
    LoginModel model(app.state);
    // Fields go in the order name, user, password, host, and the last argument is the
    // save-password check box; None means the profile was saved.
    EXPECT_EQ(model.save(
                  2, {QStringLiteral("本番"), QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("fake")},
                  true),
              LoginField::None);
    // Pass holds a reference rather than the password: credentialKeyOf turns it into the store
    // key, whose secret is the plain password.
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
    // When the store cannot be reached, the save is refused with a warning and focus on the
    // password field. The profile is not written at all, so Name reads the absent marker.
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
    // Entry 1's old-style value does not decode, so it reads as no password rather than failing.
    EXPECT_EQ(model.fieldsOf(1).password, QString());
    // Saving a profile whose password came from the old encoding moves it into the store and
    // replaces Pass with a reference starting "keychain:".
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
    // A name or user made only of blanks counts as empty, and the return value names the field to
    // focus.
    EXPECT_EQ(model.save(0, {QStringLiteral("  "), QStringLiteral("u"), {}, {}}, false), LoginField::Name);
    EXPECT_EQ(model.save(0, {QStringLiteral("n"), QStringLiteral(" "), {}, {}}, false), LoginField::User);

    model.save(3, {QStringLiteral(" A "), QStringLiteral("ua"), QStringLiteral("pa"), QStringLiteral("ha")}, true);
    model.save(4, {QStringLiteral("B"), QStringLiteral("ub"), {}, QStringLiteral("hb")}, false);
    EXPECT_EQ(ini(app, 3, "Name"), QStringLiteral("A")); // stored as typed; reading trims
    // Moving down swaps slots 3 and 4 and returns the new index of the moved profile.
    EXPECT_EQ(model.moveDown(3), 4);
    EXPECT_EQ(ini(app, 3, "Name"), QStringLiteral("B"));
    EXPECT_EQ(model.fieldsOf(4).password, QStringLiteral("pa")); // the secret moved with its profile
    // Moves past either end of the list do nothing and return the same index.
    EXPECT_EQ(model.moveUp(0), 0);
    EXPECT_EQ(model.moveDown(29), 29);

    // Paste over entry 0: all four keys, the password included, with a secret of its own.
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("コピー内容が空です！"));
    // Pasting with nothing copied warns and fails.
    EXPECT_FALSE(model.paste(0));
    model.copy(4);
    app.prompts
        .expectMessage(PromptIcon::Question, QStringLiteral("元の内容が上書きされますが良いですか？"),
                       PromptAnswer::Cancel)
        .expectMessage(PromptIcon::Question, QStringLiteral("元の内容が上書きされますが良いですか？"),
                       PromptAnswer::Ok);
    // The overwrite question comes before each paste: Cancel leaves slot 0 alone and Ok overwrites
    // it.
    EXPECT_FALSE(model.paste(0));
    EXPECT_TRUE(model.paste(0));
    EXPECT_EQ(model.listEntries().at(0), QStringLiteral("A"));
    // The pasted profile gets its own credential reference, so the store then holds two secrets
    // and removing the source keeps the copy's password.
    EXPECT_NE(ini(app, 0, "Pass"), ini(app, 4, "Pass"));
    EXPECT_EQ(app.credentials.secrets.size(), 2);

    app.prompts.expectDestructiveQuestion(QStringLiteral("削除しても良いですか？"), PromptAnswer::No)
        .expectDestructiveQuestion(QStringLiteral("削除しても良いですか？"), PromptAnswer::Yes);
    // Removal asks first: No keeps the entry and Yes empties it.
    EXPECT_FALSE(model.remove(4));
    EXPECT_TRUE(model.remove(4));
    for (const char *key : {"Name", "User", "Host", "Pass"})
        EXPECT_EQ(ini(app, 4, key), QString()) << key;           // the section stays with empty values
    EXPECT_EQ(model.fieldsOf(0).password, QStringLiteral("pa")); // the copy kept its password
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST(LoginModel, RefusesWhatTheSettingsFileCannotHoldAndSavesNothing)
{
    // Each case puts one character that CP932 cannot encode into one field, and the warning names
    // the field, the character and its code point.
    struct Case {
        LoginFields fields;
        LoginField focus;
        QString named; // in the warning
    } cases[] = {
        {{QStringLiteral("caf\u00E9"), QStringLiteral("scott"), QStringLiteral("new"), QStringLiteral("fake")},
         LoginField::Name,
         QStringLiteral("接続名に、Shift_JIS(CP932)で表せない文字「\u00E9」(U+00E9)")},
        {{QStringLiteral("本番"), QStringLiteral("sc\u00F6tt"), QStringLiteral("new"), QStringLiteral("fake")},
         LoginField::User,
         QStringLiteral("ユーザー名に、Shift_JIS(CP932)で表せない文字「\u00F6」(U+00F6)")},
        {{QStringLiteral("本番"), QStringLiteral("scott"), QStringLiteral("new"), QStringLiteral("db😀")},
         LoginField::Host,
         QStringLiteral("ホスト文字列に、Shift_JIS(CP932)で表せない文字「😀」(U+1F600)")},
    };
    for (const Case &c : cases) {
        test::TestApp app;
        LoginModel model(app.state);
        // A valid profile with a stored secret is saved first, so the refused save can be compared
        // against it.
        ASSERT_EQ(model.save(2, {QStringLiteral("old"), QStringLiteral("u"), QStringLiteral("pw"), QStringLiteral("h")},
                             true),
                  LoginField::None);
        const QByteArray before = app.folder.read(QStringLiteral("VELD_O.ini"));
        const auto secrets = app.credentials.secrets;
        app.prompts.expectMessageContaining(PromptIcon::Warning, c.named);
        // A refusal returns the offending field and leaves the file, the store and the model's
        // password as they were.
        EXPECT_EQ(model.save(2, c.fields, true), c.focus);
        EXPECT_EQ(app.folder.read(QStringLiteral("VELD_O.ini")), before); // no half-saved profile
        EXPECT_EQ(app.credentials.secrets, secrets);                      // no stray secret, the old one kept
        EXPECT_EQ(model.fieldsOf(2).password, QStringLiteral("pw"));
        EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
    }
}

TEST(LoginModel, AReadOnlySettingsFileIsReportedAndLeftAsItWas)
{
    test::TestApp app;
    LoginModel model(app.state);
    model.save(3, {QStringLiteral("A"), QStringLiteral("ua"), QStringLiteral("pa"), QStringLiteral("ha")}, true);
    model.save(4, {QStringLiteral("B"), QStringLiteral("ub"), {}, QStringLiteral("hb")}, false);
    model.copy(3);
    const QString file = app.state.startup.SettingsFilePath;
    const QByteArray before = app.folder.read(QStringLiteral("VELD_O.ini"));
    const auto secrets = app.credentials.secrets;
    // From here on the file is read-only, so every change below fails.
    QFile::setPermissions(file, QFileDevice::ReadOwner);

    const QString readOnly = QStringLiteral("読取専用ファイルです。");
    // Each warning names the failed action and must also contain the read-only reason, which the
    // loop at the end checks.
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("接続情報を保存できませんでした。"))
        .expectDestructiveQuestion(QStringLiteral("削除しても良いですか？"), PromptAnswer::Yes)
        .expectMessageContaining(PromptIcon::Warning, QStringLiteral("接続情報を削除できませんでした。"))
        .expectMessageContaining(PromptIcon::Warning, QStringLiteral("接続情報を移動できませんでした。"))
        .expectMessage(PromptIcon::Question, QStringLiteral("元の内容が上書きされますが良いですか？"), PromptAnswer::Ok)
        .expectMessageContaining(PromptIcon::Warning, QStringLiteral("接続情報を貼り付けできませんでした。"))
        .expectMessageContaining(PromptIcon::Warning, readOnly);
    EXPECT_EQ(
        model.save(3, {QStringLiteral("A2"), QStringLiteral("ua"), QStringLiteral("p2"), QStringLiteral("ha")}, true),
        LoginField::Form);
    EXPECT_FALSE(model.remove(4));
    EXPECT_EQ(model.moveDown(3), 3);
    EXPECT_FALSE(model.paste(0));
    // Turning on the save-password option writes the file as well, so it fails and warns too.
    EXPECT_FALSE(model.setSavePassword(true));
    EXPECT_EQ(app.folder.read(QStringLiteral("VELD_O.ini")), before);
    EXPECT_EQ(app.credentials.secrets, secrets);
    EXPECT_EQ(model.fieldsOf(3).password, QStringLiteral("pa"));
    for (const ShownPrompt &p : app.prompts.shown()) {
        if (p.icon == PromptIcon::Warning) {
            EXPECT_TRUE(p.text.contains(readOnly)) << p.text.toStdString();
        }
    }
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST(LoginModel, AMoveThatCannotBeWrittenWholeLeavesBothProfiles)
{
    // Entry 4's name holds bytes that are not CP932 text: it cannot be written
    // back, so moving entry 3 down must not leave two profiles named "A".
    test::TestApp app;
    app.folder.write(QStringLiteral("VELD_O.ini"), "[DataBase_3]\r\nName=A\r\nUser=ua\r\nHost=\r\nPass=\r\n"
                                                   "[DataBase_4]\r\nName=B\x85\x40\r\nUser=ub\r\nHost=\r\nPass=\r\n");
    const QByteArray before = app.folder.read(QStringLiteral("VELD_O.ini"));
    LoginModel model(app.state);
    app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("接続情報を移動できませんでした。"));
    // The move writes both slots together, and slot 4's name cannot be written back, so neither
    // slot changes and the file keeps its bytes.
    EXPECT_EQ(model.moveDown(3), 3);
    EXPECT_EQ(app.folder.read(QStringLiteral("VELD_O.ini")), before);
    EXPECT_EQ(model.listEntries().at(3), QStringLiteral("A"));
    // storedProfile still reads slot 4 from the file even though its name holds those bytes.
    EXPECT_EQ(model.storedProfile(4).user, QStringLiteral("ub"));
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}

TEST(LoginModel, ConnectSetsTheGlobalsOnlyOnSuccess)
{
    test::TestApp app;
    LoginModel model(app.state);
    bool connected = true;
    // The warnings come in order: an empty user; a rejected logon whose text starts with its
    // server error number; and a session that cannot be created for the host //db:1521/orcl.
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("ユーザー名が空です！"))
        .expectMessage(PromptIcon::Warning, QStringLiteral("1017\nORA-01017: invalid username/password; logon denied"))
        .expectMessage(PromptIcon::Warning,
                       QStringLiteral("OraSessionオブジェクトの作成に失敗！\noo4o(Oracle Objects for "
                                      "OLE)が正しくインストールされていない可能性があります"));
    // An empty user is refused before any connection attempt, and the user field gets focus.
    EXPECT_EQ(model.connect({{}, QString(), {}, QStringLiteral("fake")}, connected), LoginField::User);
    model.connect({{}, QStringLiteral("scott"), QStringLiteral("wrong"), QStringLiteral("fake")}, connected);
    EXPECT_FALSE(connected);
    model.connect({{}, QStringLiteral("scott"), QStringLiteral("TIGER"), QStringLiteral("//db:1521/orcl")}, connected);
    EXPECT_FALSE(connected);
    // Failed attempts leave the connection globals and the database unset.
    EXPECT_TRUE(app.state.connection.LoginUser.isEmpty());
    EXPECT_FALSE(app.state.db.database);

    // LoginUser holds the user trimmed and upper-cased, while the label joins user and host around
    // "@" and names the folder that holds History.dat.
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
    // An existing help file is handed to the launcher by its full path inside the app folder.
    model.openHelpFile(QStringLiteral("Readme_O.txt"));
    EXPECT_EQ(app.launcher.opened, QStringList{app.folder.file(QStringLiteral("Readme_O.txt"))});
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("ファイルが見つかりません。"));
    // A missing file gives a warning instead of a launch.
    model.openHelpFile(QStringLiteral("Help_O.txt"));
    app.state.services.launcher = nullptr; // a desktop that cannot open text files
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("ファイルを開くアプリケーションが見つかりません。\n"
                                                                  "テキストエディタで開いて下さい。\n") +
                                                       app.folder.file(QStringLiteral("Readme_O.txt")));
    // Without a launcher, the warning tells the user to open the file in a text editor and ends
    // with the file's full path.
    model.openHelpFile(QStringLiteral("Readme_O.txt"));
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}
