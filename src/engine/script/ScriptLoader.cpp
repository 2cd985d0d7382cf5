/*
 * Runs script text by splitting it into units and handling each in order. SQL and PL/SQL units are
 * executed, and CONNECT switches the impersonated user. Unknown units raise an error, and all
 * other unit kinds are passed over.
 */
#include "engine/session/Engine.h"
#include "engine/script/ScriptReader.h"
#include "startup/DatabaseSession.h"

namespace veld::engine
{

void Engine::runScript(const QString &text)
{
    const std::vector<ScriptUnit> units = ScriptReader::readAll(text);
    for (const ScriptUnit &unit : units) {
        switch (unit.kind) {
        case ScriptUnitKind::Sql:
        case ScriptUnitKind::PlSql:
            // A blank statement is skipped rather than sent to execute.
            if (unit.text.trimmed().isEmpty())
                break;
            try {
                execute(unit.text);
            } catch (const DbError &e) {
                // Rethrows with the same error number and appends the unit's starting script line,
                // so the failing statement can be found.
                throw DbError(e.number(), e.text() + QStringLiteral(" (script line %1)").arg(unit.line));
            }
            break;
        case ScriptUnitKind::Connect: {
            QString who = unit.text.trimmed();
            // Keeps only the user part: "usr/pw@db" becomes "usr/pw" after the '@' cut and "usr"
            // after the '/' cut.
            who = who.left(who.indexOf(u'@') < 0 ? who.size() : who.indexOf(u'@'));
            who = who.left(who.indexOf(u'/') < 0 ? who.size() : who.indexOf(u'/'));
            impersonate(who);
            break;
        }
        case ScriptUnitKind::Unknown:
            // Aborts the whole run at the first unknown unit, reporting the problem the reader
            // recorded.
            throw DbError(900, QStringLiteral("ORA-00900: invalid SQL statement: %1 (script line %2)")
                                   .arg(unit.problem)
                                   .arg(unit.line));
        // Remarks, prompts, SET, DEFINE and the other command units have no effect here.
        default: break;
        }
    }
}

} // namespace veld::engine
