/*
 * Qt tests for the small control helpers: clsListBoxEX's counting, select-all and text lookup on
 * list widgets, the spin control that clsControl attaches beside a line edit, the status bar and
 * progress bar wrappers, and clsForm's lookup of live screens and its stay-on-top switch. Each
 * slot builds its own widgets on the stack, so they are gone when the slot returns. Several tests
 * hold a QPointer past the helper's lifetime or its destroy call to check that the helper's widget
 * is deleted with it. The prompt test hands a ScriptedPrompts to the helper, declares the one
 * warning it expects, and reads back any mismatch from problems().
 */
#include "controls/clsControl.h"
#include "controls/clsForm.h"
#include "controls/clsListBoxEX.h"
#include "controls/clsPrgBar.h"
#include "controls/clsStatusBar.h"

#include "support/ScriptedPrompts.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

using namespace veld;

namespace
{

// A list of `texts`, ticked items when `tickable`, else multi-selection.
void fillList(QListWidget &list, const QStringList &texts, bool tickable)
{
    // Multi-selection is set for both kinds so the selection row of the data-driven test can
    // select several items; refusesToSelectAllInASingleSelectionList narrows it again afterwards.
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (const QString &t : texts) {
        auto *item = new QListWidgetItem(t, &list);
        if (tickable) {
            // Setting the state gives each item a box from the start, and the first count in
            // countsAndSelectsListItems expects none of them ticked.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
}

// Empty widget whose only job is its class name: Q_OBJECT gives it meta-object data, and
// findsLoadedScreensAndKeepsWindowsOnTop looks it up by the class name frmTextCopy.
class frmTextCopy : public QWidget
{
    Q_OBJECT
};

} // namespace

class ControlHelpersTest : public QObject
{
    Q_OBJECT
private slots:
    void countsAndSelectsListItems_data();
    void countsAndSelectsListItems();
    void refusesToSelectAllInASingleSelectionList();
    void reportsAMissingListOnlyWhenAsked();
    void findsListTextIgnoringCase();
    void spinWritesItsValueIntoTheBox();
    void spinTakesOverATypedValue();
    void spinNarrowsItsBoxAndGoesAway();
    void statusBarIsCreatedOnce();
    void progressBarKeepsItsRangeAndClampsItsValue();
    void findsLoadedScreensAndKeepsWindowsOnTop();
};

// Runs countsAndSelectsListItems twice, once with tick boxes and once with plain selection, so the
// helper is shown to count whichever the list uses.
void ControlHelpersTest::countsAndSelectsListItems_data()
{
    QTest::addColumn<bool>("tickable");
    QTest::newRow("ticks") << true;
    QTest::newRow("selection") << false;
}

void ControlHelpersTest::countsAndSelectsListItems()
{
    QFETCH(bool, tickable);
    QListWidget list;
    fillList(list, {"A", "B", "C"}, tickable);
    clsListBoxEX helper;
    // Nothing is ticked or selected yet, so the count starts at 0; the final false keeps the
    // helper from prompting, as reportsAMissingListOnlyWhenAsked shows.
    QCOMPARE(helper.F_LB_GetSelectedNum(&list, false), 0);
    if (tickable)
        list.item(1)->setCheckState(Qt::Checked);
    else
        list.item(1)->setSelected(true);
    QCOMPARE(helper.F_LB_GetSelectedNum(&list, false), 1);
    // AllSelect with 1 marks all three items and with 0 clears them; selectedItems is checked too,
    // so clearing leaves no plain selection behind in either mode.
    QVERIFY(helper.F_LB_AllSelect(&list, 1, false));
    QCOMPARE(helper.F_LB_GetSelectedNum(&list, false), 3);
    QVERIFY(helper.F_LB_AllSelect(&list, 0, false));
    QCOMPARE(helper.F_LB_GetSelectedNum(&list, false), 0);
    QVERIFY(list.selectedItems().isEmpty());

    // An empty list counts as 0, and select-all on it still reports success.
    QListWidget empty;
    QCOMPARE(helper.F_LB_GetSelectedNum(&empty, false), 0);
    QVERIFY(helper.F_LB_AllSelect(&empty, 1, false));
}

void ControlHelpersTest::refusesToSelectAllInASingleSelectionList()
{
    QListWidget list;
    fillList(list, {"A", "B"}, false);
    // Set after fillList, which always turns on multi-selection.
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    clsListBoxEX helper;
    // Select-all fails instead of selecting a single row, and the count stays at 0.
    QVERIFY(!helper.F_LB_AllSelect(&list, 1, false));
    QCOMPARE(helper.F_LB_GetSelectedNum(&list, false), 0);
}

void ControlHelpersTest::reportsAMissingListOnlyWhenAsked()
{
    test::ScriptedPrompts prompts;
    clsListBoxEX helper(&prompts);
    // A null list gives -1 from the count, unlike the 0 of an empty list, and false from the text
    // lookup; with the last argument false neither call shows a prompt.
    QCOMPARE(helper.F_LB_GetSelectedNum(nullptr, false), -1);
    QVERIFY(!helper.F_LB_TextExists(nullptr, "A", false));
    QVERIFY(prompts.shown().empty());
    // With the last argument true the same failure must produce exactly this warning; problems()
    // lists any prompt that differed from the expectation.
    prompts.expectMessage(PromptIcon::Warning, QStringLiteral("リストの操作に失敗しました。"));
    QVERIFY(!helper.F_LB_AllSelect(nullptr, 0, true));
    QVERIFY2(prompts.problems().isEmpty(), qPrintable(prompts.problems().join('\n')));
}

void ControlHelpersTest::findsListTextIgnoringCase()
{
    QListWidget list;
    clsListBoxEX helper;
    // An empty list never contains anything, not even an empty string.
    QVERIFY(!helper.F_LB_TextExists(&list, "", false));
    fillList(list, {"DEPT_NO", "EMP_NO"}, false);
    // Matching ignores case but needs the whole text: a prefix or a trailing space does not match.
    QVERIFY(helper.F_LB_TextExists(&list, "emp_no", false));
    QVERIFY(!helper.F_LB_TextExists(&list, "emp", false));
    QVERIFY(!helper.F_LB_TextExists(&list, "EMP_NO ", false));
}

void ControlHelpersTest::spinWritesItsValueIntoTheBox()
{
    QWidget window;
    QLineEdit box(&window);
    box.setGeometry(10, 10, 100, 22);
    clsControl control;
    // With 4000 and 1 passed the box starts at 1; stepping down from 1 wraps to 4000, stepping up
    // from 4000 wraps back to 1, and the value is written with a thousands separator.
    QPointer<UpDownControl> spin = control.F_UpDownCreate(&window, &box, 4000, 1, 0, false);
    QVERIFY(spin);
    QCOMPARE(box.text(), QString("1"));
    spin->stepDown();
    QCOMPARE(box.text(), QString("4,000"));
    spin->stepUp();
    QCOMPARE(box.text(), QString("1"));
    // Up and Down pressed in the box itself step the spin: 1 to 2, then 2 to 1 and on to 4,000 by
    // wrapping.
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.text(), QString("2"));
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.text(), QString("4,000"));
    // Without a box to attach to, no spin is made and the handle comes back null.
    QVERIFY(control.F_UpDownCreate(&window, nullptr, 10, 0, 0, false).isNull());
}

