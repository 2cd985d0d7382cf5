/*
 * The record editor: one line per column of the current table definition (a label, a NULL check
 * box and a text field), shown a fixed number of lines at a time under a scroll bar, opened by the
 * data browser in one of five modes on one of its rows. buildLines must run once before
 * S_ShowForm, which re-reads the row from the database, fills the lines and keeps a condition that
 * identifies that row. Fields are checked as the focus leaves them and again before execute builds
 * and applies the statement. The browser then gets the changed row and is shown again. Closing
 * only hides the dialog; closeForGood stores its placement.
 */
#include "data/ui/frmMasterB.h"

#include "data/ui/frmDateTime.h"
#include "data/ui/frmMasterA.h"
#include "ddl/ui/frmFileOutput.h"
#include "ddl/TableDefinition.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"
#include "startup/WindowPlacement.h"
#include "startup/ui/WindowPlacementUi.h"
#include "util/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace veld
{
namespace
{

// Joins the two lines of a two-line warning.
const QString kCrLf = QStringLiteral("\r\n");
// Field backgrounds: white at rest, yellow while focused, grey for columns of kClassOther, which
// are never editable.
const QString kWhite = QStringLiteral("background-color: white;");
const QString kYellow = QStringLiteral("background-color: rgb(255, 255, 100);");
const QString kGrey = QStringLiteral("background-color: rgb(200, 200, 200);");

// The accessible name is given without the accelerator marker that the caption carries.
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, const QString &accessible)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter moves between the fields; it never runs a button the focus is not on.
    b->setAutoDefault(false);
    b->setAccessibleName(accessible);
    return b;
}

} // namespace

// No Qt parent, so the dialog is a window of its own; the browser reference is used for the column
// information, the change reports and every return, so the browser must outlive it.
frmMasterB::frmMasterB(AppState &state, frmMasterA &browser) : QDialog(nullptr), m_state(state), m_browser(browser)
{
    setObjectName(QStringLiteral("frmMasterB"));
    // F6 on a date field goes through this callable, which starts the picker from the clock
    // service's current time.
    inputDateTime = [this](const QString &text) { return F_InputDateTime(text, m_state.services.clock->now(), this); };
    m_lineArea = new QWidget(this);
    m_grid = new QGridLayout(m_lineArea);
    m_grid->setContentsMargins(0, 0, 0, 0);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setAccessibleName(QStringLiteral("入力行のスクロール"));
    lblHint[0] =
        new QLabel(QStringLiteral("表示しきれていない項目があります。右側のスクロールバーで表示可能です。"), this);
    lblHint[1] = new QLabel(QStringLiteral("ツール未対応のデータ型があります"), this);
    // Both hints are red; buildLines and S_ShowForm decide when each is visible.
    for (int i = 0; i < 2; ++i) {
        lblHint[i]->setObjectName(QStringLiteral("lblHint%1").arg(i));
        lblHint[i]->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    }
    // Starts with mode 0's caption; S_ShowForm sets the caption for each mode it opens in.
    cmdExe = makeButton(this, QStringLiteral("cmdExe"), ExecuteCaption(0), QStringLiteral("実行"));
    cmdClear = makeButton(this, QStringLiteral("cmdClear"), QStringLiteral("クリア(&C)"), QStringLiteral("クリア"));
    cmdInfo =
        makeButton(this, QStringLiteral("cmdInfo"), QStringLiteral("カラム情報(&F)"), QStringLiteral("カラム情報"));
    cmdOutput = makeButton(this, QStringLiteral("cmdOutput"), QStringLiteral("ファイル出力(&O)"),
                           QStringLiteral("ファイル出力"));
    cmdEnd =
        makeButton(this, QStringLiteral("cmdEnd"), QStringLiteral("前画面に戻る(&X)"), QStringLiteral("前画面に戻る"));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(lblHint[0]);
    top->addWidget(lblHint[1]);
    top->addStretch();
    layout->addLayout(top);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_lineArea, 1, Qt::AlignTop);
    middle->addWidget(VScroll1);
    layout->addLayout(middle, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdExe, cmdClear, cmdInfo, cmdOutput, cmdEnd})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // The status bar may not exist, so it is added to the layout only when made.
    m_status.F_CreateStatusBar(this, false);
    if (m_status.bar())
        layout->addWidget(m_status.bar());

    connect(cmdExe, &QPushButton::clicked, this, &frmMasterB::execute);
    connect(cmdClear, &QPushButton::clicked, this, &frmMasterB::clearFields);
    // The definition the browser loaded serves both screens.
    connect(cmdInfo, &QPushButton::clicked, this, [this] { m_browser.showColumnInfo(this); });
    connect(cmdOutput, &QPushButton::clicked, this, [this] { S_ShowFileOutput(m_state, m_table, {}, this); });
    connect(cmdEnd, &QPushButton::clicked, this, &frmMasterB::backToBrowser);
    auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(back, &QShortcut::activated, this, &frmMasterB::backToBrowser);
    // The scroll bar's value is the index of the first line shown.
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmMasterB::scrollTo);
}

