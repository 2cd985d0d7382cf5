/*
 * Backs the clipboard and file launcher with Qt: text goes through the application's global
 * clipboard, and a file opens by passing its local-file URL to the desktop services.
 */
#include "util/ui/QtPrompts.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace veld
{

void QtClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

bool QtDesktopLauncher::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace veld
