#pragma once
// A small check of a stored PL/SQL unit's text, run when the unit is created
// or compiled: literals and comments closed, parentheses balanced, and the
// blocks matched (BEGIN ... END, IF ... END IF, LOOP ... END LOOP, CASE ...
// END [CASE], a subprogram's IS ... BEGIN ... END, a package's IS ... END).
// It finds the faults that leave a unit unusable whatever its statements
// mean; names, types and statements are not resolved. What it reports is
// stored as the unit's errors (ALL_ERRORS) and makes the unit INVALID.

#include <QString>

#include <vector>

namespace veld::engine
{

struct UnitError {
    int line = 1;     // 1-based, in the text as ALL_SOURCE holds it
    int position = 1; // 1-based character in that line
    int number = 103; // the PLS- number
    QString text;     // "PLS-00103: Encountered the symbol ..."
};

// `unitText` starts at the unit's kind ("PROCEDURE p IS ..."), as the
// unit's source is stored; `type` is its object type ("PROCEDURE",
// "PACKAGE BODY", "TRIGGER", ...). Returns the errors in text order (at most
// the first of each block fault, as a parser stops at it).
std::vector<UnitError> checkUnitSyntax(const QString &type, const QString &unitText);

} // namespace veld::engine
