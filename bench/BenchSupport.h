#pragma once
// What the benchmarks share: prompts that never open a dialog, and the best
// time of several runs.

#include "util/Prompts.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace veld::bench
{

// Prints a message's text to stderr, where a benchmark's figures (stdout) do
// not take it in.
inline void PrintMessage(PromptIcon, const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Answers every message with `answer` after handing it to `show`, counts the
// warnings, and cancels every input and file or folder dialog.
class BenchPrompts final : public Prompts
{
public:
    using ShowFn = std::function<void(PromptIcon icon, const QString &text)>;
    explicit BenchPrompts(ShowFn show = PrintMessage, PromptAnswer answer = PromptAnswer::Ok)
        : m_show(std::move(show)), m_answer(answer)
    {
    }
    int warnings = 0;

    PromptAnswer message(PromptIcon icon, const QString &text, PromptButtons, const QString &,
                         std::optional<PromptAnswer>) override
    {
        if (icon == PromptIcon::Warning)
            ++warnings;
        m_show(icon, text);
        return m_answer;
    }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    QStringList fileDialog(const FileDialogRequest &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }

private:
    ShowFn m_show;
    PromptAnswer m_answer;
};

// The shortest of `runs` runs of `fn`, in milliseconds.
template <typename Fn>
double bestOf(int runs, Fn fn)
{
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace veld::bench