frmMasterB::~frmMasterB()
{
    // The lines go with this widget; their last focus events must not reach the checks.
    m_closing = true;
    for (Line &l : m_lines) {
        l.field->removeEventFilter(this);
        l.nullBox->removeEventFilter(this);
    }
}

// Builds the lines once from the current definition; false with a warning when the definition has
// no columns, so no empty editor appears.
bool frmMasterB::buildLines()
{
    const TableDefinition &def = CurrentTableDefinition(m_state);
    if (def.Columns.empty()) {
        m_state.services.prompts->warning(QStringLiteral("テーブル情報の取得に失敗しました！"));
        return false;
    }
    // The hint and the scroll bar appear together, only when InputLineScroll says the columns do
    // not fit.
    const InputScroll scroll = InputLineScroll(int(def.Columns.size()));
    lblHint[0]->setVisible(scroll.shown);
    VScroll1->setVisible(scroll.shown);
    VScroll1->setRange(0, scroll.maximum);
    VScroll1->setPageStep(scroll.largeStep);
    // The width of a '0' in the dialog's font is the unit for field widths.
    const int cell = fontMetrics().horizontalAdvance(u'0');
    QWidget *previous = nullptr;
    for (int i = 0; i < int(def.Columns.size()); ++i) {
        const ColumnDefinition &c = def.Columns[std::size_t(i)];
        Line line;
        line.label = new QLabel(c.Name, m_lineArea);
        line.label->setObjectName(QStringLiteral("lblField%1").arg(i));
        line.label->setToolTip(c.Name);
        line.nullBox = new QCheckBox(m_lineArea);
        line.nullBox->setObjectName(QStringLiteral("chkNull%1").arg(i));
        line.nullBox->setAccessibleName(c.Name + QStringLiteral(" NULL"));
        line.nullBox->setAccessibleDescription(QStringLiteral("NULLを入れる場合はチェック"));
        line.field = new QLineEdit(m_lineArea);
        line.field->setObjectName(QStringLiteral("txtField%1").arg(i));
        line.field->setToolTip(c.TypeGuide);
        line.field->setAccessibleName(c.Name);
        line.field->setAccessibleDescription(c.TypeGuide);
        // A column whose InputWidth is zero or less still accepts one character.
        line.field->setMaxLength(qMax(1, int(c.InputWidth)));
        line.field->setStyleSheet(kWhite);
        line.field->setAlignment(c.DataClass == kClassNumeric ? Qt::AlignRight : Qt::AlignLeft);
        // The input method is on only for character columns wider than one character.
        line.field->setAttribute(Qt::WA_InputMethodEnabled, c.DataClass == kClassCharacter && c.InputWidth != 1);
        // Example: with a cell of 8 pixels and an InputWidth of 10, the field is fixed at 8*10 + 4
        // + 12 = 96 pixels; columns wider than 64 get a minimum of 66 cells and may grow.
        if (c.InputWidth > 64)
            line.field->setMinimumWidth(cell * 66);
        else
            line.field->setFixedWidth(cell * c.InputWidth + cell / 2 + 12);
        line.label->setBuddy(line.field);
        // Columns of kClassOther are disabled and grey from the start; fillLines later shows them
        // as NULL.
        if (c.DataClass == kClassOther) {
            line.label->setEnabled(false);
            line.field->setEnabled(false);
            line.field->setStyleSheet(kGrey);
        }
        m_grid->addWidget(line.label, i, 0);
        m_grid->addWidget(line.nullBox, i, 1);
        m_grid->addWidget(line.field, i, 2, Qt::AlignLeft);
        // Only columns HasNullBox allows get a visible box; scrollTo and focusLineControl keep the
        // same rule.
        line.nullBox->setVisible(HasNullBox(c));
        line.nullBox->setEnabled(HasNullBox(c));
        // eventFilter handles both controls of each line: paging keys, status text, highlighting
        // and the field checks.
        line.field->installEventFilter(this);
        line.nullBox->installEventFilter(this);
        // Tab order runs NULL box then field for each line, line after line, and from the last
        // field to cmdExe.
        if (previous) {
            setTabOrder(previous, line.nullBox);
        }
        setTabOrder(line.nullBox, line.field);
        previous = line.field;
        // The state change, not the click: assistive technology ticks the box without one.
        connect(line.nullBox, &QCheckBox::toggled, this, [this, i] { onNullToggled(i); });
        // Any change but the screen's own is the user's: typed, pasted, or set by assistive technology.
        connect(line.field, &QLineEdit::textChanged, this, [this, i] {
            if (!m_settingText)
                onFieldEdited(i);
        });
        // Line holds plain pointers; the widgets belong to m_lineArea.
        m_lines.push_back(line);
    }
    if (previous)
        setTabOrder(previous, cmdExe);
    // Both stay off until S_ShowForm sets them for its mode.
    cmdExe->setEnabled(false);
    cmdClear->setEnabled(false);
    // Hides every line past the first page before the size is fixed, so the fixed size fits one
    // page of lines.
    scrollTo(0);
    adjustSize();
    setFixedSize(sizeHint());
    RestoreWindowPlacement(*this, kRecordEditorWindow, m_state.options.SavePositions, m_state.startup.SettingsFilePath);
    return !m_lines.empty();
}

