#pragma once
// Oracle's older query forms, rewritten into standard forms that the
// translator understands, before translation: the (+) outer-join marker
// becomes LEFT JOIN, and a hierarchical query (START WITH ... CONNECT BY)
// becomes a recursive WITH over the one table it reads. A statement using
// neither comes back unchanged.

#include <QString>

namespace veld::engine
{

class Engine;

QString rewriteLegacySyntax(Engine &engine, const QString &sql);

} // namespace veld::engine
