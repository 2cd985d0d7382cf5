/*
 * Drives F_GetFileDialog and message prompts through ScriptedPrompts, which answers from queued
 * expectations in order, records each file request, and lists as problems any call that matches no
 * expectation.
 */
#include "util/Prompts.h"

#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

using namespace veld;

TEST(Prompts, FileDialogResultForms)
{
    test::ScriptedPrompts prompts;
    // Three answers are queued and used in order by the three calls below; an empty list stands
    // for a cancelled dialog.
    prompts.expectFileDialog({QStringLiteral("/data/in/a.csv"), QStringLiteral("/data/in/b.csv")})
        .expectFileDialog({QStringLiteral(" /data/out.sql ")})
        .expectFileDialog({});
    const FileFilter csv{{QStringLiteral("CSVファイル"), QStringLiteral("*.csv")}};
    // A multi-file result is the folder followed by each name, each part separated by a NUL
    // character.
    EXPECT_EQ(F_GetFileDialog(prompts, true, csv, QStringLiteral("/data"), QStringLiteral("取込"), {}, true),
              QStringLiteral("/data/in") + QChar(0) + "a.csv" + QChar(0) + "b.csv");
    // Spaces around a single chosen path are trimmed.
    EXPECT_EQ(F_GetFileDialog(prompts, false, csv, {}, {}, QStringLiteral("sql"), false),
              QStringLiteral("/data/out.sql"));
    EXPECT_EQ(F_GetFileDialog(prompts, true, csv, {}, {}, {}, false), QString()); // cancelled
    ASSERT_EQ(prompts.fileRequests.size(), 3u);
    EXPECT_TRUE(prompts.fileRequests[0].multiSelect);
    EXPECT_FALSE(prompts.fileRequests[1].open);
    EXPECT_FALSE(prompts.fileRequests[1].multiSelect); // never on a save dialog
    EXPECT_EQ(prompts.fileRequests[1].defaultExtension, QStringLiteral("sql"));
    EXPECT_TRUE(prompts.problems().isEmpty());
}

// The warning meets the queued Information expectation and does not match it; that counts as one
// problem, and the expectation is spent.
TEST(Prompts, ScriptedPromptsReportsWhatNobodyExpected)
{
    test::ScriptedPrompts prompts;
    prompts.expectMessage(PromptIcon::Question, QStringLiteral("削除しますか？"), PromptAnswer::Yes)
        .expectMessage(PromptIcon::Information, QStringLiteral("never"));
    EXPECT_TRUE(prompts.question(QStringLiteral("削除しますか？")));
    prompts.warning(QStringLiteral("surprise"));
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("VELD for Oracle"));
    EXPECT_EQ(prompts.problems().size(), 1); // the mismatch consumed the second expectation
}