void ControlHelpersTest::spinTakesOverATypedValue()
{
    QWidget window;
    QLineEdit box(&window);
    clsControl control;
    QPointer<UpDownControl> spin = control.F_UpDownCreate(&window, &box, 4000, 1, 0, false);
    // A typed value is read through its separator, so stepping up from 2,500 gives 2,501.
    box.setText("2,500");
    spin->stepUp();
    QCOMPARE(box.text(), QString("2,501"));
    box.setText("9999"); // beyond the range: taken as the upper bound
    spin->stepUp();
    // One step up from the top value wraps to the bottom, 1.
    QCOMPARE(box.text(), QString("1"));
    box.setText("abc"); // no number: the spin goes on from where it stood
    spin->stepUp();
    // The spin stood at 1 after the step before, so it moves to 2.
    QCOMPARE(box.text(), QString("2"));
}

void ControlHelpersTest::spinNarrowsItsBoxAndGoesAway()
{
    QWidget window;
    QLineEdit box(&window);
    box.setGeometry(10, 10, 100, 22);
    clsControl control;
    // The spin takes its room out of the box's 100 pixels: it sits just right of the narrowed box,
    // ends at the box's old right edge 109 (10 + 100 - 1), and matches the box's height.
    QPointer<UpDownControl> spin = control.F_UpDownCreate(&window, &box, 127, 0, 0, false);
    QVERIFY(box.width() < 100);
    QCOMPARE(spin->geometry().left(), box.geometry().right() + 1);
    QCOMPARE(spin->geometry().right(), 109);
    QCOMPARE(spin->height(), box.height());
    // The spin follows its box's enabled state both ways.
    box.setEnabled(false);
    QVERIFY(!spin->isEnabled());
    box.setEnabled(true);
    QVERIFY(spin->isEnabled());
    // S_UpDownDestroy deletes the spin, so the QPointer clears.
    control.S_UpDownDestroy(spin);
    QVERIFY(spin.isNull());
    control.S_UpDownDestroy(spin); // an empty handle: nothing
    // With the spin gone, Up in the box no longer steps, and the box keeps the 0 it showed at
    // creation.
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.text(), QString("0"));
}

