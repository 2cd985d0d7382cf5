/*
 * Tests the startup state: the paths derived from the program folder, the option flags read from
 * the settings file, and window placements computed from, saved to and read back from that file's
 * Position section. Each test works in its own TestFolder, so the writes made through
 * WriteIniValue and SaveWindowPlacement reach only that folder's VELD_O.ini. LeadingWholeNumber is
 * checked on its own against the kinds of text the placement tests store.
 */
#include "startup/AppState.h"
#include "startup/SettingsFile.h"
#include "startup/WindowPlacement.h"

#include "support/TestFolder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace veld;
using veld::test::TestFolder;

TEST(StartupGlobals, PathsFromTheProgramFolder)
{
    const QString sep = QDir::separator();
    StartupGlobals g = MakeStartupGlobals(QStringLiteral("/opt/veld"));
    EXPECT_EQ(g.ProgramFolder, QStringLiteral("/opt/veld") + sep);
    EXPECT_EQ(g.SettingsFilePath, QStringLiteral("/opt/veld") + sep + QStringLiteral("VELD_O.ini"));
    EXPECT_EQ(g.DictionaryFilePath, QStringLiteral("/opt/veld") + sep + QStringLiteral("VELD_O.dic"));
    EXPECT_EQ(g.ApplicationTitle, QStringLiteral("VELD for Oracle"));
    // The root folder: one separator between the folder and the file name.
    StartupGlobals root = MakeStartupGlobals(sep);
    EXPECT_EQ(root.ProgramFolder, sep);
    EXPECT_EQ(root.SettingsFilePath, sep + QStringLiteral("VELD_O.ini"));
}

TEST(OptionFlags, DefaultsWithoutAFile)
{
    TestFolder dir;
    AppState state;
    state.startup = MakeStartupGlobals(dir.path());
    LoadOptionFlags(state);
    const OptionGlobals &o = state.options;
    // With no settings file, every flag is off and each folder falls back to the test folder's
    // path.
    EXPECT_FALSE(o.NoMessages || o.CommaNumbers || o.TraceOn || o.SavePositions);
    for (const QString &f : {o.FileOutputFolder, o.BulkOutputFolder, o.TraceFolder, o.WhereFileFolder})
        EXPECT_EQ(f, dir.path());
}

TEST(OptionFlags, ReadAsTheFlagsDefineThem)
{
    TestFolder dir;
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    AppState state;
    state.startup = MakeStartupGlobals(dir.path());
    const QString file = state.startup.SettingsFilePath;
    const QString out = dir.file(QStringLiteral("out")) + QDir::separator();
    WriteIniValue(QStringLiteral("Option"), QStringLiteral("NOMSG"), QStringLiteral("true"), file); // not "TRUE"
    WriteIniValue(QStringLiteral("Option"), QStringLiteral("COMMA"), QStringLiteral("TRUE"), file);
    WriteIniValue(QStringLiteral("Option"), QStringLiteral("SAVEP"), QString(), file); // empty: on
    WriteIniValue(QStringLiteral("Option"), QStringLiteral("PATHA"), out, file);
    WriteIniValue(QStringLiteral("Option"), QStringLiteral("PATHC"), dir.file(QStringLiteral("gone/")), file);
    LoadOptionFlags(state);
    // The lower-case "true" leaves NOMSG off while "TRUE" sets COMMA, and the empty SAVEP value
    // counts as on.
    EXPECT_FALSE(state.options.NoMessages);
    EXPECT_TRUE(state.options.CommaNumbers);
    EXPECT_FALSE(state.options.TraceOn);
    EXPECT_TRUE(state.options.SavePositions);
    // A folder that exists is kept as written, trailing separator included.
    EXPECT_EQ(state.options.FileOutputFolder, out);
    EXPECT_EQ(state.options.TraceFolder, dir.path()); // deleted folder: the program folder
    EXPECT_EQ(ReadIniValue(QStringLiteral("Option"), QStringLiteral("PATHC"), {}, file),
              dir.file(QStringLiteral("gone/"))); // the file is not changed
}

