#pragma once
// Applies the window placement rule to a widget, converting pixels and twips.

#include "startup/WindowPlacement.h"

class QWidget;

namespace veld
{

// Places `window` before it is shown; its current size is the design size.
void RestoreWindowPlacement(QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                            const QString &settingsFile);

// Saves the window's place when it closes.
void StoreWindowPlacement(const QWidget &window, const WindowPlacementKeys &keys, bool savePositions,
                          const QString &settingsFile);

} // namespace veld
