/*
 * Scripts the answers to an application's prompts in tests. Each prompt the code under test shows,
 * through message, inputText, fileDialog or chooseFolder, is recorded and matched by next()
 * against the front of a queue that the expect* calls fill in order. A match hands back that
 * expectation's answer. A missing or mismatched one is logged as a problem and gets a cancelling
 * answer. problems() adds every expectation still queued and remembers what it returned, so the
 * destructor fails the running test only when there are problems that no caller has looked at.
 */
#include "support/ScriptedPrompts.h"

#include "support/Requirements.h"

namespace veld::test
{

ScriptedPrompts::ScriptedPrompts(QString applicationTitle) : m_title(std::move(applicationTitle)) {}

ScriptedPrompts::~ScriptedPrompts()
{
    // m_seen is copied before problems() runs, because problems() overwrites it; comparing against
    // the copy tells whether the test already read exactly these problems.
    const QStringList seen = m_seen;
    const QStringList left = problems();
    if (left.isEmpty() || left == seen)
        return;
    failRunningTest("prompts left unchecked:\n" + left.join(u'\n').toUtf8());
}

ScriptedPrompts &ScriptedPrompts::expectMessage(PromptIcon icon, const QString &text, PromptAnswer answer)
{
    ExpectedPrompt e;
    e.icon = icon;
    e.text = text;
    e.answer = answer;
    m_expected.push_back(e);
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectMessageContaining(PromptIcon icon, const QString &part, PromptAnswer answer)
{
    expectMessage(icon, part, answer);
    // Builds on expectMessage and then marks the entry just pushed, so the shown text only has to
    // contain part.
    m_expected.back().contains = true;
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectDestructiveQuestion(const QString &text, PromptAnswer answer)
{
    expectMessage(PromptIcon::Question, text, answer);
    m_expected.back().defaultButton = PromptAnswer::No;
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectQuestionAnsweredByEnter(const QString &text)
{
    expectMessage(PromptIcon::Question, text);
    m_expected.back().pressEnter = true;
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectInput(const QString &prompt, std::optional<QString> answer)
{
    ExpectedPrompt e;
    e.kind = ShownPrompt::Kind::Input;
    e.text = prompt;
    e.input = std::move(answer);
    m_expected.push_back(e);
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectFileDialog(QStringList answer)
{
    ExpectedPrompt e;
    e.kind = ShownPrompt::Kind::File;
    e.files = std::move(answer);
    m_expected.push_back(e);
    return *this;
}

ScriptedPrompts &ScriptedPrompts::expectFolder(QString answer)
{
    ExpectedPrompt e;
    e.kind = ShownPrompt::Kind::Folder;
    e.folder = std::move(answer);
    m_expected.push_back(e);
    return *this;
}

const ExpectedPrompt *ScriptedPrompts::next(const ShownPrompt &shown)
{
    m_shown.push_back(shown);
    if (m_expected.empty()) {
        m_problems << QStringLiteral("unexpected prompt: %1").arg(shown.text);
        return nullptr;
    }
    // The front expectation is consumed even when it does not match, so one wrong prompt is
    // reported once and the later prompts are still compared in order. The returned pointer is to
    // this copy and holds only until the next prompt.
    m_current = m_expected.front();
    m_expected.pop_front();
    // File and folder prompts are matched on kind alone, since their text is only the dialog
    // title.
    bool textOk = shown.kind == ShownPrompt::Kind::File || shown.kind == ShownPrompt::Kind::Folder ||
                  (m_current.contains ? shown.text.contains(m_current.text) : shown.text == m_current.text);
    // An unset icon, as in input, file and folder expectations, accepts any icon.
    if (m_current.kind != shown.kind || !textOk || (m_current.icon && *m_current.icon != shown.icon)) {
        m_problems << QStringLiteral("expected prompt \"%1\", shown \"%2\"").arg(m_current.text, shown.text);
        return nullptr;
    }
    // Checked only when the expectation names a default; a prompt that names no default then fails
    // too.
    if (m_current.defaultButton && m_current.defaultButton != shown.defaultButton) {
        m_problems << QStringLiteral("prompt \"%1\" does not name the expected default button").arg(shown.text);
        return nullptr;
    }
    return &m_current;
}

PromptAnswer ScriptedPrompts::message(PromptIcon icon, const QString &text, PromptButtons buttons, const QString &title,
                                      std::optional<PromptAnswer> defaultButton)
{
    // Any question that warns it cannot be undone must default to No, whether
    // or not its test asked for the check.
    if (text.contains(QStringLiteral("元には戻せません")) && defaultButton != PromptAnswer::No)
        m_problems << QStringLiteral("destructive question defaults to Yes: %1").arg(text);
    const ExpectedPrompt *e =
        next({ShownPrompt::Kind::Message, icon, buttons, title.isEmpty() ? m_title : title, text, defaultButton});
    // With no usable expectation the answer is Ok for an Ok-only box and Cancel otherwise, so a
    // Yes/No question gets Cancel.
    if (!e)
        return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
    // Enter picks the default the caller named; without one, it picks Ok for Ok and OkCancel boxes
    // and Yes for the rest.
    if (e->pressEnter) {
        if (defaultButton)
            return *defaultButton;
        return buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel ? PromptAnswer::Ok
                                                                                  : PromptAnswer::Yes;
    }
    return e->answer;
}

std::optional<QString> ScriptedPrompts::inputText(const QString &prompt, const QString &, const QString &title)
{
    const ExpectedPrompt *e = next({ShownPrompt::Kind::Input, PromptIcon::Question, PromptButtons::OkCancel,
                                    title.isEmpty() ? m_title : title, prompt, std::nullopt});
    return e ? e->input : std::nullopt;
}

QStringList ScriptedPrompts::fileDialog(const FileDialogRequest &request)
{
    // Kept before matching, so even an unexpected dialog's request can be inspected.
    fileRequests.push_back(request);
    const ExpectedPrompt *e = next({ShownPrompt::Kind::File, PromptIcon::Question, PromptButtons::OkCancel,
                                    request.title.isEmpty() ? m_title : request.title, request.title, std::nullopt});
    return e ? e->files : QStringList();
}

QString ScriptedPrompts::chooseFolder(const QString &title, const QString &)
{
    const ExpectedPrompt *e = next({ShownPrompt::Kind::Folder, PromptIcon::Question, PromptButtons::OkCancel,
                                    title.isEmpty() ? m_title : title, title, std::nullopt});
    return e ? e->folder : QString();
}

QStringList ScriptedPrompts::problems() const
{
    QStringList all = m_problems;
    for (const ExpectedPrompt &e : m_expected)
        all << QStringLiteral("expected prompt never shown: %1").arg(e.text);
    // Remembered so the destructor can tell these problems were already seen.
    m_seen = all;
    return all;
}

} // namespace veld::test
