/*
 * Works out where a window that remembers its place opens, and writes that place back, all in
 * twips. Reading goes through an IniSnapshot of the settings file. The overload that takes a path
 * builds the snapshot and delegates. Saving writes LEFT, TOP and, for sized windows, WIDTH and
 * HEIGHT under [Position] in a single WriteIniValues call. Every stored value passes through
 * LeadingWholeNumber, so text without a number counts as 0.
 */
#include "startup/WindowPlacement.h"

#include "startup/SettingsFile.h"
#include "util/NumberText.h"

#include <cmath>
#include <limits>
#include <vector>

namespace veld
{
namespace
{

// Section name shared by reading and writing, so a saved place is found again under the same
// section.
const QString kPosition = QStringLiteral("Position");

}

int LeadingWholeNumber(const QString &text)
{
    QString t = text.trimmed();
    numtext::Decimal d;
    if (numtext::parsePrefix(t, d) == 0 || d.isZero())
        return 0;
    // Nothing beyond the integer range is a place on a screen: such a value is
    // refused like text without a number.
    if (d.magnitude() > 9)
        return 0;
    // Rounds through text and double with nearbyint, which under the default rounding mode goes
    // half to even: "2.5" becomes 2 and "3.5" becomes 4.
    const double v = std::nearbyint(numtext::format(d).toDouble());
    // Anything that still rounds outside int is refused, so the cast below cannot overflow.
    if (v > double(std::numeric_limits<int>::max()) || v < double(std::numeric_limits<int>::min()))
        return 0;
    return int(v);
}

TwipsRect ComputeWindowPlacement(const WindowPlacementKeys &keys, bool savePositions, const QString &settingsFile,
                                 int designWidth, int designHeight, int screenWidth, int screenHeight)
{
    // Nothing is read when positions are not saved.
    return ComputeWindowPlacement(keys, savePositions, IniSnapshot(savePositions ? settingsFile : QString()),
                                  designWidth, designHeight, screenWidth, screenHeight);
}

TwipsRect ComputeWindowPlacement(const WindowPlacementKeys &keys, bool savePositions, const IniSnapshot &settings,
                                 int designWidth, int designHeight, int screenWidth, int screenHeight)
{
    TwipsRect r{0, 0, designWidth, designHeight};
    if (!savePositions) {
        // Integer halves: a 15360-twip screen and an 8820-twip design give left (15360 - 8820) / 2
        // = 3270.
        r.left = (screenWidth - r.width) / 2;
        r.top = (screenHeight - r.height) / 2;
        return r;
    }
    auto read = [&](const char *suffix) {
        // A missing key reads as the text "-1". Text that yields 0 instead, such as "abc", places
        // the window at 0 rather than centring it.
        return LeadingWholeNumber(settings.value(kPosition, keys.prefix + QLatin1String(suffix), QStringLiteral("-1")));
    };
    r.left = read("_LEFT");
    r.top = read("_TOP");
    if (keys.hasSize) {
        r.width = read("_WIDTH");
        r.height = read("_HEIGHT");
        if (r.width <= 0)
            r.width = keys.defaultWidth;
        if (r.height <= 0)
            r.height = keys.defaultHeight;
    }
    // The size is settled first because centring uses the final width and height.
    if (r.left < 0)
        r.left = (screenWidth - r.width) / 2;
    if (r.top < 0)
        r.top = (screenHeight - r.height) / 2;
    return r;
}

void SaveWindowPlacement(const WindowPlacementKeys &keys, bool savePositions, bool minimized,
                         const QString &settingsFile, const TwipsRect &rect)
{
    // Nothing is written for a minimized window, so the place saved before stays in the file.
    if (!savePositions || minimized)
        return;
    std::vector<IniEntry> entries;
    auto add = [&](const char *suffix, int twips) {
        entries.push_back({kPosition, keys.prefix + QLatin1String(suffix), QString::number(twips)});
    };
    add("_LEFT", rect.left);
    add("_TOP", rect.top);
    if (keys.hasSize) {
        add("_WIDTH", rect.width);
        add("_HEIGHT", rect.height);
    }
    // A window's place is not something typed: a refused write is not worth a
    // message at every close.
    WriteIniValues(settingsFile, entries);
}

} // namespace veld
