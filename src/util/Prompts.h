#pragma once
// The only way the system speaks to the user: message boxes, input prompts and
// the file and folder dialogs. The Qt implementation titles every box with the
// application title unless a caller names another; tests script the answers.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace veld
{

enum class PromptIcon { Information, Warning, Question, Critical };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// A file-type filter: (description, ";"-separated wildcards) pairs in the order
// shown; the first pair is selected when the dialog opens.
using FileFilter = std::vector<std::pair<QString, QString>>;

struct FileDialogRequest {
    bool open = true; // false: save
    FileFilter filter;
    QString initialFolder;
    QString title;
    QString defaultExtension; // without the dot; added to a name typed without one
    bool multiSelect = false; // open only
};

class Prompts
{
public:
    virtual ~Prompts() = default;

    // `title` empty means the application title. `defaultButton` is the answer
    // Enter gives; when it is No, Esc answers No as well. Without it the
    // toolkit's default (the first button) applies.
    virtual PromptAnswer message(PromptIcon icon, const QString &text, PromptButtons buttons, const QString &title = {},
                                 std::optional<PromptAnswer> defaultButton = {}) = 0;
    // The typed text, or nullopt when the user cancels.
    virtual std::optional<QString> inputText(const QString &prompt, const QString &initial,
                                             const QString &title = {}) = 0;
    // Chosen paths (several only with multiSelect); empty when cancelled. The
    // save dialog has already asked before overwriting.
    virtual QStringList fileDialog(const FileDialogRequest &request) = 0;
    // The chosen folder's path, or "" when cancelled.
    virtual QString chooseFolder(const QString &title, const QString &initialFolder) = 0;

    void information(const QString &text, const QString &title = {});
    void warning(const QString &text, const QString &title = {});
    // A Yes/No question; true for Yes.
    bool question(const QString &text, const QString &title = {});
    // A Yes/No question whose Yes destroys data: No is the default button, so
    // Enter and Esc both answer No. True only for an explicit Yes.
    bool destructiveQuestion(const QString &text, const QString &title = {});
};

// The file dialog in its classic result form: the chosen full path, "" on
// cancel; with several files chosen, the folder and the file names separated by
// NUL characters.
QString F_GetFileDialog(Prompts &prompts, bool open, const FileFilter &filter, const QString &initialFolder,
                        const QString &title, const QString &defaultExtension, bool multiSelect);

// The folder browser: the chosen folder's path, "" on cancel.
QString F_GetFolder(Prompts &prompts, const QString &title, const QString &initialFolder);

// Small desktop services behind interfaces, so that tests can stand in for them.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};

class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    // Opens the file in the desktop's default application; false on failure.
    virtual bool openFile(const QString &path) = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
};

} // namespace veld
