#pragma once
// The character check of a user-typed name before it goes into a DDL
// statement; characters are judged by their CP932 codes.

#include "util/Prompts.h"

namespace veld
{

enum class IdentifierKind { Table = 0, PrimaryKey = 1, Column = 2, View = 3, Object = 4 };

// True when every character is accepted at its place; otherwise shows one
// warning for the first refused character and returns false. An empty name is
// refused with the first-character message.
bool CheckIdentifier(Prompts &prompts, const QString &name, IdentifierKind kind);

// The refused position: -1 when the name passes, 0 for the first character,
// otherwise the index (in characters) of the first character refused later on.
int FirstRefusedCharacter(const QString &name);

} // namespace veld
