#pragma once
// The data browser: the rows of one table or view under a typed condition, and
// the opener of the record editor on them.

#include "data/RowStatements.h"
#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace veld
{

class clsListViewEX;
class frmMasterB;

class frmMasterA : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMasterA(AppState &state, QWidget *parent = nullptr);
    ~frmMasterA() override;

    // Loads the definition of `table` (the current TableDefinition, with
    // IsTable as given) and prepares the screen; false when the load failed
    // and the screen must not be shown.
    bool S_LoadForm(const ObjectId &table, bool isTable);
    // Modes 1 to 4 usable only while the list has rows.
    void S_LockModeButton();
    // Changes the record editor made.
    void S_EditDataADD(const DataRow &row);
    void S_EditDataUPD(const DataRow &row);
    void S_EditDataDEL();

    void search();
    // Opens the record editor in mode 0 to 4 on the selected row.
    void openEditor(int mode);
    clsListViewEX &listView() { return *m_list; }
    frmMasterB *editor() const { return m_editor; }
    QString conditionFilePath() const { return m_conditionFile; }
    // The column information screen for the browser's table, its defaults read.
    void showColumnInfo(QWidget *parent);
    // The row the list shows at `index`, as it was read.
    DataRow rowAt(int index) const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void prepareConditionFile();
    void setupList();
    qint64 countRows(const QString &countQuery);
    void loadRows(const QString &rowQuery);
    int appendRow(const DataRow &row);
    void showPosition();
    void onConditionChanged();
    void onPaste(int box, int index);
    void onClearList();
    void onSaveCondition();
    void onLoadCondition();
    void onColumnClick(int column);
    void onCopyRow();
    void onOptions();
    bool requireRow(const QString &noSelectionMessage);

    AppState &m_state;
    ObjectId m_table;
    QString m_conditionFile;
    bool m_unsupported = false;
    bool m_withRowId = false;
    QHash<qint64, DataRow> m_rows; // by the list row's tag
    qint64 m_nextTag = 0;
    frmMasterB *m_editor = nullptr; // owned; made on first use

    clsListViewEX *m_list = nullptr;
    QLabel *lblSelect, *lblWhere, *lblDisp, *lblMatched;
    QPlainTextEdit *txtSQL;
    QCheckBox *chkOrderBy;
    QComboBox *cboPaste[2];
    QPushButton *cmdSearchA[2], *cmdSearchB[3], *cmdMode[5], *cmdOtherA[4], *cmdEnd;
    QFrame *picLV;
    QMenu *mnuMode;
    QAction *mnuSearchA[2], *mnuSearchB[3], *mnuModeA[5], *mnuOtherA[4], *mnuOption, *mnuFileExit;
};

// Opens the data browser on `table` with the main screen hidden until the
// browser closes; nothing opens when the definition cannot be loaded.
frmMasterA *OpenDataBrowser(AppState &state, QWidget *mainScreen, const ObjectId &table, bool isTable);

} // namespace veld
