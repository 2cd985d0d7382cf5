#pragma once
// CREATE scripts of views, stored code, triggers, sequences, synonyms and
// indexes, rebuilt from the catalogue. Every text has CR LF line ends. The
// builders that read the catalogue show a failure with the standard database
// error box and return "" (the view script returns its failure comment).

#include "startup/AppState.h"

#include <QString>

namespace veld
{

// Fills ViewText of the current table definition ("" when the view is not found).
void LoadViewText(AppState &state, const QString &qualifiedName);

// Needs LoadTableDefinition and LoadViewText for the same view just before.
QString BuildCreateViewScript(AppState &state, const QString &qualifiedName);

// `kindCode`: "PROCE", "FUNCT", "PKGHD" or "PKGBD".
QString BuildStoredCodeScript(AppState &state, const QString &qualifiedName, const QString &kindCode);

QString BuildTriggerScript(AppState &state, const QString &qualifiedName);
QString BuildSequenceScript(AppState &state, const QString &qualifiedName);
// A public synonym has the owner PUBLIC.
QString BuildSynonymScript(AppState &state, const QString &qualifiedName);

// The index's columns in position order joined by ", "; with `withOrder` each
// is quoted and followed by ASC or DESC. "" on failure.
QString GetIndexColumns(AppState &state, const QString &qualifiedName, bool withOrder);

// One index row of the main screen's list.
struct IndexListRow {
    QString indexName;  // OWNER.INDEX
    QString uniqueness; // "UQ" or "--"
    QString indexType;  // "NORMAL", "REVERSE", "BITMAP" or ""
    QString tableName;  // OWNER.TABLE
};

QString BuildCreateIndexScript(AppState &state, const IndexListRow &row);

} // namespace veld
