/*
 * Builds and inspects path text around the platform separator, and treats '/' as a separator
 * everywhere so that forward-slash paths work on Windows too. join relies on withTrailingSeparator
 * to put one separator between folder and name. safeFileName rewrites a single name element
 * without touching separators.
 */
#include "util/Paths.h"

#include <QDir>

namespace veld::paths
{

QChar separator()
{
    return QDir::separator();
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == separator();
}

qsizetype lastSeparator(QStringView path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path[i]))
            return i;
    return -1;
}

QString withTrailingSeparator(const QString &folder)
{
    if (!folder.isEmpty() && isSeparator(folder.back()))
        return folder;
    return folder + separator();
}

QString join(const QString &folder, const QString &name)
{
    // An empty folder gives the bare name rather than a leading separator, which would make the
    // name absolute.
    if (folder.isEmpty())
        return name;
    return withTrailingSeparator(folder) + name;
}

QString safeFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        out.append(c.unicode() < 0x20 || forbidden.contains(c) ? QChar(u'_') : c);
    // Trailing dots and blanks are replaced one by one, so "a. " becomes "a__".
    for (qsizetype i = out.size() - 1; i >= 0 && (out[i] == u'.' || out[i] == u' '); --i)
        out[i] = u'_';
    static const char *const reserved[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                           "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                           "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    // Only the part before the first dot is compared, uppercased, so "con.txt" and "Con" both
    // match and become "_con.txt" and "_Con".
    QString stem = out.section(u'.', 0, 0).toUpper();
    for (const char *r : reserved)
        if (stem == QLatin1String(r)) {
            out.prepend(u'_');
            break;
        }
    // An empty input would otherwise give an empty element.
    if (out.isEmpty())
        out = QStringLiteral("_");
    return out;
}

} // namespace veld::paths
