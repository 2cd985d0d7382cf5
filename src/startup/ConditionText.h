#pragma once
// The user's condition text as the data browser and the table data export
// take it: the WHERE part, an ORDER part that may follow it, and the key order
// the screens add.

#include <QString>

namespace veld
{

struct ConditionParts {
    QString condition; // before the ORDER keyword (the whole text without one)
    QString tail;      // from the ORDER keyword to the end, "" without one
};

// Splits at the first ORDER keyword of the statement itself: a whole word
// followed by white space (blank, TAB or line break), outside literals
// ('...', q'[...]'), quoted names, comments (-- and /* */) and parentheses,
// so that ORDER inside X_BORDER, 'ORDER BY', a comment or OVER (ORDER BY ...)
// does not split. The parts keep their line breaks.
ConditionParts SplitOrderClause(const QString &text);

// A part of the condition as it goes into a statement: "" when nothing but
// CR LF pairs and blanks is left; otherwise every line with its trailing
// blanks removed and the empty lines inside dropped (a line break at the very
// start or end stays).
QString TidyConditionPart(const QString &part);

// The condition box is in use (and its WHERE label lit) while its text holds
// something but blanks.
bool ConditionInUse(const QString &text);

// True when the text ends inside a -- comment, so that whatever follows on
// the same line would be commented out.
bool EndsInLineComment(const QString &text);

// The first set operator (UNION, INTERSECT, MINUS, EXCEPT) of the statement
// itself, upper-cased, outside literals, comments and parentheses; "" when
// there is none.
QString FindSetOperator(const QString &text);

// The key order added to a tidied ORDER part (`tail`, which starts with the
// ORDER keyword): the key columns go to the end of the user's own ORDER BY
// list, before a FOR UPDATE, OFFSET, FETCH or set operator that follows it,
// as ", " + `keyColumnList` (on a line of its own when the list ends in a --
// comment). "ORDER BY " + `keyColumnList` when `tail` is empty.
QString AddKeyOrder(const QString &tail, const QString &keyColumnList);

// What follows "SELECT ... FROM name" for a condition box's text: the tidied
// WHERE condition and the ORDER part, with the key order added to it when
// `keyColumnList` is not empty. Both "" when the box is not in use.
struct ConditionClauses {
    QString condition;
    QString order;
};
ConditionClauses BuildConditionClauses(const QString &text, const QString &keyColumnList);

} // namespace veld
