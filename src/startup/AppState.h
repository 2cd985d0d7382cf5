#pragma once
// The process-wide state of the system, owned by the composition root and
// passed by reference: start-up, option and connection globals and the
// database session.

#include "startup/DatabaseSession.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace veld
{

// Set once at start-up, never changed afterwards. Folders end with the separator.
struct StartupGlobals {
    QString ProgramFolder;
    QString SettingsFilePath;
    QString DictionaryFilePath;
    QString ApplicationTitle;
};

// Loaded by LoadOptionFlags, changed only by the options screen.
struct OptionGlobals {
    bool NoMessages = false;
    bool CommaNumbers = false;
    bool TraceOn = false;
    bool SavePositions = false;
    QString FileOutputFolder;
    QString BulkOutputFolder;
    QString TraceFolder;
    QString WhereFileFolder;
    // The Oracle client library's folder ([Option] OCI_LIB_DIR); empty: the
    // usual library search.
    QString OciLibraryFolder;
};

// Set by a successful login.
struct ConnectionGlobals {
    QString LoginUser;       // trimmed, upper-cased
    QString ConnectionLabel; // user, "@", host, as typed
    QString HistoryFilePath;
};

class Prompts;
class Clock;
class Clipboard;
class DesktopLauncher;
class CredentialStore;
class IniSnapshot;
struct TableDefinition;

// The desktop services, owned by the composition root (or a test).
struct Services {
    Prompts *prompts = nullptr;
    const Clock *clock = nullptr;
    Clipboard *clipboard = nullptr;
    DesktopLauncher *launcher = nullptr;
    SessionFactory *sessions = nullptr;
    CredentialStore *credentials = nullptr;
};

struct AppState {
    Services services;
    StartupGlobals startup;
    OptionGlobals options;
    ConnectionGlobals connection;
    DatabaseSession db;
    // The one current table definition (ddl/TableDefinition.h), made by the
    // first load and overwritten by every later one.
    std::shared_ptr<TableDefinition> tableDefinition;
    // The connection's SQL history (workbench/SqlHistory.h), most recent
    // first; loaded when the main screen starts.
    QStringList sqlHistory;
};

inline const QString kApplicationTitle = QStringLiteral("VELD for Oracle");
inline const QString kSettingsFileName = QStringLiteral("VELD_O.ini");
inline const QString kDictionaryFileName = QStringLiteral("VELD_O.dic");

// Fills the start-up globals from the program's folder as the system reports it.
StartupGlobals MakeStartupGlobals(const QString &programFolderPath);

// Reads the eight option keys of [Option] into the option globals; a folder
// that does not exist falls back to the program folder (the file is unchanged).
void LoadOptionFlags(AppState &state);
// The same from a snapshot of the settings file already read.
void LoadOptionFlags(AppState &state, const IniSnapshot &settings);

} // namespace veld
