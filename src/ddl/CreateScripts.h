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

// Fills ViewText of the current table definition ("" when the view is not found).
void LoadViewText(AppState &state, const ObjectId &object);

// Needs LoadTableDefinition and LoadViewText for the same view just before.
QString BuildCreateViewScript(AppState &state, const ObjectId &object);

// `kindCode`: "PROCE", "FUNCT", "PKGHD" or "PKGBD".
QString BuildStoredCodeScript(AppState &state, const ObjectId &object, const QString &kindCode);

QString BuildTriggerScript(AppState &state, const ObjectId &object);
QString BuildSequenceScript(AppState &state, const ObjectId &object);
// A public synonym has the owner PUBLIC.
QString BuildSynonymScript(AppState &state, const ObjectId &object);

// The index's columns in position order joined by ", "; with `withOrder` each
// is quoted and followed by ASC or DESC. "" on failure.
QString GetIndexColumns(AppState &state, const ObjectId &object, bool withOrder);

// One index row of the main screen's list.
struct IndexListRow {
    ObjectId index;
    QString uniqueness; // "UQ" or "--"
    QString indexType;  // "NORMAL", "REVERSE", "BITMAP" or ""
    ObjectId table;
};

QString BuildCreateIndexScript(AppState &state, const IndexListRow &row);

} // namespace veld
