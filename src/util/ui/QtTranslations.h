#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in Japanese:
// the program speaks Japanese only, so they are loaded whatever the system's
// language is.

class QCoreApplication;

namespace veld
{

// Installs Qt's Japanese translations (qtbase_ja from Qt's translations
// folder) into `app`; false when they are not installed, in which case Qt's
// texts stay English.
bool InstallQtJapanese(QCoreApplication &app);

} // namespace veld
