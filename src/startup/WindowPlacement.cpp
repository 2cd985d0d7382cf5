#include "startup/WindowPlacement.h"

#include "startup/SettingsFile.h"
#include "util/NumberText.h"

#include <charconv>
#include <cmath>

namespace veld
{
namespace
{

const QString kPosition = QStringLiteral("Position");

}

int LeadingWholeNumber(const QString &text)
{
    QString t = text.trimmed();
    numtext::Decimal d;
    if (numtext::parsePrefix(t, d) == 0)
        return 0;
    double v = numtext::format(d).toDouble();
    v = std::nearbyint(v);
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

QString TwipsText(float twips)
{
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, twips);
    return QString::fromLatin1(buf, result.ptr - buf);
}

TwipsRect ComputeWindowPlacement(const WindowPlacementKeys &keys, bool savePositions, const QString &settingsFile,
                                 int designWidth, int designHeight, int screenWidth, int screenHeight)
{
    TwipsRect r{0, 0, designWidth, designHeight};
    if (!savePositions) {
        r.left = (screenWidth - r.width) / 2;
        r.top = (screenHeight - r.height) / 2;
        return r;
    }
    auto read = [&](const char *suffix) {
        return LeadingWholeNumber(
            ReadIniValue(kPosition, keys.prefix + QLatin1String(suffix), QStringLiteral("-1"), settingsFile));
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
    if (r.left < 0)
        r.left = (screenWidth - r.width) / 2;
    if (r.top < 0)
        r.top = (screenHeight - r.height) / 2;
    return r;
}

void SaveWindowPlacement(const WindowPlacementKeys &keys, bool savePositions, bool minimized,
                         const QString &settingsFile, const TwipsRect &rect)
{
    if (!savePositions || minimized)
        return;
    auto write = [&](const char *suffix, int twips) {
        WriteIniValue(kPosition, keys.prefix + QLatin1String(suffix), TwipsText(float(twips)), settingsFile);
    };
    write("_LEFT", rect.left);
    write("_TOP", rect.top);
    if (keys.hasSize) {
        write("_WIDTH", rect.width);
        write("_HEIGHT", rect.height);
    }
}

} // namespace veld
