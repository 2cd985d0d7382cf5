#pragma once
// What a user may see and do: the roles, system privileges and object
// privileges the user holds directly, through PUBLIC and through roles (and
// the roles those roles hold), read from the privilege catalogue and kept
// until the catalogue changes. SYS holds every privilege.
//
// The checks raise Oracle's errors: an object the user holds no privilege on
// at all is reported as missing (ORA-00942, ORA-02289, ...); one the user can
// see but may not act on this way gives ORA-01031.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

struct sqlite3;

namespace veld::engine
{

class Engine;
struct ObjectRef;

// What a statement does to a table, view or sequence.
enum class Access { Select, Insert, Update, Delete };

// Whose grants count. A session holds what was granted to its user, to
// PUBLIC and to its enabled roles. The owner of a view acts on what the view
// reads only through grants made to it directly or to PUBLIC: roles are not
// enabled inside an object that runs with its owner's rights.
enum class Rights { Session, Definer };

class AccessControl
{
public:
    explicit AccessControl(Engine &engine) : m_engine(engine) {}

    // Forgets what was read, after a change of the catalogue.
    void reset() { m_users.clear(); }

    // The roles enabled for `user` (granted to the user or PUBLIC, and the
    // roles they hold), sorted.
    QStringList roles(const QString &user);
    // The system privileges in effect for `user`, sorted.
    QStringList systemPrivileges(const QString &user);
    bool hasSystem(const QString &user, const QString &privilege, Rights rights = Rights::Session);
    // The object privileges `user` holds on `objectId` through any grantee.
    QSet<QString> objectPrivileges(const QString &user, qint64 objectId, Rights rights = Rights::Session);
    // Whether `user` holds the system privilege or role WITH ADMIN OPTION.
    bool hasAdminOption(const QString &user, const QString &privilegeOrRole);

    // Whether `user` may know that `object` exists.
    bool canSee(const QString &user, const ObjectRef &object);

    // Throws unless `user` may do `access` on `object` (a table, view,
    // sequence or dictionary view); `position` goes with the error. With
    // definer's rights, an object the user holds a privilege on only through
    // a role gives ORA-01031.
    void check(const QString &user, const ObjectRef &object, Access access, int position = -1,
               Rights rights = Rights::Session);
    // Throws unless `user` may act on `object` through object privilege
    // `objectPrivilege` (may be empty) or system privilege `anyPrivilege`.
    void checkObject(const QString &user, const ObjectRef &object, const QString &objectPrivilege,
                     const QString &anyPrivilege, int position = -1, Rights rights = Rights::Session);
    // Throws ORA-01031 unless `user` holds `privilege`.
    void requireSystem(const QString &user, const QString &privilege);
    // Throws unless `user` may make an object of `type` owned by `owner`.
    void requireCreate(const QString &user, const QString &owner, const QString &type);

    // While set, every object checked with definer's rights that its user
    // does not own is added here as (user, OBJECT_ID): what a view being
    // compiled reads.
    void setReadLog(QVector<QPair<QString, qint64>> *log) { m_readLog = log; }

    // The error for an object that is not there (or not visible) by its type.
    [[noreturn]] static void notFound(const ObjectRef &object, int position = -1);

private:
    struct Held {
        QStringList roles;
        QStringList grantees; // the user, PUBLIC and the roles
        QSet<QString> system;
        QHash<qint64, QSet<QString>> objects;
    };
    const Held &held(const QString &user, Rights rights = Rights::Session);
    bool canSee(const QString &user, const ObjectRef &object, int depth);

    Engine &m_engine;
    QHash<QString, Held> m_users;
    QVector<QPair<QString, qint64>> *m_readLog = nullptr;
};

// SQL functions the dictionary views use: veld_visible(object_id, owner,
// name, type, builtin) and the JSON lists veld_session_roles() and
// veld_session_privs() of the session's user.
void registerAccessFunctions(sqlite3 *db, Engine *engine);

} // namespace veld::engine
