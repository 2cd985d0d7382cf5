#pragma once
// The operations on the object selected in the main screen's list: drop,
// truncate, compile, rename, details, find, copy name and list file. The
// statements are built by plain functions; the operations confirm, run and
// report through the app state's prompts.

#include "startup/AppState.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace veld
{

// The object name a row stands for: the constraint name (column 1) for
// constraints, OWNER.NAME (column 0) otherwise; trimmed.
QString SelectedObjectName(int position, const QStringList &row);

QString DropObjectStatement(const QString &qualifiedName, const QString &code);
QString DropIndexStatement(const QString &qualifiedName);
// Empty for kind texts without a statement (VW and others).
QString DropConstraintStatement(const QString &kindText, const QString &constraintName, const QString &tableName,
                                const QString &columnList);
QString TruncateStatement(const QString &qualifiedName);
// Empty for kinds that cannot be compiled.
QString CompileStatement(int position, const QString &qualifiedName);
QString RenameStatement(const QString &oldName, const QString &newName);

// 0 when dropped, -1 otherwise (failures already reported).
int F_DropObject(AppState &state, const QString &qualifiedName, const QString &code);
int DropIndex(AppState &state, const QString &qualifiedName);
int DropConstraint(AppState &state, const QString &kindText, const QString &constraintName, const QString &tableName,
                   const QString &columnList);
int RenameObject(AppState &state, const QString &oldName, const QString &newName);

// Runs a statement without a statement trace entry, reporting a failure the
// standard way (and tracing a raised error). True on success.
bool ExecuteUntraced(AppState &state, const QString &statement);

// Drop of the selected row after the confirmation. On success returns the
// message to show once the row is gone ("テーブル[...]を削除しました").
// `constraintColumns` gives the column list of a constraint row once the drop is confirmed.
std::optional<QString> DropSelected(AppState &state, int position, const QStringList &row,
                                    const std::function<QString()> &constraintColumns = {});
bool TruncateTable(AppState &state, const QString &qualifiedName);
bool CompileObject(AppState &state, int position, const QString &qualifiedName);
// The owner check before the rename dialog; false after the warning.
bool MayRename(AppState &state, const QString &qualifiedName);

QString IndexDetailsText(const QStringList &row, const QString &columnList);
QString ConstraintDetailsText(const QStringList &row, const QString &columnList);

// The first row, after `selected` then from the top up to it, whose name
// contains `text` without regard to case; -1 when none.
int FindObjectRow(const QStringList &names, int selected, const QString &text);

QString ListFileText(const QStringList &names);

} // namespace veld
