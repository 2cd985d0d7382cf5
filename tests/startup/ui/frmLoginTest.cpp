// The login and options screens driven as a user would, offscreen, with the
// message boxes scripted and the settings file checked after each step.

#include "startup/LoginModel.h"
#include "startup/SettingsFile.h"
#include "startup/ui/frmLogin.h"
#include "startup/ui/frmOption.h"
#include "util/ui/QtPrompts.h"

#include "support/FakeServices.h"
#include "support/ScreenTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

using namespace veld;
using test::child;
using test::click;
using test::type;

namespace
{

// A credential store whose look-up lets other events run while it waits, as
// the desktop's store does; `whileWaiting` runs during the next look-up.
class WaitingCredentialStore final : public CredentialStore
{
public:
    // Forwards every call to the wrapped store; only read adds the waiting step.
    explicit WaitingCredentialStore(CredentialStore &inner) : m_inner(inner) {}
    // A one-shot hook that runs at the start of the next read.
    std::function<void()> whileWaiting;
    bool write(const QString &key, const QString &secret, QString &error) override
    {
        return m_inner.write(key, secret, error);
    }
    std::optional<QString> read(const QString &key, QString &error) override
    {
        // Clearing the hook before running it makes it fire once, so a read started from inside
        // the hook, such as the one a new selection triggers, does not run it again.
        if (auto run = std::exchange(whileWaiting, nullptr))
            run();
        return m_inner.read(key, error);
    }
    bool remove(const QString &key, QString &error) override { return m_inner.remove(key, error); }

private:
    // Held by reference, so the wrapped store must outlive this one.
    CredentialStore &m_inner;
};

} // namespace

// Each private slot is one test, run in turn by QTEST_MAIN, and each builds its own TestApp so no
// state carries from one test to the next.
class frmLoginTest : public QObject
{
    Q_OBJECT

    static QString ini(test::TestApp &app, int n, const char *key)
    {
        return ReadIniValue(QStringLiteral("DataBase_%1").arg(n), QLatin1String(key), QStringLiteral("<none>"),
                            app.state.startup.SettingsFilePath);
    }

private slots:
    // With no saved entries yet, all 30 rows show the empty placeholder and the frame shows the
    // first entry.
    void firstStartShowsEmptyEntries()
    {
        test::TestApp app;
        frmLogin login(app.state);
        auto *list = child<QListWidget>(login, "lstLogin");
        QCOMPARE(list->count(), 30);
        QCOMPARE(list->item(29)->text(), QStringLiteral("────────────"));
        // Frame titles number entries from 01, while list rows count from 0.
        QCOMPARE(child<QGroupBox>(login, "fraLogin")->title(), QStringLiteral("接続01"));
        QCOMPARE(login.windowTitle(), QStringLiteral("VELD for Oracle"));
        QVERIFY(child<QLineEdit>(login, "txtUser")->text().isEmpty());
        // A screen reader can tell every control, and which slot an empty entry is.
        VERIFY_NAMED_CONTROLS(login);
        // The accessible name counts from one as well, so row 4 is read out as entry 5 with the
        // empty-entry note.
        QCOMPARE(list->item(4)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("接続情報5 (未登録)"));
        QCOMPARE(child<QPushButton>(login, "cmdUp")->accessibleDescription(),
                 QStringLiteral("選択中の接続情報を上へ移動します。"));
    }

