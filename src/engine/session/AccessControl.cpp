/*
 * Decides what a user may see and do with catalog objects, using the grants stored in
 * veld_role_privs, veld_sys_privs and veld_tab_privs. held() walks a user's roles, gathers the
 * system and object privileges of the user, PUBLIC and those roles, and caches the result in
 * m_users; the query and check methods read through it. check and checkObject throw ORA-01031 when
 * the object is visible but the grant is missing, and a does-not-exist error when it is not
 * visible. registerAccessFunctions exposes visibility, session roles and session privileges to SQL
 * run on the engine's SQLite connection.
 */
#include "engine/session/AccessControl.h"

#include "engine/catalog/Privileges.h"
#include "engine/session/Engine.h"
#include "engine/session/SqliteStatement.h"
#include "startup/DatabaseSession.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

#include <algorithm>

namespace veld::engine
{

namespace
{

bool isSys(const QString &user)
{
    return user == QLatin1String("SYS");
}

bool isDictionaryView(const ObjectRef &object)
{
    return object.builtin && object.owner == QLatin1String("SYS");
}

[[noreturn]] void insufficient(int position)
{
    throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"), position);
}

} // namespace

const AccessControl::Held &AccessControl::held(const QString &user, Rights rights)
{
    // A definer's grants are kept apart from its session's (a user name
    // never holds a control character).
    const QString key = rights == Rights::Definer ? u'\x01' + user : user;
    auto found = m_users.constFind(key);
    if (found != m_users.constEnd())
        return *found;
    Held h;
    // Roles held by the user, by PUBLIC, and by those roles in turn.
    QStringList pending;
    // Only session rights walk roles. With Definer rights pending stays empty, so h.roles is empty
    // and the grantees are just the user and PUBLIC, meaning a definer acts on its direct grants
    // and PUBLIC's only.
    if (rights == Rights::Session)
        pending << user << QStringLiteral("PUBLIC");
    QSet<QString> seen(pending.cbegin(), pending.cend());
    SqliteStatement granted(m_engine, "SELECT granted_role FROM veld_role_privs WHERE grantee = ?");
    // Breadth-first walk over role grants; `seen` admits each role once, so roles granted to each
    // other (A to B, B to A) still end the loop.
    while (!pending.isEmpty()) {
        const QString grantee = pending.takeFirst();
        granted.reset();
        granted.bind(1, grantee);
        while (granted.step()) {
            const QString role = granted.text(0);
            if (seen.contains(role))
                continue;
            seen.insert(role);
            h.roles << role;
            pending << role;
        }
    }
    // Sorting fixes the order roles() returns; grantees are then the user, PUBLIC, and the sorted
    // roles.
    std::sort(h.roles.begin(), h.roles.end());
    h.grantees << user << QStringLiteral("PUBLIC") << h.roles;
    SqliteStatement system(m_engine, "SELECT privilege FROM veld_sys_privs WHERE grantee = ?");
    SqliteStatement objects(m_engine, "SELECT object_id, privilege FROM veld_tab_privs WHERE grantee = ?");
    // Privileges of all grantees are merged: system privileges into one set, object privileges
    // into a set per object_id.
    for (const QString &grantee : std::as_const(h.grantees)) {
        system.reset();
        system.bind(1, grantee);
        while (system.step())
            h.system.insert(system.text(0));
        objects.reset();
        objects.bind(1, grantee);
        while (objects.step())
            h.objects[objects.int64(0)].insert(objects.text(1));
    }
    // SYS is given every privilege of the catalog list, whatever its stored grants, so
    // systemPrivileges("SYS") lists them all.
    if (isSys(user))
        for (const QString &p : veld::engine::systemPrivileges())
            h.system.insert(p);
    return *m_users.insert(key, h);
}

QStringList AccessControl::roles(const QString &user)
{
    return held(user).roles;
}

QStringList AccessControl::systemPrivileges(const QString &user)
{
    const QSet<QString> &system = held(user).system;
    QStringList out(system.cbegin(), system.cend());
    std::sort(out.begin(), out.end());
    return out;
}

bool AccessControl::hasSystem(const QString &user, const QString &privilege, Rights rights)
{
    return isSys(user) || held(user, rights).system.contains(privilege);
}

QSet<QString> AccessControl::objectPrivileges(const QString &user, qint64 objectId, Rights rights)
{
    return held(user, rights).objects.value(objectId);
}

// privilegeOrRole is bound once before the loop and only ?1 changes per grantee; an admin option
// held by the user, PUBLIC or any of the user's roles counts.
bool AccessControl::hasAdminOption(const QString &user, const QString &privilegeOrRole)
{
    if (isSys(user))
        return true;
    SqliteStatement stmt(m_engine, "SELECT 1 FROM veld_sys_privs WHERE grantee = ?1 AND privilege = ?2 AND "
                                   "admin_option = 'YES' UNION ALL SELECT 1 FROM veld_role_privs WHERE grantee = ?1 "
                                   "AND granted_role = ?2 AND admin_option = 'YES'");
    stmt.bind(2, privilegeOrRole);
    for (const QString &grantee : held(user).grantees) {
        stmt.reset();
        stmt.bind(1, grantee);
        if (stmt.step())
            return true;
    }
    return false;
}

bool AccessControl::canSee(const QString &user, const ObjectRef &object)
{
    return canSee(user, object, 0);
}

// Visibility is tried in order: SYS, own or PUBLIC objects, dictionary views, any object grant, a
// type's visibility privileges, then for dependent types the parent object; anything else is
// hidden.
bool AccessControl::canSee(const QString &user, const ObjectRef &object, int depth)
{
    if (isSys(user) || object.owner == user || object.owner == QLatin1String("PUBLIC"))
        return true;
    // Dictionary views are visible to everyone except those named DBA_..., which need SELECT ANY
    // DICTIONARY.
    if (isDictionaryView(object))
        return !object.name.startsWith(QLatin1String("DBA_")) ||
               hasSystem(user, QStringLiteral("SELECT ANY DICTIONARY"));
    if (!objectPrivileges(user, object.id).isEmpty())
        return true;
    for (const QString &p : visibilityPrivileges(object.type))
        if (hasSystem(user, p))
            return true;
    // The package/type body query pairs "PACKAGE" with "PACKAGE BODY" through t.type || ' BODY'; a
    // synonym only resolves to a local target that is not itself a dependent type.
    if (object.type == QLatin1String("INDEX") || object.type == QLatin1String("SYNONYM") ||
        object.type == QLatin1String("PACKAGE BODY") || object.type == QLatin1String("TYPE BODY")) {
        // An index follows its table, a synonym its target, a package body its package.
        const char *sql = object.type == QLatin1String("INDEX")
                              ? "SELECT t.object_id, t.owner, t.name, t.type FROM veld_indexes x JOIN veld_objects t "
                                "ON t.object_id = x.table_id WHERE x.object_id = ?"
                          : object.type == QLatin1String("SYNONYM")
                              ? "SELECT t.object_id, t.owner, t.name, t.type FROM veld_synonyms y JOIN veld_objects t "
                                "ON t.owner = y.table_owner AND t.name = y.table_name AND t.type NOT IN ('INDEX', "
                                "'TRIGGER', 'PACKAGE BODY', 'TYPE BODY') WHERE y.object_id = ? AND y.db_link IS NULL"
                              : "SELECT t.object_id, t.owner, t.name, t.type FROM veld_objects b JOIN veld_objects t "
                                "ON t.owner = b.owner AND t.name = b.name AND t.type || ' BODY' = b.type "
                                "WHERE b.object_id = ?";
        SqliteStatement stmt(m_engine, sql);
        stmt.bind(1, object.id);
        // No parent row (a dangling synonym, or one with a db_link) makes the object invisible.
        if (!stmt.step())
            return false;
        ObjectRef parent;
        parent.id = stmt.int64(0);
        parent.owner = stmt.text(1);
        parent.name = stmt.text(2);
        parent.type = stmt.text(3);
        // A chain of synonyms that loops back is not visible.
        return depth < 16 && canSee(user, parent, depth + 1);
    }
    return false;
}

// Always throws; the error depends on the type: SEQUENCE gives ORA-02289, program units ORA-04042,
// tables, views, untyped or builtin objects ORA-00942, anything else ORA-04043 naming the object.
void AccessControl::notFound(const ObjectRef &object, int position)
{
    const QString &type = object.type;
    if (type == QLatin1String("SEQUENCE"))
        throw DbError(2289, QStringLiteral("ORA-02289: sequence does not exist"), position);
    if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") || type == QLatin1String("PACKAGE") ||
        type == QLatin1String("PACKAGE BODY"))
        throw DbError(4042, QStringLiteral("ORA-04042: procedure, function, package, or package body does not exist"),
                      position);
    if (type == QLatin1String("TABLE") || type == QLatin1String("VIEW") || type.isEmpty() || object.builtin)
        throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"), position);
    throw DbError(4043, QStringLiteral("ORA-04043: object %1 does not exist").arg(object.name), position);
}

