#pragma once

#include "util/Prompts.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace veld
{

// The filter text of a file dialog: "description (patterns)" pairs joined by ";;".
QString FileFilterText(const FileFilter &filter);

// The program's window that was activated last, other than the prompts' own
// boxes and dialogs; watched on the application's events.
class LastActiveWindow final : public QObject
{
public:
    LastActiveWindow();
    QWidget *window() const { return m_window; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};

// Message boxes and dialogs of Qt Widgets, each owned by the screen the user is
// in: the modal screen running, else the active window, else the program's
// window that was active last. A box is never a window of its own, so closing
// it never leaves the program without a window.
class QtPrompts final : public Prompts
{
public:
    explicit QtPrompts(QString applicationTitle);

    PromptAnswer message(PromptIcon icon, const QString &text, PromptButtons buttons, const QString &title = {},
                         std::optional<PromptAnswer> defaultButton = {}) override;
    std::optional<QString> inputText(const QString &prompt, const QString &initial, const QString &title = {}) override;
    QStringList fileDialog(const FileDialogRequest &request) override;
    QString chooseFolder(const QString &title, const QString &initialFolder) override;

    QWidget *owner() const;

private:
    QString titleOr(const QString &title) const { return title.isEmpty() ? m_title : title; }
    QString m_title;
    LastActiveWindow m_lastActive;
};

class QtClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override;
    QString text() const override;
};

class QtDesktopLauncher final : public DesktopLauncher
{
public:
    bool openFile(const QString &path) override;
};

} // namespace veld
