/*
 * Tests the settings-file reader and writer, which treat the file as CP932 text in INI form.
 * ReadIniValue reads the file on each call, while IniSnapshot reads it once and must give the same
 * answers. Writes change only the targeted line, keeping every other byte, including line endings
 * and bytes that are not CP932. They add missing keys and sections with CRLF line ends. Values or
 * names that would break the format are refused, and the file is then left unchanged.
 */
#include "startup/SettingsFile.h"

#include "support/TestFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace veld;
using veld::test::sjis;
using veld::test::TestFolder;

namespace
{

// The file holds the cases the reader must settle: padding, case in keys and sections, empty and
// repeated keys, "=" inside a value, a commented key, and the same section appearing twice.
const QByteArray kIni = "; saved by hand\r\n"
                        "[DataBase_0]\r\n"
                        "Name=  本番  \r\n"
                        "user=scott\r\n"
                        "Empty=\r\n"
                        "Dup=first\r\n"
                        "Dup=second\r\n"
                        "\r\n"
                        "[option]\r\n"
                        "NOMSG=true\r\n"
                        "SAVEP=\r\n"
                        "Eq=a=b\r\n"
                        ";COMMA=TRUE\r\n"
                        "[DATABASE_0]\r\n"
                        "Host=later\r\n";

struct ReadCase {
    const char *section;
    const char *key;
    const char *defaultValue;
    QString expected;
};

} // namespace

TEST(SettingsFile, ReadsWithTheFileSemantics)
{
    TestFolder dir;
    // The text is stored as CP932 bytes, the encoding the reader expects.
    dir.write(QStringLiteral("VELD_O.ini"), sjis(QString::fromUtf8(kIni)));
    const QString file = dir.file(QStringLiteral("VELD_O.ini"));
    const ReadCase cases[] = {
        {"DataBase_0", "Name", "x", QStringLiteral("本番")},        // trimmed
        {"DATABASE_0", "USER", "x", QStringLiteral("scott")},       // names without case
        {"DataBase_0", "Empty", "x", QString()},                    // present and empty: ""
        {"DataBase_0", "Dup", "x", QStringLiteral("first")},        // first occurrence wins
        {"DataBase_0", "Host", "  dflt  ", QStringLiteral("dflt")}, // default, trimmed; first section wins
        {"DataBase_1", "Name", "", QString()},                      // missing section
        {"Option", "NOMSG", "FALSE", QStringLiteral("true")},
        {"Option", "SAVEP", "FALSE", QString()},
        {"Option", "Eq", "", QStringLiteral("a=b")},           // only the first "=" separates
        {"Option", "COMMA", "FALSE", QStringLiteral("FALSE")}, // a comment is no key
        {"Option", "Name", "none", QStringLiteral("none")},    // keys belong to their section
    };
    const IniSnapshot once(file); // the file read once answers alike
    for (const ReadCase &c : cases) {
        EXPECT_EQ(ReadIniValue(QLatin1String(c.section), QLatin1String(c.key), QString::fromUtf8(c.defaultValue), file),
                  c.expected)
            << c.section << "/" << c.key;
        EXPECT_EQ(once.value(QLatin1String(c.section), QLatin1String(c.key), QString::fromUtf8(c.defaultValue)),
                  c.expected)
            << c.section << "/" << c.key;
    }
}

TEST(SettingsFile, CutsValuesTo511BytesWithoutSplittingACharacter)
{
    TestFolder dir;
    const QString file = dir.file(QStringLiteral("VELD_O.ini"));
    QString longAscii(600, u'a');
    // Each 漢 takes two bytes in CP932, so 300 of them make 600 bytes.
    QString longJapanese = QStringLiteral("a") + QString(300, u'漢'); // 1 + 600 bytes
    dir.write(QStringLiteral("VELD_O.ini"),
              sjis(QStringLiteral("[S]\r\nA=") + longAscii + QStringLiteral("\r\nJ=") + longJapanese + "\r\n"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("S"), QStringLiteral("A"), {}, file), QString(511, u'a'));
    // After the one-byte "a", 255 two-byte characters use 511 bytes exactly, and a 256th would
    // need 513, so it is dropped whole rather than split.
    EXPECT_EQ(ReadIniValue(QStringLiteral("S"), QStringLiteral("J"), {}, file),
              QStringLiteral("a") + QString(255, u'漢'));
    // A default value is cut to the same limit.
    EXPECT_EQ(ReadIniValue(QStringLiteral("S"), QStringLiteral("X"), longAscii, file), QString(511, u'a'));
}

