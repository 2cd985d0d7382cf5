#pragma once
// The table alteration screen "テーブル定義変更": add and drop columns, drop
// constraints, or run a further ALTER TABLE clause; each change is its own
// statement.

#include "designers/TableAlter.h"
#include "designers/ui/TableDesignUi.h"
#include "startup/AppState.h"

#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;

namespace veld
{

class clsListViewEX;

class frmAlter : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmAlter(AppState &state, QWidget *parent = nullptr);
    ~frmAlter() override;

    // Loads the table's definition (without comments) and fills the lists.
    void S_ShowForm(const ObjectId &table);

    ColumnDialogFn columnDialog;
    DictionaryPickerFn dictionaryPicker;

    clsListViewEX &listView() { return *m_list; }
    std::vector<AlterRow> rows() const;

    void onAddColumn();
    void onFromDictionary();
    void onChangeColumn();
    void onToggleDrop();
    void onApply();
    void onDropConstraint();
    void onTemplate(const QString &label);
    void onRunSql();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    void fillConstraints();
    void addRow(const QString &result);
    void setRows(const std::vector<AlterRow> &rows);
    bool execute(const QString &sql);

    AppState &m_state;
    ObjectId m_table;
    clsListViewEX *m_list;
    QComboBox *cboMode;
    QStackedWidget *m_frames;
    QListWidget *lstConst;
    QCheckBox *chkCascade;
    QLabel *lblOther;
    QPlainTextEdit *txtSQL;
};

} // namespace veld
