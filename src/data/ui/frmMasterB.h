#pragma once
// The record editor: one input line per column, in one of five modes, and the
// INSERT, UPDATE or DELETE of one row, reported back to the data browser.

#include "controls/clsStatusBar.h"
#include "data/RecordEditorRules.h"
#include "startup/AppState.h"

#include <QDialog>
#include <QStatusBar>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QGridLayout;

namespace veld
{

class frmMasterA;

// A window of its own beside the browser (not modal: the browser hides while it
// shows), a dialog so that assistive technology presents it as one.
class frmMasterB : public QDialog
{
    Q_OBJECT
public:
    frmMasterB(AppState &state, frmMasterA &browser);
    ~frmMasterB() override;

    // Builds the input lines for the current definition; false (after a
    // warning) when that fails.
    bool buildLines();
    // Prepares the editor for `mode` on `row` (empty for mode 0) and shows it,
    // or shows the browser again when the row cannot be read.
    void S_ShowForm(const ObjectId &table, int mode, const DataRow &row, bool hasUnsupportedColumn, bool withRowId);
    void execute();
    void clearFields();
    // Hides the editor and shows the browser; nothing is saved.
    void backToBrowser();
    // Closing the browser closes the editor: it saves its place and goes.
    void closeForGood();

    // The helper F6 opens in a date field; tests replace it.
    std::function<QString(const QString &)> inputDateTime;

    QLineEdit *field(int column) const { return m_lines[std::size_t(column)].field; }
    QCheckBox *nullBox(int column) const { return m_lines[std::size_t(column)].nullBox; }
    QString rowCondition() const { return m_rowCondition; }

    // Esc, however it arrives, goes back to the browser as "前画面に戻る" does.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab reach the lines scrolled out of view too.
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Line {
        QLabel *label = nullptr;
        QCheckBox *nullBox = nullptr;
        QLineEdit *field = nullptr;
        bool changed = false;
    };
    bool fetchRow(const DataRow &row);
    void fillLines();
    // Sets a field's text as the screen's own doing, which is no edit of the user's.
    void setFieldText(QLineEdit *field, const QString &text);
    void applyLineStates();
    void scrollTo(int value);
    // Scrolls the lines so that the line of `column` is in view.
    void ensureLineVisible(int column);
    // Scrolls to the control's line and gives it the focus.
    void focusLineControl(QWidget *control, Qt::FocusReason reason = Qt::OtherFocusReason);
    // The line controls that take the focus, in tab order, whether in view or not.
    std::vector<QWidget *> focusableLineControls() const;
    // Page Down / Page Up: the field a page of lines further, or the nearest usable one.
    void pageFrom(int column, bool down);
    void focusFirstField();
    bool usable(QWidget *w) const;
    void moveFrom(int column, bool backwards);
    void onNullToggled(int column);
    void onFieldEdited(int column);
    int columnOf(QObject *watched) const;
    std::vector<FieldInput> inputs() const;

    AppState &m_state;
    frmMasterA &m_browser;
    ObjectId m_table;
    int m_mode = 0;
    bool m_unsupported = false;
    bool m_withRowId = false;
    bool m_closing = false;
    bool m_showing = false;
    bool m_settingText = false;
    bool m_scrolling = false;
    DataRow m_fetched;
    QString m_rowCondition;
    std::vector<Line> m_lines;
    QWidget *m_lineArea = nullptr;
    QGridLayout *m_grid = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QLabel *lblHint[2];
    QPushButton *cmdExe, *cmdClear, *cmdInfo, *cmdOutput, *cmdEnd;
    clsStatusBar m_status;
};

} // namespace veld