// Shows lines value to value + kVisibleInputLines - 1 and hides the rest; the box stays hidden for
// columns without one.
void frmMasterB::scrollTo(int value)
{
    // A focused control scrolled out of view hands the focus on the ordinary way.
    const QScopedValueRollback<bool> scrolling(m_scrolling, true);
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const bool shown = i >= value && i < value + kVisibleInputLines;
        const ColumnDefinition &c = CurrentTableDefinition(m_state).Columns[std::size_t(i)];
        m_lines[std::size_t(i)].label->setVisible(shown);
        m_lines[std::size_t(i)].field->setVisible(shown);
        m_lines[std::size_t(i)].nullBox->setVisible(shown && HasNullBox(c));
    }
}

// Scrolls by the least amount: with value 0, a column equal to kVisibleInputLines sets the value
// to 1. setValue reaches scrollTo through valueChanged.
void frmMasterB::ensureLineVisible(int column)
{
    const int value = VScroll1->value();
    if (column < value)
        VScroll1->setValue(column);
    else if (column >= value + kVisibleInputLines)
        VScroll1->setValue(column - kVisibleInputLines + 1);
}

// Controls outside the lines, or already shown, are simply focused.
void frmMasterB::focusLineControl(QWidget *control, Qt::FocusReason reason)
{
    const int column = columnOf(control);
    if (column < 0 || !control->isHidden()) {
        control->setFocus(reason);
        return;
    }
    // The target is shown and focused before the scroll hides the line that
    // had the focus, so that the focus never passes through another control.
    const Line &l = m_lines[std::size_t(column)];
    l.label->setVisible(true);
    l.field->setVisible(true);
    l.nullBox->setVisible(HasNullBox(CurrentTableDefinition(m_state).Columns[std::size_t(column)]));
    control->setFocus(reason);
    ensureLineVisible(column);
}

