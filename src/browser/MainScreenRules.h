#pragma once
// What the main screen shows per object kind: which commands are enabled and
// how the kind-dependent commands are captioned.

#include <QString>

namespace veld
{

struct KindCommands {
    bool open = false;      // Exe 0
    bool truncate = false;  // Exe 1
    bool drop = false;      // Exe 2
    bool alter = false;     // Exe 3
    bool createSql = false; // Exe 4
    bool compile = false;
    bool columnInfoAndFileOutput = false; // Other 0, 1
    bool importAndClone = false;          // Other 2, clone
    bool rename = false;
};

KindCommands CommandsForKind(int position);

struct KindCaptions {
    QString fileSaveMenu; // mnuFileSave
    QString fileSaveTip;  // cmdSave
    QString openMenu;     // mnuTableExe(0)
    QString openTip;      // cmdTableExe(0)
    QString dropMenu;     // mnuTableExe(2)
    QString dropTip;      // cmdTableExe(2)
};

KindCaptions CaptionsForKind(int position);

// "[" + the count as five digits + "件]".
QString ObjectCountText(int count);

} // namespace veld
