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
// catalogue's own type text (ALL_TAB_COLUMNS). A column whose type the
// designer cannot express is refused: `refusal` gets the message naming it
// and no rows come back. A database error is shown and gives no rows.
struct CloneSourceColumn {
    QString name;
    QString dataType;                                 // DATA_TYPE
    QString dataLength, precision, scale, charLength; // "" for NULL
    bool nullable = true;
    QString defaultText;
};
std::vector<ColumnAttributes> TableCloneRows(AppState &state, const ObjectId &table, QString &refusal);
// The mapping of one catalogue row; nullopt when the designer has no such type.
std::optional<ColumnAttributes> CloneColumnAttributes(const CloneSourceColumn &column);

} // namespace veld
