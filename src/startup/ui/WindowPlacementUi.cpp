/*
 * Applies the twip placement rule to Qt widgets, converting pixel geometry to twips on the way in
 * and back on the way out. Restoring passes the design size and the available screen size to
 * ComputeWindowPlacement and sets the window's inner geometry from the result. Storing hands the
 * inner geometry to SaveWindowPlacement. CentreWindowOn works apart from the settings file: it
 * centres a window on its opener and keeps it inside the display's available area.
 */
#include "startup/ui/WindowPlacementUi.h"

#include "startup/SettingsFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace veld
{

namespace
{

int twips(int pixels)
{
    // Multiplies in 64 bits and clamps, so a pixel value beyond about 143 million saturates at the
    // int limits instead of overflowing; 100 px gives 1500 twips.
    return int(std::clamp<qint64>(qint64(pixels) * kTwipsPerPixel, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace

void RestoreWindowPlacement(QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                            const QString &settingsFile)
{
    RestoreWindowPlacement(window, keys, savePositions, IniSnapshot(savePositions ? settingsFile : QString()));
}

void RestoreWindowPlacement(QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                            const IniSnapshot &settings)
{
    // Fallback size, used when the window has no screen and there is no primary screen either.
    QSize screen(1024, 768);
    if (QScreen *s = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        screen = s->availableGeometry().size();
    const QSize design = window.size();
    const TwipsRect r = ComputeWindowPlacement(keys, savePositions, settings, twips(design.width()),
                                               twips(design.height()), twips(screen.width()), twips(screen.height()));
    // Integer division truncates: 8820 twips give 588 px, while 100 twips give 6 px. A window
    // without a remembered size keeps its pixel design size.
    const QSize size = keys.hasSize ? QSize(r.width / kTwipsPerPixel, r.height / kTwipsPerPixel) : design;
    // setGeometry places the inside of the window, as geometry() reports it
    // when the window is saved; a position that includes the frame is only
    // known once the desktop has framed the window, and drifts by the frame.
    window.setGeometry(r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, size.width(), size.height());
}

void CentreWindowOn(QWidget &window, const QWidget *opener)
{
    const QWidget *frame = opener ? opener->window() : nullptr;
    QScreen *display = frame ? frame->screen() : QGuiApplication::primaryScreen();
    if (!display)
        return;
    const QRect area = display->availableGeometry();
    const QPoint centre = frame ? frame->frameGeometry().center() : area.center();
    const QSize size = window.size();
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(centre);
    // The max keeps the upper bound at or above the lower one, as std::clamp requires. A window
    // wider than the area is pinned to the area's left edge, and a taller one to its top edge.
    placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - size.width())));
    placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    window.move(placed.topLeft());
}

void StoreWindowPlacement(const QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                          const QString &settingsFile)
{
    const QRect g = window.geometry();
    SaveWindowPlacement(keys, savePositions, window.isMinimized(), settingsFile,
                        {twips(g.x()), twips(g.y()), twips(g.width()), twips(g.height())});
}

} // namespace veld
