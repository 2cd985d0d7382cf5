#pragma once
// Two window helpers: whether a screen is loaded, and keeping a window above
// all others.

#include <QString>

class QWidget;

namespace veld
{

class clsForm
{
public:
    // True when a top-level window whose object name or class name (without
    // namespace) is `formName` exists, shown or hidden.
    bool F_CheckDispForm(const QString &formName) const;
    // mode 0: stays above all other windows; mode 1: normal stacking. Result 1
    // when done; 0 for any other mode or without a window.
    int F_SetFormTop(QWidget *window, int mode) const;
};

} // namespace veld
