#pragma once
// The privilege catalogue: roles, system privileges, role grants and object
// grants, the built-in roles CONNECT, RESOURCE and DBA, and the dictionary
// views over them (USER_/ALL_/DBA_TAB_PRIVS, SESSION_PRIVS, ...).
//
// PUBLIC is a grantee every user belongs to; it has no row of its own.
// Object grants keep the object's OBJECT_ID, so renames keep them and a drop
// of the object removes them.

#include <QString>
#include <QStringList>

namespace veld::engine
{

// Statements creating the privilege tables and the built-in roles' grants.
QStringList privilegeSchema();

// Statements bringing an older file's privilege catalogue up to date, given
// the names of its tables and the system privileges its DBA role holds. The
// roles of older files (a list in veld_users.roles) become role grants.
QStringList privilegeUpgrade(const QStringList &tables, const QStringList &dbaPrivileges);

// Every system privilege the engine knows, as GRANT names it ("CREATE ANY TABLE").
const QStringList &systemPrivileges();

// The object privileges an object of `type` takes ("TABLE", "SEQUENCE", ...);
// the first part is what GRANT ALL grants.
QStringList objectPrivileges(const QString &type);

// The system privilege that lets a user make an object of `type` in its own
// schema ("CREATE TABLE"), in any schema ("CREATE ANY TABLE"), or drop or
// alter one in any schema; empty when the type has none.
QString createPrivilege(const QString &type, bool anySchema);
QString dropAnyPrivilege(const QString &type);
QString alterAnyPrivilege(const QString &type);

// The ANY privileges that make another user's object of `type` visible.
QStringList visibilityPrivileges(const QString &type);

// The privilege views (TEMP views made on every connection) and their names.
QStringList privilegeViews();
QStringList privilegeViewNames();

} // namespace veld::engine