// NULL box then field for each line, enabled ones only; hidden ones are included because tabbing
// to a scrolled-out line scrolls it in.
std::vector<QWidget *> frmMasterB::focusableLineControls() const
{
    std::vector<QWidget *> controls;
    const TableDefinition &def = CurrentTableDefinition(m_state);
    for (std::size_t i = 0; i < m_lines.size() && i < def.Columns.size(); ++i) {
        if (HasNullBox(def.Columns[i]) && m_lines[i].nullBox->isEnabled())
            controls.push_back(m_lines[i].nullBox);
        if (m_lines[i].field->isEnabled())
            controls.push_back(m_lines[i].field);
    }
    return controls;
}

// Tab and Shift+Tab walk the lines' enabled controls across scrolled-out lines; true when handled
// here.
bool frmMasterB::focusNextPrevChild(bool next)
{
    QWidget *current = focusWidget();
    const std::vector<QWidget *> chain = focusableLineControls();
    // While scrollTo is hiding controls, and with no focus or no usable line, Qt's own focus
    // handling applies.
    if (m_scrolling || !current || chain.empty())
        return QDialog::focusNextPrevChild(next);
    QWidget *target = nullptr;
    const auto at = std::find(chain.begin(), chain.end(), current);
    if (at != chain.end()) {
        if (next && at + 1 != chain.end())
            target = *(at + 1);
        else if (!next && at != chain.begin())
            target = *(at - 1);
    } else {
        // From outside the lines: the first control the focus chain reaches
        // decides; when that is a line, the lines are entered at their end.
        for (QWidget *w = next ? current->nextInFocusChain() : current->previousInFocusChain(); w && w != current;
             w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
            // A line control missing from the chain is disabled and is passed over.
            if (columnOf(w) >= 0) {
                if (std::find(chain.begin(), chain.end(), w) == chain.end())
                    continue;
                target = next ? chain.front() : chain.back();
                break;
            }
            // The first other control that can take Tab focus ends the search and leaves the move
            // to Qt.
            if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == this)
                break;
        }
    }
    if (!target)
        return QDialog::focusNextPrevChild(next);
    focusLineControl(target, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Page Down from column c aims at c + kVisibleInputLines, clamped to the last line, and walks back
// to c + 1 for an enabled field; Page Up mirrors it. On the last line the target equals c, the
// loop never runs and the focus stays.
void frmMasterB::pageFrom(int column, bool down)
{
    const int n = int(m_lines.size());
    const int target = std::clamp(column + (down ? kVisibleInputLines : -kVisibleInputLines), 0, n - 1);
    // The nearest enabled field from the target back towards the start line.
    for (int i = target; down ? i > column : i < column; i += down ? -1 : 1)
        if (m_lines[std::size_t(i)].field->isEnabled()) {
            focusLineControl(m_lines[std::size_t(i)].field);
            return;
        }
}

// The wheel scrolls the lines only while the scroll bar is shown.
void frmMasterB::wheelEvent(QWheelEvent *event)
{
    if (VScroll1->isVisible())
        QCoreApplication::sendEvent(VScroll1, event);
    else
        QDialog::wheelEvent(event);
}

// The editor is reset and checked before it is shown; on any failure the browser is shown again
// and the editor stays hidden.
void frmMasterB::S_ShowForm(const ObjectId &table, int mode, const DataRow &row, bool hasUnsupportedColumn,
                            bool withRowId)
{
    m_table = table;
    m_mode = mode;
    m_unsupported = hasUnsupportedColumn;
    m_withRowId = withRowId;
    m_fetched = {};
    m_rowCondition.clear();
    const TableDefinition &def = CurrentTableDefinition(m_state);
    // Lines built for a definition of another column count cannot be reused.
    if (def.Columns.empty() || m_lines.size() != def.Columns.size()) {
        m_state.services.prompts->warning(QStringLiteral("テーブル情報の取得に失敗！"));
        m_browser.show();
        return;
    }
    for (Line &l : m_lines)
        l.changed = false;
    setWindowTitle(table.displayText() +
                   (def.IsTable ? QStringLiteral(" テーブル ： データ編集画面 【")
                                : QStringLiteral(" ビュー ： データ編集画面 【")) +
                   EditModeName(mode) + QStringLiteral("モード】"));
    cmdExe->setText(ExecuteCaption(mode));
    // The accessible name drops the "(&E)" accelerator from the caption.
    cmdExe->setAccessibleName(ExecuteCaption(mode).remove(QStringLiteral("(&E)")));
    const EditorButtons buttons = EditorButtonState(mode, hasUnsupportedColumn);
    cmdExe->setEnabled(buttons.execute);
    cmdClear->setEnabled(buttons.clear);
    lblHint[1]->setVisible(hasUnsupportedColumn);
    applyLineStates();
    // The blocker and setFieldText keep this clearing from marking lines as changed.
    for (Line &l : m_lines) {
        const QSignalBlocker quiet(l.nullBox); // the screen's own change
        l.nullBox->setChecked(false);
        l.nullBox->setText(QString());
        setFieldText(l.field, QString());
    }
    // Insert mode starts from empty lines; every other mode needs the row fetched again.
    if (mode != kModeInsert && !fetchRow(row)) {
        hide();
        m_browser.show();
        return;
    }
    // showEvent focuses the first field once more after the window is really shown.
    m_showing = true;
    show();
    activateWindow();
    focusFirstField();
}

// EditorLineState decides each control per mode; labels of kClassOther stay disabled in every
// mode.
void frmMasterB::applyLineStates()
{
    const TableDefinition &def = CurrentTableDefinition(m_state);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const LineState s = EditorLineState(m_mode, def.Columns[i]);
        m_lines[i].label->setEnabled(s.label && def.Columns[i].DataClass != kClassOther);
        m_lines[i].nullBox->setEnabled(s.nullBox);
        m_lines[i].field->setEnabled(s.field);
    }
}

