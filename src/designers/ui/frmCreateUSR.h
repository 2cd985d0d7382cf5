#pragma once
// The user creation screen "ユーザ作成画面": CREATE USER with its options and,
// optionally, GRANT CONNECT.

#include "startup/AppState.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace veld
{

class frmCreateUSR : public QDialog
{
    Q_OBJECT
public:
    explicit frmCreateUSR(AppState &state, QWidget *parent = nullptr);

private:
    void create();
    void govern(QCheckBox *check, QWidget *box);

    AppState &m_state;
    QLineEdit *txtUserName, *txtPassword, *txtPassword2, *txtDefTbs, *txtTmpTbs, *txtProfile;
    QPlainTextEdit *txtQuota;
    QCheckBox *chkDefTbs, *chkTmpTbs, *chkUseQuota, *chkPassExp, *chkGrantCon;
    QLabel *lblSample;
    QPushButton *cmdCreate, *cmdExit;
};

} // namespace veld
