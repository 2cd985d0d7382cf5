#include "startup/ui/WindowPlacementUi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace veld
{

void RestoreWindowPlacement(QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                            const QString &settingsFile)
{
    QSize screen(1024, 768);
    if (QScreen *s = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        screen = s->availableGeometry().size();
    const QSize design = window.size();
    TwipsRect r = ComputeWindowPlacement(keys, savePositions, settingsFile, design.width() * kTwipsPerPixel,
                                         design.height() * kTwipsPerPixel, screen.width() * kTwipsPerPixel,
                                         screen.height() * kTwipsPerPixel);
    window.move(r.left / kTwipsPerPixel, r.top / kTwipsPerPixel);
    if (keys.hasSize)
        window.resize(r.width / kTwipsPerPixel, r.height / kTwipsPerPixel);
}

void StoreWindowPlacement(const QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                          const QString &settingsFile)
{
    const QRect g = window.geometry();
    const QPoint pos = window.pos();
    SaveWindowPlacement(
        keys, savePositions, window.isMinimized(), settingsFile,
        {pos.x() * kTwipsPerPixel, pos.y() * kTwipsPerPixel, g.width() * kTwipsPerPixel, g.height() * kTwipsPerPixel});
}

} // namespace veld
