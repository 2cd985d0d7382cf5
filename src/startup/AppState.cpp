/*
 * Builds the start-up paths from the program folder and reads the [Option] flags and folders into
 * the option globals. MakeStartupGlobals must have filled the state first, because the
 * one-argument LoadOptionFlags reads SettingsFilePath and every folder key falls back to
 * ProgramFolder.
 */
#include "startup/AppState.h"

#include "startup/SettingsFile.h"
#include "util/Paths.h"
#include "util/TextFile.h"

namespace veld
{

StartupGlobals MakeStartupGlobals(const QString &programFolderPath)
{
    StartupGlobals g;
    // The separator is ensured here so that the file names can be appended directly.
    g.ProgramFolder = paths::withTrailingSeparator(programFolderPath);
    g.SettingsFilePath = g.ProgramFolder + kSettingsFileName;
    g.DictionaryFilePath = g.ProgramFolder + kDictionaryFileName;
    g.ApplicationTitle = kApplicationTitle;
    return g;
}

void LoadOptionFlags(AppState &state)
{
    LoadOptionFlags(state, IniSnapshot(state.startup.SettingsFilePath));
}

void LoadOptionFlags(AppState &state, const IniSnapshot &settings)
{
    const QString &programFolder = state.startup.ProgramFolder;
    OptionGlobals &o = state.options;
    const QString section = QStringLiteral("Option");
    // A flag is on only for the exact upper-case text "TRUE"; "true", "1" or a missing key leave
    // it off.
    auto flagOnWhenTrue = [&](const char *key) {
        return settings.value(section, QLatin1String(key), QStringLiteral("FALSE")) == QLatin1String("TRUE");
    };
    o.NoMessages = flagOnWhenTrue("NOMSG");
    o.CommaNumbers = flagOnWhenTrue("COMMA");
    o.TraceOn = flagOnWhenTrue("TRACE");
    // SAVEP is off only when exactly "FALSE": an empty value turns it on.
    o.SavePositions =
        settings.value(section, QStringLiteral("SAVEP"), QStringLiteral("FALSE")) != QLatin1String("FALSE");
    // A missing key gives the program folder, and a value that F_ExistFolder rejects is replaced
    // by it as well; the settings file itself is not rewritten.
    auto folder = [&](const char *key) {
        QString value = settings.value(section, QLatin1String(key), programFolder);
        return F_ExistFolder(value) ? value : programFolder;
    };
    o.FileOutputFolder = folder("PATHA");
    o.BulkOutputFolder = folder("PATHB");
    o.TraceFolder = folder("PATHC");
    o.WhereFileFolder = folder("PATHD");
    // A value of only blanks trims to empty, which selects the usual library search.
    o.OciLibraryFolder = settings.value(section, QStringLiteral("OCI_LIB_DIR"), QString()).trimmed();
}

} // namespace veld
