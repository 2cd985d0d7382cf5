#include "startup/OptionsModel.h"

#include "startup/SettingsFile.h"
#include "util/Paths.h"
#include "util/Prompts.h"
#include "util/TextFile.h"

namespace veld
{

OptionsModel::OptionsModel(AppState &state) : m_state(state) {}

OptionValues OptionsModel::current() const
{
    const OptionGlobals &o = m_state.options;
    return {o.NoMessages,
            o.CommaNumbers,
            o.TraceOn,
            o.SavePositions,
            {o.FileOutputFolder, o.BulkOutputFolder, o.TraceFolder, o.WhereFileFolder},
            o.OciLibraryFolder};
}

std::optional<QString> OptionsModel::chooseFolder(int)
{
    QString folder = F_GetFolder(*m_state.services.prompts, QStringLiteral("フォルダを選択してください"), QString());
    if (folder.isEmpty() || !F_ExistFolder(folder))
        return std::nullopt;
    return folder;
}

int OptionsModel::save(OptionValues &values)
{
    Prompts &prompts = *m_state.services.prompts;
    for (int i = 0; i < 4; ++i) {
        if (values.folders[i].trimmed().isEmpty()) {
            prompts.warning(QStringLiteral("パスを正しく入力して下さい！"));
            return i;
        }
        if (!F_ExistFolder(values.folders[i])) {
            prompts.warning(QStringLiteral("入力されたパスは存在しません！"));
            return i;
        }
    }
    values.ociLibraryFolder = values.ociLibraryFolder.trimmed();
    if (!values.ociLibraryFolder.isEmpty() && !F_ExistFolder(values.ociLibraryFolder)) {
        prompts.warning(QStringLiteral("入力されたパスは存在しません！"));
        return 4;
    }
    for (QString &f : values.folders)
        f = paths::withTrailingSeparator(f);

    OptionGlobals &o = m_state.options;
    const QString &file = m_state.startup.SettingsFilePath;
    const QString section = QStringLiteral("Option");
    auto flag = [&](const char *key, bool on, bool &global) {
        global = on;
        WriteIniValue(section, QLatin1String(key), on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), file);
    };
    flag("NOMSG", values.noMessages, o.NoMessages);
    flag("COMMA", values.commaNumbers, o.CommaNumbers);
    flag("TRACE", values.traceOn, o.TraceOn);
    flag("SAVEP", values.savePositions, o.SavePositions);
    QString *globals[] = {&o.FileOutputFolder, &o.BulkOutputFolder, &o.TraceFolder, &o.WhereFileFolder};
    const char *keys[] = {"PATHA", "PATHB", "PATHC", "PATHD"};
    for (int i = 0; i < 4; ++i) {
        *globals[i] = values.folders[i];
        WriteIniValue(section, QLatin1String(keys[i]), values.folders[i], file);
    }
    o.OciLibraryFolder = values.ociLibraryFolder;
    WriteIniValue(section, QStringLiteral("OCI_LIB_DIR"), values.ociLibraryFolder, file);
    return -1;
}

} // namespace veld