// Re-reads the row by BuildFetchStatement and requires exactly one match; on success the lines
// show the database's values, not the browser's copy.
bool frmMasterB::fetchRow(const DataRow &row)
{
    const TableDefinition &def = CurrentTableDefinition(m_state);
    const QString sql = BuildFetchStatement(m_table, def, row, m_withRowId);
    if (sql.isEmpty()) {
        m_state.services.prompts->warning(QStringLiteral("データの取得に失敗しました。"));
        return false;
    }
    TraceStatement(m_state, sql, TraceLocation::RecordEditor);
    try {
        Dynaset &rs = m_state.db.openResultSet(sql);
        qint64 count = 0;
        if (!rs.Eof()) {
            // Moving to the last row and back makes RecordCount cover every matching row; an empty
            // result stays at 0.
            rs.MoveLast();
            rs.MoveFirst();
            count = rs.RecordCount();
        }
        if (count > 1) {
            m_state.db.releaseResultSet();
            m_state.services.prompts->warning(
                QStringLiteral("この条件のデータが２件以上あります。") + kCrLf +
                QStringLiteral("メイン画面のオプション「カラム最大表示数」を増やしてください！"));
            return false;
        }
        if (count == 0) {
            m_state.db.releaseResultSet();
            m_state.services.prompts->warning(QStringLiteral("データがありません！"));
            return false;
        }
        // The row id is read only when the browser lists rows with one.
        m_fetched = ReadDataRow(rs.Fields(), int(def.Columns.size()), m_withRowId);
        m_state.db.releaseResultSet();
    } catch (const DbError &e) {
        ShowDatabaseError(m_state, e);
        return false;
    }
    fillLines();
    // Delete and view show the row but leave nothing editable.
    if (m_mode == kModeDelete || m_mode == kModeView) {
        for (Line &l : m_lines) {
            l.label->setEnabled(false);
            l.nullBox->setEnabled(false);
            l.field->setEnabled(false);
        }
    }
    // Built from the fetched values, so the statement in execute targets the row as it now stands
    // in the database.
    m_rowCondition = BuildRowCondition(def, m_fetched.values, m_fetched.rowId);
    // The update check in execute then sees only the user's edits.
    for (Line &l : m_lines)
        l.changed = false;
    return true;
}

