#pragma once
// The user's condition text as the data browser and the table data export
// take it: the WHERE part and an ORDER part that may follow it.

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

} // namespace veld