void ControlHelpersTest::statusBarIsCreatedOnce()
{
    QDialog window;
    window.resize(300, 200);
    // Held outside the block so the test can see that the bar is deleted when the clsStatusBar
    // goes out of scope.
    QPointer<QStatusBar> bar;
    {
        clsStatusBar status;
        // Creation fails without a window and succeeds only once per helper; the second call
        // returns false and adds no second bar.
        QVERIFY(!status.F_CreateStatusBar(nullptr, false));
        QVERIFY(status.F_CreateStatusBar(&window, false));
        QVERIFY(!status.F_CreateStatusBar(&window, false));
        QCOMPARE(window.findChildren<QStatusBar *>().size(), 1);
        bar = status.bar();
        // The bar lies along the window's bottom edge at full width, with no size grip.
        QVERIFY(!bar->isSizeGripEnabled());
        QCOMPARE(bar->geometry().bottom(), window.height() - 1);
        QCOMPARE(bar->width(), window.width());
        status.S_SetTextStatusBar("列名を入力します");
        QCOMPARE(bar->currentMessage(), QString("列名を入力します"));
        // A null string clears the message.
        status.S_SetTextStatusBar(QString());
        QCOMPARE(bar->currentMessage(), QString());
        // After a resize, S_ReSizeStatusBar puts the bar at the new bottom, 299 for a height of
        // 300, and at the width 400.
        window.resize(400, 300);
        status.S_ReSizeStatusBar(&window);
        QCOMPARE(bar->geometry().bottom(), 299);
        QCOMPARE(bar->width(), 400);
    }
    QVERIFY(bar.isNull());
}

void ControlHelpersTest::progressBarKeepsItsRangeAndClampsItsValue()
{
    QWidget window;
    clsPrgBar progress;
    progress.Create(0, 0, 200, 20, true, false); // no window yet: nothing
    QVERIFY(progress.bar() == nullptr);
    // Once a parent is set, Create places the bar at the given rectangle; the last two flags
    // differ between this horizontal bar and the vertical one made at the end.
    progress.SetParentObject(&window);
    progress.Create(5, 6, 200, 20, true, false);
    QVERIFY(progress.bar() != nullptr);
    QCOMPARE(progress.bar()->geometry(), QRect(5, 6, 200, 20));
    QCOMPARE(progress.bar()->orientation(), Qt::Horizontal);
    // The bar colour ends up in the style sheet as #0000ff.
    progress.SetBackColor(Qt::white);
    progress.SetBarColor(QColor(0, 0, 255));
    QVERIFY(progress.bar()->styleSheet().contains("#0000ff"));

    // An empty range 0..0 becomes 0..100, and values outside are clamped: 150 to 100, -5 to 0.
    progress.SetRange(0, 0);
    QCOMPARE(progress.upper(), 100);
    progress.Value(150);
    QCOMPARE(progress.bar()->value(), 100);
    progress.Value(-5);
    QCOMPARE(progress.bar()->value(), 0);
    // A reversed range is swapped to 10..50, and the value 0 left from before is pulled up to the
    // new minimum 10.
    progress.SetRange(50, 10);
    QCOMPARE(progress.bar()->minimum(), 10);
    QCOMPARE(progress.bar()->maximum(), 50);
    QCOMPARE(progress.bar()->value(), 10);

    QPointer<QProgressBar> bar = progress.bar();
    // Destroy deletes the bar, and the test calls it again when no bar exists.
    progress.Destroy();
    QVERIFY(bar.isNull());
    progress.Destroy();
    progress.Value(30); // no bar: only recorded
    // The new bar starts at the value 30 recorded while no bar existed.
    progress.Create(0, 0, 20, 280, false, true);
    QCOMPARE(progress.bar()->orientation(), Qt::Vertical);
    QCOMPARE(progress.bar()->value(), 30);
}

void ControlHelpersTest::findsLoadedScreensAndKeepsWindowsOnTop()
{
    clsForm form;
    // No widget of that class exists yet, so the lookup fails.
    QVERIFY(!form.F_CheckDispForm("frmTextCopy"));
    {
        frmTextCopy screen; // found by its class name, also while hidden
        QVERIFY(form.F_CheckDispForm("frmTextCopy"));
        // A plain widget is found by its object name instead.
        QWidget named;
        named.setObjectName("frmHistory");
        QVERIFY(form.F_CheckDispForm("frmHistory"));
        QVERIFY(!form.F_CheckDispForm("frmMain"));
    }
    // Both widgets died at the end of the block, so the name is no longer found.
    QVERIFY(!form.F_CheckDispForm("frmTextCopy"));

    QWidget window;
    window.show();
    // Mode 0 sets the stay-on-top hint and mode 1 clears it, each returning 1; visibility is
    // checked because changing window flags in Qt hides a shown widget.
    QCOMPARE(form.F_SetFormTop(&window, 0), 1);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.isVisible());
    QCOMPARE(form.F_SetFormTop(&window, 1), 1);
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    // Any other mode, or a null window, returns 0.
    QCOMPARE(form.F_SetFormTop(&window, 2), 0);
    QCOMPARE(form.F_SetFormTop(nullptr, 0), 0);
}

QTEST_MAIN(ControlHelpersTest)
#include "ControlHelpersTest.moc"
