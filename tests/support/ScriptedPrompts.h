#pragma once
// Prompts for tests: given the prompts a test expects, in order, with their
// answers; records everything shown and every prompt nobody expected.

#include "util/Prompts.h"

#include <deque>

namespace veld::test
{

struct ShownPrompt {
    enum class Kind { Message, Input, File, Folder } kind = Kind::Message;
    PromptIcon icon = PromptIcon::Information;
    PromptButtons buttons = PromptButtons::Ok;
    QString title; // as the application would show it (application title when empty)
    QString text;
    std::optional<PromptAnswer> defaultButton; // as the caller named it
};

struct ExpectedPrompt {
    ShownPrompt::Kind kind = ShownPrompt::Kind::Message;
    std::optional<PromptIcon> icon;
    QString text; // compared whole unless `contains`
    bool contains = false;
    PromptAnswer answer = PromptAnswer::Ok;
    std::optional<QString> input; // for inputText; nullopt cancels
    QStringList files;            // for file dialogs; empty cancels
    QString folder;               // for folder dialogs
    // When set, the prompt must name this default button (a question whose Yes
    // destroys data must default to No).
    std::optional<PromptAnswer> defaultButton;
    // Answers as Enter does: the named default button, else the first button
    // (the toolkit's own default: Yes of Yes/No).
    bool pressEnter = false;
};

class ScriptedPrompts final : public Prompts
{
public:
    explicit ScriptedPrompts(QString applicationTitle = QStringLiteral("VELD for Oracle"));
    // Fails the running test (GoogleTest or Qt Test) when problems are left
    // that no call of problems() has seen: a prompt nobody expected, or an
    // expected one that never came.
    ~ScriptedPrompts() override;

    ScriptedPrompts &expectMessage(PromptIcon icon, const QString &text, PromptAnswer answer = PromptAnswer::Ok);
    ScriptedPrompts &expectMessageContaining(PromptIcon icon, const QString &part,
                                             PromptAnswer answer = PromptAnswer::Ok);
    // A Yes/No question whose Yes destroys data: it must default to No.
    ScriptedPrompts &expectDestructiveQuestion(const QString &text, PromptAnswer answer);
    // A Yes/No question the user answers with Enter.
    ScriptedPrompts &expectQuestionAnsweredByEnter(const QString &text);
    ScriptedPrompts &expectInput(const QString &prompt, std::optional<QString> answer);
    ScriptedPrompts &expectFileDialog(QStringList answer);
    ScriptedPrompts &expectFolder(QString answer);

    PromptAnswer message(PromptIcon icon, const QString &text, PromptButtons buttons, const QString &title = {},
                         std::optional<PromptAnswer> defaultButton = {}) override;
    std::optional<QString> inputText(const QString &prompt, const QString &initial, const QString &title = {}) override;
    QStringList fileDialog(const FileDialogRequest &request) override;
    QString chooseFolder(const QString &title, const QString &initialFolder) override;

    const std::vector<ShownPrompt> &shown() const { return m_shown; }
    std::vector<FileDialogRequest> fileRequests;
    // Mismatches and unexpected prompts, plus any expectation never reached.
    QStringList problems() const;

private:
    const ExpectedPrompt *next(const ShownPrompt &shown);
    QString m_title;
    std::deque<ExpectedPrompt> m_expected;
    std::vector<ShownPrompt> m_shown;
    QStringList m_problems;
    mutable QStringList m_seen; // what problems() last returned
    ExpectedPrompt m_current;
};

} // namespace veld::test