TEST(SettingsFile, WritesKeepEveryOtherByte)
{
    TestFolder dir;
    const QString file = dir.file(QStringLiteral("VELD_O.ini"));
    // LF-only lines, a comment, a stray byte that is not CP932 and no final line end.
    const QByteArray before = "; keep me\n[A]\nx=1\nbad=\x85\x40\n\n[B]\ny=2";
    dir.write(QStringLiteral("VELD_O.ini"), before);

    // Section and key match without regard to case, so x under [A] is changed in place, while the
    // LF line ends, the comment and the other bytes stay as they were.
    ASSERT_TRUE(WriteIniValue(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("9"), file));
    EXPECT_EQ(dir.read(QStringLiteral("VELD_O.ini")), QByteArray("; keep me\n[A]\nx=9\nbad=\x85\x40\n\n[B]\ny=2"));

    // A new key goes after the section's last key line with a CRLF end, before its blank line. A
    // section missing from the file is appended at the end, and a last line without a line end
    // gets one before anything is added.
    ASSERT_TRUE(WriteIniValue(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("日本"), file));
    ASSERT_TRUE(WriteIniValue(QStringLiteral("B"), QStringLiteral("z"), QString(), file));
    ASSERT_TRUE(WriteIniValue(QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("v"), file));
    EXPECT_EQ(dir.read(QStringLiteral("VELD_O.ini")), QByteArray("; keep me\n[A]\nx=9\nbad=\x85\x40\nnew=") +
                                                          sjis(QStringLiteral("日本")) +
                                                          QByteArray("\r\n\n[B]\ny=2\r\nz=\r\n[C]\r\nk=v\r\n"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("A"), QStringLiteral("new"), {}, file), QStringLiteral("日本"));
    // An empty written value reads back as empty, not as the default.
    EXPECT_EQ(ReadIniValue(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("d"), file), QString());
}

namespace
{
// Collects Qt log messages so the test below can check that none were logged.
QStringList g_logged;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged << message;
}
} // namespace

TEST(SettingsFile, NoFileNameAnswersDefaultsWithoutAWarning)
{
    // Screens that keep no placement read their settings from no file at all.
    g_logged.clear();
    // The previous handler is restored right after the read, so messages logged later go to it as
    // before.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const IniSnapshot none{QString()};
    const QString value = none.value(QStringLiteral("Option"), QStringLiteral("SAVEP"), QStringLiteral("FALSE"));
    qInstallMessageHandler(previous);
    EXPECT_EQ(value, QStringLiteral("FALSE"));
    EXPECT_TRUE(g_logged.isEmpty()) << g_logged.join(u'\n').toStdString();
}

TEST(SettingsFile, CreatesAMissingFile)
{
    TestFolder dir;
    const QString file = dir.file(QStringLiteral("VELD_O.ini"));
    ASSERT_TRUE(WriteIniValue(QStringLiteral("Option"), QStringLiteral("TRACE"), QStringLiteral("TRUE"), file));
    // A new file is created with CRLF line ends.
    EXPECT_EQ(dir.read(QStringLiteral("VELD_O.ini")), QByteArray("[Option]\r\nTRACE=TRUE\r\n"));
}

