#pragma once
// "一括ファイル出力": design documents or CREATE scripts of many objects of
// one kind and owner, into one file or one file per object.

#include "browser/CatalogueLists.h"
#include "controls/clsPrgBar.h"
#include "startup/AppState.h"

#include <QDialog>
#include <QProgressBar>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace veld
{

class frmBulkOutput : public QDialog
{
    Q_OBJECT
public:
    explicit frmBulkOutput(AppState &state, QWidget *parent = nullptr);
    // Fills the owner list (selecting the login user) and so the object list.
    void prepare();
    bool isRunning() const { return m_running; }

protected:
    void reject() override;

private:
    void refill();
    void onKind();
    void onFile();
    void onGetPath();
    void onExe();
    void setRunning(bool running);

    AppState &m_state;
    ObjectList m_list;
    int m_outputKind = 0;
    QString m_confirmedPath; // a file the save dialog already agreed to replace
    bool m_running = false;
    clsPrgBar m_progress;

    QComboBox *cboUser, *cboKind, *cboFile, *cboEncoding;
    QListWidget *lstObject;
    QPushButton *cmdSelect[2];
    QCheckBox *chkNoSchema, *chkSepFile;
    QGroupBox *fraPath;
    QLineEdit *txtPath;
    QPushButton *cmdGetPath, *cmdExe, *cmdStop, *cmdExit;
};

} // namespace veld
