#pragma once
// The main screen: the object browser opened after a successful connection,
// and the hub from which every other screen opens.

#include "browser/CatalogueLists.h"
#include "browser/CatalogueStatements.h"
#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace veld
{

class clsListViewEX;

class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(AppState &state, QWidget *parent = nullptr);
    ~frmMain() override;

    // Applies the kind selection again when `position` is the kind shown.
    void S_RefreshList(int position);
    void RefreshObjectList();
    int kindPosition() const;
    OwnerSelection ownerSelection() const;
    // The selected row's object name ("" without one).
    QString selectedObjectName() const;
    // The selected row's object exactly as the catalogue names it (empty
    // without a selection): what every screen opened on it acts on.
    ObjectId selectedObject() const;
    clsListViewEX &listView() { return *m_list; }

signals:
    // The screen closed: the login screen shows itself again.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildControls();
    void applyKindSelection();
    void onUserChanged();
    QStringList selectedRow() const;
    int selectedIndex() const;
    // What the selected row stands for; an empty one without a selection.
    ListedObject selectedListed() const;
    bool requireSelection();
    void notAvailable(const QString &screen);
    void showText(const QString &title, const QString &text);

    void onOpen();
    void onTruncate();
    void onDrop();
    void onAlter();
    void onCreateSql();
    void onCompile();
    void onRename();
    void onFind();
    void onCopyName();
    void onListFile();
    void onOther(int index);
    void onClone();
    void onSubForm(int index);

    AppState &m_state;
    // One per row of the list, indexed by the tag each row was added with.
    std::vector<ListedObject> m_objects;
    clsListViewEX *m_list;
    QComboBox *cboKind, *cboUser;
    QCheckBox *chkSysTBL;
    QLabel *lblObjectNum;
    QFrame *picLV;
    QPushButton *cmdExit, *cmdSave, *cmdFind, *cmdTableClone;
    QPushButton *cmdSubForm[7];
    QPushButton *cmdTableExe[5];
    QPushButton *cmdTableOther[3];
    QMenu *mnuTable;
    QAction *mnuFileSave, *mnuFileFind, *mnuFileExit, *mnuTableCopy, *mnuTableRename, *mnuCompile, *mnuTableClone;
    QAction *mnuFileSubForm[7];
    QAction *mnuTableExe[5];
    QAction *mnuTableOther[3];
    bool m_loading = true;
};

} // namespace veld
