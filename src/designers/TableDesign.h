#pragma once
// The table designer's decisions: its column list rules, the name checks, the
// CREATE TABLE statement, the constraint templates, adding a column to the
// dictionary, and the columns of an existing table for a similar one.

#include "designers/ColumnAttribute.h"
#include "designers/IdentifierCheck.h"
#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace veld
{

// The index of the row (other than `except`) whose name equals `name`,
// trimmed and ignoring case; -1 when none.
int FindColumnRow(const std::vector<ColumnAttributes> &rows, const QString &name, int except = -1);

// The name checks of the designers: empty, longer than 30 CP932 bytes, then
// CheckIdentifier. `kind` Table or PrimaryKey names the word in the messages.
bool CheckDesignName(Prompts &prompts, const QString &name, IdentifierKind kind);

struct TableDesign {
    QString tableName; // as typed; upper-cased in the statement
    std::vector<ColumnAttributes> columns;
    bool usePrimaryKey = false;
    QString primaryKeyName; // as typed
    QStringList primaryKeyColumns;
    QString furtherClauses;
};

// The CREATE TABLE statement, lines joined by CR LF, without a terminator.
QString BuildCreateTableStatement(const TableDesign &design);

// The constraint templates of page 2 ("FK", "UQ", "CK").
QString TableDesignTemplate(const QString &label);
// The SQL mode templates of the alteration screen ("PK", "FK", "UQ", "CK").
QString TableAlterTemplate(const QString &label);

// "カラム辞書へ追加" of the designer: nothing when the file is missing or
// unreadable; "既に登録済みです！" when the name is there; else appends the
// row and says "辞書へ登録しました。". A write error is shown.
void AddColumnToDictionary(Prompts &prompts, const QString &dictionaryPath, const ColumnAttributes &row);

// The columns of an existing table as designer rows, each type read from the
// catalogue's own type text (ALL_TAB_COLUMNS), every column kept: a type the
// column dialog does not list keeps the catalogue's text (TIMESTAMP(6),
// INTERVAL DAY(2) TO SECOND(6), an object type with its owner) with the size
// "0", so that the CREATE statement writes it as the catalogue holds it; a
// VARCHAR2 or CHAR of character semantics gets the size "n CHAR". A database
// error is shown and gives no rows.
struct CloneSourceColumn {
    QString name;
    QString dataType;                                 // DATA_TYPE
    QString typeOwner;                                // DATA_TYPE_OWNER, "" for NULL
    QString dataLength, precision, scale, charLength; // "" for NULL
    QString charUsed;                                 // CHAR_USED: "B", "C" or ""
    bool nullable = true;
    QString defaultText;
};
std::vector<ColumnAttributes> TableCloneRows(AppState &state, const ObjectId &table);
// The mapping of one catalogue row.
ColumnAttributes CloneColumnAttributes(const CloneSourceColumn &column);
// False for a row the column dialog cannot show without changing it: a type
// outside its list, or a size in characters ("20 CHAR").
bool ColumnDialogCanEdit(const ColumnAttributes &row);
inline const QString kColumnNotEditableMessage =
    QStringLiteral("このカラムのデータ型はカラム設定画面では変更できません。\r\n"
                   "そのまま使用するか、削除して追加し直して下さい。");

} // namespace veld
