#pragma once
// Path text as the system builds it: folders are kept with a trailing
// separator, and the separator is the platform's.

#include <QString>

namespace veld::paths
{

QChar separator();
bool isSeparator(QChar c);
qsizetype lastSeparator(QStringView path);

// The folder with a trailing separator (unchanged when it has one).
QString withTrailingSeparator(const QString &folder);

// folder + name with exactly one separator between them.
QString join(const QString &folder, const QString &name);

// A name made safe as one path element on Linux, Windows and macOS: every
// character that one of them refuses in a file name becomes "_", and so do
// trailing dots and blanks (Windows drops them) and the reserved device names.
QString safeFileName(const QString &name);

} // namespace veld::paths
