/*
 * Turns the options screen's values into one write of the settings file, and changes the option
 * globals only after that write succeeds. current() copies the globals into an OptionValues.
 * save() checks the four folders in box order, then the optional client-library folder. It then
 * gives each folder a trailing separator and writes all nine Option keys in one WriteIniValues
 * call. Only a successful write copies the values into m_state.options and back into the caller's
 * `values`. chooseFolder goes through the shared prompts service.
 */
#include "startup/OptionsModel.h"

#include "startup/SettingsFile.h"
#include "util/Cp932.h"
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

// The box index is not used: every box gets the same dialog. A cancelled dialog (empty text) or a
// folder that no longer exists gives nullopt, so the box keeps what it had.
std::optional<QString> OptionsModel::chooseFolder(int)
{
    QString folder = F_GetFolder(*m_state.services.prompts, QStringLiteral("フォルダを選択してください"), QString());
    if (folder.isEmpty() || !F_ExistFolder(folder))
        return std::nullopt;
    return folder;
}

QString OptionsModel::folderLabel(int index)
{
    // Only indexes 0 to 3 have a label; the array holds nothing else.
    static const QString labels[4] = {
        QStringLiteral("ファイル出力時のデフォルトパス"), QStringLiteral("一括ファイル出力時のデフォルトパス"),
        QStringLiteral("SQL文トレース用ファイルのパス"), QStringLiteral("WHEREファイルのパス")};
    return labels[index];
}

int OptionsModel::save(OptionValues &values)
{
    Prompts &prompts = *m_state.services.prompts;
    // The first box that fails ends the save, and its index is the box to focus. For example, a
    // blank PATHC returns 2 before PATHD is looked at.
    for (int i = 0; i < 4; ++i) {
        // Trimming is used only to spot a blank box; the existence check and the saved text use
        // the folder as typed.
        if (values.folders[i].trimmed().isEmpty()) {
            prompts.warning(QStringLiteral("パスを正しく入力して下さい！"));
            return i;
        }
        if (!F_ExistFolder(values.folders[i])) {
            prompts.warning(QStringLiteral("入力されたパスは存在しません！"));
            return i;
        }
        // The settings file is CP932: a folder it cannot name is refused here
        // rather than saved as something else.
        QByteArray encoded;
        cp932::EncodeFailure failure;
        if (!cp932::encode(values.folders[i], encoded, &failure)) {
            prompts.warning(
                folderLabel(i) +
                QStringLiteral("に、Shift_JIS(CP932)で表せない文字「%1」(%2)が含まれています。\n"
                               "設定は保存されませんでした。")
                    .arg(QString::fromUcs4(&failure.character, 1), cp932::describeCharacter(failure.character)));
            return i;
        }
    }
    // The client-library folder may stay empty, which saves an empty OCI_LIB_DIR; only a non-empty
    // folder must exist.
    const QString ociFolder = values.ociLibraryFolder.trimmed();
    if (!ociFolder.isEmpty() && !F_ExistFolder(ociFolder)) {
        prompts.warning(QStringLiteral("入力されたパスは存在しません！"));
        return kOciFolderBox;
    }
    // Separators are added to a copy so that `values` stays unchanged if the write below is
    // refused.
    std::array<QString, 4> folders = values.folders;
    for (QString &f : folders)
        f = paths::withTrailingSeparator(f);

    const QString section = QStringLiteral("Option");
    auto flag = [&](const char *key, bool on) -> IniEntry {
        return {section, QLatin1String(key), on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    };
    std::vector<IniEntry> entries = {flag("NOMSG", values.noMessages), flag("COMMA", values.commaNumbers),
                                     flag("TRACE", values.traceOn), flag("SAVEP", values.savePositions)};
    const char *keys[] = {"PATHA", "PATHB", "PATHC", "PATHD"};
    for (int i = 0; i < 4; ++i)
        entries.push_back({section, QLatin1String(keys[i]), folders[i]});
    entries.push_back({section, QStringLiteral("OCI_LIB_DIR"), ociFolder});
    // The flags, folders and client folder go in one call, so the file gets either all nine keys
    // or none.
    const QString error = WriteIniValues(m_state.startup.SettingsFilePath, entries);
    if (!error.isEmpty()) {
        prompts.warning(QStringLiteral("設定を保存できませんでした。\n") + m_state.startup.SettingsFilePath + u'\n' +
                        error);
        return kNotWritten;
    }

    // The globals change only here, after the file write succeeded, so memory and file never
    // disagree after a refusal.
    OptionGlobals &o = m_state.options;
    o.NoMessages = values.noMessages;
    o.CommaNumbers = values.commaNumbers;
    o.TraceOn = values.traceOn;
    o.SavePositions = values.savePositions;
    // The caller's folders get the separator-ended form actually saved, so the screen shows what
    // the file holds.
    values.folders = folders;
    o.FileOutputFolder = folders[0];
    o.BulkOutputFolder = folders[1];
    o.TraceFolder = folders[2];
    o.WhereFileFolder = folders[3];
    values.ociLibraryFolder = ociFolder;
    o.OciLibraryFolder = ociFolder;
    return kSaved;
}

} // namespace veld