// textChanged still fires; m_settingText tells the field's handler that the change is the screen's
// own.
void frmMasterB::setFieldText(QLineEdit *field, const QString &text)
{
    m_settingText = true;
    field->setText(text);
    m_settingText = false;
}

// NULL values and all kClassOther columns show as a ticked box labelled NULL and an empty field;
// columns past the fetched values use a default Value.
void frmMasterB::fillLines()
{
    const TableDefinition &def = CurrentTableDefinition(m_state);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const ColumnDefinition &c = def.Columns[i];
        const Value v = i < m_fetched.values.size() ? m_fetched.values[i] : Value();
        const bool isNull = v.isNull() || c.DataClass == kClassOther;
        const QSignalBlocker quiet(m_lines[i].nullBox); // the screen's own change
        m_lines[i].nullBox->setChecked(isNull);
        m_lines[i].nullBox->setText(isNull ? QStringLiteral("NULL") : QString());
        setFieldText(m_lines[i].field, isNull ? QString() : EditorFieldText(c, v, m_state.options.CommaNumbers));
    }
}

// Hidden lines, scrolled out of view, are not usable even when enabled.
bool frmMasterB::usable(QWidget *w) const
{
    return w->isEnabled() && !w->isHidden();
}

// Scrolls to the top and focuses the first usable field among the lines then shown; delete mode
// moves to cmdExe when it is enabled.
void frmMasterB::focusFirstField()
{
    VScroll1->setValue(0);
    for (int i = 0; i < int(m_lines.size()) && i <= kVisibleInputLines; ++i)
        if (usable(m_lines[std::size_t(i)].field)) {
            m_lines[std::size_t(i)].field->setFocus();
            break;
        }
    if (m_mode == kModeDelete && cmdExe->isEnabled())
        cmdExe->setFocus();
}

void frmMasterB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_showing) {
        m_showing = false;
        focusFirstField();
    }
}

// Ticking clears the field; the resulting textChanged keeps the tick, since the text is empty.
// Unticking hands the focus back to the field.
void frmMasterB::onNullToggled(int column)
{
    Line &l = m_lines[std::size_t(column)];
    l.changed = true;
    if (l.nullBox->isChecked()) {
        l.nullBox->setText(QStringLiteral("NULL"));
        l.field->clear();
    } else {
        l.nullBox->setText(QString());
        if (usable(l.field))
            l.field->setFocus();
    }
}

// Text typed into a NULL-ticked line unticks the box, whose toggled signal then runs
// onNullToggled.
void frmMasterB::onFieldEdited(int column)
{
    Line &l = m_lines[std::size_t(column)];
    l.changed = true;
    if (!l.field->text().isEmpty() && l.nullBox->isChecked() && usable(l.nullBox)) {
        l.nullBox->setChecked(false);
        l.nullBox->setText(QString());
    }
}

