#pragma once
// The column dictionary editor "カラム辞書編集画面面": change, delete, sort and
// save the entries of the dictionary file. Changes stay in the list until saved.

#include "designers/ui/TableDesignUi.h"
#include "startup/AppState.h"

#include <QMainWindow>

class QAction;
class QMenu;

namespace veld
{

class clsListViewEX;

class frmDicMst : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmDicMst(AppState &state, QWidget *parent = nullptr);
    ~frmDicMst() override;

    // Loads the file into the list and selects the first row.
    void load();
    clsListViewEX &listView() { return *m_list; }
    ColumnDialogFn columnDialog;

    void onSave();
    void onChange();
    void onDelete();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppState &m_state;
    clsListViewEX *m_list;
    QMenu *mnuEdit;
};

} // namespace veld