    // Save, move, copy, paste and delete are each followed by a look at the settings file, so the
    // list and the file must agree after every step.
    void editsProfilesAndKeepsTheFileInStep()
    {
        test::TestApp app;
        frmLogin login(app.state);
        login.show();
        auto *list = child<QListWidget>(login, "lstLogin");

        // Save entry 3 with its password.
        list->setCurrentRow(3);
        // Row 3 is shown as 04.
        QCOMPARE(child<QGroupBox>(login, "fraLogin")->title(), QStringLiteral("接続04"));
        type(login, "txtName", QStringLiteral("開発"));
        type(login, "txtUser", QStringLiteral("scott"));
        type(login, "txtPass", QStringLiteral("TIGER"));
        type(login, "txtHost", QStringLiteral("fake"));
        // Ticking the box writes SavePass=TRUE to the Option section at once, before any save.
        child<QCheckBox>(login, "chkSavePass")->setChecked(true);
        QCOMPARE(
            ReadIniValue(QStringLiteral("Option"), QStringLiteral("SavePass"), {}, app.state.startup.SettingsFilePath),
            QStringLiteral("TRUE"));
        click(login, "cmdSave");
        QCOMPARE(ini(app, 3, "Name"), QStringLiteral("開発"));
        // The password goes to the credential store, and the file holds only a keychain: reference
        // to it.
        QVERIFY(ini(app, 3, "Pass").startsWith(QStringLiteral("keychain:")));
        QCOMPARE(list->item(3)->text(), QStringLiteral("開発"));
        QCOMPARE(login.selectedIndex(), 3);

        // Moves at both ends do nothing; a move down carries the entry along.
        list->setCurrentRow(0);
        // Up on row 0 and down on row 29 leave the selection where it is.
        click(login, "cmdUp");
        QCOMPARE(login.selectedIndex(), 0);
        list->setCurrentRow(29);
        click(login, "cmdDown");
        QCOMPARE(login.selectedIndex(), 29);
        list->setCurrentRow(3);
        // Moving down swaps the sections: entry 3's values go to DataBase_4, and DataBase_3 is
        // left with empty keys rather than missing ones.
        click(login, "cmdDown");
        QCOMPARE(login.selectedIndex(), 4);
        QCOMPARE(ini(app, 4, "User"), QStringLiteral("scott"));
        QCOMPARE(ini(app, 3, "User"), QString());
        // The fields follow the moved entry, its password included.
        QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QStringLiteral("TIGER"));

