/*
 * Defines the SQLite tables that hold the emulated data dictionary, and the SQL that exposes them
 * as ALL_, DBA_ and USER_ views. catalogueSchema makes a new file's tables, and catalogueUpgrade
 * adds what an older file lacks. dictionaryViews builds temporary views from kViews and
 * dictionaryColumns, filtering rows by owner for USER_ views and by veld_visible for ALL_ views.
 * dictionaryViewNames lists the same view names, so an upgrade can register the missing ones as
 * objects.
 */
#include "engine/catalog/Catalog.h"

#include "engine/catalog/DictionaryColumns.h"
#include "engine/catalog/Privileges.h"

namespace veld::engine
{
namespace
{

// The compile errors of stored units (ALL_ERRORS).
QString errorsSchema()
{
    // Both catalogueSchema and catalogueUpgrade use this text, so a new file and an upgraded one
    // get the same table.
    return QStringLiteral("CREATE TABLE veld_errors(object_id INTEGER NOT NULL, sequence INTEGER NOT NULL, "
                          "line INTEGER NOT NULL, position INTEGER NOT NULL, text TEXT NOT NULL, "
                          "attribute TEXT NOT NULL, message_number INTEGER, PRIMARY KEY(object_id, sequence))");
}

} // namespace

QStringList catalogueSchema()
{
    // The statements run in list order: veld_meta is seeded right after it is made, each index
    // follows its table, and privilegeSchema's statements come last. created and last_ddl hold
    // Julian days, which is how catalogueUpgrade writes them.
    return QStringList{
               QStringLiteral("CREATE TABLE veld_meta(key TEXT PRIMARY KEY, value)"),
               QStringLiteral("INSERT INTO veld_meta VALUES('format', 1), ('sys_c', 8000), ('ddl', 0)"),
               QStringLiteral("CREATE TABLE veld_users(user_id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE, "
                              "password TEXT, created REAL, roles TEXT NOT NULL DEFAULT '', default_tablespace TEXT, "
                              "temporary_tablespace TEXT, oracle_maintained TEXT NOT NULL DEFAULT 'N')"),
               QStringLiteral("CREATE TABLE veld_objects(object_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, "
                              "name TEXT NOT NULL, type TEXT NOT NULL, created REAL, last_ddl REAL, "
                              "status TEXT NOT NULL DEFAULT 'VALID', generated TEXT NOT NULL DEFAULT 'N', "
                              "data_object_id INTEGER, temporary TEXT NOT NULL DEFAULT 'N', tablespace TEXT, "
                              "logging TEXT, builtin INTEGER NOT NULL DEFAULT 0)"),
               QStringLiteral("CREATE INDEX veld_objects_type ON veld_objects(type, owner, name)"),
               QStringLiteral("CREATE INDEX veld_objects_name ON veld_objects(owner, name)"),
               QStringLiteral(
                   "CREATE TABLE veld_columns(object_id INTEGER NOT NULL, column_id INTEGER NOT NULL, "
                   "name TEXT NOT NULL, data_type TEXT NOT NULL, data_length INTEGER, data_precision INTEGER, "
                   "data_scale INTEGER, char_length INTEGER, char_used TEXT, nullable TEXT NOT NULL, "
                   "data_default TEXT, identity TEXT NOT NULL DEFAULT 'NO', "
                   "default_on_null TEXT NOT NULL DEFAULT 'NO', generation TEXT, PRIMARY KEY(object_id, column_id))"),
               QStringLiteral(
                   "CREATE TABLE veld_constraints(cons_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, "
                   "name TEXT NOT NULL, type TEXT NOT NULL, table_id INTEGER NOT NULL, search_condition TEXT, "
                   "r_owner TEXT, r_name TEXT, delete_rule TEXT, status TEXT NOT NULL DEFAULT 'ENABLED', "
                   "validated TEXT NOT NULL DEFAULT 'VALIDATED', generated TEXT NOT NULL, index_owner TEXT, "
                   "index_name TEXT, deferrable_ TEXT NOT NULL DEFAULT 'NOT DEFERRABLE', "
                   "deferred_ TEXT NOT NULL DEFAULT 'IMMEDIATE', last_change REAL)"),
               QStringLiteral("CREATE UNIQUE INDEX veld_constraints_name ON veld_constraints(owner, name)"),
               QStringLiteral("CREATE INDEX veld_constraints_table ON veld_constraints(table_id)"),
               QStringLiteral("CREATE TABLE veld_cons_columns(cons_id INTEGER NOT NULL, column_name TEXT NOT NULL, "
                              "position INTEGER)"),
               QStringLiteral("CREATE INDEX veld_cons_columns_id ON veld_cons_columns(cons_id)"),
               QStringLiteral("CREATE TABLE veld_indexes(object_id INTEGER PRIMARY KEY, table_id INTEGER NOT NULL, "
                              "index_type TEXT NOT NULL, uniqueness TEXT NOT NULL, "
                              "constraint_index TEXT NOT NULL DEFAULT 'NO')"),
               QStringLiteral("CREATE INDEX veld_indexes_table ON veld_indexes(table_id)"),
               QStringLiteral("CREATE TABLE veld_ind_columns(index_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                              "column_name TEXT NOT NULL, descend TEXT NOT NULL, expression TEXT, "
                              "column_length INTEGER, char_length INTEGER, PRIMARY KEY(index_id, position))"),
               QStringLiteral(
                   "CREATE TABLE veld_sequences(object_id INTEGER PRIMARY KEY, min_value TEXT, max_value TEXT, "
                   "increment_by TEXT, cycle_flag TEXT, order_flag TEXT, cache_size INTEGER, "
                   "last_number TEXT, start_with TEXT)"),
               QStringLiteral("CREATE TABLE veld_synonyms(object_id INTEGER PRIMARY KEY, table_owner TEXT, "
                              "table_name TEXT NOT NULL, db_link TEXT)"),
               QStringLiteral("CREATE TABLE veld_views(object_id INTEGER PRIMARY KEY, text TEXT, "
                              "read_only TEXT NOT NULL DEFAULT 'N', column_aliases TEXT)"),
               QStringLiteral("CREATE TABLE veld_source(object_id INTEGER NOT NULL, line INTEGER NOT NULL, text TEXT, "
                              "PRIMARY KEY(object_id, line))"),
               errorsSchema(),
               QStringLiteral("CREATE TABLE veld_comments(object_id INTEGER NOT NULL, column_name TEXT NOT NULL, "
                              "comments TEXT, PRIMARY KEY(object_id, column_name))"),
               QStringLiteral(
                   "CREATE TABLE veld_triggers(object_id INTEGER PRIMARY KEY, table_id INTEGER, "
                   "trigger_type TEXT, triggering_event TEXT, base_object_type TEXT, referencing_names TEXT, "
                   "when_clause TEXT, status TEXT NOT NULL DEFAULT 'ENABLED', description TEXT, "
                   "trigger_body TEXT)"),
           } +
           privilegeSchema();
}

namespace
{

// One dictionary view family. Each row yields an ALL_, a DBA_ and a USER_ view, except USERS,
// which has no USER_ view.
struct ViewDef {
    const char *name;        // without the ALL_ prefix
    const char *from;        // FROM clause (and WHERE)
    const char *owner;       // the owner expression, for the USER_ filter
    const char *dropForUser; // columns the USER_ view leaves out, separated by blanks
    // The alias of the catalogue object whose visibility decides whether the
    // ALL_ view shows a row (a column follows its table); null: every row.
    const char *visibleBy = "o";
};

// Column lists per view: "NAME|expression|type" lines.
const ViewDef kViews[] = {
    {"OBJECTS", "veld_objects o", "o.owner", "OWNER"},
    {"TABLES", "veld_objects o WHERE o.type = 'TABLE'", "o.owner", "OWNER"},
    {"VIEWS", "veld_objects o JOIN veld_views v ON v.object_id = o.object_id", "o.owner", "OWNER"},
    {"TAB_COLUMNS", "veld_columns c JOIN veld_objects o ON o.object_id = c.object_id AND o.type IN ('TABLE', 'VIEW')",
     "o.owner", "OWNER"},
    {"TAB_COMMENTS",
     "veld_objects o LEFT JOIN veld_comments m ON m.object_id = o.object_id AND m.column_name = '' "
     "WHERE o.type IN ('TABLE', 'VIEW')",
     "o.owner", "OWNER"},
    {"COL_COMMENTS",
     "veld_columns c JOIN veld_objects o ON o.object_id = c.object_id AND o.type IN ('TABLE', 'VIEW') "
     "LEFT JOIN veld_comments m ON m.object_id = c.object_id AND m.column_name = c.name",
     "o.owner", "OWNER"},
    {"CONSTRAINTS", "veld_constraints k JOIN veld_objects o ON o.object_id = k.table_id", "k.owner", ""},
    {"CONS_COLUMNS",
     "veld_cons_columns cc JOIN veld_constraints k ON k.cons_id = cc.cons_id "
     "JOIN veld_objects o ON o.object_id = k.table_id",
     "k.owner", ""},
    {"INDEXES",
     "veld_indexes x JOIN veld_objects o ON o.object_id = x.object_id "
     "JOIN veld_objects t ON t.object_id = x.table_id",
     "o.owner", "OWNER", "t"},
    {"IND_COLUMNS",
     "veld_ind_columns ic JOIN veld_objects o ON o.object_id = ic.index_id "
     "JOIN veld_indexes x ON x.object_id = ic.index_id JOIN veld_objects t ON t.object_id = x.table_id",
     "o.owner", "INDEX_OWNER TABLE_OWNER", "t"},
    {"IND_EXPRESSIONS",
     "veld_ind_columns ic JOIN veld_objects o ON o.object_id = ic.index_id "
     "JOIN veld_indexes x ON x.object_id = ic.index_id JOIN veld_objects t ON t.object_id = x.table_id "
     "WHERE ic.expression IS NOT NULL",
     "o.owner", "INDEX_OWNER TABLE_OWNER", "t"},
    {"TRIGGERS",
     "veld_triggers g JOIN veld_objects o ON o.object_id = g.object_id "
     "LEFT JOIN veld_objects t ON t.object_id = g.table_id",
     "o.owner", "OWNER"},
    {"TAB_IDENTITY_COLS",
     "veld_columns c JOIN veld_objects o ON o.object_id = c.object_id AND o.type = 'TABLE' "
     "JOIN veld_objects so ON so.owner = o.owner AND so.name = 'ISEQ$$_' || o.object_id AND so.type = 'SEQUENCE' "
     "JOIN veld_sequences s ON s.object_id = so.object_id WHERE c.identity = 'YES'",
     "o.owner", "OWNER"},
    {"SEQUENCES", "veld_sequences s JOIN veld_objects o ON o.object_id = s.object_id", "o.owner", "SEQUENCE_OWNER"},
    {"SYNONYMS", "veld_synonyms y JOIN veld_objects o ON o.object_id = y.object_id", "o.owner", "OWNER"},
    {"SOURCE", "veld_source s JOIN veld_objects o ON o.object_id = s.object_id", "o.owner", "OWNER"},
    {"ERRORS", "veld_errors e JOIN veld_objects o ON o.object_id = e.object_id", "o.owner", "OWNER"},
    {"USERS", "veld_users u", "u.username", "", nullptr},
};

// All filters by visibility, User filters by owner, and Dba does not filter at all.
enum class ViewKind { All, Dba, User };

// Builds CREATE TEMP VIEW "<viewName>" AS SELECT <columns> FROM <from>, plus the filter for the
// kind. Temporary views exist only in the temp schema of the connection that creates them.
QString viewSql(const QString &viewName, const ViewDef &def, ViewKind kind)
{
    const bool user = kind == ViewKind::User;
    QStringList items;
    // Only USER_ views drop columns. An empty dropForUser splits into no names.
    const QStringList drop =
        user ? QString::fromLatin1(def.dropForUser).split(u' ', Qt::SkipEmptyParts) : QStringList();
    // Column order and expressions come from dictionaryColumns for the base name. A column is
    // skipped when its name exactly matches one in the drop list.
    for (const DictionaryColumn &c : dictionaryColumns(QString::fromLatin1(def.name))) {
        if (drop.contains(c.name))
            continue;
        // Each column name is quoted, so the view keeps it in its exact case.
        items << c.expression + QStringLiteral(" AS \"") + c.name + u'"';
    }
    QString from = QString::fromLatin1(def.from);
    QString sql = QStringLiteral("CREATE TEMP VIEW \"") + viewName + QStringLiteral("\" AS SELECT ") +
                  items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
    if (user) {
        // A from clause that already contains " WHERE " gets AND; otherwise WHERE starts the
        // filter. Example: USER_TABLES ends "WHERE o.type = 'TABLE' AND o.owner =
        // veld_current_schema()", and USER_OBJECTS ends "FROM veld_objects o WHERE o.owner =
        // veld_current_schema()".
        sql += from.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
        sql += QString::fromLatin1(def.owner) + QStringLiteral(" = veld_current_schema()");
    } else if (kind == ViewKind::All && def.visibleBy) {
        const QString a = QString::fromLatin1(def.visibleBy);
        sql += from.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
        // Example: ALL_INDEXES has visibleBy "t", so it adds "veld_visible(t.object_id, t.owner,
        // t.name, t.type, t.builtin)" and shows an index when its table is visible. The alias must
        // name a veld_objects row, since all five columns are read from it.
        sql += QStringLiteral("veld_visible(%1.object_id, %1.owner, %1.name, %1.type, %1.builtin)").arg(a);
    }
    return sql;
}

} // namespace

// Returns the statements that bring an existing file up to date. The inputs describe the file: the
// columns of veld_sequences, view names already present (which are skipped), table names, and the
// DBA privileges passed on to privilegeUpgrade.
QStringList catalogueUpgrade(const QStringList &sequenceColumns, const QStringList &systemViews,
                             const QStringList &tables, const QStringList &dbaPrivileges, double julianNow)
{
    // Privilege upgrades come first in the returned list.
    QStringList out = privilegeUpgrade(tables, dbaPrivileges);
    // Files made before identity options were kept: their identities show
    // the default START WITH.
    if (!sequenceColumns.contains(QLatin1String("start_with")))
        out << QStringLiteral("ALTER TABLE veld_sequences ADD COLUMN start_with TEXT");
    // A file without veld_errors gets the same table a new file has.
    if (!tables.contains(QLatin1String("veld_errors")))
        out << errorsSchema();
    // Dictionary views added since the file was made, with their public synonyms.
    const QString now = QString::number(julianNow, 'f', 8);
    for (const QString &view : dictionaryViewNames()) {
        if (systemViews.contains(view))
            continue;
        // Each missing view gets two objects, a SYS view and a PUBLIC synonym, both marked
        // builtin.
        for (const char *owner : {"SYS", "PUBLIC"})
            out << QStringLiteral("INSERT INTO veld_objects(owner, name, type, created, last_ddl, builtin) "
                                  "VALUES ('%1', '%2', '%3', %4, %4, 1)")
                       .arg(QLatin1String(owner), view, QLatin1String(qstrcmp(owner, "SYS") == 0 ? "VIEW" : "SYNONYM"),
                            now);
        // This insert must come right after the PUBLIC insert. last_insert_rowid() then gives the
        // synonym's object id, which links it to SYS and the view's name. In any other order the
        // row would attach to the wrong object.
        out << QStringLiteral("INSERT INTO veld_synonyms(object_id, table_owner, table_name) "
                              "VALUES (last_insert_rowid(), 'SYS', '%1')")
                   .arg(view);
    }
    return out;
}

// Order: the ALL_, DBA_ and USER_ views of each kViews row, then the privilege views, then the
// TAB_COLS aliases and DUAL.
QStringList dictionaryViews()
{
    QStringList out;
    for (const ViewDef &def : kViews) {
        const QString base = QString::fromLatin1(def.name);
        out << viewSql(QStringLiteral("ALL_") + base, def, ViewKind::All);
        out << viewSql(QStringLiteral("DBA_") + base, def, ViewKind::Dba);
        // No USER_USERS view is made.
        if (base != QLatin1String("USERS"))
            out << viewSql(QStringLiteral("USER_") + base, def, ViewKind::User);
    }
    out << privilegeViews();
    // ALL_TAB_COLS and USER_TAB_COLS return exactly the rows and columns of the TAB_COLUMNS views
    // they select from. No DBA_TAB_COLS is made.
    out << QStringLiteral("CREATE TEMP VIEW \"ALL_TAB_COLS\" AS SELECT * FROM \"ALL_TAB_COLUMNS\"");
    out << QStringLiteral("CREATE TEMP VIEW \"USER_TAB_COLS\" AS SELECT * FROM \"USER_TAB_COLUMNS\"");
    // DUAL is a one-row view with a single column, DUMMY, holding 'X'.
    out << QStringLiteral("CREATE TEMP VIEW \"DUAL\" AS SELECT 'X' AS DUMMY");
    return out;
}

// These names match the views dictionaryViews makes from kViews and its three extra views, with
// privilegeViewNames appended after the extras. catalogueUpgrade checks names with contains, so
// the order does not matter there.
QStringList dictionaryViewNames()
{
    QStringList out;
    for (const ViewDef &def : kViews) {
        const QString base = QString::fromLatin1(def.name);
        out << QStringLiteral("ALL_") + base << QStringLiteral("DBA_") + base;
        if (base != QLatin1String("USERS"))
            out << QStringLiteral("USER_") + base;
    }
    out << QStringLiteral("ALL_TAB_COLS") << QStringLiteral("USER_TAB_COLS") << QStringLiteral("DUAL");
    out << privilegeViewNames();
    return out;
}

} // namespace veld::engine
