// Every screen as a person meets it, offscreen on the sample database: shown,
// each control its layout holds is on view and each caption fits, at the
// default font size and at 125%; assistive technology's actions do what a
// click does; screens open over the screen that opened them; the data
// browser's list takes the window's space.

#include "browser/ui/frmMain.h"
#include "controls/clsListViewEX.h"
#include "data/ui/frmImport.h"
#include "data/ui/frmMasterA.h"
#include "data/ui/frmMasterB.h"
#include "ddl/TableDefinition.h"
#include "ddl/ui/frmBulkOutput.h"
#include "ddl/ui/frmColumnInfo.h"
#include "ddl/ui/frmFileOutput.h"
#include "designers/ui/frmAlter.h"
#include "designers/ui/frmCreateIDX.h"
#include "designers/ui/frmCreateTBL.h"
#include "designers/ui/frmCreateUSR.h"
#include "designers/ui/frmCreateVW.h"
#include "designers/ui/frmDicMst.h"
#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"
#include "startup/ui/frmLogin.h"
#include "startup/ui/frmOption.h"
#include "workbench/ui/frmExeSQL.h"

#include "support/FakeServices.h"
#include "support/ScreenTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <functional>
#include <memory>

using namespace veld;
using test::child;

namespace
{

// The sample database, connected as SCOTT.
struct Sample {
    test::TestApp app;
    std::unique_ptr<SessionFactory> factory;
    Sample()
    {
        // The sample script is copied into the test folder first, because the session factory is
        // built on that folder.
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        factory = engine::makeSessionFactory(app.folder.path());
        // The state borrows a raw pointer to the factory, which is why copying a Sample is deleted
        // below.
        app.state.services.sessions = factory.get();
        LoginModel model(app.state);
        bool connected = false;
        // The outcome flag is not checked here; the screen tests further on rely on the SCOTT
        // session being open.
        model.connect({{}, QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("embedded")}, connected);
        app.state.options.WhereFileFolder = app.folder.path();
    }
    // Sessions are released in the destructor body, which runs before the factory member and then
    // app are destroyed, in reverse declaration order.
    ~Sample() { app.state.db.releaseAll(); }
    Sample(const Sample &) = delete;
    Sample &operator=(const Sample &) = delete;
    QString scalar(const QString &sql)
    {
        Dynaset &rs = app.state.db.openResultSet(sql);
        const QString value = rs.Eof() ? QStringLiteral("<none>") : rs.Fields().Item(0).value().toText();
        app.state.db.releaseResultSet();
        return value;
    }
};

const ObjectId kEmp{QStringLiteral("SCOTT"), QStringLiteral("EMP")};

// Speaks for the screen's prompts and notes, at each message, what `look` sees.
class WatchingPrompts final : public Prompts
{
public:
    WatchingPrompts(Prompts &inner, std::function<QString()> look) : m_inner(inner), m_look(std::move(look)) {}
    PromptAnswer message(PromptIcon icon, const QString &text, PromptButtons buttons, const QString &title,
                         std::optional<PromptAnswer> defaultButton) override
    {
        // The look runs before the message is passed on, so it records the screen as it was when
        // the message appeared, before any answer was given.
        seen << m_look();
        return m_inner.message(icon, text, buttons, title, defaultButton);
    }
    std::optional<QString> inputText(const QString &p, const QString &i, const QString &t) override
    {
        return m_inner.inputText(p, i, t);
    }
    QStringList fileDialog(const FileDialogRequest &r) override { return m_inner.fileDialog(r); }
    QString chooseFolder(const QString &t, const QString &f) override { return m_inner.chooseFolder(t, f); }
    // One entry per message, in the order the messages arrived.
    QStringList seen;

private:
    Prompts &m_inner;
    std::function<QString()> m_look;
};

} // namespace

class ScreensTest : public QObject
{
    Q_OBJECT