        // Copy entry 4 and paste it over entry 0.
        click(login, "cmdCopy");
        list->setCurrentRow(0);
        // Pasting over an entry asks first, and the Ok answer lets it go ahead.
        app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("元の内容が上書きされますが良いですか？"),
                                  PromptAnswer::Ok);
        click(login, "cmdPaste");
        QCOMPARE(list->item(0)->text(), QStringLiteral("開発"));
        QCOMPARE(ini(app, 0, "Host"), QStringLiteral("fake"));
        QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QStringLiteral("TIGER"));

        // Delete entry 4: the section stays with empty values.
        list->setCurrentRow(4);
        // Deleting asks too, and Yes confirms it.
        app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("削除しても良いですか？"), PromptAnswer::Yes);
        click(login, "cmdDelete");
        // The section stays with empty values, and the row goes back to the placeholder.
        QCOMPARE(ini(app, 4, "Name"), QString());
        QCOMPARE(list->item(4)->text(), QStringLiteral("────────────"));
        QVERIFY(child<QLineEdit>(login, "txtName")->text().isEmpty());
        VERIFY_PROMPTS(app.prompts);
    }

    // A refused login leaves the screen as it was, while a good one emits connected and fills the
    // connection state.
    void failedAndSuccessfulConnections()
    {
        test::TestApp app;
        frmLogin login(app.state);
        login.show();
        QSignalSpy connected(&login, &frmLogin::connected);
        type(login, "txtUser", QStringLiteral("scott"));
        type(login, "txtPass", QStringLiteral("wrong"));
        type(login, "txtHost", QStringLiteral("fake"));
        // The warning is the server's code, a line break, then its text.
        app.prompts.expectMessage(PromptIcon::Warning,
                                  QStringLiteral("1017\nORA-01017: invalid username/password; logon denied"));
        click(login, "cmdOK");
        QCOMPARE(connected.count(), 0);
        QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QStringLiteral("wrong"));
        QCOMPARE(child<QPushButton>(login, "cmdOK")->text(), QStringLiteral("接続"));
        QVERIFY(app.state.connection.ConnectionLabel.isEmpty());
        // Nothing was written for entry 0, so the key is missing rather than empty.
        QCOMPARE(ini(app, 0, "User"), QStringLiteral("<none>")); // connecting saves nothing

        type(login, "txtPass", QStringLiteral("TIGER"));
        click(login, "cmdOK");
        QCOMPARE(connected.count(), 1);
        // The login user is upper-cased, while the label keeps user@host as typed.
        QCOMPARE(app.state.connection.LoginUser, QStringLiteral("SCOTT"));
        QCOMPARE(app.state.connection.ConnectionLabel, QStringLiteral("scott@fake"));
        // Connecting makes a folder named after the label inside the program folder, the folder
        // the trace log writes under.
        QVERIFY(QDir(app.folder.file(QStringLiteral("scott@fake"))).exists());
        VERIFY_PROMPTS(app.prompts);
    }

    void enterConnectsAsTheDefaultButton()
    {
        test::TestApp app;
        frmLogin login(app.state);
        login.show();
        QSignalSpy connected(&login, &frmLogin::connected);
        type(login, "txtUser", QStringLiteral("scott"));
        type(login, "txtPass", QStringLiteral("TIGER"));
        type(login, "txtHost", QStringLiteral("fake"));
        // Return in either line edit connects, as does keypad Enter in the list below, so three
        // presses give three connected signals.
        for (const char *field : {"txtHost", "txtName"}) {
            QTest::keyClick(child<QLineEdit>(login, field), Qt::Key_Return);
        }
        // Keypad Enter arrives as Key_Enter with the keypad modifier, not as Key_Return.
        QTest::keyClick(child<QListWidget>(login, "lstLogin"), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(connected.count(), 3);
        // Enter on a button that has the focus presses that button, as in a dialog.
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("接続名が未入力です！"));
        // With the save button focused, Return runs the save instead of connecting, and the empty
        // name draws the warning.
        QTest::keyClick(child<QPushButton>(login, "cmdSave"), Qt::Key_Return);
        QCOMPARE(connected.count(), 3);
        VERIFY_PROMPTS(app.prompts);
    }

    // A name CP932 cannot hold is refused on save, and the typed text, the focus and the file all
    // stay put.
    void unsavableNameIsReportedAndKeptAsTyped()
    {
        test::TestApp app;
        frmLogin login(app.state);
        login.show();
        auto *list = child<QListWidget>(login, "lstLogin");
        list->setCurrentRow(1);
        type(login, "txtName", QStringLiteral("caf\u00E9"));
        type(login, "txtUser", QStringLiteral("scott"));
        app.prompts.expectMessageContaining(PromptIcon::Warning,
                                            QStringLiteral("接続名に、Shift_JIS(CP932)で表せない文字"));
        click(login, "cmdSave");
        QCOMPARE(child<QLineEdit>(login, "txtName")->text(), QStringLiteral("caf\u00E9"));
        // Focus goes back to the field at fault.
        QCOMPARE(login.focusWidget(), child<QLineEdit>(login, "txtName"));
        // The refused save wrote nothing for the entry, not even the user.
        QCOMPARE(ini(app, 1, "User"), QStringLiteral("<none>"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("────────────"));

        // A settings file that refuses writes: the check box shows what the file holds.
        app.folder.write(QStringLiteral("VELD_O.ini"), "[Option]\r\nSavePass=FALSE\r\n");
        // Owner read-only, so the next settings write fails.
        QFile::setPermissions(app.state.startup.SettingsFilePath, QFileDevice::ReadOwner);
        app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("読取専用ファイルです。"));
        // The click would tick the box, but the failed write brings it back to the FALSE the file
        // holds.
        child<QCheckBox>(login, "chkSavePass")->click();
        QVERIFY(!child<QCheckBox>(login, "chkSavePass")->isChecked());
        VERIFY_PROMPTS(app.prompts);
    }

    // Entries 0 and 1 are saved with their passwords before the screen opens, so selecting either
    // one reads from the store.
    void fieldsBelongToTheSelectionMadeDuringALookUp()
    {
        test::TestApp app;
        WaitingCredentialStore store(app.credentials);
        app.state.services.credentials = &store;
        LoginModel setup(app.state);
        setup.save(0, {QStringLiteral("A"), QStringLiteral("ua"), QStringLiteral("pa"), QStringLiteral("ha")}, true);
        setup.save(1, {QStringLiteral("B"), QStringLiteral("ub"), QStringLiteral("pb"), QStringLiteral("hb")}, true);
        frmLogin login(app.state);
        login.show();
        auto *list = child<QListWidget>(login, "lstLogin");
        // Row 2 is selected first, so that selecting row 0 afterwards is a change and starts a
        // read.
        list->setCurrentRow(2);
        // While entry 0's password is being looked up, the user picks entry 1.
        store.whileWaiting = [list] { list->setCurrentRow(1); };
        // The read for entry 0 runs the hook, which moves the selection to row 1. Entry 1's own
        // read then fills the fields, and entry 0's late result must not overwrite them.
        list->setCurrentRow(0);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(child<QGroupBox>(login, "fraLogin")->title(), QStringLiteral("接続02"));
        QCOMPARE(child<QLineEdit>(login, "txtName")->text(), QStringLiteral("B"));
        QCOMPARE(child<QLineEdit>(login, "txtUser")->text(), QStringLiteral("ub"));
        QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QStringLiteral("pb"));
        VERIFY_PROMPTS(app.prompts);
    }

    // The stored position goes through three opens and closes and comes back the same each time,
    // so loading it and saving it again does not drift.
    void savedPositionStaysAtEachStart()
    {
        test::TestApp app;
        app.state.options.SavePositions = true;
        const QString file = app.state.startup.SettingsFilePath;
        WriteIniValue(QStringLiteral("Position"), QStringLiteral("LOGIN_LEFT"), QStringLiteral("1500"), file);
        WriteIniValue(QStringLiteral("Position"), QStringLiteral("LOGIN_TOP"), QStringLiteral("2250"), file);
        for (int start = 0; start < 3; ++start) {
            frmLogin login(app.state);
            login.show();
            QVERIFY(QTest::qWaitForWindowExposed(&login));
            login.close();
            QCOMPARE(ReadIniValue(QStringLiteral("Position"), QStringLiteral("LOGIN_LEFT"), {}, file),
                     QStringLiteral("1500"));
            QCOMPARE(ReadIniValue(QStringLiteral("Position"), QStringLiteral("LOGIN_TOP"), {}, file),
                     QStringLiteral("2250"));
        }
        VERIFY_PROMPTS(app.prompts);
    }

    // A path of blanks is refused and kept as typed, while an existing folder is accepted and
    // stored with a trailing separator.
    void optionsScreenValidatesAndSaves()
    {
        test::TestApp app;
        frmOption options(app.state);
        VERIFY_NAMED_CONTROLS(options);
        app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("パスを正しく入力して下さい！"));
        type(options, "txtPath2", QStringLiteral("   "));
        click(options, "cmdSet0");
        // The path was refused, so the dialog is not accepted.
        QVERIFY(options.result() != QDialog::Accepted);
        QCOMPARE(child<QLineEdit>(options, "txtPath2")->text(), QStringLiteral("   ")); // kept as typed

        QDir(app.folder.path()).mkdir(QStringLiteral("trace"));
        const QString typed = app.folder.file(QStringLiteral("trace"));
        type(options, "txtPath2", typed);
        child<QCheckBox>(options, "chkTrace")->setChecked(true);
        click(options, "cmdSet0");
        QCOMPARE(options.result(), int(QDialog::Accepted));
        // The separator is added both in the field and in the applied option.
        QCOMPARE(child<QLineEdit>(options, "txtPath2")->text(), typed + QDir::separator());
        QVERIFY(app.state.options.TraceOn);
        QCOMPARE(app.state.options.TraceFolder, typed + QDir::separator());
        VERIFY_PROMPTS(app.prompts);
    }

    // Neither a path CP932 cannot hold nor a read-only settings file lets the options through, and
    // the state and the file keep their old values.
    void optionsThatCannotBeWrittenAreReportedAndNotApplied()
    {
        test::TestApp app;
        QDir(app.folder.path()).mkdir(QStringLiteral("caf\u00E9"));
        const QString unsavable = app.folder.file(QStringLiteral("caf\u00E9"));
        {
            frmOption options(app.state);
            type(options, "txtPath1", unsavable);
            child<QCheckBox>(options, "chkTrace")->setChecked(true);
            app.prompts.expectMessageContaining(PromptIcon::Warning,
                                                QStringLiteral("一括ファイル出力時のデフォルトパスに、Shift_JIS(CP932)"
                                                               "で表せない文字「\u00E9」(U+00E9)"));
            click(options, "cmdSet0");
            QVERIFY(options.result() != QDialog::Accepted);
            // Focus moves to the field at fault.
            QCOMPARE(options.focusWidget(), child<QLineEdit>(options, "txtPath1"));
            QCOMPARE(child<QLineEdit>(options, "txtPath1")->text(), unsavable);
        }
        {
            app.folder.write(QStringLiteral("VELD_O.ini"), "[Option]\r\nTRACE=FALSE\r\n");
            // The file is made read-only after a known content is written, so its bytes can be
            // checked as unchanged at the end.
            QFile::setPermissions(app.state.startup.SettingsFilePath, QFileDevice::ReadOwner);
            frmOption options(app.state);
            const QString typed = app.folder.path().chopped(1); // saved with the separator when it is saved
            type(options, "txtPath0", typed);
            child<QCheckBox>(options, "chkTrace")->setChecked(true);
            app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("読取専用ファイルです。"));
            click(options, "cmdSet0");
            QVERIFY(options.result() != QDialog::Accepted);
            QCOMPARE(child<QLineEdit>(options, "txtPath0")->text(), typed);
        }
        // Neither attempt applied anything, so tracing stays off.
        QVERIFY(!app.state.options.TraceOn);
        QCOMPARE(app.state.options.BulkOutputFolder, app.folder.path());
        QCOMPARE(app.folder.read(QStringLiteral("VELD_O.ini")), QByteArray("[Option]\r\nTRACE=FALSE\r\n"));
        VERIFY_PROMPTS(app.prompts);
    }

    void firstStartShowsTheSampleConnection()
    {
        test::TestApp app;
        // Writes the sample connection into entry 0.
        QVERIFY(WriteFirstStartProfile(app.state));
        frmLogin login(app.state);
        login.show();
        QCOMPARE(child<QListWidget>(login, "lstLogin")->item(0)->text(), QStringLiteral("サンプル (embedded)"));
        QCOMPARE(child<QLineEdit>(login, "txtUser")->text(), QStringLiteral("SCOTT"));
        QCOMPARE(child<QLineEdit>(login, "txtHost")->text(), QStringLiteral("embedded"));
        // The sample entry has no password.
        QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QString());
        // The next entry is the empty placeholder.
        QCOMPARE(child<QListWidget>(login, "lstLogin")->item(1)->text(), LoginModel::kEmptyEntry);
    }

    // Boxes over a screen whose main screen is hidden, then that screen
    // closing: the program runs on until the login screen closes.
    void programEndsOnlyWhenTheLoginScreenCloses()
    {
        test::TestApp app;
        frmLogin login(app.state);
        // Takes over ending the program, so closing the last window no longer quits.
        EndProgramWithLoginScreen(login);
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
        login.show();
        // Hidden, so the login screen no longer counts as a window on view.
        login.hide(); // as when the main screen opens
        QDialog screen;
        screen.show();
        QtPrompts prompts(QStringLiteral("VELD for Oracle"));
        QStringList steps;
        // Timers of the test's own, gone with it, whenever the program ends.
        QTimer start, later, guard;
        // Single-shot, so each timer fires once.
        for (QTimer *t : {&start, &later, &guard})
            t->setSingleShot(true);
        // Reached only if the loop survived the boxes and the closing screen; closing the login
        // screen then ends the loop.
        connect(&later, &QTimer::timeout, [&] {
            steps << QStringLiteral("still running");
            login.show();
            login.close();
        });
        // A hung loop ends here after ten seconds, and the steps then show "gave up" instead of
        // "still running".
        connect(&guard, &QTimer::timeout, [&] {
            steps << QStringLiteral("gave up");
            QApplication::quit();
        });
        connect(&start, &QTimer::timeout, [&] {
            for (int i = 0; i < 2; ++i) {
                // Queued before the box opens, so it runs inside the box's own event loop and
                // presses Return on it.
                QTimer::singleShot(0, [] {
                    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                        QTest::keyClick(box, Qt::Key_Return);
                });
                // No window is active when each box opens.
                QApplication::setActiveWindow(nullptr);
                prompts.information(QStringLiteral("完了しました。"));
                steps << QStringLiteral("box closed");
            }
            // Closing this screen would end the program under the default rule of quitting when
            // the last window closes.
            screen.close(); // the last window on view
            // Gives the loop 100 ms in which it could wrongly quit, before checking that it is
            // still running.
            later.start(100);
        });
        start.start(0);
        guard.start(10000);
        // Returns when the login screen closes or the guard fires.
        QApplication::exec();
        QCOMPARE(steps, (QStringList{"box closed", "box closed", "still running"}));
    }
};

// Builds the application object and runs every private slot of frmLoginTest.
QTEST_MAIN(frmLoginTest)
#include "frmLoginTest.moc"
