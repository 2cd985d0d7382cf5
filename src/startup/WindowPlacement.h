#pragma once
// Where the five windows that remember their place open, and how they save it.
// Positions and sizes are in twips: 15 twips are one pixel.

#include <QString>

namespace veld
{

class IniSnapshot;

inline constexpr int kTwipsPerPixel = 15;

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A window's keys in [Position]: PREFIX_LEFT, PREFIX_TOP and, when it has a
// remembered size, PREFIX_WIDTH and PREFIX_HEIGHT.
struct WindowPlacementKeys {
    QString prefix; // "LOGIN", "MAIN", "MASTER_A", "MASTER_B", "EXE_SQL"
    bool hasSize = false;
    int defaultWidth = 0; // twips; used for a remembered size of 0 or less
    int defaultHeight = 0;
};

inline const WindowPlacementKeys kLoginWindow{QStringLiteral("LOGIN"), false, 0, 0};
inline const WindowPlacementKeys kMainWindow{QStringLiteral("MAIN"), true, 8820, 5970};
inline const WindowPlacementKeys kDataBrowserWindow{QStringLiteral("MASTER_A"), true, 11025, 6990};
inline const WindowPlacementKeys kRecordEditorWindow{QStringLiteral("MASTER_B"), false, 0, 0};
inline const WindowPlacementKeys kSqlWindow{QStringLiteral("EXE_SQL"), true, 10995, 7050};

// The window's rectangle: centred at its design size when positions are not
// saved; otherwise read from the settings file, a negative left or top centred
// and a size of 0 or less replaced by the default size.
TwipsRect ComputeWindowPlacement(const WindowPlacementKeys &keys, bool savePositions, const QString &settingsFile,
                                 int designWidth, int designHeight, int screenWidth, int screenHeight);
// The same from a settings file already read.
TwipsRect ComputeWindowPlacement(const WindowPlacementKeys &keys, bool savePositions, const IniSnapshot &settings,
                                 int designWidth, int designHeight, int screenWidth, int screenHeight);

// Writes the window's left and top (and size where it has one) back, only when
// positions are saved and the window is not minimized. Whole twips are written
// as whole numbers, so that a place read back is exactly the place saved.
void SaveWindowPlacement(const WindowPlacementKeys &keys, bool savePositions, bool minimized,
                         const QString &settingsFile, const TwipsRect &rect);

// The leading number of a text rounded to the nearest whole number (half to
// even); 0 when the text has no leading number or one beyond the int range.
int LeadingWholeNumber(const QString &text);

} // namespace veld