    // Shows the screen and checks it as a person sees it.
    static void verifyShown(QWidget &screen, const QStringList &hiddenOnPurpose = {})
    {
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Exposure alone can leave layouts pending after texts were set, so events are processed
        // before anything is measured.
        QApplication::processEvents(); // layouts follow texts set just now
        // Names in hiddenOnPurpose are left out of the visibility check.
        VERIFY_LAYOUT_VISIBLE(screen, hiddenOnPurpose);
        const QStringList cut = test::CutCaptions(screen);
        // On failure, the message lists the screen's name and every caption that does not fit.
        QVERIFY2(cut.isEmpty(), qPrintable(screen.objectName() + QStringLiteral(" cut: ") + cut.join(u',')));
    }

private slots:
    void everyScreenShowsItsControlsWhole_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("default font") << 1.0;
        QTest::newRow("125%") << 1.25;
    }

    void everyScreenShowsItsControlsWhole()
    {
        QFETCH(double, scale);
        const QFont original = QApplication::font();
        QFont larger = original;
        // pointSizeF() is -1 for a font sized in pixels, so the pixel size is scaled instead. For
        // example, 9pt becomes 11.25pt and 12px becomes 15px at 125%.
        if (original.pointSizeF() > 0)
            larger.setPointSizeF(original.pointSizeF() * scale);
        else
            larger.setPixelSize(qRound(original.pixelSize() * scale));
        QApplication::setFont(larger);
        // The destructor puts the original font back even when a QVERIFY leaves the test early.
        struct Restore {
            QFont font;
            ~Restore() { QApplication::setFont(font); }
        } restore{original};

        // Declared after restore, so the sample is torn down before the font is reset.
        Sample s;
        AppState &state = s.app.state;
        {
            // Each screen sits in its own block, so it is destroyed before the next one is built.
            frmLogin login(state);
            verifyShown(login);
        }
        {
            frmMain main(state);
            verifyShown(main);
        }
        {
            frmMasterA browser(state);
            QVERIFY(browser.S_LoadForm(kEmp, true));
            child<QPlainTextEdit>(browser, "txtSQL")->setPlainText(QStringLiteral("DEPTNO = 10"));
            // Checked once before and once after the search, because the results change what the
            // screen holds.
            verifyShown(browser);
            browser.search();
            verifyShown(browser);
            browser.openEditor(2);
            // On purpose: no NULL box beside the key EMPNO; eight lines need no scroll
            // bar nor its hint; no column the editor cannot edit, so no hint of it.
            verifyShown(*browser.editor(), {"VScroll1", "chkNull0", "lblHint0", "lblHint1"});
            // The editor goes back to the browser before the browser's block ends.
            browser.editor()->backToBrowser();
        }
        // EMP's definition is loaded into the state once, ahead of the output, import and
        // column-information screens below.
        LoadTableDefinition(state, kEmp);
        {
            frmFileOutput output(state);
            output.prepare(kEmp, {});
            // The stop button is left out of the visibility check on this screen and on the bulk
            // output screen.
            verifyShown(output, {"cmdStop"});
        }
        {
            frmBulkOutput bulk(state);
            bulk.prepare();
            verifyShown(bulk, {"cmdStop"});
        }
        {
            frmImport import(state);
            import.prepare(kEmp);
            verifyShown(import);
        }
        {
            frmColumnInfo info(state);
            info.fill();
            verifyShown(info);
        }
        {
            frmCreateTBL designer(state);
            verifyShown(designer);
        }
        {
            frmAlter alter(state);
            alter.S_ShowForm(kEmp);
            verifyShown(alter);
        }
        {
            frmCreateIDX index(state);
            verifyShown(index);
        }
        {
            frmCreateVW view(state);
            verifyShown(view);
        }
        {
            frmCreateUSR user(state);
            verifyShown(user);
        }
        {
            frmDicMst dictionary(state);
            dictionary.load();
            verifyShown(dictionary);
        }
        {
            frmExeSQL sql(state);
            verifyShown(sql);
        }
        {
            frmOption options(state);
            verifyShown(options);
        }
        // This test set no message expectations; the prompts are checked against that at the end.
        VERIFY_PROMPTS(s.app.prompts);
    }

    void indexDesignerShowsItsTableBoxAndSwitchesTables()
    {
        Sample s;
        frmCreateIDX index(s.app.state);
        index.show();
        QVERIFY(QTest::qWaitForWindowExposed(&index));
        auto *tables = child<QComboBox>(index, "cboTable");
        auto *columns = child<QListWidget>(index, "lstField");
        QVERIFY(tables->isVisible());
        // The table combo starts on SCOTT.BONUS, and the first column entry is "昇順", an
        // ideographic space, then the column name.
        QCOMPARE(tables->currentText(), QStringLiteral("SCOTT.BONUS"));
        QCOMPARE(columns->item(0)->text(), QStringLiteral("昇順\u3000ENAME"));
        tables->setFocus();
        // A Down key press moves to the next table, SCOTT.DEPT, and the column list follows it
        // with DEPT's three columns.
        QTest::keyClick(tables, Qt::Key_Down);
        QCOMPARE(tables->currentText(), QStringLiteral("SCOTT.DEPT"));
        QCOMPARE(columns->count(), 3);
        QCOMPARE(columns->item(0)->text(), QStringLiteral("昇順\u3000DEPTNO"));
    }

    // A screen reader ticks and chooses through QAccessible's actions: no click.
    void accessibilityActionsActAsClicks()
    {
        // As with a screen reader running: Qt makes interfaces as controls are created.
        QAccessible::setActive(true);
        struct Inactive {
            ~Inactive() { QAccessible::setActive(false); }
        } inactive;
        Sample s;
        // The record editor's NULL box: the value goes, and executing saves NULL.
        frmMasterA browser(s.app.state);
        QVERIFY(browser.S_LoadForm(kEmp, true));
        browser.show();
        child<QPlainTextEdit>(browser, "txtSQL")->setPlainText(QStringLiteral("EMPNO = 7782"));
        browser.search();
        browser.openEditor(2);
        frmMasterB *editor = browser.editor();
        // Field 5 holds employee 7782's 2450 before the NULL box is toggled, and it is empty
        // afterwards.
        QCOMPARE(editor->field(5)->text(), QStringLiteral("2450"));
        QVERIFY(test::AccessibleAction(editor->nullBox(5), QAccessibleActionInterface::toggleAction()));
        QVERIFY(editor->nullBox(5)->isChecked());
        QCOMPARE(editor->field(5)->text(), QString());
        // Expectations are queued in the order execute asks them: the confirmation, answered Ok,
        // and then the completion notice.
        s.app.prompts.expectMessage(PromptIcon::Question, QStringLiteral("このデータを修正登録しても良いですか？"),
                                    PromptAnswer::Ok);
        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("修正登録完了"));
        editor->execute();
        // TO_CHAR and NVL turn a NULL salary into the text 'NULL' so that scalar can compare it.
        QCOMPARE(s.scalar(QStringLiteral("SELECT NVL(TO_CHAR(SAL), 'NULL') FROM EMP WHERE EMPNO = 7782")),
                 QStringLiteral("NULL"));

        // The file output's kind: Excel through Toggle gives an Excel file name and its options.
        LoadTableDefinition(s.app.state, kEmp);
        frmFileOutput output(s.app.state);
        output.prepare(kEmp, {});
        output.show();
        QVERIFY(test::AccessibleAction(child<QRadioButton>(output, "optFileType2"),
                                       QAccessibleActionInterface::toggleAction()));
        // Toggling file type 2 sets an .xlsx path, enables the line options and disables the
        // encoding choice.
        QVERIFY(child<QLineEdit>(output, "txtPath")->text().endsWith(QStringLiteral(".xlsx")));
        QVERIFY(child<QRadioButton>(output, "optLine0")->isEnabled());
        QVERIFY(!child<QComboBox>(output, "cboEncoding")->isEnabled());
        // Column information through Toggle leaves no data-only file type chosen.
        QVERIFY(test::AccessibleAction(child<QRadioButton>(output, "optKind2"),
                                       QAccessibleActionInterface::toggleAction()));
        // Switching the kind to 2 selects file type 4 and sets a .sql path.
        QVERIFY(child<QRadioButton>(output, "optFileType4")->isChecked());
        QVERIFY(child<QLineEdit>(output, "txtPath")->text().endsWith(QStringLiteral(".sql")));

        // The designers' check lists: checkable items that Toggle ticks and clears.
        frmCreateIDX index(s.app.state);
        frmCreateVW view(s.app.state);
        frmBulkOutput bulk(s.app.state);
        bulk.prepare();
        for (QListWidget *list : {child<QListWidget>(index, "lstField"), child<QListWidget>(view, "lstTable"),
                                  child<QListWidget>(bulk, "lstObject")}) {
            // The list's window is shown before its accessible interface is queried.
            list->window()->show();
            QAccessibleInterface *item = QAccessible::queryAccessibleInterface(list)->child(1);
            QVERIFY(item);
            // Interface child 1 is matched to item 1 by its name before its check state is
            // trusted.
            QCOMPARE(item->text(QAccessible::Name), list->item(1)->text());
            QVERIFY(item->state().checkable && !item->state().checked);
            // The action is aimed at item 1 alone: item 0 stays unchecked, and a second toggle
            // clears item 1 again.
            QVERIFY(test::AccessibleAction(list, QAccessibleActionInterface::toggleAction(), 1));
            QCOMPARE(list->item(1)->checkState(), Qt::Checked);
            QVERIFY(item->state().checked);
            QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
            QVERIFY(test::AccessibleAction(list, QAccessibleActionInterface::toggleAction(), 1));
            QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
        }
        VERIFY_PROMPTS(s.app.prompts);
    }

    void dataBrowserListTakesTheSpace()
    {
        Sample s;
        frmMasterA browser(s.app.state);
        QVERIFY(browser.S_LoadForm(kEmp, true));
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QTableView *view = browser.listView().view();
        auto *where = child<QPlainTextEdit>(browser, "txtSQL");
        // At the start, the list is more than twice the WHERE box's height, and the box still
        // shows at least three lines.
        QVERIFY2(view->height() > 2 * where->height(),
                 qPrintable(QStringLiteral("list %1, WHERE %2").arg(view->height()).arg(where->height())));
        QVERIFY(where->height() >= 3 * where->fontMetrics().lineSpacing());
        // The user gives the WHERE box most of the window: fourteen rows then
        // call for the vertical scroll bar, and the last column ends before it.
        auto *splitter = child<QSplitter>(browser, "splitWhere");
        // QSplitter shares the space in these proportions, so the WHERE box gets almost all of it.
        splitter->setSizes({1000, 1});
        QApplication::processEvents();
        QVERIFY(where->height() > view->height());
        browser.search();
        QApplication::processEvents();
        QVERIFY(view->verticalScrollBar()->isVisible());
        QHeaderView *header = view->horizontalHeader();
        const int last = header->count() - 1;
        // The last column's right edge, its position plus its width, must fall inside the
        // viewport, left of the scroll bar.
        QVERIFY(header->sectionPosition(last) + header->sectionSize(last) <= view->viewport()->width());

        // A longer value written by the record editor widens its column.
        browser.listView().LV_SetIndex(0);
        DataRow row;
        const QString longName = QStringLiteral("A VERY LONG NAME WRITTEN BY THE EDITOR");
        for (int c = 0; c < header->count(); ++c)
            row.values.push_back(Value::fromText(c == 1 ? longName : browser.listView().ListItemsText(0, c)));
        browser.S_EditDataUPD(row);
        QVERIFY(header->sectionSize(1) >= view->fontMetrics().horizontalAdvance(longName));
    }

    void screensOpenCentredOnTheMainScreen()
    {
        Sample s;
        auto *main = new frmMain(s.app.state);
        // The main screen in the middle of the display, where a larger screen centred on it fits.
        QRect mainPlace(QPoint(), main->size());
        // The main screen is centred on the available area, so a larger screen centred on it still
        // fits on the display.
        mainPlace.moveCenter(main->screen()->availableGeometry().center());
        main->move(mainPlace.topLeft());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QPoint centre = main->frameGeometry().center();
        test::click(*main, "cmdSubForm0"); // the table designer, in the main screen's place
        frmCreateTBL *designer = nullptr;
        // The designer is found among the top-level widgets; only a visible one counts.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<frmCreateTBL *>(w); d && d->isVisible())
                designer = d;
        QVERIFY(designer);
        QVERIFY(!main->isVisible());
        const QPoint placed = designer->frameGeometry().center();
        // The two frame centres may differ by 40 pixels in x plus y together: 15 across and 20
        // down gives 35, which passes.
        QVERIFY2((placed - centre).manhattanLength() <= 40, qPrintable(QStringLiteral("centre %1,%2 placed %3,%4")
                                                                           .arg(centre.x())
                                                                           .arg(centre.y())
                                                                           .arg(placed.x())
                                                                           .arg(placed.y())));
        designer->close();
        // Closing the designer brings the hidden main screen back.
        QVERIFY(main->isVisible());
        main->close();
        // Delivers the deferred deletions posted by the closes while s is still alive.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void bulkOutputRestsBeforeItsClosingMessage()
    {
        Sample s;
        const QString out = s.app.folder.path() + QStringLiteral("out");
        QDir().mkpath(out);
        frmBulkOutput bulk(s.app.state);
        WatchingPrompts watching(s.app.prompts, [&bulk] {
            // The look reports three things: whether the stop button is visible, whether any
            // progress bar child still exists, and whether the run button is enabled.
            const bool stop = child<QPushButton>(bulk, "cmdStop")->isVisible();
            const bool bar = !bulk.findChildren<QProgressBar *>().isEmpty();
            return QStringLiteral("中断 %1, bar %2, exe %3")
                .arg(stop ? "shown" : "hidden", bar ? "shown" : "gone",
                     child<QPushButton>(bulk, "cmdExe")->isEnabled() ? "usable" : "locked");
        });
        // Messages pass through watching on their way to app.prompts, where the expectation below
        // is matched; the original service is put back before the prompts are verified.
        s.app.state.services.prompts = &watching;
        bulk.prepare();
        bulk.show();
        child<QListWidget>(bulk, "lstObject")->item(0)->setCheckState(Qt::Checked);
        test::type(bulk, "txtPath", out);
        s.app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力が完了しました"));
        test::click(bulk, "cmdExe");
        // Exactly one message was seen, and at that moment the stop button was hidden, the bar was
        // gone and the run button could be used again.
        QCOMPARE(watching.seen, QStringList{QStringLiteral("中断 hidden, bar gone, exe usable")});
        s.app.state.services.prompts = &s.app.prompts;
        VERIFY_PROMPTS(s.app.prompts);
    }
};

QTEST_MAIN(ScreensTest)
#include "ScreensTest.moc"
