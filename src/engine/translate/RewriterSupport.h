#pragma once
// Word lists and literal quoting shared by the translator's files.

#include <QSet>
#include <QString>

namespace veld::engine
{

// Words that end a table reference or can never be a table alias.
const QSet<QString> &rewriterClauseWords();
// A SQL text literal with inner quotes doubled.
QString rewriterQuote(const QString &text);

} // namespace veld::engine
