/*
 * Decides, per kind position, which main-screen commands apply and how the kind-dependent menu
 * items and tips are worded. It also formats the object count shown for the list.
 */
#include "browser/MainScreenRules.h"

#include "browser/ObjectKinds.h"

namespace veld
{

KindCommands CommandsForKind(int position)
{
    KindCommands c;
    // Drop is on for every position, including positions outside the kinds list; the switch only
    // adds other commands to it.
    c.drop = true;
    switch (position) {
    case kTable:
        c.open = c.truncate = c.alter = c.createSql = c.columnInfoAndFileOutput = c.importAndClone = c.rename = true;
        break;
    case kView: c.open = c.createSql = c.compile = c.columnInfoAndFileOutput = c.rename = true; break;
    case kIndex: c.open = c.createSql = true; break;
    case kConstraint: c.open = true; break;
    case kProcedure:
    case kFunction:
    case kPackage:
    case kPackageBody:
    case kTrigger: c.createSql = c.compile = true; break;
    case kSequence:
    case kSynonym: c.createSql = c.rename = true; break;
    default: break;
    }
    return c;
}

KindCaptions CaptionsForKind(int position)
{
    const QString k = KindAt(position).caption;
    KindCaptions c;
    c.fileSaveMenu = k + QStringLiteral("一覧ファイル出力(&S)");
    c.fileSaveTip = k + QStringLiteral("一覧をファイルに保存します");
    // Indexes and constraints open an information view, and every other kind opens the screen
    // shown before data editing.
    if (position == kIndex) {
        c.openMenu = QStringLiteral("インデックス情報を開く(&O)");
        c.openTip = QStringLiteral("インデックス情報を開きます");
    } else if (position == kConstraint) {
        c.openMenu = QStringLiteral("制約情報を開く(&O)");
        c.openTip = QStringLiteral("制約情報を開きます");
    } else {
        c.openMenu = QStringLiteral("データ編集前画面を開く(&O)");
        c.openTip = QStringLiteral("データ編集前画面を開きます");
    }
    c.dropMenu = k + QStringLiteral("を削除(&D)");
    c.dropTip = k + QStringLiteral("を削除します");
    return c;
}

QString ObjectCountText(int count)
{
    // Pads the count with zeros to five digits, e.g. 42 gives "[00042件]".
    return QStringLiteral("[%1件]").arg(count, 5, 10, QLatin1Char('0'));
}

} // namespace veld
