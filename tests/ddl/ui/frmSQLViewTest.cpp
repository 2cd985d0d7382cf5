// The text display screen driven offscreen: caption, cut display, saving the
// whole text through the scripted file dialog, closing.

#include "ddl/ui/ColumnListControls.h"
#include "ddl/ui/frmSQLView.h"

#include "support/FakeServices.h"
#include "support/ScreenTest.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace veld;
using test::child;
using test::click;
using test::type;

class frmSQLViewTest : public QObject
{
    Q_OBJECT

private slots:
    // An empty title gives the default caption, and a given title replaces it. The text is
    // read-only and save is the default button.
    void captionFollowsTheTitle()
    {
        test::TestApp app;
        frmSQLView view(app.state);
        view.setText("SELECT 1", {});
        QCOMPARE(view.windowTitle(), QStringLiteral("SQL文"));
        VERIFY_NAMED_CONTROLS(view);
        auto *text = child<QPlainTextEdit>(view, "txtSQL");
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->toPlainText(), QStringLiteral("SELECT 1"));
        QVERIFY(child<QPushButton>(view, "cmdSave")->isDefault());
        QCOMPARE(child<QPushButton>(view, "cmdSave")->text(), QStringLiteral("保存(&S)"));
        QCOMPARE(child<QPushButton>(view, "cmdExit")->text(), QStringLiteral("戻る(&X)"));

        frmSQLView titled(app.state);
        titled.setText("X", QStringLiteral("シーケンス作成用SQL"));
        QCOMPARE(titled.windowTitle(), QStringLiteral("シーケンス作成用SQL"));
    }

    void longTextIsCutButSavedWhole()
    {
        test::TestApp app;
        const QString path = app.folder.path() + "/long.sql";
        // The text holds 65537 characters. The display keeps a notice and only 30000 of them, but
        // saving writes them all.
        const QString text = QString(65537, u'a');
        frmSQLView view(app.state);
        view.setText(text, {});
        const QString shown = child<QPlainTextEdit>(view, "txtSQL")->toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral("サイズが大きいので途中までを表示しています。")));
        QCOMPARE(shown.count(u'a'), 30000);

        // The scripted file dialog returns the path, and the save then reports once.
        app.prompts.expectFileDialog({path});
        app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
        QTest::mouseClick(child<QPushButton>(view, "cmdSave"), Qt::LeftButton);
        VERIFY_PROMPTS(app.prompts);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved file holds the whole text with CRLF added after it.
        QCOMPARE(f.readAll(), QByteArray(65537, 'a') + "\r\n");
    }

    void exitCloses()
    {
        test::TestApp app;
        frmSQLView view(app.state);
        view.setText("X", {});
        view.show();
        QTest::mouseClick(child<QPushButton>(view, "cmdExit"), Qt::LeftButton);
        QVERIFY(!view.isVisible());
        // Exit hides the dialog and leaves the result Rejected.
        QCOMPARE(view.result(), int(QDialog::Rejected));
        VERIFY_PROMPTS(app.prompts);
    }

    void displayIsModal()
    {
        test::TestApp app;
        QString caption;
        QString shown;
        // S_Display runs a modal dialog and does not return until it closes. This zero-delay timer
        // is queued first so it fires inside that dialog's event loop. It reads the caption and
        // text from the active modal widget, then presses Escape to end it.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            caption = modal->windowTitle();
            shown = child<QPlainTextEdit>(*modal, "txtSQL")->toPlainText();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        S_Display(app.state, "CREATE SEQUENCE S", QStringLiteral("シーケンス作成用SQL"));
        QCOMPARE(caption, QStringLiteral("シーケンス作成用SQL"));
        QCOMPARE(shown, QStringLiteral("CREATE SEQUENCE S"));
        // After S_Display returns, no modal widget is left open.
        QVERIFY(!QApplication::activeModalWidget());
        VERIFY_PROMPTS(app.prompts);
    }

    void columnNamesFillACombo()
    {
        test::TestApp app;
        // The strict fake answers only the scripted SQL. The query with WHERE 1 = 0 gives the
        // column names with no rows.
        test::FakeDatabase &db = app.connectFake().strict();
        db.setResult("SELECT * FROM \"SCOTT\".\"EMP\" WHERE 1 = 0", test::FakeTable{{{"EMPNO"}, {"ENAME"}}, {}});
        QComboBox combo;
        combo.addItem("first");
        ListColumnNames(app.state, ObjectId::fromTyped("SCOTT.EMP"), &combo);
        // The existing item "first" is kept and EMPNO and ENAME are appended after it, so the
        // count is 3 and index 2 is ENAME.
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(2), QStringLiteral("ENAME"));
        VERIFY_PROMPTS(app.prompts);
    }
};

QTEST_MAIN(frmSQLViewTest)
#include "frmSQLViewTest.moc"