// Passes for SYS, the owner, a matching object grant or the ANY privilege; otherwise the error
// tells apart an object the user cannot see (reported as missing) from one it sees but may not
// use.
void AccessControl::checkObject(const QString &user, const ObjectRef &object, const QString &objectPrivilege,
                                const QString &anyPrivilege, int position, Rights rights)
{
    if (isSys(user) || object.owner == user)
        return;
    if (!objectPrivilege.isEmpty() && objectPrivileges(user, object.id, rights).contains(objectPrivilege))
        return;
    if (!anyPrivilege.isEmpty() && hasSystem(user, anyPrivilege, rights))
        return;
    // Visibility is judged with session rights, whatever `rights` was passed.
    if (!canSee(user, object))
        notFound(object, position);
    insufficient(position);
}

// Entry point for DML and query access; every path either returns or throws.
void AccessControl::check(const QString &user, const ObjectRef &object, Access access, int position, Rights rights)
{
    if (isSys(user) || object.owner == user)
        return;
    if (isDictionaryView(object)) {
        // Dictionary views allow only queries, even for a user who can see them.
        if (access != Access::Select)
            insufficient(position);
        if (!canSee(user, object))
            notFound(object, position);
        // Under definer rights a DBA_ view also needs SELECT ANY DICTIONARY held by the definer
        // itself, since canSee judged it with session rights.
        if (rights == Rights::Definer && object.name.startsWith(QLatin1String("DBA_")) &&
            !hasSystem(user, QStringLiteral("SELECT ANY DICTIONARY"), rights))
            insufficient(position);
        return;
    }
    // Records the definer and object id of each definer-rights access that gets this far; SYS,
    // owner and dictionary-view accesses have returned already and are not recorded.
    if (rights == Rights::Definer && m_readLog)
        m_readLog->append({user, object.id});
    const bool sequence = object.type == QLatin1String("SEQUENCE");
    switch (access) {
    case Access::Select: {
        // A sequence needs SELECT or SELECT ANY SEQUENCE; READ and the table ANY privileges do not
        // apply to it.
        if (sequence) {
            checkObject(user, object, QStringLiteral("SELECT"), QStringLiteral("SELECT ANY SEQUENCE"), position,
                        rights);
            return;
        }
        // READ lets a user query without locking rows; for a query it is as good as SELECT.
        if (objectPrivileges(user, object.id, rights).contains(QStringLiteral("READ")) ||
            hasSystem(user, QStringLiteral("READ ANY TABLE"), rights))
            return;
        checkObject(user, object, QStringLiteral("SELECT"), QStringLiteral("SELECT ANY TABLE"), position, rights);
        return;
    }
    case Access::Insert:
        checkObject(user, object, QStringLiteral("INSERT"), QStringLiteral("INSERT ANY TABLE"), position, rights);
        return;
    case Access::Update:
        checkObject(user, object, QStringLiteral("UPDATE"), QStringLiteral("UPDATE ANY TABLE"), position, rights);
        return;
    case Access::Delete:
        checkObject(user, object, QStringLiteral("DELETE"), QStringLiteral("DELETE ANY TABLE"), position, rights);
        return;
    }
}

