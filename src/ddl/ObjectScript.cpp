/*
 * Dispatches on the main list's kind position to the matching CREATE script builder and packs the
 * script text with a window title. Tables and views first load the current table definition.
 * IsTable is set before that load, and the reset inside the load leaves it as set.
 */
#include "ddl/ObjectScript.h"

#include "browser/ObjectKinds.h"
#include "ddl/CreateScripts.h"
#include "ddl/CreateTableScript.h"
#include "ddl/TableDefinition.h"

namespace veld
{
namespace
{

QString column(const QStringList &row, int index)
{
    // A row shorter than the index asked for gives an empty text instead of an out-of-range
    // access.
    return index < row.size() ? row[index] : QString();
}

} // namespace

ObjectScript BuildObjectCreateScript(AppState &state, int kindPosition, const ObjectId &name, const QStringList &row,
                                     const ObjectId &table)
{
    ObjectScript result;
    result.available = true;
    switch (kindPosition) {
    case kTable:
        // The flag must be set before LoadTableDefinition, because the reset it starts with keeps
        // IsTable as it was.
        CurrentTableDefinition(state).IsTable = true;
        LoadTableDefinition(state, name);
        // Table, view and index return without a title, so the display keeps its default caption.
        result.text = BuildCreateTableScript(state, name);
        return result;
    case kView:
        CurrentTableDefinition(state).IsTable = false;
        LoadTableDefinition(state, name);
        LoadViewText(state, name);
        result.text = BuildCreateViewScript(state, name);
        return result;
    case kIndex:
        result.text = BuildCreateIndexScript(state, name, column(row, 1), column(row, 2), table);
        return result;
    case kProcedure:
    case kFunction:
    case kPackage:
    // The four stored-code kinds share one builder, told apart by the kind's code.
    case kPackageBody: result.text = BuildStoredCodeScript(state, name, KindAt(kindPosition).code); break;
    case kTrigger: result.text = BuildTriggerScript(state, name); break;
    case kSequence: result.text = BuildSequenceScript(state, name); break;
    case kSynonym: result.text = BuildSynonymScript(state, name); break;
    // Any other position, such as a constraint, returns a default result whose available is false.
    default: return {};
    }
    result.title = KindAt(kindPosition).caption + QStringLiteral("作成用SQL");
    return result;
}

} // namespace veld
