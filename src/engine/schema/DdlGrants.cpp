/*
 * Parses and carries out GRANT and REVOKE of object privileges, system privileges and roles, plus
 * CREATE ROLE and DROP ROLE, raising Oracle-numbered DbError codes. grant() reads the whole
 * statement from the token stream at m_p, checks that every grantee exists, then passes the parsed
 * lists to objectGrant or systemGrant. These read and write rows in veld_tab_privs, veld_sys_privs
 * and veld_role_privs through the value, rows and sql helpers. Revoking an object privilege
 * cascades through revokeObjectPrivilege to the grants the grantee passed on, and dropGrantsOf
 * reuses that cascade. systemGrant, dropRole and dropGrantsOf finish with access().reset() once
 * their rows are written. requireDrop and requireAlter decide through AccessControl::checkObject
 * whether the current user may drop or alter an object.
 */
#include "engine/catalog/Privileges.h"
#include "engine/schema/DdlRunner.h"
#include "engine/session/AccessControl.h"
#include "engine/translate/LegacySyntax.h"
#include "engine/translate/Rewriter.h"

namespace veld::engine
{

namespace
{

// Names dropRole refuses to drop, even for a holder of DROP ANY ROLE or of the admin option.
bool isBuiltinRole(const QString &name)
{
    return name == QLatin1String("CONNECT") || name == QLatin1String("RESOURCE") || name == QLatin1String("DBA");
}

} // namespace

// A role exists when veld_roles has a row for it; value() yields a null variant when the query
// finds no row.
bool DdlRunner::roleExists(const QString &name)
{
    return !value(QStringLiteral("SELECT 1 FROM veld_roles WHERE role = ?"), {name}).isNull();
}

// A grantee may be PUBLIC, a role or a user. grant() calls this for every name before writing
// anything, so one unknown name in the list stops the whole statement.
void DdlRunner::requireGrantee(const QString &name)
{
    if (name == QLatin1String("PUBLIC") || roleExists(name) ||
        !value(QStringLiteral("SELECT 1 FROM veld_users WHERE username = ?"), {name}).isNull())
        return;
    throw DbError(1917, QStringLiteral("ORA-01917: user or role '%1' does not exist").arg(name));
}

void DdlRunner::grant(bool revoke)
{
    // Steps over the current token before the privilege list is read.
    ++m_p;
    // GRANT names its grantees after TO and REVOKE after FROM; the same word also ends each
    // privilege's run of words.
    const char *const toWord = revoke ? "FROM" : "TO";
    // Each privilege is one or more words ("CREATE ANY TABLE", "SELECT").
    QStringList privileges;
    do {
        QStringList words;
        // Words gather until a comma, ON or the TO/FROM word. For example, "GRANT CREATE ANY
        // TABLE, SELECT ANY TABLE TO u" gives the two entries "CREATE ANY TABLE" and "SELECT ANY
        // TABLE".
        while (!atEnd() && !peek().isOp(",") && !peek().is("ON") && !peek().is(toWord)) {
            // An opening parenthesis here would start a column list, which is refused.
            if (peek().isOp("("))
                throw DbError(3001, QStringLiteral("ORA-03001: unimplemented feature (privileges on single columns)"));
            if (!peek().isName())
                missing(990, "missing or invalid privilege");
            words << peek().text;
            ++m_p;
        }
        // Catches an empty entry, as in "GRANT ON t TO u" or "GRANT SELECT, , INSERT ...".
        if (words.isEmpty())
            missing(990, "missing or invalid privilege");
        privileges << words.join(u' ');
    } while (acceptOp(","));
    ObjectRef object;
    const bool onObject = accept("ON");
    if (onObject) {
        // These object kinds are reported as a nonexistent table rather than resolved.
        if (peek().is("DIRECTORY") || peek().is("JAVA") || peek().is("EDITION") || peek().is("MINING") ||
            peek().is("SQL"))
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"), peek().pos);
        // The position is kept before qualified() moves on, so the error points at the start of
        // the name.
        const int at = peek().pos;
        QString owner;
        QString name;
        qualified(&owner, &name);
        object = m_engine.resolve(owner, name);
        // An object the user may not see gets the same error as one that is not there.
        if (!object.valid() || !m_engine.access().canSee(m_engine.user(), object))
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"), at);
    }
    if (!accept(toWord))
        missing(905, "missing keyword");
    QStringList grantees;
    do {
        grantees << identifier();
    } while (acceptOp(","));
    bool withOption = false;
    // GRANT and HIERARCHY options are allowed only with ON, and ADMIN and DELEGATE only without
    // it. All four set the one withOption flag that the handlers receive.
    if (!revoke && accept("WITH")) {
        if (accept("GRANT") || accept("HIERARCHY")) {
            if (!onObject)
                missing(933, "SQL command not properly ended");
        } else if (accept("ADMIN") || accept("DELEGATE")) {
            if (onObject)
                missing(993, "missing GRANT keyword");
        } else {
            missing(933, "SQL command not properly ended");
        }
        expect("OPTION");
        withOption = true;
    }
    // CASCADE CONSTRAINTS and FORCE are parsed so the statement ends cleanly; nothing further is
    // done with them here.
    if (revoke && onObject) {
        if (accept("CASCADE"))
            expect("CONSTRAINTS");
        accept("FORCE");
    }
    // The whole statement is parsed before any lookup, so syntax errors come before existence and
    // permission errors.
    expectEnd();
    for (const QString &g : grantees)
        requireGrantee(g);
    if (onObject)
        objectGrant(revoke, privileges, object, grantees, withOption);
    else
        systemGrant(revoke, privileges, grantees, withOption);
}

// privileges is taken by value so that ALL can be replaced by the full list for the object's type.
void DdlRunner::objectGrant(bool revoke, QStringList privileges, const ObjectRef &object, const QStringList &grantees,
                            bool withGrantOption)
{
    const QString user = m_engine.user();
    AccessControl &access = m_engine.access();
    // An empty list means the object's type takes no object grants; built-in objects are refused
    // as well.
    const QStringList valid = objectPrivileges(object.type);
    if (object.builtin || valid.isEmpty())
        throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
    // ALL or ALL PRIVILEGES counts only when it is the single entry.
    const bool all = privileges.size() == 1 &&
                     (privileges[0] == QLatin1String("ALL") || privileges[0] == QLatin1String("ALL PRIVILEGES"));
    if (all)
        privileges = valid;
    for (const QString &p : std::as_const(privileges)) {
        // The error for an invalid privilege depends on the object. INSERT on a sequence gives
        // 2205, anything else on a type whose list has EXECUTE gives 2225, and EXECUTE on another
        // type gives 2224. Any other case gives 990.
        if (valid.contains(p))
            continue;
        if (object.type == QLatin1String("SEQUENCE"))
            throw DbError(2205, QStringLiteral("ORA-02205: only SELECT and ALTER privileges are valid for sequences"));
        if (valid.contains(QLatin1String("EXECUTE")))
            throw DbError(2225,
                          QStringLiteral("ORA-02225: only EXECUTE and DEBUG privileges are valid for procedures"));
        if (p == QLatin1String("EXECUTE"))
            throw DbError(2224, QStringLiteral("ORA-02224: EXECUTE privilege not allowed for tables"));
        throw DbError(990, QStringLiteral("ORA-00990: missing or invalid privilege"));
    }
    for (const QString &g : grantees) {
        if (g == user)
            throw DbError(1749, QStringLiteral("ORA-01749: you may not GRANT/REVOKE privileges to/from yourself"));
        // Roles cannot receive the grant option; users can.
        if (withGrantOption && roleExists(g))
            throw DbError(1926, QStringLiteral("ORA-01926: cannot GRANT to a role WITH GRANT OPTION"));
    }
    // Looked up once. It lets the user grant or revoke on objects they neither own nor hold a
    // grantable right on.
    const bool anyObject = access.hasSystem(user, QStringLiteral("GRANT ANY OBJECT PRIVILEGE"));
    // Granting read access on a view also needs the owner's grant option on what the view reads.
    if (!revoke && object.type == QLatin1String("VIEW"))
        requireBaseGrantOption(object, privileges);
    if (!revoke) {
        for (const QString &p : std::as_const(privileges)) {
            // A grant made through GRANT ANY OBJECT PRIVILEGE is the owner's.
            QString grantor = user;
            // The owner grants under its own name. A non-owner needs a grantable row for each
            // privilege; failing that, GRANT ANY OBJECT PRIVILEGE records the owner as grantor, so
            // a later revoke by the owner finds the row.
            if (object.owner != user &&
                value(QStringLiteral("SELECT 1 FROM veld_tab_privs WHERE object_id = ? AND grantee = ? AND "
                                     "privilege = ? AND grantable = 'YES'"),
                      {object.id, user, p})
                    .isNull()) {
                if (!anyObject)
                    throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
                grantor = object.owner;
            }
            for (const QString &g : grantees) {
                // A grant to the owner is skipped without error.
                if (g == object.owner)
                    continue;
                // The row is keyed on object, grantee, grantor and privilege. A repeat grant never
                // lowers grantable: YES upgrades NO, and NO leaves an existing YES.
                sql(QStringLiteral("INSERT INTO veld_tab_privs VALUES (?, ?, ?, ?, ?) ON CONFLICT(object_id, "
                                   "grantee, grantor, privilege) DO UPDATE SET grantable = CASE WHEN "
                                   "excluded.grantable = 'YES' THEN 'YES' ELSE grantable END"),
                    {object.id, g, grantor, p, withGrantOption ? QStringLiteral("YES") : QStringLiteral("NO")});
            }
        }
        return;
    }
    // For each grantee, each privilege is removed from the first grantor in [user, owner] that has
    // a matching row. Error 1927 comes only if nothing was removed for that grantee. So REVOKE
    // SELECT, INSERT succeeds when only SELECT was granted by the user.
    for (const QString &g : grantees) {
        bool revoked = false;
        for (const QString &p : std::as_const(privileges)) {
            // One's own grants first; with GRANT ANY OBJECT PRIVILEGE, the owner's.
            QStringList grantors{user};
            if (anyObject && object.owner != user)
                grantors << object.owner;
            for (const QString &grantor : std::as_const(grantors)) {
                if (value(QStringLiteral("SELECT 1 FROM veld_tab_privs WHERE object_id = ? AND grantee = ? AND "
                                         "grantor = ? AND privilege = ?"),
                          {object.id, g, grantor, p})
                        .isNull())
                    continue;
                revokeObjectPrivilege(object, g, grantor, p);
                revoked = true;
                break;
            }
        }
        if (!revoked)
            throw DbError(1927, QStringLiteral("ORA-01927: cannot REVOKE privileges you did not grant"));
    }
}

// Compiles the view's stored query as its owner while the access layer logs each (reader, object
// id) it checks, then demands a grant option for each object the owner reads directly.
void DdlRunner::requireBaseGrantOption(const ObjectRef &view, const QStringList &privileges)
{
    // Others read the view with its owner's rights, so the owner must be free
    // to pass on what it reads. Changes through a view are checked against the
    // base table's privileges of the user making them.
    const bool reads = privileges.contains(QLatin1String("SELECT")) || privileges.contains(QLatin1String("READ"));
    QString owner;
    const QString text = m_engine.viewQuery(view.id, &owner);
    // viewQuery runs first to learn the owner. Only SELECT or READ grants on views not owned by
    // SYS need the check.
    if (!reads || owner == QLatin1String("SYS"))
        return;
    QVector<QPair<QString, qint64>> log;
    AccessControl &access = m_engine.access();
    // The log points at a local vector, so it is cleared on both the error path and the normal
    // path before the function leaves.
    access.setReadLog(&log);
    try {
        asDefiner(owner, [&] {
            const QString sql = rewriteLegacySyntax(m_engine, text);
            const QVector<Token> tokens = tokenize(sql);
            Rewriter rw(m_engine, sql, tokens, owner);
            rw.query(nullptr);
        });
    } catch (const DbError &) {
        access.setReadLog(nullptr);
        throw DbError(4063, QStringLiteral("ORA-04063: view \"%1.%2\" has errors").arg(view.owner, view.name));
    }
    access.setReadLog(nullptr);
    for (const auto &[reader, objectId] : std::as_const(log)) {
        if (reader != owner)
            continue; // a view the view reads answers for its own tables
        // The owner, or PUBLIC, needs grantable SELECT or READ on the object, or SELECT ANY TABLE
        // or READ ANY TABLE with admin option.
        const bool grantable =
            !value(QStringLiteral("SELECT 1 FROM veld_tab_privs WHERE object_id = ? AND grantee IN (?, 'PUBLIC') AND "
                                  "privilege IN ('SELECT', 'READ') AND grantable = 'YES' UNION ALL SELECT 1 FROM "
                                  "veld_sys_privs WHERE grantee IN (?, 'PUBLIC') AND privilege IN ('SELECT ANY "
                                  "TABLE', 'READ ANY TABLE') AND admin_option = 'YES'"),
                   {objectId, owner, owner})
                 .isNull();
        if (grantable)
            continue;
        // If the object row is gone, value(0) gives empty strings for the owner and name in the
        // message.
        const QVector<QVariantList> name =
            rows(QStringLiteral("SELECT owner, name FROM veld_objects WHERE object_id = ?"), {objectId});
        throw DbError(1720, QStringLiteral("ORA-01720: grant option does not exist for '%1.%2'")
                                .arg(name.value(0).value(0).toString(), name.value(0).value(1).toString()));
    }
}

// Deletes one grant row, then cascades. For example, A grants SELECT to B with grant option and B
// grants it to C. Revoking A's grant removes B's grant to C, and further down C's own grants,
// unless B still holds a grantable SELECT from another grantor.
void DdlRunner::revokeObjectPrivilege(const ObjectRef &object, const QString &grantee, const QString &grantor,
                                      const QString &privilege)
{
    sql(QStringLiteral("DELETE FROM veld_tab_privs WHERE object_id = ? AND grantee = ? AND grantor = ? AND "
                       "privilege = ?"),
        {object.id, grantee, grantor, privilege});
    // The grantee's own grants of the privilege go with it, unless another
    // grant still gives the grantee the right to make them.
    if (grantee == object.owner ||
        !value(QStringLiteral("SELECT 1 FROM veld_tab_privs WHERE object_id = ? AND grantee = ? AND privilege = ? "
                              "AND grantable = 'YES'"),
               {object.id, grantee, privilege})
             .isNull())
        return;
    // Each grant the grantee made of this privilege on this object is revoked recursively, with
    // the grantee as grantor.
    for (const QVariantList &r : rows(
             QStringLiteral("SELECT grantee FROM veld_tab_privs WHERE object_id = ? AND grantor = ? AND privilege = ?"),
             {object.id, grantee, privilege}))
        revokeObjectPrivilege(object, r[0].toString(), grantee, privilege);
}

void DdlRunner::systemGrant(bool revoke, const QStringList &privileges, const QStringList &grantees,
                            bool withAdminOption)
{
    const QString user = m_engine.user();
    AccessControl &access = m_engine.access();
    QStringList system;
    QStringList roles;
    // Each entry is sorted in order. ALL PRIVILEGES expands to every system privilege; then come
    // known system privilege names, then roles. An unknown multi-word entry gives 990, and an
    // unknown single word is taken as a role name and gives 1919.
    for (const QString &p : privileges) {
        if (p == QLatin1String("ALL PRIVILEGES"))
            system << systemPrivileges();
        else if (systemPrivileges().contains(p))
            system << p;
        else if (roleExists(p))
            roles << p;
        else if (p.contains(u' '))
            throw DbError(990, QStringLiteral("ORA-00990: missing or invalid privilege"));
        else
            throw DbError(1919, QStringLiteral("ORA-01919: role '%1' does not exist").arg(p));
    }
    // All permission checks finish before any row is written. Each privilege or role needs the
    // user's admin option on it, or the matching GRANT ANY privilege.
    for (const QString &p : std::as_const(system))
        if (!access.hasAdminOption(user, p) && !access.hasSystem(user, QStringLiteral("GRANT ANY PRIVILEGE")))
            throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
    for (const QString &r : std::as_const(roles))
        if (!access.hasAdminOption(user, r) && !access.hasSystem(user, QStringLiteral("GRANT ANY ROLE")))
            throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
    const QString option = withAdminOption ? QStringLiteral("YES") : QStringLiteral("NO");
    for (const QString &g : grantees) {
        for (const QString &p : std::as_const(system)) {
            // The upsert follows the same rule as object grants: the admin option can be raised by
            // a repeat grant but never lowered.
            if (!revoke) {
                sql(QStringLiteral("INSERT INTO veld_sys_privs VALUES (?, ?, ?) ON CONFLICT(grantee, privilege) DO "
                                   "UPDATE SET admin_option = CASE WHEN excluded.admin_option = 'YES' THEN 'YES' "
                                   "ELSE admin_option END"),
                    {g, p, option});
            } else if (value(QStringLiteral("SELECT 1 FROM veld_sys_privs WHERE grantee = ? AND privilege = ?"), {g, p})
                           .isNull()) {
                throw DbError(1952, QStringLiteral("ORA-01952: system privileges not granted to '%1'").arg(g));
            } else {
                sql(QStringLiteral("DELETE FROM veld_sys_privs WHERE grantee = ? AND privilege = ?"), {g, p});
            }
        }
        for (const QString &r : std::as_const(roles)) {
            if (!revoke) {
                // A role may not end up holding itself.
                if (g == r || m_engine.access().roles(r).contains(g))
                    throw DbError(1934, QStringLiteral("ORA-01934: circular role grant detected"));
                sql(QStringLiteral("INSERT INTO veld_role_privs VALUES (?, ?, ?) ON CONFLICT(grantee, granted_role) "
                                   "DO UPDATE SET admin_option = CASE WHEN excluded.admin_option = 'YES' THEN 'YES' "
                                   "ELSE admin_option END"),
                    {g, r, option});
            } else if (value(QStringLiteral("SELECT 1 FROM veld_role_privs WHERE grantee = ? AND granted_role = ?"),
                             {g, r})
                           .isNull()) {
                throw DbError(1951, QStringLiteral("ORA-01951: ROLE '%1' not granted to '%2'").arg(r, g));
            } else {
                sql(QStringLiteral("DELETE FROM veld_role_privs WHERE grantee = ? AND granted_role = ?"), {g, r});
            }
        }
    }
    // Runs after all rows for all grantees are written.
    m_engine.access().reset();
}

void DdlRunner::createRole()
{
    // Only NOT IDENTIFIED is accepted. A role with a password is refused as unimplemented.
    const QString name = identifier();
    if (accept("NOT")) {
        expect("IDENTIFIED");
    } else if (accept("IDENTIFIED")) {
        throw DbError(3001, QStringLiteral("ORA-03001: unimplemented feature (roles with a password)"));
    }
    expectEnd();
    // Checked after parsing, so a syntax error wins over a missing CREATE ROLE privilege.
    m_engine.access().requireSystem(m_engine.user(), QStringLiteral("CREATE ROLE"));
    // A role may not share its name with PUBLIC, another role or any user.
    if (name == QLatin1String("PUBLIC") || roleExists(name) ||
        !value(QStringLiteral("SELECT 1 FROM veld_users WHERE username = ?"), {name}).isNull())
        throw DbError(1921,
                      QStringLiteral("ORA-01921: role name '%1' conflicts with another user or role name").arg(name));
    sql(QStringLiteral("INSERT INTO veld_roles VALUES (?, 'N')"), {name});
    // The creator may grant the role on.
    sql(QStringLiteral("INSERT INTO veld_role_privs VALUES (?, ?, 'YES')"), {m_engine.user(), name});
}

void DdlRunner::dropRole()
{
    // Checks run in order: existence gives 1919, then DROP ANY ROLE or admin option, then the
    // built-in names, which also give 1031.
    const QString name = identifier();
    expectEnd();
    if (!roleExists(name))
        throw DbError(1919, QStringLiteral("ORA-01919: role '%1' does not exist").arg(name));
    AccessControl &access = m_engine.access();
    if (!access.hasSystem(m_engine.user(), QStringLiteral("DROP ANY ROLE")) &&
        !access.hasAdminOption(m_engine.user(), name))
        throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
    if (isBuiltinRole(name))
        throw DbError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
    sql(QStringLiteral("DELETE FROM veld_roles WHERE role = ?"), {name});
    sql(QStringLiteral("DELETE FROM veld_sys_privs WHERE grantee = ?"), {name});
    // Numbered parameter ?1 binds the one value to both conditions, removing grants of the role
    // and grants made to it.
    sql(QStringLiteral("DELETE FROM veld_role_privs WHERE grantee = ?1 OR granted_role = ?1"), {name});
    sql(QStringLiteral("DELETE FROM veld_tab_privs WHERE grantee = ?"), {name});
    access.reset();
}

// Removes a user's grant rows. Grants the user made go first through revokeObjectPrivilege, so
// grants passed on further down the chain go too.
void DdlRunner::dropGrantsOf(const QString &user)
{
    // Object grants the user made are revoked with their cascade.
    for (const QVariantList &r :
         rows(QStringLiteral("SELECT p.object_id, o.owner, o.name, o.type, p.grantee, p.privilege FROM "
                             "veld_tab_privs p JOIN veld_objects o ON o.object_id = p.object_id WHERE p.grantor = ?"),
              {user})) {
        // Only id and owner matter to revokeObjectPrivilege; name and type are filled from the
        // same join.
        ObjectRef object;
        object.id = r[0].toLongLong();
        object.owner = r[1].toString();
        object.name = r[2].toString();
        object.type = r[3].toString();
        revokeObjectPrivilege(object, r[4].toString(), user, r[5].toString());
    }
    // Clears what the cascade left, including object grants made to the user.
    sql(QStringLiteral("DELETE FROM veld_tab_privs WHERE grantee = ?1 OR grantor = ?1"), {user});
    sql(QStringLiteral("DELETE FROM veld_sys_privs WHERE grantee = ?"), {user});
    sql(QStringLiteral("DELETE FROM veld_role_privs WHERE grantee = ?"), {user});
    m_engine.access().reset();
}

} // namespace veld::engine

namespace veld::engine
{

void DdlRunner::requireDrop(const ObjectRef &object)
{
    const QString user = m_engine.user();
    // Public synonyms belong to PUBLIC and need DROP PUBLIC SYNONYM instead of an object check.
    if (object.owner == QLatin1String("PUBLIC")) {
        m_engine.access().requireSystem(user, QStringLiteral("DROP PUBLIC SYNONYM"));
        return;
    }
    // No object privilege is passed; the type-specific DROP ANY privilege is the alternative to
    // ownership that checkObject weighs.
    m_engine.access().checkObject(user, object, QString(), dropAnyPrivilege(object.type));
}

void DdlRunner::requireAlter(const ObjectRef &object)
{
    // Only tables and sequences pass the ALTER object privilege to checkObject; other types pass
    // an empty one beside their ALTER ANY privilege.
    const bool objectPrivilege = object.type == QLatin1String("TABLE") || object.type == QLatin1String("SEQUENCE");
    m_engine.access().checkObject(m_engine.user(), object, objectPrivilege ? QStringLiteral("ALTER") : QString(),
                                  alterAnyPrivilege(object.type));
}

} // namespace veld::engine
