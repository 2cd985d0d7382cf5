#pragma once
// The main screen: the object browser opened after a successful connection.

#include "startup/AppState.h"

#include <QMainWindow>

namespace veld
{

class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(AppState &state, QWidget *parent = nullptr);

signals:
    // The screen closed: the login screen shows itself again.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppState &m_state;
};

} // namespace veld
