#pragma once
// Applies the window placement rule to a widget, converting pixels and twips.

#include "startup/WindowPlacement.h"

class QWidget;

namespace veld
{

// Places `window` before it is shown; its current size is the design size.
// Positions are those of the window's inside (without the frame the desktop
// adds), read and written alike, so that a window reopens exactly where it was.
void RestoreWindowPlacement(QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                            const QString &settingsFile);
void RestoreWindowPlacement(QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                            const IniSnapshot &settings);

// Places `window` (not yet shown) centred on `opener`, the window that opens
// it, kept on the opener's display; for windows without a placement of their
// own. Without an opener it is centred on the primary display.
void CentreWindowOn(QWidget &window, const QWidget *opener);

// Saves the window's place when it closes.
void StoreWindowPlacement(const QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                          const QString &settingsFile);

} // namespace veld
