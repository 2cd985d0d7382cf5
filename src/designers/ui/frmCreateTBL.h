#pragma once
// The table designer "テーブル作成画面": page 1 the table name and the column
// list, page 2 the primary key and further clauses; the CREATE TABLE statement
// is run or shown.

#include "designers/TableDesign.h"
#include "designers/ui/TableDesignUi.h"
#include "startup/AppState.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace veld
{

class clsListViewEX;

class frmCreateTBL : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmCreateTBL(AppState &state, QWidget *parent = nullptr);
    ~frmCreateTBL() override;

    // Fills the column list with every column of an existing table, each type
    // as the catalogue writes it (TableCloneRows). False when no column was
    // read (a database error has been shown).
    bool S_TableClone(const ObjectId &table);

    ColumnDialogFn columnDialog;
    DictionaryPickerFn dictionaryPicker;
    // Called after a successful creation: the main screen refreshes its table list.
    std::function<void()> refreshList;

    clsListViewEX &listView() { return *m_list; }
    // The design as the controls hold it.
    TableDesign design() const;
    bool onPageTwo() const;

    void onNewColumn();
    void onChangeColumn();
    void onDeleteColumn();
    void onFromDictionary();
    void onToDictionary();
    void onMoveColumn(int step);
    void onNext();
    void onBack();
    void onKeyAdd();
    void onKeyRemove();
    void onKeyMove(int step);
    void onTemplate(const QString &label);
    void onCreate();
    void onShowSql();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPageOne(QWidget *page);
    void buildPageTwo(QWidget *page);
    void buildMenus();
    void showPage(int page);
    void onPrimaryKeyToggled(bool on);
    // The statement, or "" after a refusal.
    QString buildStatement();
    void addAttributes(const QString &result);

    AppState &m_state;
    clsListViewEX *m_list;
    QStackedWidget *m_pages;
    QLineEdit *txtTableName;
    QCheckBox *chkPK;
    QLabel *lblPK;
    QLineEdit *txtPK;
    QComboBox *cboPK;
    QListWidget *lstPK;
    QPushButton *cmdPK[4];
    QPlainTextEdit *txtAddWhere;
    QPushButton *cmdCreate;
    QPushButton *cmdShowSql;
    QMenu *mnuColumn;
    QMenu *mnuKey;
    QAction *mnuNext;
    QAction *mnuBack;
    QAction *mnuCreate;
    QAction *mnuShowSql;
};

} // namespace veld
