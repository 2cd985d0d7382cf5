// What the text display shows of long texts, and saving the whole text.

#include "ddl/TextDisplay.h"

#include "support/FakeServices.h"
#include "util/Cp932.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veld;
using namespace veld::test;

namespace
{

// Checks what TextDisplayShownText shows of a long text, and how SaveDisplayedText writes it.
// Length is counted in CP932 bytes: up to 65536 bytes the text is shown whole, and beyond that
// kNotice comes before the first 30000 bytes, with no double-byte character split. Saving asks for
// a path through the fake file dialog, writes the whole text in CP932 with a final CRLF, and
// confirms with a message unless NoMessages is set.
const QString kNotice = QStringLiteral("サイズが大きいので途中までを表示しています。\r\n\r\n\r\n");

TEST(TextDisplay, CutAfter65536Bytes)
{
    const QString exact = QString(65536, u'a');
    EXPECT_EQ(TextDisplayShownText(exact), exact);

    const QString oneMore = exact + u'b';
    // One byte over the limit: the shown text is the notice plus exactly 30000 bytes.
    EXPECT_EQ(TextDisplayShownText(oneMore), kNotice + QString(30000, u'a'));

    // 29,999 single bytes then double-byte characters: the one that would
    // straddle byte 30,000 is left out; the length is judged in CP932 bytes.
    const QString wide = QString(29999, u'x') + QString(20000, QChar(0x3042));
    ASSERT_EQ(cp932::byteLength(wide), 69999);
    EXPECT_EQ(TextDisplayShownText(wide), kNotice + QString(29999, u'x'));
    // 32768 double-byte characters make exactly 65536 bytes, so the text is shown whole.
    const QString wideExact = QString(32768, QChar(0x3042));
    EXPECT_EQ(TextDisplayShownText(wideExact), wideExact);
    // The wave dash U+301C is shown as the fullwidth tilde U+FF5E.
    EXPECT_EQ(TextDisplayShownText(QStringLiteral("1\u301C9")), QStringLiteral("1\uFF5E9"));
}

class TextDisplaySave : public ::testing::Test
{
protected:
    TestApp app;
    QString path() const { return app.folder.path() + "/out.sql"; }
    QByteArray written() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void TearDown() override
    {
        const QStringList problems = app.prompts.problems();
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
};

TEST_F(TextDisplaySave, WritesTheWholeTextInCp932WithAFinalLineBreak)
{
    const QString text = QString(70000, u'a') + QStringLiteral("\r\n受注〜");
    app.prompts.expectFileDialog({path()});
    app.prompts.expectMessage(PromptIcon::Information, QStringLiteral("出力しました。"));
    EXPECT_TRUE(SaveDisplayedText(app.state, text));
    // All 70000 bytes are written, far above the display limit, and a line break follows the last
    // line.
    EXPECT_EQ(written(), QByteArray(70000, 'a') + "\r\n\x8e\xf3\x92\x8d\x81\x60\r\n");

    ASSERT_EQ(app.prompts.fileRequests.size(), 1u);
    const FileDialogRequest &r = app.prompts.fileRequests[0];
    EXPECT_FALSE(r.open);
    EXPECT_EQ(r.title, QStringLiteral("SQLファイルに保存"));
    EXPECT_EQ(r.defaultExtension, "sql");
    EXPECT_EQ(r.filter, FileFilter({{QStringLiteral("SQLファイル (*.sql)"), "*.sql"},
                                    {QStringLiteral("すべてのファイル"), "*.*"}}));
}

TEST_F(TextDisplaySave, CancelWritesNothingAndNoMessagesSuppressesTheNotice)
{
    app.prompts.expectFileDialog({});
    // An empty dialog result cancels the save: the result is false and no file is made.
    EXPECT_FALSE(SaveDisplayedText(app.state, "X"));
    EXPECT_EQ(written(), "<missing>");

    app.state.options.NoMessages = true;
    app.prompts.expectFileDialog({path()});
    EXPECT_TRUE(SaveDisplayedText(app.state, "X"));
    EXPECT_EQ(written(), "X\r\n");
}

TEST_F(TextDisplaySave, WriteErrorIsShownAndTheOldFileKept)
{
    app.state.options.NoMessages = true;
    app.prompts.expectFileDialog({path()});
    EXPECT_TRUE(SaveDisplayedText(app.state, "old"));
    app.prompts.expectFileDialog({path()});
    // The wording is left open: the empty substring matches any warning text.
    app.prompts.expectMessageContaining(PromptIcon::Warning, "");
    // U+00A0 has no CP932 form: the save is refused as a whole.
    EXPECT_FALSE(SaveDisplayedText(app.state, QStringLiteral("new\u00a0")));
    EXPECT_EQ(written(), "old\r\n");
}

} // namespace
