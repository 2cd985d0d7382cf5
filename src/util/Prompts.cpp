/*
 * Builds the convenience prompts on the one abstract message call, and turns the file and folder
 * dialogs into the single-string results older callers expect. SystemClock reads the local time.
 */
#include "util/Prompts.h"

#include "util/Paths.h"

#include <QDateTime>
#include <QFileInfo>

namespace veld
{

void Prompts::information(const QString &text, const QString &title)
{
    message(PromptIcon::Information, text, PromptButtons::Ok, title);
}

void Prompts::warning(const QString &text, const QString &title)
{
    message(PromptIcon::Warning, text, PromptButtons::Ok, title);
}

bool Prompts::question(const QString &text, const QString &title)
{
    return message(PromptIcon::Question, text, PromptButtons::YesNo, title) == PromptAnswer::Yes;
}

bool Prompts::destructiveQuestion(const QString &text, const QString &title)
{
    return message(PromptIcon::Question, text, PromptButtons::YesNo, title, PromptAnswer::No) == PromptAnswer::Yes;
}

QString F_GetFileDialog(Prompts &prompts, bool open, const FileFilter &filter, const QString &initialFolder,
                        const QString &title, const QString &defaultExtension, bool multiSelect)
{
    // multiSelect is forced off for save dialogs, because only an open dialog may return several
    // paths.
    FileDialogRequest request{open, filter, initialFolder, title, defaultExtension, open && multiSelect};
    QStringList chosen = prompts.fileDialog(request);
    if (chosen.isEmpty())
        return {};
    if (chosen.size() == 1)
        return chosen.front().trimmed();
    // With several files, the folder is taken from the first path and a NUL goes before every
    // name. For example, "/d/a.txt" and "/d/b.txt" give "/d", NUL, "a.txt", NUL, "b.txt".
    QString joined = QFileInfo(chosen.front()).absolutePath();
    for (const QString &path : chosen) {
        joined.append(QChar(0));
        joined.append(QFileInfo(path).fileName());
    }
    return joined;
}

QString F_GetFolder(Prompts &prompts, const QString &title, const QString &initialFolder)
{
    return prompts.chooseFolder(title, initialFolder);
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace veld
