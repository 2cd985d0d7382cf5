#pragma once

#include "util/Prompts.h"

class QWidget;

namespace veld
{

// Message boxes and dialogs of Qt Widgets, parented to the active window.
class QtPrompts final : public Prompts
{
public:
    explicit QtPrompts(QString applicationTitle);

    PromptAnswer message(PromptIcon icon, const QString &text, PromptButtons buttons, const QString &title = {},
                         std::optional<PromptAnswer> defaultButton = {}) override;
    std::optional<QString> inputText(const QString &prompt, const QString &initial, const QString &title = {}) override;
    QStringList fileDialog(const FileDialogRequest &request) override;
    QString chooseFolder(const QString &title, const QString &initialFolder) override;

private:
    QString titleOr(const QString &title) const { return title.isEmpty() ? m_title : title; }
    QString m_title;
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
