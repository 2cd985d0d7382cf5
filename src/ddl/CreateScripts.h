#pragma once
// CREATE scripts of views, stored code, triggers, sequences, synonyms and
// indexes, rebuilt from the catalogue. Every text has CR LF line ends. The
// builders that read the catalogue show a failure with the standard database
// error box and return "" (the view script returns its failure comment).

#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QString>

namespace veld
{

// Each builder takes the object exactly as the catalogue names it.

// A name as a script writes it where the object's own statement names it
// bare: unchanged when it is an ordinary upper-case identifier (SEQ_EMP),
// otherwise (lower case, other characters, a reserved word) in double quotes
// ("seq_Emp", "ORDER"), so that it names the same object.
QString ScriptName(const QString &name);

// Fills ViewText of the current table definition ("" when the view is not found).
void LoadViewText(AppState &state, const ObjectId &view);

// Needs LoadTableDefinition and LoadViewText for the same view just before.
QString BuildCreateViewScript(AppState &state, const ObjectId &view);

// `kindCode`: "PROCE", "FUNCT", "PKGHD" or "PKGBD".
QString BuildStoredCodeScript(AppState &state, const ObjectId &unit, const QString &kindCode);

QString BuildTriggerScript(AppState &state, const ObjectId &trigger);
QString BuildSequenceScript(AppState &state, const ObjectId &sequence);
// A public synonym has the owner PUBLIC.
QString BuildSynonymScript(AppState &state, const ObjectId &synonym);

// The index's columns in position order joined by ", "; with `withOrder` each
// is quoted and followed by ASC or DESC. "" on failure.
QString GetIndexColumns(AppState &state, const ObjectId &index, bool withOrder);

// `uniqueness` and `indexType` as the list row shows them.
QString BuildCreateIndexScript(AppState &state, const ObjectId &index, const QString &uniqueness,
                               const QString &indexType, const ObjectId &table);

} // namespace veld
