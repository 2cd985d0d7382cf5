#pragma once
// The SQL execution screen "SQL文実行画面": one statement typed or loaded, run,
// and its result shown as text and saved.

#include "startup/AppState.h"
#include "workbench/SqlRunner.h"
#include "workbench/ui/frmTextCopy.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace veld
{

class frmExeSQL : public QDialog
{
    Q_OBJECT
public:
    explicit frmExeSQL(AppState &state, QWidget *parent = nullptr);
    ~frmExeSQL() override;

    // The stored result's text ("" after a command or a failure).
    QString resultText() const;
    frmTextCopy *assistScreen() const { return m_assist; }

    void done(int result) override;

private:
    void buildControls();
    void run();
    void insertTemplate(int index);
    void convertSelection(int index);
    void openFile();
    void saveResult(bool csv);
    void showHistory();
    void showAssist();

    AppState &m_state;
    QueryResult m_result;
    bool m_hasResult = false;
    QPointer<frmTextCopy> m_assist;

    QLabel *lblSub[3];
    QComboBox *cboSQL, *cboText;
    QPushButton *cmdAssist;
    QCheckBox *chkColumn;
    QPlainTextEdit *txtSQL, *txtResult;
    QPushButton *cmdExe[8];
};

} // namespace veld
