/*
 * Builds the application's services and a session factory chain in which the Oracle factory wraps
 * the embedded engine factory, then reads the settings and shows the login screen. The state's
 * service table holds raw pointers to the objects AppRoot owns, so those objects live as long as
 * AppRoot does. When the login emits connected, a fresh main screen replaces any earlier one and
 * the login is hidden. When the main screen emits closed, the login is shown again.
 */
#include "app/AppRoot.h"

#include "browser/ui/frmMain.h"
#include "engine/EngineSessionFactory.h"
#include "oracle/OracleSessionFactory.h"
#include "startup/LoginModel.h"
#include "startup/SettingsFile.h"
#include "startup/ui/KeychainCredentialStore.h"
#include "startup/ui/frmLogin.h"
#include "startup/ui/frmOption.h"
#include "util/ui/QtPrompts.h"

namespace veld
{

AppRoot::AppRoot(const QString &programFolder)
{
    m_state.startup = MakeStartupGlobals(programFolder);
    m_prompts = std::make_unique<QtPrompts>(m_state.startup.ApplicationTitle);
    m_clock = std::make_unique<SystemClock>();
    m_clipboard = std::make_unique<QtClipboard>();
    m_launcher = std::make_unique<QtDesktopLauncher>();
    // The lambda reads OciLibraryFolder from m_state each time it is called, so a folder changed
    // later in the options dialog is the one that is used.
    m_sessions =
        oracle::makeSessionFactory(engine::makeSessionFactory(m_state.startup.ProgramFolder, {.clock = m_clock.get()}),
                                   [this] { return m_state.options.OciLibraryFolder; });
    m_credentials = std::make_unique<KeychainCredentialStore>(m_state.startup.ApplicationTitle);
    m_state.services = {m_prompts.get(),  m_clock.get(),    m_clipboard.get(),
                        m_launcher.get(), m_sessions.get(), m_credentials.get()};
    WriteFirstStartProfile(m_state);
    // The settings file is read once at start-up, for the options and the login screen.
    const IniSnapshot settings(m_state.startup.SettingsFilePath);
    LoadOptionFlags(m_state, settings);

    m_login = std::make_unique<frmLogin>(m_state, nullptr, &settings);
    connect(m_login.get(), &frmLogin::connected, this, &AppRoot::openMainScreen);
    connect(m_login.get(), &frmLogin::optionsRequested, this, [this] { openOptions(m_login.get()); });
    EndProgramWithLoginScreen(*m_login);
}

// Both screens are destroyed before the database handles held in m_state are released.
AppRoot::~AppRoot()
{
    delete m_main.data();
    m_login.reset();
    m_state.db.releaseAll();
}

void AppRoot::showLogin()
{
    m_login->show();
}

void AppRoot::openMainScreen()
{
    // Any earlier main screen is deleted first, so there is only one main screen at a time.
    delete m_main.data();
    m_main = new frmMain(m_state);
    connect(m_main.data(), &frmMain::closed, m_login.get(), &QWidget::show);
    m_main->show();
    m_login->hide();
}

void AppRoot::openOptions(QWidget *owner)
{
    frmOption dialog(m_state, owner);
    dialog.exec();
}

} // namespace veld
