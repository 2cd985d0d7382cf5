#pragma once
// The login screen: thirty saved connection profiles and the connect button.

#include "startup/LoginModel.h"

#include <QMainWindow>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace veld
{

class frmLogin : public QMainWindow
{
    Q_OBJECT
public:
    // `settings`, when given, is the settings file as start-up already read it.
    explicit frmLogin(AppState &state, QWidget *parent = nullptr, const IniSnapshot *settings = nullptr);

    // Fills the list and selects entry `index`, showing it in the fields.
    void S_FillList(int index = 0);
    int selectedIndex() const;
    LoginModel &model() { return m_model; }

signals:
    // A database was opened: the owner shows a new main screen and hides this one.
    void connected();
    void optionsRequested();
    // The login screen closed: the program ends.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Enter connects, as the default button of a dialog does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillList(int index, const IniSnapshot &settings);
    // Shows the entry's fields. Reading a saved password may wait on the
    // credential store; a selection made meanwhile is shown when it returns,
    // so the fields always belong to the selected entry.
    void showEntry(int index, const IniSnapshot *settings = nullptr);
    LoginFields fields() const;
    void focusField(LoginField field);
    void onSave();
    void onDelete();
    void onCopy();
    void onPaste();
    void onMove(bool up);
    void onConnect();

    AppState &m_state;
    LoginModel m_model;
    QListWidget *lstLogin;
    QGroupBox *fraLogin;
    QLineEdit *txtName, *txtUser, *txtPass, *txtHost;
    QCheckBox *chkSavePass, *chkShowPass;
    QPushButton *cmdSave, *cmdOK, *cmdUp, *cmdDown, *cmdCopy, *cmdPaste, *cmdDelete;
    QMenu *mnuPopup;
    int m_wantedEntry = 0;
    bool m_showingEntry = false;
};

// The program ends when the login screen closes (it is the first window and
// the last), never because its last visible window closed: a message box over
// a screen whose main screen is hidden may be that window for a moment.
void EndProgramWithLoginScreen(frmLogin &login);

} // namespace veld