// Linear search; -1 for any object that is not a line's field or box.
int frmMasterB::columnOf(QObject *watched) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].field == watched || m_lines[i].nullBox == watched)
            return int(i);
    return -1;
}

// Enter goes only to the adjacent line: when the next field is disabled, or there is none, the
// focus goes to cmdExe if it is enabled. Shift+Enter goes up one line or stays.
void frmMasterB::moveFrom(int column, bool backwards)
{
    // A line scrolled out of view counts as shown: moving to it scrolls it in.
    if (backwards) {
        if (column > 0 && m_lines[std::size_t(column - 1)].field->isEnabled())
            focusLineControl(m_lines[std::size_t(column - 1)].field);
        return;
    }
    if (column + 1 < int(m_lines.size()) && m_lines[std::size_t(column + 1)].field->isEnabled())
        focusLineControl(m_lines[std::size_t(column + 1)].field);
    else if (cmdExe->isEnabled())
        cmdExe->setFocus();
}

// Paging keys work on both controls of a line; everything else below applies to fields only, apart
// from the box's status text.
bool frmMasterB::eventFilter(QObject *watched, QEvent *event)
{
    const int column = columnOf(watched);
    if (column < 0)
        return QDialog::eventFilter(watched, event);
    Line &l = m_lines[std::size_t(column)];
    const ColumnDefinition &c = CurrentTableDefinition(m_state).Columns[std::size_t(column)];
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            pageFrom(column, key == Qt::Key_PageDown);
            return true;
        }
    }
    if (watched == l.nullBox) {
        if (event->type() == QEvent::FocusIn)
            m_status.S_SetTextStatusBar(QStringLiteral("NULLを入れる場合はチェック(クリック or スペースキー)"));
        else if (event->type() == QEvent::FocusOut)
            m_status.S_SetTextStatusBar(QString());
        return QDialog::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        m_status.S_SetTextStatusBar(c.TypeGuide);
        l.field->setStyleSheet(kYellow);
        // Selecting is deferred until the focus change has finished.
        QTimer::singleShot(0, l.field, &QLineEdit::selectAll);
        break;
    case QEvent::FocusOut: {
        m_status.S_SetTextStatusBar(QString());
        l.field->setStyleSheet(c.DataClass == kClassOther ? kGrey : kWhite);
        // No check while hiding or closing, so a bad value cannot hold the editor open.
        if (!isVisible() || m_closing)
            break;
        const FieldCheck check = CheckFieldText(c, l.field->text());
        if (!check.ok) {
            if (!check.message.isEmpty())
                m_state.services.prompts->warning(check.message);
            // A failed field takes the focus back after the current focus change completes; an
            // empty message means no warning.
            QTimer::singleShot(0, l.field, [this, field = l.field] { focusLineControl(field); });
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter moves backwards.
            moveFrom(column, key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        // F6 is consumed on every field but opens the picker only for date columns; an unchanged
        // result leaves the field as it was.
        if (key->key() == Qt::Key_F6) {
            if (c.DataClass == kClassDate) {
                const QString before = l.field->text();
                const QString picked = inputDateTime(before);
                if (picked != before) {
                    l.field->setText(picked);
                    onFieldEdited(column);
                }
            }
            return true;
        }
        const QString text = key->text();
        // Only single printable keystrokes are filtered; pasted text is caught by the focus-out
        // and execute checks.
        if (text.size() == 1 && text[0].isPrint() && !FieldAcceptsCharacter(c, text[0]))
            return true;
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

// One entry per line: its text, NULL tick and changed flag.
std::vector<FieldInput> frmMasterB::inputs() const
{
    std::vector<FieldInput> in;
    in.reserve(m_lines.size());
    for (const Line &l : m_lines)
        in.push_back({l.field->text(), l.nullBox->isChecked(), l.changed});
    return in;
}

// View mode and a disabled button do nothing; updates need a change outside the key and every mode
// needs confirmation unless NoMessages is set.
void frmMasterB::execute()
{
    if (m_mode == kModeView || !cmdExe->isEnabled())
        return;
    const TableDefinition &def = CurrentTableDefinition(m_state);
    std::vector<FieldInput> in = inputs();
    if (m_mode == kModeUpdate && !HasChangeOutsideKey(def, in)) {
        m_state.services.prompts->warning(QStringLiteral("変更された箇所がありません！"));
        return;
    }
    if (!m_state.options.NoMessages) {
        const QString question = ExecuteQuestion(m_mode);
        const bool yes = m_mode == kModeDelete
                             ? m_state.services.prompts->destructiveQuestion(question)
                             : m_state.services.prompts->message(PromptIcon::Question, question,
                                                                 PromptButtons::OkCancel) == PromptAnswer::Ok;
        if (!yes)
            return;
    }
    // Any text in `in` that differs from its field is written back through setFieldText, so the
    // fields show what the statement is built from without marking lines as changed.
    const ExecuteCheck check = CheckBeforeExecute(def, in);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].field->text() != in[i].text)
            setFieldText(m_lines[i].field, in[i].text);
    // check.column names the failing line, which gets the focus if it is enabled.
    if (check.column >= 0) {
        QLineEdit *f = m_lines[std::size_t(check.column)].field;
        if (f->isEnabled())
            focusLineControl(f);
        if (!check.message.isEmpty())
            m_state.services.prompts->warning(check.message);
        return;
    }
    // For inserts m_rowCondition is empty; otherwise it comes from fetchRow.
    const QString statement = BuildEditorStatement(m_mode, m_table, def, in, m_rowCondition);
    TraceStatement(m_state, statement, TraceLocation::RecordEditor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = ApplyRowChange(m_state, statement);
    QApplication::restoreOverrideCursor();
    // On failure the editor stays open with the user's input.
    if (!done)
        return;
    if (!m_state.options.NoMessages)
        m_state.services.prompts->information(ExecuteDoneMessage(m_mode));
    // EditedRow gives the browser the row to add or to replace the selected one; after a delete
    // the mode buttons are relocked, since the list may have emptied.
    const DataRow edited = EditedRow(m_mode, def, in, m_fetched);
    if (m_mode == kModeUpdate)
        m_browser.S_EditDataUPD(edited);
    else if (m_mode == kModeDelete)
        m_browser.S_EditDataDEL();
    else
        m_browser.S_EditDataADD(edited);
    m_browser.S_LockModeButton();
    backToBrowser();
}

// Update mode keeps the primary key fields; no line is marked as changed by the clearing.
void frmMasterB::clearFields()
{
    const TableDefinition &def = CurrentTableDefinition(m_state);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_mode == kModeUpdate && def.Columns[i].IsPrimaryKey)
            continue;
        setFieldText(m_lines[i].field, QString());
        const QSignalBlocker quiet(m_lines[i].nullBox);
        m_lines[i].nullBox->setChecked(false);
        m_lines[i].nullBox->setText(QString());
    }
}

// m_closing is set only while hiding, so focus-out checks are skipped and reject or closeEvent
// cannot call back in.
void frmMasterB::backToBrowser()
{
    m_closing = true;
    hide();
    m_closing = false;
    m_browser.show();
}

// Escape and the dialog's own rejection return to the browser instead of closing.
void frmMasterB::reject()
{
    if (!m_closing)
        backToBrowser();
}

// m_closing stays set; the placement is stored from the normal, unminimized window.
void frmMasterB::closeForGood()
{
    m_closing = true;
    if (isMinimized())
        showNormal();
    StoreWindowPlacement(*this, kRecordEditorWindow, m_state.options.SavePositions, m_state.startup.SettingsFilePath);
    hide();
}

// The window's close button only hides the editor and returns to the browser.
void frmMasterB::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (!m_closing)
        backToBrowser();
}

} // namespace veld
