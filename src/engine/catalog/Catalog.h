#pragma once
// The engine's own catalogue tables inside the database file, and the
// ALL_/USER_ dictionary views over them (temporary views made on every
// connection, so that USER_ views know the session's user).
//
// Storage: every user table lives in a SQLite table named "t" + OBJECT_ID,
// every index in "i" + OBJECT_ID, every unique key in "u" + constraint row id;
// renames therefore touch the catalogue only. Times are REAL Julian days in
// local time, as SYSDATE gives them.

#include <QString>
#include <QStringList>

namespace veld::engine
{

// Statements creating the catalogue of a new database file.
QStringList catalogueSchema();

// Statements bringing the catalogue of an older database file up to date,
// given the columns its veld_sequences table has, the names of its SYS views,
// the names of its tables and the system privileges its DBA role holds; the
// objects added are made at `julianNow`.
QStringList catalogueUpgrade(const QStringList &sequenceColumns, const QStringList &systemViews,
                             const QStringList &tables, const QStringList &dbaPrivileges, double julianNow);

// Statements creating the dictionary views on a connection (TEMP views).
QStringList dictionaryViews();

// The dictionary views that exist (ALL_OBJECTS, USER_TABLES, ...): owned by SYS
// with a public synonym each.
QStringList dictionaryViewNames();

} // namespace veld::engine
