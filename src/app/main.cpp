#include "engine/EngineSessionFactory.h"
#include "startup/AppState.h"
#include "util/ui/QtPrompts.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    veld::AppState state;
    state.startup = veld::MakeStartupGlobals(QCoreApplication::applicationDirPath());
    veld::LoadOptionFlags(state);
    auto factory = veld::engine::makeSessionFactory(state.startup.ProgramFolder);

    QMainWindow window;
    window.setWindowTitle(state.startup.ApplicationTitle);
    window.resize(588, 398);
    window.show();
    // For smoke runs: VELD_QUIT_AFTER_MS ends the program after that many milliseconds.
    if (qEnvironmentVariableIsSet("VELD_QUIT_AFTER_MS"))
        QTimer::singleShot(qEnvironmentVariableIntValue("VELD_QUIT_AFTER_MS"), &app, &QApplication::quit);
    return app.exec();
}