// Position -1 is passed because the failing privilege has no place in the statement text.
void AccessControl::requireSystem(const QString &user, const QString &privilege)
{
    if (!hasSystem(user, privilege))
        insufficient(-1);
}

// An owner of PUBLIC can only mean a public synonym, so that single privilege decides.
void AccessControl::requireCreate(const QString &user, const QString &owner, const QString &type)
{
    if (isSys(user))
        return;
    if (owner == QLatin1String("PUBLIC")) {
        requireSystem(user, QStringLiteral("CREATE PUBLIC SYNONYM"));
        return;
    }
    // The second argument tells createPrivilege whether the object goes into another user's
    // schema.
    const QString privilege = createPrivilege(type, owner != user);
    // No privilege named means nothing is required in one's own schema, while creating in another
    // schema is refused.
    if (privilege.isEmpty()) {
        if (owner != user)
            insufficient(-1);
        return;
    }
    requireSystem(user, privilege);
}

namespace
{

QString argText(sqlite3_value *v)
{
    const unsigned char *t = sqlite3_value_text(v);
    // A NULL argument gives a null QString.
    return t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString();
}

void resultJson(sqlite3_context *c, const QStringList &list)
{
    // Builds a compact JSON array of the strings; SQLITE_TRANSIENT makes SQLite copy the text
    // before `json` goes out of scope.
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
    sqlite3_result_text(c, json.constData(), int(json.size()), SQLITE_TRANSIENT);
}

// Turns a DbError thrown by f into an SQL function error carrying its text, so it does not unwind
// through SQLite.
template <typename F>
void guarded(sqlite3_context *c, F &&f)
{
    try {
        f();
    } catch (const DbError &e) {
        const QByteArray text = e.text().toUtf8();
        sqlite3_result_error(c, text.constData(), int(text.size()));
    }
}

} // namespace

