#pragma once
// The index designer "インデックス作成": a name, a table of any user, the
// ticked columns each ascending or descending, and UNIQUE.

#include "startup/AppState.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace veld
{

class frmCreateIDX : public QDialog
{
    Q_OBJECT
public:
    // `refreshList` is told the kind position of an object created.
    explicit frmCreateIDX(AppState &state, std::function<void(int)> refreshList = {}, QWidget *parent = nullptr);

private:
    void fillTables();
    void fillColumns();
    void toggleOrder();
    void build(bool run);

    AppState &m_state;
    std::function<void(int)> m_refreshList;
    QLineEdit *txtIdxName;
    QComboBox *cboUser, *cboTable;
    QListWidget *lstField;
    QCheckBox *chkUQ;
    QAction *mnuUnique;
    QPushButton *cmdOrder, *cmdCreate, *cmdShow, *cmdExit;
};

} // namespace veld
