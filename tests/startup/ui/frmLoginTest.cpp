// The login and options screens driven as a user would, offscreen, with the
// message boxes scripted and the settings file checked after each step.

#include "startup/SettingsFile.h"
#include "startup/ui/frmLogin.h"
#include "startup/ui/frmOption.h"

#include "support/FakeServices.h"
#include "support/ScreenTest.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace veld;
using test::child;
using test::click;
using test::type;

class frmLoginTest : public QObject
{
    Q_OBJECT

    static QString ini(test::TestApp &app, int n, const char *key)
    {
        return ReadIniValue(QStringLiteral("DataBase_%1").arg(n), QLatin1String(key), QStringLiteral("<none>"),
                            app.state.startup.SettingsFilePath);
    }

private slots:
    void firstStartShowsEmptyEntries()
    {
        test::TestApp app;
        frmLogin login(app.state);
        auto *list = child<QListWidget>(login, "lstLogin");
        QCOMPARE(list->count(), 30);
        QCOMPARE(list->item(29)->text(), QStringLiteral("────────────"));
        QCOMPARE(child<QGroupBox>(login, "fraLogin")->title(), QStringLiteral("接続01"));
        QCOMPARE(login.windowTitle(), QStringLiteral("VELD for Oracle"));
        QVERIFY(child<QLineEdit>(login, "txtUser")->text().isEmpty());
        // A screen reader can tell every control, and which slot an empty entry is.
        VERIFY_NAMED_CONTROLS(login);
        QCOMPARE(list->item(4)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("接続情報5 (未登録)"));
        QCOMPARE(child<QPushButton>(login, "cmdUp")->accessibleDescription(),
                 QStringLiteral("選択中の接続情報を上へ移動します。"));
    }

    void editsProfilesAndKeepsTheFileInStep()
    {
        test::TestApp app;
        frmLogin login(app.state);
        login.show();
        auto *list = child<QListWidget>(login, "lstLogin");

        // Save entry 3 with its password.
        list->setCurrentRow(3);
        QCOMPARE(child<QGroupBox>(login, "fraLogin")->title(), QStringLiteral("接続04"));
        type(login, "txtName", QStringLiteral("開発"));
        type(login, "txtUser", QStringLiteral("scott"));
        type(login, "txtPass", QStringLiteral("TIGER"));
        type(login, "txtHost", QStringLiteral("fake"));
        child<QCheckBox>(login, "chkSavePass")->setChecked(true);
        QCOMPARE(
            ReadIniValue(QStringLiteral("Option"), QStringLiteral("SavePass"), {}, app.state.startup.SettingsFilePath),
            QStringLiteral("TRUE"));
        click(login, "cmdSave");
        QCOMPARE(ini(app, 3, "Name"), QStringLiteral("開発"));
        QVERIFY(ini(app, 3, "Pass").startsWith(QStringLiteral("keychain:")));
        QCOMPARE(list->item(3)->text(), QStringLiteral("開発"));
        QCOMPARE(login.selectedIndex(), 3);

        // Moves at both ends do nothing; a move down carries the entry along.
        list->setCurrentRow(0);
        click(login, "cmdUp");
        QCOMPARE(login.selectedIndex(), 0);
        list->setCurrentRow(29);
        click(login, "cmdDown");
        QCOMPARE(login.selectedIndex(), 29);
        list->setCurrentRow(3);
        click(login, "cmdDown");
        QCOMPARE(login.selectedIndex(), 4);
        QCOMPARE(ini(app, 4, "User"), QStringLiteral("scott"));
        QCOMPARE(ini(app, 3, "User"), QString());
        QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QStringLiteral("TIGER"));

        // Copy entry 4 and paste it over entry 0.
        click(login, "cmdCopy");
        list->setCurrentRow(0);
        app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("元の内容が上書きされますが良いですか？"),
                                  PromptAnswer::Ok);
        click(login, "cmdPaste");
        QCOMPARE(list->item(0)->text(), QStringLiteral("開発"));
        QCOMPARE(ini(app, 0, "Host"), QStringLiteral("fake"));
        QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QStringLiteral("TIGER"));

        // Delete entry 4: the section stays with empty values.
        list->setCurrentRow(4);
        app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("削除しても良いですか？"), PromptAnswer::Yes);
        click(login, "cmdDelete");
        QCOMPARE(ini(app, 4, "Name"), QString());
        QCOMPARE(list->item(4)->text(), QStringLiteral("────────────"));
        QVERIFY(child<QLineEdit>(login, "txtName")->text().isEmpty());
        VERIFY_PROMPTS(app.prompts);
    }

    void failedAndSuccessfulConnections()
    {
        test::TestApp app;
        frmLogin login(app.state);
        login.show();
        QSignalSpy connected(&login, &frmLogin::connected);
        type(login, "txtUser", QStringLiteral("scott"));
        type(login, "txtPass", QStringLiteral("wrong"));
        type(login, "txtHost", QStringLiteral("fake"));
        app.prompts.expectMessage(PromptIcon::Warning,
                                  QStringLiteral("1017\nORA-01017: invalid username/password; logon denied"));
        click(login, "cmdOK");
        QCOMPARE(connected.count(), 0);
        QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QStringLiteral("wrong"));
        QCOMPARE(child<QPushButton>(login, "cmdOK")->text(), QStringLiteral("接続"));
        QVERIFY(app.state.connection.ConnectionLabel.isEmpty());
        QCOMPARE(ini(app, 0, "User"), QStringLiteral("<none>")); // connecting saves nothing

        type(login, "txtPass", QStringLiteral("TIGER"));
        click(login, "cmdOK");
        QCOMPARE(connected.count(), 1);
        QCOMPARE(app.state.connection.LoginUser, QStringLiteral("SCOTT"));
        QCOMPARE(app.state.connection.ConnectionLabel, QStringLiteral("scott@fake"));
        QVERIFY(QDir(app.folder.file(QStringLiteral("scott@fake"))).exists());
        VERIFY_PROMPTS(app.prompts);
    }

    void optionsScreenValidatesAndSaves()
    {
        test::TestApp app;
        frmOption options(app.state);
        VERIFY_NAMED_CONTROLS(options);
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("パスを正しく入力して下さい！"));
        type(options, "txtPath2", QStringLiteral("   "));
        click(options, "cmdSet0");
        QVERIFY(options.result() != QDialog::Accepted);
        QCOMPARE(child<QLineEdit>(options, "txtPath2")->text(), QStringLiteral("   ")); // kept as typed

        QDir(app.folder.path()).mkdir(QStringLiteral("trace"));
        const QString typed = app.folder.file(QStringLiteral("trace"));
        type(options, "txtPath2", typed);
        child<QCheckBox>(options, "chkTrace")->setChecked(true);
        click(options, "cmdSet0");
        QCOMPARE(options.result(), int(QDialog::Accepted));
        QCOMPARE(child<QLineEdit>(options, "txtPath2")->text(), typed + QDir::separator());
        QVERIFY(app.state.options.TraceOn);
        QCOMPARE(app.state.options.TraceFolder, typed + QDir::separator());
        VERIFY_PROMPTS(app.prompts);
    }
};

QTEST_MAIN(frmLoginTest)
#include "frmLoginTest.moc"
