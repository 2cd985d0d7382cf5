/*
 * Starts the program. It installs the Japanese translations and refuses a second running copy with
 * a warning and exit code 1. Otherwise it builds the composition root in the program's folder,
 * shows the login screen and runs the Qt event loop until the application quits.
 */
#include "app/AppRoot.h"
#include "startup/SingleInstance.h"
#include "util/ui/QtPrompts.h"
#include "util/ui/QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    veld::InstallQtJapanese(app);
    const QString programFolder = QCoreApplication::applicationDirPath();

    veld::SingleInstance instance(programFolder, QDir::tempPath());
    if (!instance.claim()) {
        veld::QtPrompts(veld::kApplicationTitle).warning(QStringLiteral("二重起動はできません。"));
        return 1;
    }

    veld::AppRoot root(programFolder);
    root.showLogin();
    // For smoke runs: VELD_QUIT_AFTER_MS ends the program after that many milliseconds.
    if (qEnvironmentVariableIsSet("VELD_QUIT_AFTER_MS"))
        QTimer::singleShot(qEnvironmentVariableIntValue("VELD_QUIT_AFTER_MS"), &app, &QApplication::quit);
    return app.exec();
}
