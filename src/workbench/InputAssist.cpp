/*
 * Maps an object-browser kind position to the fill query that lists its objects, then reduces each
 * returned item to the name pasted into SQL. Column lists are fetched by the object id recovered
 * from the listed name. Nothing is stored here; each call passes AppState on to the browser
 * helpers.
 */
#include "workbench/InputAssist.h"

#include "browser/CatalogueLists.h"
#include "browser/ObjectKinds.h"
#include "ddl/TableDefinition.h"
#include "util/StringHelpers.h"

namespace veld
{

bool AssistKindHasColumns(int kindPosition)
{
    return kindPosition == kTable || kindPosition == kView;
}

QString AssistItemName(int kindPosition, const QString &item)
{
    switch (kindPosition) {
    case kIndex:
    // The text is split at tabs and trimmed. An item without a tab yields its whole trimmed text
    // for indexes and triggers, but "" for constraints.
    case kTrigger: return F_GetSplitData(item, QStringLiteral("\t"), 0);
    case kConstraint: return F_GetSplitData(item, QStringLiteral("\t"), 1);
    default: return item;
    }
}

QStringList AssistObjectNames(AppState &state, int kindPosition, const OwnerSelection &owner)
{
    QStringList items;
    switch (kindPosition) {
    case kTable: items = LoadFillItems(state, FillKind::TableNames, owner); break;
    case kView: items = LoadFillItems(state, FillKind::ViewNames, owner); break;
    case kIndex: items = LoadFillItems(state, FillKind::IndexItems, owner); break;
    case kConstraint: items = LoadFillItems(state, FillKind::ConstraintItems, owner); break;
    case kProcedure: items = LoadFillItems(state, FillKind::ProcedureNames, owner); break;
    case kFunction:
    case kPackage:
    // Functions, packages and package bodies share one query and are told apart by the kind's
    // code.
    case kPackageBody: items = LoadFillItems(state, FillKind::StoredCodeNames, owner, KindAt(kindPosition).code); break;
    case kTrigger: items = LoadFillItems(state, FillKind::TriggerItems, owner); break;
    case kSequence: items = LoadFillItems(state, FillKind::SequenceNames, owner); break;
    case kSynonym: items = LoadFillItems(state, FillKind::SynonymNames, owner); break;
    // An unknown kind gives an empty list, so the loop below does nothing.
    default: break;
    }
    for (QString &item : items)
        item = AssistItemName(kindPosition, item);
    return items;
}

QStringList AssistColumnNames(AppState &state, const QString &objectName)
{
    // The listed name is turned back into an object id before the columns are asked for.
    return ListColumnNames(state, ObjectIdFromListText(objectName));
}

} // namespace veld
