#pragma once
// The record editor's decisions, without widgets: what each mode allows, which
// characters a field takes, the checks of a field and of an execution, the
// statement of an execution, and running it so that it changes exactly one row.

#include "data/RowStatements.h"
#include "startup/AppState.h"

#include <QStringList>

#include <vector>

namespace veld
{

// The modes by the index of the browser's mode commands.
enum EditMode : int { kModeInsert = 0, kModeInsertCopy = 1, kModeUpdate = 2, kModeDelete = 3, kModeView = 4 };

QString EditModeName(int mode);
QString ExecuteCaption(int mode);
// The confirmation of an execution ("" for mode 4).
QString ExecuteQuestion(int mode);
// The information after a successful execution ("" for mode 4).
QString ExecuteDoneMessage(int mode);

struct LineState {
    bool label = true;
    bool nullBox = true; // usable; the box exists only for nullable columns of DataClass 1 to 3
    bool field = true;
};
// The enable state of a column's line in a mode, before and after a row is loaded.
LineState EditorLineState(int mode, const ColumnDefinition &column);
bool HasNullBox(const ColumnDefinition &column);

struct EditorButtons {
    bool execute = true;
    bool clear = true;
};
EditorButtons EditorButtonState(int mode, bool hasUnsupportedColumn);

// The scroll bar of the input lines: shown beyond 15 columns.
inline constexpr int kVisibleInputLines = 15;
struct InputScroll {
    bool shown = false;
    int maximum = 0;
    int largeStep = 1;
};
InputScroll InputLineScroll(int columnCount);

// Characters a field takes while typing: dates digits, "/", ":", "-" and
// blank; numbers digits, ",", "-" and "."; other fields anything.
bool FieldAcceptsCharacter(const ColumnDefinition &column, QChar c);

// The check when a non-empty field is left. `ok` false keeps the focus in the
// field; `message` (when not empty) is shown as a warning.
struct FieldCheck {
    bool ok = true;
    QString message;
};
FieldCheck CheckFieldText(const ColumnDefinition &column, const QString &text);

// One input line as the screen holds it.
struct FieldInput {
    QString text;
    bool isNull = false;
    bool changed = false;
};

// The text a line shows for a fetched value ("" for null): line breaks
// removed, U+301C as U+FF5E; with `commaNumbers` a number rounded to a whole
// number with thousands separators (display only).
QString EditorFieldText(const ColumnDefinition &column, const Value &value, bool commaNumbers);

// The value a line holds: null when its NULL box is checked (and for DataClass
// 0), a number as exact decimal text (separators removed), a date as read.
Value FieldValue(const ColumnDefinition &column, const FieldInput &input);

// The checks before an execution, column by column; the first failure stops.
// An empty VARCHAR2 field without its NULL box becomes a single blank.
struct ExecuteCheck {
    int column = -1; // -1: every column passed
    QString message; // "" when the failure has no message
};
ExecuteCheck CheckBeforeExecute(const TableDefinition &definition, std::vector<FieldInput> &inputs);

// Mode 2: true when a column outside the primary key was changed.
bool HasChangeOutsideKey(const TableDefinition &definition, const std::vector<FieldInput> &inputs);

// The statement of an execution in mode 0 to 3. `rowCondition` is the
// condition built from the row as fetched (modes 2 and 3).
QString BuildEditorStatement(int mode, const ObjectId &table, const TableDefinition &definition,
                             const std::vector<FieldInput> &inputs, const QString &rowCondition);

// The row the browser lists after a successful execution: in mode 2 the
// fetched values of the columns not changed, the new values of the others.
DataRow EditedRow(int mode, const TableDefinition &definition, const std::vector<FieldInput> &inputs,
                  const DataRow &fetched);

// Runs a change in a transaction and commits it only when it changed exactly
// one row; otherwise rolls it back with a warning. Database failures are
// shown by the standard path. True when the change was committed.
bool ApplyRowChange(AppState &state, const QString &statement);

inline const QString kNoRowChangedMessage =
    QStringLiteral("対象のデータが見つからないため、変更されませんでした。\r\n"
                   "他で変更または削除された可能性があります。再検索して下さい！");
inline const QString kManyRowsChangedMessage =
    QStringLiteral("この条件のデータが２件以上あるため、変更を取り消しました。");

} // namespace veld