// Each function gets the engine as user data and answers for the engine's current user, so results
// change with the session user.
void registerAccessFunctions(sqlite3 *db, Engine *engine)
{
    const int flags = SQLITE_UTF8;
    sqlite3_create_function_v2(
        db, "veld_visible", 5, flags, engine,
        [](sqlite3_context *c, int, sqlite3_value **v) {
            guarded(c, [&] {
                Engine *e = static_cast<Engine *>(sqlite3_user_data(c));
                ObjectRef object;
                object.id = sqlite3_value_int64(v[0]);
                object.owner = argText(v[1]);
                object.name = argText(v[2]);
                object.type = argText(v[3]);
                object.builtin = sqlite3_value_int(v[4]) != 0;
                sqlite3_result_int(c, e->access().canSee(e->user(), object) ? 1 : 0);
            });
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "veld_session_roles", 0, flags, engine,
        [](sqlite3_context *c, int, sqlite3_value **) {
            guarded(c, [&] {
                Engine *e = static_cast<Engine *>(sqlite3_user_data(c));
                resultJson(c, e->access().roles(e->user()));
            });
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "veld_session_privs", 0, flags, engine,
        [](sqlite3_context *c, int, sqlite3_value **) {
            guarded(c, [&] {
                Engine *e = static_cast<Engine *>(sqlite3_user_data(c));
                resultJson(c, e->access().systemPrivileges(e->user()));
            });
        },
        nullptr, nullptr, nullptr);
}

} // namespace veld::engine
