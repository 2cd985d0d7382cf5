#include "startup/AppState.h"

#include "startup/SettingsFile.h"
#include "util/Paths.h"
#include "util/TextFile.h"

namespace veld
{

StartupGlobals MakeStartupGlobals(const QString &programFolderPath)
{
    StartupGlobals g;
    g.ProgramFolder = paths::withTrailingSeparator(programFolderPath);
    g.SettingsFilePath = g.ProgramFolder + kSettingsFileName;
    g.DictionaryFilePath = g.ProgramFolder + kDictionaryFileName;
    g.ApplicationTitle = kApplicationTitle;
    return g;
}

void LoadOptionFlags(AppState &state)
{
    const QString &file = state.startup.SettingsFilePath;
    const QString &programFolder = state.startup.ProgramFolder;
    OptionGlobals &o = state.options;
    const QString section = QStringLiteral("Option");
    auto flagOnWhenTrue = [&](const char *key) {
        return ReadIniValue(section, QLatin1String(key), QStringLiteral("FALSE"), file) == QLatin1String("TRUE");
    };
    o.NoMessages = flagOnWhenTrue("NOMSG");
    o.CommaNumbers = flagOnWhenTrue("COMMA");
    o.TraceOn = flagOnWhenTrue("TRACE");
    // SAVEP is off only when exactly "FALSE": an empty value turns it on.
    o.SavePositions =
        ReadIniValue(section, QStringLiteral("SAVEP"), QStringLiteral("FALSE"), file) != QLatin1String("FALSE");
    auto folder = [&](const char *key) {
        QString value = ReadIniValue(section, QLatin1String(key), programFolder, file);
        return F_ExistFolder(value) ? value : programFolder;
    };
    o.FileOutputFolder = folder("PATHA");
    o.BulkOutputFolder = folder("PATHB");
    o.TraceFolder = folder("PATHC");
    o.WhereFileFolder = folder("PATHD");
    o.OciLibraryFolder = ReadIniValue(section, QStringLiteral("OCI_LIB_DIR"), QString(), file).trimmed();
}

} // namespace veld
