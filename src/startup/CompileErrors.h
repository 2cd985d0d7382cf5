#pragma once
// Compile errors of stored units and views, reported as Oracle's tools report
// them: a statement that creates or compiles one and succeeds with ORA-24344
// is followed by a warning naming the object and its errors from ALL_ERRORS
// (line, position, text). Both drivers give the same warning and errors.

#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace veld
{

// The warning a statement that compiled a unit with errors succeeds with.
inline constexpr int kCompiledWithErrors = 24344;

// What a CREATE [OR REPLACE] ... or ALTER ... COMPILE statement compiles:
// the object (a typed name: unquoted parts upper-cased, the login user's
// schema when no owner is given) and its types as ALL_ERRORS names them
// ("PROCEDURE", "PACKAGE BODY"; both package types for ALTER PACKAGE ...
// COMPILE). Nothing for any other statement.
struct CompiledUnit {
    QStringList types;
    ObjectId object;
};
std::optional<CompiledUnit> CompiledUnitOf(const QString &statement, const QString &loginUser);

// SELECT TYPE, LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = '...' AND
// NAME = '...' AND TYPE IN (...) ORDER BY TYPE, SEQUENCE
QString CompileErrorsStatement(const CompiledUnit &unit);

struct CompileError {
    QString type;
    int line = 0;
    int position = 0;
    QString text;
};

// "警告: コンパイル・エラーがあります。(PROCEDURE SCOTT.P)", then "LINE/COL ERROR" and one
// line per error ("3/5      PLS-00103: ..."); lines end with CR LF.
QString CompileWarningText(const CompiledUnit &unit, const std::vector<CompileError> &errors);

// After `statement` succeeded on the current database: the warning text when
// it compiled a unit with errors (read from ALL_ERRORS), else empty. A failure
// to read the errors leaves the warning with the server's text.
QString CompileErrorReport(AppState &state, const QString &statement);

} // namespace veld
