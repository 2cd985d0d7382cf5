#pragma once
// The composition root: owns the application state and the desktop services,
// and wires the screens together.

#include "startup/AppState.h"
#include "util/Prompts.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace veld
{

class frmLogin;
class frmMain;

class AppRoot : public QObject
{
    Q_OBJECT
public:
    // `programFolder` is where the program, its settings and the sample database live.
    explicit AppRoot(const QString &programFolder);
    ~AppRoot() override;

    AppState &state() { return m_state; }
    void showLogin();

private:
    void openMainScreen();
    void openOptions(QWidget *owner);

    AppState m_state;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Clipboard> m_clipboard;
    std::unique_ptr<DesktopLauncher> m_launcher;
    std::unique_ptr<SessionFactory> m_sessions;
    std::unique_ptr<CredentialStore> m_credentials;
    std::unique_ptr<frmLogin> m_login;
    QPointer<frmMain> m_main;
};

} // namespace veld
