// The bulk output screen driven offscreen over the embedded engine: one file
// per object and one file for all, the question before a typed file is
// replaced, the stop button between objects, and refused writes that leave
// the screen usable.

#include "ddl/BulkOutput.h"
#include "ddl/ui/frmBulkOutput.h"

#include "support/EngineScreenApp.h"
#include "support/FakeServices.h"
#include "support/ScreenTest.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>

using namespace veld;
using test::child;
using test::click;
using test::type;

namespace
{

// SHOP with the tables T1 ... T5 on a new embedded database.
struct BulkApp : test::EngineScreenApp {
    BulkApp()
    {
        for (int i = 1; i <= 5; ++i)
            exec(QStringLiteral("CREATE TABLE T%1 (ID NUMBER(3) PRIMARY KEY, NOTE VARCHAR2(10))").arg(i));
        QDir(app.folder.path()).mkdir("out");
        out = app.folder.path() + "out/";
    }
    QStringList written() const { return QDir(out).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    QString out;
};

// Idle again: every control usable, 出力開始 in place of 中断.
bool unlocked(frmBulkOutput &form)
{
    return !form.isRunning() && child<QPushButton>(form, "cmdExe")->isVisibleTo(&form) &&
           child<QPushButton>(form, "cmdExe")->isEnabled() &&
           !child<QPushButton>(form, "cmdStop")->isVisibleTo(&form) &&
           child<QPushButton>(form, "cmdExit")->isEnabled() && child<QListWidget>(form, "lstObject")->isEnabled() &&
           child<QComboBox>(form, "cboUser")->isEnabled() && child<QLineEdit>(form, "txtPath")->isEnabled();
}

} // namespace

class frmBulkOutputTest : public QObject
{
    Q_OBJECT

private slots:
    void writesOneFilePerObjectAndOneFileAfterTheQuestion()
    {
        BulkApp b;
        frmBulkOutput form(b.app.state);
        form.show();
        VERIFY_NAMED_CONTROLS(form);
        form.prepare();
        QCOMPARE(child<QComboBox>(form, "cboUser")->currentText(), QStringLiteral("SHOP"));
        auto *list = child<QListWidget>(form, "lstObject");
        QCOMPARE(list->count(), 5);
        QCOMPARE(list->item(0)->text(), QStringLiteral("SHOP.T1"));

        // Nothing checked yet.
        b.app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("出力対象が選択されていません！"));
        click(form, "cmdExe");
        click(form, "cmdSelect0");
        list->item(4)->setCheckState(Qt::Unchecked);
        type(form, "txtPath", b.out);
        b.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力が完了しました"));
        click(form, "cmdExe");
        QCOMPARE(b.written(), QStringList({"SHOP.T1.csv", "SHOP.T2.csv", "SHOP.T3.csv", "SHOP.T4.csv"}));
        QVERIFY(b.app.folder.read("out/SHOP.T1.csv").startsWith("\"No\",\""));
        QVERIFY(unlocked(form));

        // All CREATE scripts into one typed file that exists: replaced only after Yes.
        child<QComboBox>(form, "cboFile")->setCurrentIndex(kBulkCreateSql);
        child<QCheckBox>(form, "chkSepFile")->setChecked(false);
        b.app.folder.write("all.sql", "old");
        const QString path = b.app.folder.file("all.sql");
        type(form, "txtPath", path);
        b.app.prompts.expectDestructiveQuestion(path + QStringLiteral("は既に存在します。\r\n上書きしますか？"),
                                                PromptAnswer::No);
        click(form, "cmdExe");
        QCOMPARE(b.app.folder.read("all.sql"), QByteArray("old"));
        b.app.prompts.expectDestructiveQuestion(path + QStringLiteral("は既に存在します。\r\n上書きしますか？"),
                                                PromptAnswer::Yes);
        b.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
        b.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力が完了しました"));
        click(form, "cmdExe");
        const QString script = QString::fromLatin1(b.app.folder.read("all.sql"));
        QCOMPARE(script.count("CREATE TABLE \"SHOP\".\"T"), 4);
        QVERIFY(!script.contains("\"T5\""));
        QVERIFY(unlocked(form));
        VERIFY_PROMPTS(b.app.prompts);
    }

    void theStopButtonEndsTheRunBetweenObjects()
    {
        BulkApp b;
        frmBulkOutput form(b.app.state);
        form.show();
        form.prepare();
        click(form, "cmdSelect0");
        type(form, "txtPath", b.out);
        // The run lets events through before each object: the stop is pressed once two files are there.
        test::ActDuringRun stop([&] { return b.written().size() == 2; },
                                [&] {
                                    QVERIFY(!form.isHidden() && form.isRunning());
                                    QVERIFY(!child<QPushButton>(form, "cmdExe")->isVisibleTo(&form));
                                    QVERIFY(!child<QPushButton>(form, "cmdExit")->isEnabled());
                                    click(form, "cmdStop");
                                });
        b.app.prompts.expectMessage(PromptIcon::Information,
                                    QStringLiteral("出力を中断しました(途中までは出力されています)"));
        click(form, "cmdExe");
        QCOMPARE(stop.timesReady(), 1);
        QCOMPARE(b.written(), QStringList({"SHOP.T1.csv", "SHOP.T2.csv"}));
        QVERIFY(unlocked(form));
        VERIFY_PROMPTS(b.app.prompts);
    }

    void aRefusedWriteIsReportedAndTheScreenUnlocked()
    {
        BulkApp b;
        frmBulkOutput form(b.app.state);
        form.show();
        form.prepare();
        click(form, "cmdSelect0");
        // One object's file cannot be made (a folder holds its name): the run ends there.
        QDir(b.out).mkdir("SHOP.T3.csv");
        type(form, "txtPath", b.out);
        b.app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("directory"));
        click(form, "cmdExe");
        QCOMPARE(b.written(), QStringList({"SHOP.T1.csv", "SHOP.T2.csv", "SHOP.T3.csv"}));
        QVERIFY(QFileInfo(b.out + "SHOP.T3.csv").isDir());
        QVERIFY(unlocked(form));

        // One file under a path that cannot be created (its folder is a file).
        child<QCheckBox>(form, "chkSepFile")->setChecked(false);
        b.app.folder.write("plain", "x");
        type(form, "txtPath", b.app.folder.file("plain") + "/all.csv");
        b.app.prompts.expectMessageContaining(PromptIcon::Warning, QStringLiteral("directory"));
        click(form, "cmdExe");
        QVERIFY(!QFile::exists(b.app.folder.file("plain") + "/all.csv"));
        QVERIFY(unlocked(form));
        VERIFY_PROMPTS(b.app.prompts);
    }
};

QTEST_MAIN(frmBulkOutputTest)
#include "frmBulkOutputTest.moc"
