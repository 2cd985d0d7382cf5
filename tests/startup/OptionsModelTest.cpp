/*
 * Tests OptionsModel, which edits the option values and saves them both to the [Option] section of
 * the settings file and to the in-memory options. save returns -1 on success, or otherwise the
 * index of the input box to focus, and it writes nothing when any folder is refused. chooseFolder
 * is driven by folder answers queued on the fake prompts.
 */
#include "startup/OptionsModel.h"
#include "startup/SettingsFile.h"

#include "support/FakeServices.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace veld;

TEST(OptionsModel, RefusesBadFoldersAndSavesTheRest)
{
    test::TestApp app;
    OptionsModel model(app.state);
    OptionValues v = model.current();
    // Folder slot 2 defaults to the app folder.
    EXPECT_EQ(v.folders[2], app.folder.path());

    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("パスを正しく入力して下さい！"))
        .expectMessage(PromptIcon::Warning, QStringLiteral("入力されたパスは存在しません！"));
    v.folders[1] = QStringLiteral("   ");
    // A blank path and a path that does not exist are both refused with slot 1 as the box to
    // focus.
    EXPECT_EQ(model.save(v), 1);
    v.folders[1] = app.folder.file(QStringLiteral("missing"));
    EXPECT_EQ(model.save(v), 1);
    EXPECT_EQ(ReadIniValue(QStringLiteral("Option"), QStringLiteral("NOMSG"), QStringLiteral("none"),
                           app.state.startup.SettingsFilePath),
              QStringLiteral("none")); // nothing saved

    QDir(app.folder.path()).mkdir(QStringLiteral("work"));
    v.folders[1] = app.folder.file(QStringLiteral("work"));
    v.traceOn = true;
    v.noMessages = true;
    EXPECT_EQ(model.save(v), -1);
    // An accepted folder is written back into v with a trailing separator, and that form is what
    // gets stored and kept in memory.
    EXPECT_EQ(v.folders[1], app.folder.file(QStringLiteral("work")) + QDir::separator());
    EXPECT_EQ(app.state.options.BulkOutputFolder, v.folders[1]);
    EXPECT_TRUE(app.state.options.TraceOn);
    const QString file = app.state.startup.SettingsFilePath;
    EXPECT_EQ(ReadIniValue(QStringLiteral("Option"), QStringLiteral("TRACE"), {}, file), QStringLiteral("TRUE"));
    // Options left unset are written as FALSE rather than left out.
    EXPECT_EQ(ReadIniValue(QStringLiteral("Option"), QStringLiteral("COMMA"), {}, file), QStringLiteral("FALSE"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("Option"), QStringLiteral("PATHB"), {}, file), v.folders[1]);

    // Cleared and saved: tracing stops at once.
    v.traceOn = false;
    model.save(v);
    EXPECT_FALSE(app.state.options.TraceOn);
    EXPECT_TRUE(app.prompts.problems().isEmpty());
}

TEST(OptionsModel, FolderDialog)
{
    test::TestApp app;
    OptionsModel model(app.state);
    app.prompts.expectFolder(QString())
        .expectFolder(app.folder.file(QStringLiteral("nope")))
        .expectFolder(app.folder.path());
    // An empty answer and a folder that does not exist both give false, and an existing folder is
    // returned as chosen.
    EXPECT_FALSE(model.chooseFolder(0));
    EXPECT_FALSE(model.chooseFolder(0));
    EXPECT_EQ(model.chooseFolder(0), app.folder.path());
}

TEST(OptionsModel, TheClientLibraryFolderIsOptionalButMustExist)
{
    test::TestApp app;
    OptionsModel model(app.state);
    OptionValues v = model.current();
    // The client library folder starts empty, which means none is set.
    EXPECT_TRUE(v.ociLibraryFolder.isEmpty());
    const QString file = app.state.startup.SettingsFilePath;
    app.prompts.expectMessage(PromptIcon::Warning, QStringLiteral("入力されたパスは存在しません！"));
    v.ociLibraryFolder = app.folder.file(QStringLiteral("instantclient"));
    EXPECT_EQ(model.save(v), OptionsModel::kOciFolderBox);
    EXPECT_EQ(ReadIniValue(QStringLiteral("Option"), QStringLiteral("OCI_LIB_DIR"), QStringLiteral("none"), file),
              QStringLiteral("none"));

    QDir(app.folder.path()).mkdir(QStringLiteral("instantclient"));
    EXPECT_EQ(model.save(v), OptionsModel::kSaved);
    EXPECT_EQ(app.state.options.OciLibraryFolder, v.ociLibraryFolder);
    // Reloading the flags from the file gives the same folder back.
    LoadOptionFlags(app.state);
    EXPECT_EQ(app.state.options.OciLibraryFolder, app.folder.file(QStringLiteral("instantclient")));

    // A blank folder is accepted and stored as an empty value, which clears the setting.
    v.ociLibraryFolder = QStringLiteral("  ");
    EXPECT_EQ(model.save(v), OptionsModel::kSaved);
    EXPECT_EQ(ReadIniValue(QStringLiteral("Option"), QStringLiteral("OCI_LIB_DIR"), QStringLiteral("none"), file),
              QString());
    EXPECT_TRUE(app.prompts.problems().isEmpty()) << app.prompts.problems().join('\n').toStdString();
}