TEST(SettingsFile, RefusesWithoutLosingAnything)
{
    TestFolder dir;
    const QString file = dir.file(QStringLiteral("VELD_O.ini"));
    const QByteArray before = "[A]\r\nx=1\r\n";
    dir.write(QStringLiteral("VELD_O.ini"), before);
    // A line break would smuggle another key into the file.
    EXPECT_FALSE(WriteIniValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1\r\nPass=evil"), file));
    // A character CP932 cannot hold, or a line break in a section name, is refused too, and the
    // file keeps its bytes.
    EXPECT_FALSE(WriteIniValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("😀"), file));
    EXPECT_FALSE(WriteIniValue(QStringLiteral("A]\r\n[B"), QStringLiteral("x"), QStringLiteral("1"), file));
    EXPECT_EQ(dir.read(QStringLiteral("VELD_O.ini")), before);

    QFile::setPermissions(file, QFileDevice::ReadOwner);
    // On a read-only file the write fails while reads still work.
    EXPECT_FALSE(WriteIniValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"), file));
    EXPECT_EQ(dir.read(QStringLiteral("VELD_O.ini")), before);
    EXPECT_EQ(ReadIniValue(QStringLiteral("A"), QStringLiteral("x"), {}, file), QStringLiteral("1"));

    // A folder where the file is expected reads as an empty file and refuses writes.
    QDir(dir.path()).mkdir(QStringLiteral("dir.ini"));
    const QString folder = dir.file(QStringLiteral("dir.ini"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("d"), folder), QStringLiteral("d"));
    EXPECT_FALSE(WriteIniValue(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"), folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(SettingsFile, WritesSeveralKeysAllOrNone)
{
    TestFolder dir;
    const QString file = dir.file(QStringLiteral("VELD_O.ini"));
    const QByteArray before = "[A]\r\nx=1\r\n";
    dir.write(QStringLiteral("VELD_O.ini"), before);
    // Each refused case spoils only the third of three values. The error names that key's section,
    // the key and the reason, and none of the three values is written.
    struct Case {
        QString value; // of the last of three keys
        QString reason;
    } refused[] = {
        {QStringLiteral("caf\u00E9"), QStringLiteral("U+00E9")},
        {QStringLiteral("😀"), QStringLiteral("U+1F600")},
        {QStringLiteral("a\nb"), QStringLiteral("改行")},
    };
    for (const Case &c : refused) {
        const QString error = WriteIniValues(file, {{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")},
                                                    {QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("3")},
                                                    {QStringLiteral("B"), QStringLiteral("z"), c.value}});
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("[B] z"))) << error.toStdString();
        EXPECT_EQ(dir.read(QStringLiteral("VELD_O.ini")), before);
    }
    EXPECT_EQ(WriteIniValues(file, {{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")},
                                    {QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("3")}}),
              QString());
    // Both keys land in one write, with [B] appended using CRLF.
    EXPECT_EQ(dir.read(QStringLiteral("VELD_O.ini")), QByteArray("[A]\r\nx=2\r\n[B]\r\ny=3\r\n"));

    QFile::setPermissions(file, QFileDevice::ReadOwner);
    EXPECT_EQ(WriteIniValues(file, {{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("4")}}),
              QStringLiteral("読取専用ファイルです。"));
    EXPECT_EQ(dir.read(QStringLiteral("VELD_O.ini")), QByteArray("[A]\r\nx=2\r\n[B]\r\ny=3\r\n"));
}

TEST(SettingsFile, HandlesAVeryLargeFile)
{
    TestFolder dir;
    const QString file = dir.file(QStringLiteral("VELD_O.ini"));
    QByteArray big;
    // 2000 sections of 50 keys each make over 100,000 lines, enough to exercise reads and writes
    // on a large file.
    for (int s = 0; s < 2000; ++s) {
        big += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < 50; ++k)
            big += "Key" + QByteArray::number(k) + "=value" + QByteArray::number(s * 100 + k) + "\r\n";
    }
    dir.write(QStringLiteral("VELD_O.ini"), big);
    EXPECT_EQ(ReadIniValue(QStringLiteral("Section1999"), QStringLiteral("Key49"), {}, file),
              QStringLiteral("value199949"));
    ASSERT_TRUE(WriteIniValue(QStringLiteral("Section0"), QStringLiteral("Key0"), QStringLiteral("changed"), file));
    QByteArray after = dir.read(QStringLiteral("VELD_O.ini"));
    // "changed" is one character longer than "value0", so a growth of exactly one byte shows that
    // nothing else in the file was rewritten.
    EXPECT_EQ(after.size(), big.size() + 1); // "value0" became "changed"
    EXPECT_EQ(ReadIniValue(QStringLiteral("Section1999"), QStringLiteral("Key49"), {}, file),
              QStringLiteral("value199949"));
}
