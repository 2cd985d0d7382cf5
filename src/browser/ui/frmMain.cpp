#include "browser/ui/frmMain.h"

#include "startup/ui/WindowPlacementUi.h"

#include <QCloseEvent>

namespace veld
{

frmMain::frmMain(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("メイン画面　　") + state.connection.ConnectionLabel);
    resize(588, 398);
    RestoreWindowPlacement(*this, kMainWindow, state.options.SavePositions, state.startup.SettingsFilePath);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    StoreWindowPlacement(*this, kMainWindow, m_state.options.SavePositions, m_state.startup.SettingsFilePath);
    QMainWindow::closeEvent(event);
    emit closed();
}

} // namespace veld