TEST(WindowPlacement, CentresOrRestores)
{
    TestFolder dir;
    const QString file = dir.file(QStringLiteral("VELD_O.ini"));
    // The screen is 1920 by 1080 at 15 twips per pixel, so 28800 by 16200.
    const int screenW = 1920 * 15, screenH = 1080 * 15;

    // With the second argument false the file is not consulted: the requested 9000 by 6000 size is
    // centred, so left is (28800 - 9000) / 2 = 9900.
    TwipsRect off = ComputeWindowPlacement(kMainWindow, false, file, 9000, 6000, screenW, screenH);
    EXPECT_EQ(off.left, (screenW - 9000) / 2);
    EXPECT_EQ(off.width, 9000);

    TwipsRect none = ComputeWindowPlacement(kMainWindow, true, file, 9000, 6000, screenW, screenH);
    EXPECT_EQ(none.width, 8820); // "-1" defaults: default size, centred
    EXPECT_EQ(none.height, 5970);
    EXPECT_EQ(none.left, (screenW - 8820) / 2);

    WriteIniValue(QStringLiteral("Position"), QStringLiteral("MAIN_WIDTH"), QStringLiteral("0"), file);
    WriteIniValue(QStringLiteral("Position"), QStringLiteral("MAIN_HEIGHT"), QStringLiteral("4000.6"), file);
    WriteIniValue(QStringLiteral("Position"), QStringLiteral("MAIN_LEFT"), QStringLiteral("-5"), file);
    WriteIniValue(QStringLiteral("Position"), QStringLiteral("MAIN_TOP"), QStringLiteral("300abc"), file);
    // Each stored value is cut to its leading number: width 0 falls back to the default 8820,
    // 4000.6 rounds to 4001, the negative left is centred to (28800 - 8820) / 2 = 9990, and 300abc
    // gives 300.
    TwipsRect r = ComputeWindowPlacement(kMainWindow, true, file, 9000, 6000, screenW, screenH);
    EXPECT_EQ(r.width, 8820);
    EXPECT_EQ(r.height, 4001);
    EXPECT_EQ(r.left, (screenW - 8820) / 2);
    EXPECT_EQ(r.top, 300);

    SaveWindowPlacement(kMainWindow, true, true, file, {1, 2, 3, 4}); // minimized: nothing written
    EXPECT_EQ(ReadIniValue(QStringLiteral("Position"), QStringLiteral("MAIN_TOP"), {}, file), QStringLiteral("300abc"));
    SaveWindowPlacement(kMainWindow, true, false, file, {2760, 150, 9000, 6000});
    EXPECT_EQ(ReadIniValue(QStringLiteral("Position"), QStringLiteral("MAIN_LEFT"), {}, file), QStringLiteral("2760"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("Position"), QStringLiteral("MAIN_WIDTH"), {}, file), QStringLiteral("9000"));
    // LOGIN_WIDTH reads back as the given default "none", so these login values were not written
    // to the file.
    SaveWindowPlacement(kLoginWindow, true, false, file, {15, 30, 99, 99});
    EXPECT_EQ(ReadIniValue(QStringLiteral("Position"), QStringLiteral("LOGIN_WIDTH"), QStringLiteral("none"), file),
              QStringLiteral("none"));
}

TEST(WindowPlacement, LeadingNumbers)
{
    // Beyond the integer range, or with a huge exponent, a value is refused at
    // once like text without a number.
    const QString longExponent = QStringLiteral("1e") + QString(500, u'9');
    // The two halves round to the even neighbour: 12.5 gives 12 and 13.5 gives 14. A leading space
    // is skipped, an exponent is applied, so 7e2 gives 700, and 3e9, beyond the int range, gives
    // 0.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("2760"), 2760},
        {QStringLiteral(" 12.5"), 12},
        {QStringLiteral("13.5"), 14},
        {QStringLiteral("-1"), -1},
        {QStringLiteral("abc"), 0},
        {QString(), 0},
        {QStringLiteral("7e2"), 700},
        {QStringLiteral("2147483647"), 2147483647},
        {QStringLiteral("-2147483648"), -2147483647 - 1},
        {QStringLiteral("2147483648"), 0},
        {QStringLiteral("3e9"), 0},
        {QStringLiteral("1e999999999"), 0},
        {QStringLiteral("-1e999999999"), 0},
        {QStringLiteral("1e-999999999"), 0},
        {longExponent, 0},
        {QStringLiteral("0e999999999"), 0},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(LeadingWholeNumber(text), value) << text.left(40).toStdString();
}

TEST(WindowPlacement, PlacesReadBackAreThePlacesSaved)
{
    TestFolder dir;
    const QString file = dir.file(QStringLiteral("VELD_O.ini"));
    const int screen = 100000000;
    // 16777217 is 2^24 + 1, the first integer a float cannot hold, so it would come back changed
    // if the value passed through a float; the other two are the ends of the int range.
    for (int value : {2760, 16777217, 2147483647, -2147483647 - 1}) {
        SaveWindowPlacement(kMainWindow, true, false, file, {value, value, value, value});
        const TwipsRect r = ComputeWindowPlacement(kMainWindow, true, file, 9000, 6000, screen, screen);
        // A negative top is centred rather than restored, as with -5 above, so the width is
        // compared only for the positive values.
        EXPECT_EQ(r.top, value < 0 ? (screen - r.height) / 2 : value) << value;
        if (value > 0) {
            EXPECT_EQ(r.width, value);
        }
    }
}
