#pragma once
// The operations on the object selected in the main screen's list: drop,
// truncate, compile, rename, details, find, copy name and list file. The
// statements are built by plain functions; the operations confirm, run and
// report through the app state's prompts.

#include "browser/CatalogueLists.h"
#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace veld
{

// The object name a row stands for: the constraint name (column 1) for
// constraints, OWNER.NAME (column 0) otherwise; trimmed.
QString SelectedObjectName(int position, const QStringList &row);

// The statements name objects exactly as the catalogue does (quoted, case
// kept, with their owner): a listed "Member2" is never MEMBER2.
QString DropObjectStatement(const ObjectId &object, const QString &code);
QString DropIndexStatement(const ObjectId &index);
// `table` is the constraint's table with its owner. Empty for kind texts
// without a statement (VW and others).
QString DropConstraintStatement(const QString &kindText, const QString &constraintName, const ObjectId &table,
                                const QStringList &columns);
QString TruncateStatement(const ObjectId &table);
// Empty for kinds that cannot be compiled.
QString CompileStatement(int position, const ObjectId &object);
// `oldName` exact as listed; `newName` as the user typed it.
QString RenameStatement(const QString &oldName, const QString &newName);

// 0 when dropped, -1 otherwise (failures already reported).
int F_DropObject(AppState &state, const ObjectId &object, const QString &code);
int DropIndex(AppState &state, const ObjectId &index);
int DropConstraint(AppState &state, const QString &kindText, const QString &constraintName, const ObjectId &table,
                   const QStringList &columns);
int RenameObject(AppState &state, const QString &oldName, const QString &newName);

// Runs a statement without a statement trace entry, reporting a failure the
// standard way (and tracing a raised error). True on success.
bool ExecuteUntraced(AppState &state, const QString &statement);

// Drop of the selected row after the confirmation (No is its default). On
// success returns the message to show once the row is gone
// ("テーブル[...]を削除しました"). `listed` is what the row stands for;
// `constraintColumns` gives the columns of a constraint row once the drop is
// confirmed.
std::optional<QString> DropSelected(AppState &state, int position, const QStringList &row, const ListedObject &listed,
                                    const std::function<QStringList()> &constraintColumns = {});
bool TruncateTable(AppState &state, const ObjectId &table);
bool CompileObject(AppState &state, int position, const ObjectId &object);
// The owner check before the rename dialog: RENAME acts in the login user's
// own schema, so the owner must be exactly that user. False after the warning.
bool MayRename(AppState &state, const ObjectId &object);

QString IndexDetailsText(const QStringList &row, const QString &columnList);
QString ConstraintDetailsText(const QStringList &row, const QString &columnList);

// The first row, after `selected` then from the top up to it, whose name
// contains `text` without regard to case; -1 when none.
int FindObjectRow(const QStringList &names, int selected, const QString &text);

QString ListFileText(const QStringList &names);

} // namespace veld
