/*
 * Carries out ALTER TABLE, TRUNCATE, RENAME, COMMENT and CREATE INDEX for DdlRunner, plus the
 * catalogue cleanup behind dropping a table. DdlRunner reads the statement token by token through
 * m_t, with m_p as the cursor and m_end as the end, and acts through m_engine. Each path parses
 * its clause, resolves the object and checks rights, then rewrites the veld_* catalogue tables
 * through sql, value and rows. Changes to columns or constraints are followed by rebuildStorage,
 * which gets a map from each current column to the column its data comes from. Errors from the
 * rebuild are turned into the matching ORA- errors, and every failure is thrown as a DbError
 * carrying its ORA number.
 */
#include "engine/schema/DdlRunner.h"
#include "engine/session/AccessControl.h"

#include "startup/DatabaseSession.h"

#include <sqlite3.h>

#include <algorithm>

namespace veld::engine
{
namespace
{

// Wraps quoteSqlite so that column and table names can be put into SQLite text. Examples are the
// max() that finds an identity start and the IS NULL probe run when a NOT NULL check is enabled.
QString q(const QString &name)
{
    return quoteSqlite(name);
}

} // namespace

// Parses the rest of an ALTER TABLE after its keywords and looks the table up among the caller's
// own objects. It checks the ALTER right, then dispatches on the next keyword. Every branch except
// ENABLE/DISABLE ALL TRIGGERS ends with touch on the table.
void DdlRunner::alterTable()
{
    QString owner;
    QString name;
    qualified(&owner, &name);
    ObjectRef table = ownObject(owner, name, {QStringLiteral("TABLE")});
    if (!table.valid())
        throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
    // Runs before any subclause is parsed, so a caller without the right gets that error even when
    // the rest of the statement is malformed.
    requireAlter(table);
    if (accept("ADD")) {
        alterAdd(table);
    } else if (accept("MODIFY")) {
        alterModify(table);
    } else if (accept("DROP")) {
        alterDrop(table);
    } else if (accept("RENAME")) {
        // RENAME TO only rewrites the catalogue name. Storage is found through
        // tableStorageName(table.id), which takes the id, so no data moves.
        if (accept("TO")) {
            QString newName = identifier();
            expectEnd();
            checkNameFree(table.owner, newName, QStringLiteral("TABLE"));
            sql(QStringLiteral("UPDATE veld_objects SET name = ? WHERE object_id = ?"), {newName, table.id});
        } else {
            expect("COLUMN");
            QString from = identifier();
            expect("TO");
            QString to = identifier();
            expectEnd();
            // Both lookups run before any update. A missing source column (ORA-00904) or a taken
            // target name (ORA-00957) therefore leaves the catalogue untouched.
            if (value(QStringLiteral("SELECT 1 FROM veld_columns WHERE object_id = ? AND name = ?"), {table.id, from})
                    .isNull())
                throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(from));
            if (!value(QStringLiteral("SELECT 1 FROM veld_columns WHERE object_id = ? AND name = ?"), {table.id, to})
                     .isNull())
                throw DbError(957, QStringLiteral("ORA-00957: duplicate column name"));
            sql(QStringLiteral("UPDATE veld_columns SET name = ? WHERE object_id = ? AND name = ?"),
                {to, table.id, from});
            // Renames the column in the column lists of this table's own constraints.
            sql(QStringLiteral(
                    "UPDATE veld_cons_columns SET column_name = ? WHERE column_name = ? AND cons_id IN (SELECT "
                    "cons_id FROM veld_constraints WHERE table_id = ?)"),
                {to, from, table.id});
            // Renames matching column entries in the constraints of other tables whose foreign
            // keys refer to a constraint of this table. The r.table_id <> ? condition leaves out
            // self-references, which the previous statement already covered.
            sql(QStringLiteral(
                    "UPDATE veld_cons_columns SET column_name = ? WHERE column_name = ? AND cons_id IN (SELECT "
                    "r.cons_id FROM veld_constraints r JOIN veld_constraints p ON p.owner = r.r_owner AND "
                    "p.name = r.r_name WHERE p.table_id = ? AND r.table_id <> ?)"),
                {to, from, table.id, table.id});
            sql(QStringLiteral(
                    "UPDATE veld_ind_columns SET column_name = ? WHERE column_name = ? AND index_id IN (SELECT "
                    "object_id FROM veld_indexes WHERE table_id = ?)"),
                {to, from, table.id});
            sql(QStringLiteral("UPDATE veld_comments SET column_name = ? WHERE object_id = ? AND column_name = ?"),
                {to, table.id, from});
            // Check conditions are stored as text, so the quoted name is replaced as text. With
            // from X and to Y, "X" > 0 becomes "Y" > 0; unquoted occurrences are left as they are.
            for (const QVariantList &k : rows(QStringLiteral("SELECT cons_id, search_condition FROM veld_constraints "
                                                             "WHERE table_id = ? AND type = 'C'"),
                                              {table.id})) {
                QString cond = k[1].toString();
                cond.replace(QStringLiteral("\"%1\"").arg(from), QStringLiteral("\"%1\"").arg(to));
                sql(QStringLiteral("UPDATE veld_constraints SET search_condition = ? WHERE cons_id = ?"), {cond, k[0]});
            }
            QHash<QString, QString> sources;
            for (const ColumnInfo &c : m_engine.columnsOf(table.id))
                sources.insert(c.name, c.name == to ? from : c.name);
            m_engine.catalogueChanged();
            // Built after the catalogue rename, so each key is a current name. Mapping to back to
            // from makes the rebuild fill the renamed column from its old storage column, while
            // every other column maps to itself.
            QHash<QString, QString> src;
            for (const QVariantList &c :
                 rows(QStringLiteral("SELECT name FROM veld_columns WHERE object_id = ?"), {table.id}))
                src.insert(c[0].toString(), c[0].toString() == to ? from : c[0].toString());
            rebuildStorage(table.id, src, {});
        }
    } else if (accept("ENABLE") || accept("DISABLE")) {
        // The ENABLE or DISABLE keyword was just consumed, so the previous token tells which of
        // the two matched.
        const bool enable = m_t[m_p - 1].is("ENABLE");
        // VALIDATE and NOVALIDATE are accepted and ignored; setConstraintState always records
        // VALIDATED on enable and NOT VALIDATED on disable.
        accept("VALIDATE");
        accept("NOVALIDATE");
        qint64 consId = 0;
        if (accept("CONSTRAINT")) {
            QString cname = identifier();
            // An unknown name gives a null value whose toLongLong is 0, and the check below
            // reports that as ORA-02431.
            consId = value(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ? AND name = ?"),
                           {table.id, cname})
                         .toLongLong();
        } else if (accept("PRIMARY")) {
            expect("KEY");
            consId = value(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ? AND type = 'P'"),
                           {table.id})
                         .toLongLong();
        } else if (peek().is("ALL") && peek(1).is("TRIGGERS")) {
            // ALL TRIGGERS sets the status of every trigger on the table and returns at once, so
            // touch is not called for this form.
            m_p += 2;
            sql(QStringLiteral("UPDATE veld_triggers SET status = ? WHERE table_id = ?"),
                {enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), table.id});
            return;
        } else {
            missing(905, "missing keyword");
        }
        if (!consId)
            throw DbError(2431, QStringLiteral("ORA-02431: cannot disable constraint - no such constraint"));
        setConstraintState(consId, enable);
    } else {
        // Physical attributes (MOVE, PCTFREE, LOGGING, ...) mean nothing to an embedded file.
        QString tablespace;
        QString logging;
        // MOVE is accepted and changes nothing. The same goes for the attributes skipPhysical
        // reads, except the logging value it reports, which is written to veld_objects below.
        accept("MOVE");
        skipPhysical(&tablespace, &logging);
        // Every table here is read write; one that refused changes is not.
        if (peek().is("READ") && peek(1).is("ONLY"))
            unsupported(QStringLiteral("ALTER TABLE ... READ ONLY"), true);
        // After the physical attributes, only the end of the statement or one of these keywords
        // may follow. Whatever remains is skipped by setting m_p to m_end.
        if (!atEnd() && !peek().is("READ") && !peek().is("NOCOMPRESS") && !peek().is("SHRINK") &&
            !peek().is("DEALLOCATE") && !peek().is("ALLOCATE"))
            missing(1735, "invalid ALTER TABLE option");
        if (!logging.isEmpty())
            sql(QStringLiteral("UPDATE veld_objects SET logging = ? WHERE object_id = ?"), {logging, table.id});
        m_p = m_end;
    }
    touch(table.id);
}

// Adds one column or constraint, or a parenthesized comma list of them. Parsing finishes at
// expectEnd before any catalogue change, so a syntax error adds nothing.
void DdlRunner::alterAdd(const ObjectRef &table)
{
    const bool paren = acceptOp("(");
    QVector<Constraint> constraints;
    QVector<ColumnInfo> added;
    do {
        // An out-of-line constraint starts with one of these keywords. Anything else is a column
        // definition, and columnDefinition appends that column's inline constraints to the same
        // list.
        if (peek().is("CONSTRAINT") || peek().is("PRIMARY") || peek().is("UNIQUE") || peek().is("CHECK") ||
            peek().is("FOREIGN")) {
            constraints.push_back(constraintClause(false, QString()));
        } else {
            added.push_back(columnDefinition(table.id, table.owner, &constraints));
        }
    } while (paren && acceptOp(","));
    if (paren)
        expectOp(")");
    expectEnd();
    // New columns are numbered after the highest column_id. With columns 1 to 3, two added columns
    // get 4 and 5.
    int next =
        value(QStringLiteral("SELECT ifnull(max(column_id), 0) + 1 FROM veld_columns WHERE object_id = ?"), {table.id})
            .toInt();
    // The map covers only the columns that existed before the add. The first rebuild below
    // therefore copies the old data, and the new columns are filled with their defaults.
    QHash<QString, QString> sources;
    for (const QVariantList &c : rows(QStringLiteral("SELECT name FROM veld_columns WHERE object_id = ?"), {table.id}))
        sources.insert(c[0].toString(), c[0].toString());
    bool hasRows = false;
    for (const ColumnInfo &c : added) {
        if (sources.contains(c.name))
            throw DbError(1430, QStringLiteral("ORA-01430: column being added already exists in table"));
        // A mandatory column needs a value for the rows already there.
        const bool mandatory = std::any_of(constraints.cbegin(), constraints.cend(), [&](const Constraint &k) {
            return k.enabled && (k.notNull || k.type == QLatin1String("P")) && k.columns.contains(c.name);
        });
        if (mandatory && c.dataDefault.trimmed().isEmpty() && !c.identity) {
            // Once a row has been found, the || short-circuit skips the probe for later columns.
            // An empty table is probed again for each mandatory column.
            hasRows =
                hasRows || !value(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tableStorageName(table.id))).isNull();
            if (hasRows)
                throw DbError(1758, QStringLiteral("ORA-01758: table must be empty to add mandatory (NOT NULL) "
                                                   "column"));
        }
        insertColumn(table.id, next++, c);
    }
    m_engine.catalogueChanged();
    // Existing rows take the new columns' defaults (the rebuild fills them), so
    // NOT NULL on a new column with a default holds at once.
    rebuildStorage(table.id, sources, {});
    // Constraints are added only after the first rebuild. The new columns then already hold their
    // defaults when the second rebuild checks every existing row against the constraints.
    for (const Constraint &c : constraints)
        addConstraint(table.id, table.owner, c, true);
    QHash<QString, QString> all;
    for (const QVariantList &c : rows(QStringLiteral("SELECT name FROM veld_columns WHERE object_id = ?"), {table.id}))
        all.insert(c[0].toString(), c[0].toString());
    try {
        rebuildStorage(table.id, all, {});
    } catch (const DbError &e) {
        // Existing rows break the new key or check.
        const QString name = e.text().section(u'(', 1).section(u')', 0, 0);
        // Error 1 (duplicate key) and error 2290 (failed check) become cannot-validate errors; any
        // other error is rethrown unchanged.
        if (e.number() == 1)
            throw duplicateKeys(name);
        if (e.number() == 2290)
            throw DbError(2293,
                          QStringLiteral("ORA-02293: cannot validate (%1) - check constraint violated").arg(name));
        throw;
    }
}

DbError DdlRunner::duplicateKeys(const QString &constraint)
{
    const QString owner = constraint.section(u'.', 0, 0);
    const QString name = constraint.section(u'.', 1);
    if (value(QStringLiteral("SELECT type FROM veld_constraints WHERE owner = ? AND name = ?"), {owner, name})
            .toString() == QLatin1String("P"))
        return DbError(2437, QStringLiteral("ORA-02437: cannot validate (%1) - primary key violated").arg(constraint));
    return DbError(2299, QStringLiteral("ORA-02299: cannot validate (%1) - duplicate keys found").arg(constraint));
}

void DdlRunner::alterModify(const ObjectRef &table)
{
    // MODIFY CONSTRAINT name must be followed by ENABLE or DISABLE and changes only that
    // constraint's state.
    if (accept("CONSTRAINT")) {
        QString cname = identifier();
        qint64 consId = value(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ? AND name = ?"),
                              {table.id, cname})
                            .toLongLong();
        if (!consId)
            throw DbError(2443, QStringLiteral("ORA-02443: Cannot drop constraint  - nonexistent constraint"));
        bool enable = true;
        if (accept("DISABLE"))
            enable = false;
        else
            expect("ENABLE");
        setConstraintState(consId, enable);
        return;
    }
    const bool paren = acceptOp("(");
    // converted collects the columns whose data type changes, so that the rebuild can convert
    // their values. added collects inline constraints, which are created once parsing is done.
    QSet<QString> converted;
    QVector<Constraint> added;
    do {
        QString column = identifier();
        QVector<QVariantList> current =
            rows(QStringLiteral("SELECT data_type, nullable FROM veld_columns WHERE object_id "
                                "= ? AND name = ?"),
                 {table.id, column});
        if (current.isEmpty())
            throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(column));
        if (peek().is("GENERATED")) {
            // An identity added to an existing column; START WITH LIMIT VALUE
            // continues after the highest value present.
            ColumnInfo identity;
            // identityClause fills the generation flags into identity and returns the sequence
            // options.
            SequenceOptions options = identityClause(identity);
            const QString generation = identity.always ? QStringLiteral("ALWAYS") : QStringLiteral("BY DEFAULT");
            const QString onNull = identity.defaultOnNull ? QStringLiteral("YES") : QStringLiteral("NO");
            // With START WITH LIMIT VALUE the start is one past the column's current maximum.
            // Values up to 41 give 42, and an empty table gives 1.
            if (options.startLimit)
                options.start = value(QStringLiteral("SELECT ifnull(max(%1), 0) + 1 FROM %2")
                                          .arg(q(column), tableStorageName(table.id)))
                                    .toString();
            QString start = options.start.isEmpty() ? QStringLiteral("1") : options.start;
            // The identity sequence is named ISEQ$$_ followed by the table id, the name dropTable
            // also looks for. If that sequence already exists, it is reset to start instead of
            // being created again.
            const QString seqName = QStringLiteral("ISEQ$$_%1").arg(table.id);
            QVariant seq = value(QStringLiteral("SELECT object_id FROM veld_objects WHERE owner = ? AND name = ?"),
                                 {table.owner, seqName});
            if (seq.isNull())
                createSequence(table.owner, seqName, options);
            else
                sql(QStringLiteral("UPDATE veld_sequences SET last_number = ? WHERE object_id = ?"), {start, seq});
            // Removes the entry kept under OWNER.NAME in the sequence cache, so no cached value
            // from before the reset is used.
            m_engine.m_sequenceCache.remove(table.owner + u'.' + seqName);
            sql(QStringLiteral("UPDATE veld_columns SET identity = 'YES', generation = ?, default_on_null = ?, "
                               "data_default = ? WHERE object_id = ? AND name = ?"),
                {generation, onNull, QStringLiteral("\"%1\".\"%2\".nextval").arg(table.owner, seqName), table.id,
                 column});
            // In a do-while, continue jumps to the loop condition, so the next comma-separated
            // column is still read. The identity clause ends the handling of this column.
            continue;
        }
        // A word that is not one of the keywords that can follow a column name is taken as the
        // start of a new data type. Unset parts become SQL NULL: negative precision, kNoScale and
        // an empty char_used.
        if (!atEnd() && peek().kind == Token::Word && !peek().is("DEFAULT") && !peek().is("NOT") &&
            !peek().is("NULL") && !peek().is("CONSTRAINT") && !peek().is("CHECK") && !peek().is("UNIQUE") &&
            !peek().is("PRIMARY") && !peek().is("REFERENCES")) {
            ColumnInfo t = dataType();
            sql(QStringLiteral(
                    "UPDATE veld_columns SET data_type = ?, data_length = ?, data_precision = ?, data_scale = "
                    "?, char_length = ?, char_used = ? WHERE object_id = ? AND name = ?"),
                {t.dataType, t.length, t.precision < 0 ? QVariant() : QVariant(t.precision),
                 t.scale == kNoScale ? QVariant() : QVariant(t.scale), t.charLength,
                 t.charUsed.isEmpty() ? QVariant() : QVariant(t.charUsed), table.id, column});
            converted.insert(column);
        }
        // DEFAULT only replaces the stored default text. Existing rows keep their values, because
        // the rebuild maps each column to itself.
        if (accept("DEFAULT")) {
            const QString text = defaultText();
            sql(QStringLiteral("UPDATE veld_columns SET data_default = ? WHERE object_id = ? AND name = ?"),
                {text, table.id, column});
        }
        // Reads inline clauses up to the comma or parenthesis that ends this column, or to the end
        // of the statement.
        while (!atEnd() && !peek().isOp(",") && !peek().isOp(")")) {
            // MODIFY col NULL drops the NOT NULL checks whose condition is exactly "col" IS NOT
            // NULL; other checks on the column stay.
            if (accept("NULL")) {
                // Drops the NOT NULL constraint(s) of the column.
                for (const QVariantList &k :
                     rows(QStringLiteral("SELECT k.cons_id FROM veld_constraints k JOIN "
                                         "veld_cons_columns c ON c.cons_id = k.cons_id WHERE "
                                         "k.table_id = ? AND k.type = 'C' AND c.column_name = ? "
                                         "AND k.search_condition = ?"),
                          {table.id, column, QStringLiteral("\"%1\" IS NOT NULL").arg(column)}))
                    dropConstraint(k[0].toLongLong(), false, false);
                // A column still marked N that belongs to the primary key cannot become nullable,
                // so ORA-01451 is raised.
                if (current[0][1].toString() == QLatin1String("N") &&
                    !value(QStringLiteral("SELECT 1 FROM veld_constraints k JOIN veld_cons_columns c ON c.cons_id = "
                                          "k.cons_id WHERE k.table_id = ? AND k.type = 'P' AND c.column_name = ?"),
                           {table.id, column})
                         .isNull())
                    throw DbError(1451, QStringLiteral("ORA-01451: column to be modified to NULL cannot be modified to "
                                                       "NULL"));
                sql(QStringLiteral("UPDATE veld_columns SET nullable = 'Y' WHERE object_id = ? AND name = ?"),
                    {table.id, column});
                continue;
            }
            Constraint c = constraintClause(true, column);
            // NOT NULL on a column already marked N fails only when no primary key covers it. A
            // column that is NOT NULL only through its primary key can still be given its own NOT
            // NULL check.
            if (c.notNull && current[0][1].toString() == QLatin1String("N") &&
                value(QStringLiteral("SELECT 1 FROM veld_constraints k JOIN veld_cons_columns c ON c.cons_id = "
                                     "k.cons_id WHERE k.table_id = ? AND k.type = 'P' AND c.column_name = ?"),
                      {table.id, column})
                    .isNull())
                throw DbError(1442, QStringLiteral("ORA-01442: column to be modified to NOT NULL is already NOT NULL"));
            added.push_back(c);
        }
    } while (paren && acceptOp(","));
    if (paren)
        expectOp(")");
    expectEnd();
    // Constraints are created only after the whole statement has been parsed and every column has
    // been updated.
    m_engine.catalogueChanged();
    for (const Constraint &c : added)
        addConstraint(table.id, table.owner, c, true);
    QHash<QString, QString> sources;
    for (const QVariantList &c : rows(QStringLiteral("SELECT name FROM veld_columns WHERE object_id = ?"), {table.id}))
        sources.insert(c[0].toString(), c[0].toString());
    try {
        // converted names the retyped columns. A 12899 from the rebuild means a current value does
        // not fit the shortened type, and it is reported as ORA-01441.
        rebuildStorage(table.id, sources, converted);
    } catch (const DbError &e) {
        if (e.number() == 12899)
            throw DbError(1441, QStringLiteral("ORA-01441: cannot decrease column length because some value is too "
                                               "big"));
        throw;
    }
}

// Handles DROP COLUMN c and DROP (c1, c2), and the constraint forms DROP PRIMARY KEY, DROP UNIQUE
// (cols) and DROP CONSTRAINT name. Each form ends by rebuilding storage from the columns that
// remain.
void DdlRunner::alterDrop(const ObjectRef &table)
{
    if (accept("COLUMN") || peek().isOp("(")) {
        QStringList columns;
        if (acceptOp("(")) {
            do {
                columns << identifier();
            } while (acceptOp(","));
            expectOp(")");
        } else {
            columns << identifier();
        }
        bool cascade = false;
        if (accept("CASCADE")) {
            expect("CONSTRAINTS");
            cascade = true;
        }
        expectEnd();
        // A table must keep at least one column. Dropping 3 of 3 columns gives 3 - 3 = 0, which
        // raises ORA-12983.
        int remaining =
            value(QStringLiteral("SELECT count(*) FROM veld_columns WHERE object_id = ?"), {table.id}).toInt();
        if (remaining - columns.size() <= 0)
            throw DbError(12983, QStringLiteral("ORA-12983: cannot drop all columns in a table"));
        // Every name is checked before anything is deleted, so one unknown column leaves all
        // columns in place.
        for (const QString &column : columns) {
            if (value(QStringLiteral("SELECT 1 FROM veld_columns WHERE object_id = ? AND name = ?"), {table.id, column})
                    .isNull())
                throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(column));
        }
        if (!cascade)
            checkColumnsDroppable(table.id, columns);
        for (const QString &column : columns) {
            // Each constraint on the column is dropped with cascade, so foreign keys of other
            // tables that refer to it go too. Without CASCADE CONSTRAINTS, checkColumnsDroppable
            // has already refused such cases.
            for (const QVariantList &k : rows(QStringLiteral("SELECT DISTINCT k.cons_id FROM veld_constraints k JOIN "
                                                             "veld_cons_columns c ON c.cons_id = k.cons_id WHERE "
                                                             "k.table_id = ? AND c.column_name = ?"),
                                              {table.id, column}))
                dropConstraint(k[0].toLongLong(), true, false);
            // Any index that includes the column is dropped whole, even when it also covers
            // columns that are kept.
            for (const QVariantList &x : rows(QStringLiteral("SELECT DISTINCT x.object_id FROM veld_indexes x JOIN "
                                                             "veld_ind_columns c ON c.index_id = x.object_id WHERE "
                                                             "x.table_id = ? AND c.column_name = ?"),
                                              {table.id, column})) {
                ObjectRef idx;
                idx.id = x[0].toLongLong();
                idx.type = QStringLiteral("INDEX");
                dropObject(idx, false);
            }
            sql(QStringLiteral("DELETE FROM veld_columns WHERE object_id = ? AND name = ?"), {table.id, column});
            sql(QStringLiteral("DELETE FROM veld_comments WHERE object_id = ? AND column_name = ?"),
                {table.id, column});
        }
        // Renumber the columns after the dropped ones.
        int id = 1;
        // Numbers are first written as negatives, so a new number can never match an old column_id
        // still waiting for its update; the next statement flips the sign. Columns 1, 3 and 4
        // become -1, -2, -3 and then 1, 2, 3.
        for (const QVariantList &c :
             rows(QStringLiteral("SELECT column_id FROM veld_columns WHERE object_id = ? ORDER BY "
                                 "column_id"),
                  {table.id}))
            sql(QStringLiteral("UPDATE veld_columns SET column_id = ? WHERE object_id = ? AND column_id = ?"),
                {-(id++), table.id, c[0]});
        sql(QStringLiteral("UPDATE veld_columns SET column_id = -column_id WHERE object_id = ?"), {table.id});
        QHash<QString, QString> sources;
        for (const QVariantList &c :
             rows(QStringLiteral("SELECT name FROM veld_columns WHERE object_id = ?"), {table.id}))
            sources.insert(c[0].toString(), c[0].toString());
        // The map lists only the remaining columns, so the rebuild does not carry over the dropped
        // columns' data.
        rebuildStorage(table.id, sources, {});
        return;
    }
    qint64 consId = 0;
    if (accept("PRIMARY")) {
        expect("KEY");
        consId =
            value(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ? AND type = 'P'"), {table.id})
                .toLongLong();
        if (!consId)
            throw DbError(2441, QStringLiteral("ORA-02441: Cannot drop nonexistent primary key"));
    } else if (accept("UNIQUE")) {
        QStringList columns;
        expectOp("(");
        do {
            columns << identifier();
        } while (acceptOp(","));
        expectOp(")");
        // A UNIQUE key is matched by its exact column list in position order, so UNIQUE (a, b)
        // does not match a key on (b, a). If more than one key matches, the last one read is
        // dropped.
        for (const QVariantList &k : rows(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ? AND "
                                                         "type = 'U'"),
                                          {table.id})) {
            QStringList cols;
            for (const QVariantList &c :
                 rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = ? "
                                     "ORDER BY position"),
                      {k[0]}))
                cols << c[0].toString();
            if (cols == columns)
                consId = k[0].toLongLong();
        }
        if (!consId)
            throw DbError(2442, QStringLiteral("ORA-02442: Cannot drop nonexistent unique key"));
    } else {
        expect("CONSTRAINT");
        QString cname = identifier();
        consId = value(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ? AND name = ?"),
                       {table.id, cname})
                     .toLongLong();
        if (!consId)
            throw DbError(2443, QStringLiteral("ORA-02443: Cannot drop constraint  - nonexistent constraint"));
    }
    // KEEP INDEX keeps the constraint's index. DROP INDEX is accepted and behaves like giving
    // neither option.
    const bool cascade = accept("CASCADE");
    bool keep = false;
    if (accept("KEEP")) {
        expect("INDEX");
        keep = true;
    } else if (accept("DROP")) {
        expect("INDEX");
    }
    expectEnd();
    dropConstraint(consId, cascade, keep);
    QHash<QString, QString> sources;
    for (const QVariantList &c : rows(QStringLiteral("SELECT name FROM veld_columns WHERE object_id = ?"), {table.id}))
        sources.insert(c[0].toString(), c[0].toString());
    rebuildStorage(table.id, sources, {});
}

// Without CASCADE CONSTRAINTS a column may go only with the constraints that
// are on it alone: a key that a foreign key refers to stays (ORA-12992), and so
// does a constraint that also covers a column that is kept (ORA-12991).
void DdlRunner::checkColumnsDroppable(qint64 tableId, const QStringList &columns)
{
    // Rows are gathered column by column, so a constraint on two dropped columns is examined
    // twice, with the same outcome each time.
    QVector<QVariantList> constraints;
    for (const QString &column : columns)
        constraints += rows(QStringLiteral("SELECT k.cons_id, k.owner, k.name, k.type FROM veld_constraints k JOIN "
                                           "veld_cons_columns c ON c.cons_id = k.cons_id WHERE k.table_id = ? AND "
                                           "c.column_name = ?"),
                            {tableId, column});
    for (const QVariantList &k : constraints) {
        const QString type = k[3].toString();
        // A primary or unique key that any foreign key names through r_owner and r_name blocks the
        // drop with ORA-12992.
        if ((type == QLatin1String("P") || type == QLatin1String("U")) &&
            !value(QStringLiteral("SELECT 1 FROM veld_constraints WHERE r_owner = ? AND r_name = ? AND type = 'R'"),
                   {k[1], k[2]})
                 .isNull())
            throw DbError(12992, QStringLiteral("ORA-12992: cannot drop parent key column"));
        // Any column of the constraint that is outside the drop list gives ORA-12991. With UNIQUE
        // (a, b), dropping a alone fails, while dropping a and b together passes.
        for (const QVariantList &c :
             rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = ?"), {k[0]}))
            if (!columns.contains(c[0].toString()))
                throw DbError(12991, QStringLiteral("ORA-12991: column is referenced in a multi-column constraint"));
    }
}

// Removes one constraint from the catalogue and adjusts what depends on it; an unknown id does
// nothing. cascade lets a referenced primary or unique key take its foreign keys with it, and
// keepIndex keeps the key's index.
void DdlRunner::dropConstraint(qint64 consId, bool cascade, bool keepIndex)
{
    QVector<QVariantList> k = rows(QStringLiteral("SELECT owner, name, type, table_id, index_owner, index_name, "
                                                  "search_condition FROM veld_constraints WHERE cons_id = ?"),
                                   {consId});
    if (k.isEmpty())
        return;
    const QString type = k[0][2].toString();
    const qint64 tableId = k[0][3].toLongLong();
    if (type == QLatin1String("P") || type == QLatin1String("U")) {
        // Referencing foreign keys are found by the parent's owner and name, including keys on the
        // same table.
        QVector<QVariantList> children = rows(QStringLiteral("SELECT cons_id, table_id FROM veld_constraints WHERE "
                                                             "r_owner = ? AND r_name = ?"),
                                              {k[0][0], k[0][1]});
        if (!children.isEmpty() && !cascade)
            throw DbError(2273,
                          QStringLiteral("ORA-02273: this unique/primary key is referenced by some foreign keys"));
        // The foreign key triggers of each child are dropped before its catalogue rows.
        for (const QVariantList &c : children) {
            dropForeignKeyTriggers(c[0].toLongLong());
            sql(QStringLiteral("DELETE FROM veld_cons_columns WHERE cons_id = ?"), {c[0]});
            sql(QStringLiteral("DELETE FROM veld_constraints WHERE cons_id = ?"), {c[0]});
        }
        // The columns of a dropped primary key become nullable unless a NOT NULL check remains.
        if (type == QLatin1String("P")) {
            // The NOT NULL check is recognised only by its exact condition text, "col" IS NOT
            // NULL.
            for (const QVariantList &c :
                 rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = ?"), {consId})) {
                QVariant nn =
                    value(QStringLiteral("SELECT 1 FROM veld_constraints WHERE table_id = ? AND type = 'C' AND "
                                         "search_condition = ?"),
                          {tableId, QStringLiteral("\"%1\" IS NOT NULL").arg(c[0].toString())});
                if (nn.isNull())
                    sql(QStringLiteral("UPDATE veld_columns SET nullable = 'Y' WHERE object_id = ? AND name = ?"),
                        {tableId, c[0]});
            }
        }
        // Only an index recorded with constraint_index = 'YES' is deleted, so an index from
        // createIndex, which records 'NO', survives the key. The three deletes remove its
        // catalogue rows directly.
        if (!keepIndex && !k[0][5].isNull()) {
            QVariant idx =
                value(QStringLiteral("SELECT o.object_id FROM veld_objects o JOIN veld_indexes x ON x.object_id = "
                                     "o.object_id WHERE o.owner = ? AND o.name = ? AND x.constraint_index = 'YES'"),
                      {k[0][4], k[0][5]});
            if (!idx.isNull()) {
                sql(QStringLiteral("DELETE FROM veld_ind_columns WHERE index_id = ?"), {idx});
                sql(QStringLiteral("DELETE FROM veld_indexes WHERE object_id = ?"), {idx});
                sql(QStringLiteral("DELETE FROM veld_objects WHERE object_id = ?"), {idx});
            }
        }
    }
    if (type == QLatin1String("R"))
        dropForeignKeyTriggers(consId);
    // Dropping a NOT NULL check, recognised by its exact condition text, makes the column nullable
    // unless a primary key still covers it.
    if (type == QLatin1String("C")) {
        const QString cond = k[0][6].toString();
        for (const QVariantList &c :
             rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = ?"), {consId}))
            if (cond == QStringLiteral("\"%1\" IS NOT NULL").arg(c[0].toString()))
                sql(QStringLiteral("UPDATE veld_columns SET nullable = 'Y' WHERE object_id = ? AND name = ? AND NOT "
                                   "EXISTS (SELECT 1 FROM veld_constraints p JOIN veld_cons_columns pc ON pc.cons_id = "
                                   "p.cons_id WHERE p.table_id = ? AND p.type = 'P' AND pc.column_name = ?)"),
                    {tableId, c[0], tableId, c[0]});
    }
    sql(QStringLiteral("DELETE FROM veld_cons_columns WHERE cons_id = ?"), {consId});
    sql(QStringLiteral("DELETE FROM veld_constraints WHERE cons_id = ?"), {consId});
    m_engine.catalogueChanged();
}

// Sets a constraint's status and validation flag and keeps the nullable flag of a NOT NULL check's
// column in step. It then rebuilds storage so that existing rows are checked against the new
// state. consId must name an existing constraint, because k[0] is read without a check; both
// callers reject 0 first.
void DdlRunner::setConstraintState(qint64 consId, bool enable)
{
    QVector<QVariantList> k = rows(QStringLiteral("SELECT table_id, type, search_condition FROM veld_constraints WHERE "
                                                  "cons_id = ?"),
                                   {consId});
    const qint64 tableId = k[0][0].toLongLong();
    sql(QStringLiteral("UPDATE veld_constraints SET status = ?, validated = ?, last_change = ? WHERE cons_id = ?"),
        {enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"),
         enable ? QStringLiteral("VALIDATED") : QStringLiteral("NOT VALIDATED"), m_engine.julianNow(), consId});
    // A NOT NULL check decides the column's nullability only while enabled.
    const QString cond = k[0][2].toString();
    for (const QVariantList &c :
         rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = ?"), {consId})) {
        if (k[0][1].toString() == QLatin1String("C") &&
            cond == QStringLiteral("\"%1\" IS NOT NULL").arg(c[0].toString())) {
            // Enabling first probes the stored table for a null in the column, so this case fails
            // with ORA-02296 and not with a rebuild error.
            if (enable && !value(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1")
                                     .arg(tableStorageName(tableId), q(c[0].toString())))
                               .isNull())
                throw DbError(2296, QStringLiteral("ORA-02296: cannot enable (%1) - null values found")
                                        .arg(constraintName(m_engine, consId)));
            sql(QStringLiteral("UPDATE veld_columns SET nullable = ? WHERE object_id = ? AND name = ?"),
                {enable ? QStringLiteral("N") : QStringLiteral("Y"), tableId, c[0]});
        }
    }
    // Disabling a constraint removes its foreign key triggers.
    if (!enable)
        dropForeignKeyTriggers(consId);
    m_engine.catalogueChanged();
    QHash<QString, QString> sources;
    for (const QVariantList &c : rows(QStringLiteral("SELECT name FROM veld_columns WHERE object_id = ?"), {tableId}))
        sources.insert(c[0].toString(), c[0].toString());
    try {
        rebuildStorage(tableId, sources, {});
    } catch (const DbError &e) {
        // The rebuild's errors for duplicate keys (1), failed checks (2290) and missing parent
        // keys (2291) become cannot-validate errors that name this constraint.
        if (e.number() == 1)
            throw duplicateKeys(constraintName(m_engine, consId));
        if (e.number() == 2290)
            throw DbError(2293, QStringLiteral("ORA-02293: cannot validate (%1) - check constraint violated")
                                    .arg(constraintName(m_engine, consId)));
        if (e.number() == 2291)
            throw DbError(2298, QStringLiteral("ORA-02298: cannot validate (%1) - parent keys not found")
                                    .arg(constraintName(m_engine, consId)));
        throw;
    }
}

// Deletes a table and everything attached to it from the catalogue, then drops its storage table.
// Without cascade, a foreign key on another table that refers to it stops the drop with ORA-02449.
// With cascade, those foreign keys are deleted first.
void DdlRunner::dropTable(const ObjectRef &table, bool cascade)
{
    // r.table_id <> ? leaves out self-referencing keys, which are removed with the table's own
    // constraints below.
    QVector<QVariantList> children =
        rows(QStringLiteral(
                 "SELECT r.cons_id FROM veld_constraints r JOIN veld_constraints p ON p.owner = r.r_owner AND p.name "
                 "= r.r_name WHERE p.table_id = ? AND r.table_id <> ?"),
             {table.id, table.id});
    if (!children.isEmpty() && !cascade)
        throw DbError(2449, QStringLiteral("ORA-02449: unique/primary keys in table referenced by foreign keys"));
    for (const QVariantList &c : children) {
        dropForeignKeyTriggers(c[0].toLongLong());
        sql(QStringLiteral("DELETE FROM veld_cons_columns WHERE cons_id = ?"), {c[0]});
        sql(QStringLiteral("DELETE FROM veld_constraints WHERE cons_id = ?"), {c[0]});
    }
    for (const QVariantList &k :
         rows(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ?"), {table.id})) {
        dropForeignKeyTriggers(k[0].toLongLong());
        sql(QStringLiteral("DELETE FROM veld_cons_columns WHERE cons_id = ?"), {k[0]});
        sql(QStringLiteral("DELETE FROM veld_constraints WHERE cons_id = ?"), {k[0]});
    }
    for (const QVariantList &x :
         rows(QStringLiteral("SELECT object_id FROM veld_indexes WHERE table_id = ?"), {table.id})) {
        sql(QStringLiteral("DELETE FROM veld_ind_columns WHERE index_id = ?"), {x[0]});
        sql(QStringLiteral("DELETE FROM veld_indexes WHERE object_id = ?"), {x[0]});
        sql(QStringLiteral("DELETE FROM veld_objects WHERE object_id = ?"), {x[0]});
    }
    // Each trigger's source and error rows are deleted along with it.
    for (const QVariantList &g :
         rows(QStringLiteral("SELECT object_id FROM veld_triggers WHERE table_id = ?"), {table.id})) {
        sql(QStringLiteral("DELETE FROM veld_source WHERE object_id = ?"), {g[0]});
        sql(QStringLiteral("DELETE FROM veld_errors WHERE object_id = ?"), {g[0]});
        sql(QStringLiteral("DELETE FROM veld_triggers WHERE object_id = ?"), {g[0]});
        sql(QStringLiteral("DELETE FROM veld_objects WHERE object_id = ?"), {g[0]});
    }
    // The identity sequence is named ISEQ$$_ plus the table id, as in alterModify, and is removed
    // with the table.
    QVariant identity = value(QStringLiteral("SELECT object_id FROM veld_objects WHERE owner = ? AND name = ?"),
                              {table.owner, QStringLiteral("ISEQ$$_%1").arg(table.id)});
    if (!identity.isNull()) {
        sql(QStringLiteral("DELETE FROM veld_sequences WHERE object_id = ?"), {identity});
        sql(QStringLiteral("DELETE FROM veld_objects WHERE object_id = ?"), {identity});
    }
    sql(QStringLiteral("DELETE FROM veld_comments WHERE object_id = ?"), {table.id});
    sql(QStringLiteral("DELETE FROM veld_columns WHERE object_id = ?"), {table.id});
    sql(QStringLiteral("DELETE FROM veld_tab_privs WHERE object_id = ?"), {table.id});
    sql(QStringLiteral("DELETE FROM veld_objects WHERE object_id = ?"), {table.id});
    // IF EXISTS lets the drop succeed even when the storage table is already gone.
    sql(QStringLiteral("DROP TABLE IF EXISTS %1").arg(tableStorageName(table.id)));
    m_engine.catalogueChanged();
}

// Deletes every row of a table, allowing DROP ANY TABLE as the fallback right. Any options after
// the table name are skipped unread.
void DdlRunner::truncateTable()
{
    expect("TRUNCATE");
    expect("TABLE");
    QString owner;
    QString name;
    qualified(&owner, &name);
    while (!atEnd())
        ++m_p;
    ObjectRef table = ownObject(owner, name, {QStringLiteral("TABLE")});
    if (!table.valid())
        throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
    m_engine.access().checkObject(m_engine.user(), table, QString(), QStringLiteral("DROP ANY TABLE"));
    // Only enabled foreign keys on other tables block the truncate; disabled ones and
    // self-references do not.
    QVariant referenced =
        value(QStringLiteral("SELECT 1 FROM veld_constraints r JOIN veld_constraints p ON p.owner = "
                             "r.r_owner AND p.name = r.r_name WHERE p.table_id = ? AND r.table_id <> ? "
                             "AND r.status = 'ENABLED'"),
              {table.id, table.id});
    if (!referenced.isNull())
        throw DbError(2266,
                      QStringLiteral("ORA-02266: unique/primary keys in table referenced by enabled foreign keys"));
    sql(QStringLiteral("DELETE FROM %1").arg(tableStorageName(table.id)));
    // Gives the table a data_object_id one above the largest object_id, a number that no catalogue
    // object holds at that moment.
    sql(QStringLiteral("UPDATE veld_objects SET data_object_id = (SELECT max(object_id) + 1 FROM veld_objects) WHERE "
                       "object_id = ?"),
        {table.id});
    touch(table.id);
}

// RENAME old TO new for a table, view, sequence or synonym. Only the catalogue name and last_ddl
// change.
void DdlRunner::rename()
{
    expect("RENAME");
    QString from = identifier();
    expect("TO");
    QString to = identifier();
    expectEnd();
    ObjectRef obj = ownObject(
        QString(), from,
        {QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("SEQUENCE"), QStringLiteral("SYNONYM")});
    if (!obj.valid())
        throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
    // RENAME acts on the user's own objects only.
    m_engine.access().checkObject(m_engine.user(), obj, QString(), QString());
    // The new name is checked against the object's owner and type before the update.
    checkNameFree(obj.owner, to, obj.type);
    sql(QStringLiteral("UPDATE veld_objects SET name = ?, last_ddl = ? WHERE object_id = ?"),
        {to, m_engine.julianNow(), obj.id});
}

// COMMENT ON TABLE [owner.]t or COLUMN [owner.]t.c IS 'text', for tables and views. The old
// comment row is always deleted, and a new one is inserted only for non-empty text, so IS ''
// removes the comment.
void DdlRunner::comment()
{
    expect("COMMENT");
    expect("ON");
    const bool column = accept("COLUMN");
    if (!column)
        expect("TABLE");
    QStringList parts;
    parts << identifier();
    while (acceptOp("."))
        parts << identifier();
    expect("IS");
    // The text must be a single string token; otherwise ORA-01780 is reported.
    if (atEnd() || peek().kind != Token::String)
        missing(1780, "string literal required");
    QString text = peek().text;
    ++m_p;
    expectEnd();
    QString owner;
    QString table;
    QString col;
    if (column) {
        // A column name has two or three parts (t.c or owner.t.c); a table name has one or two.
        if (parts.size() == 3) {
            owner = parts[0];
            table = parts[1];
            col = parts[2];
        } else if (parts.size() == 2) {
            table = parts[0];
            col = parts[1];
        } else {
            missing(904, "invalid identifier");
        }
    } else {
        if (parts.size() == 2) {
            owner = parts[0];
            table = parts[1];
        } else if (parts.size() == 1) {
            table = parts[0];
        } else {
            missing(933, "SQL command not properly ended");
        }
    }
    // An unqualified name goes through resolve and a qualified one through findObject. Built-in
    // objects, and anything other than a table or view, give ORA-00942.
    ObjectRef obj = owner.isEmpty() ? m_engine.resolve(QString(), table) : m_engine.findObject(owner, table);
    if (!obj.valid() || obj.builtin || (obj.type != QLatin1String("TABLE") && obj.type != QLatin1String("VIEW")))
        throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
    m_engine.access().checkObject(m_engine.user(), obj, QString(), QStringLiteral("COMMENT ANY TABLE"));
    if (column &&
        value(QStringLiteral("SELECT 1 FROM veld_columns WHERE object_id = ? AND name = ?"), {obj.id, col}).isNull())
        throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(col));
    // Table comments are stored with an empty column_name and column comments with the column's
    // name.
    sql(QStringLiteral("DELETE FROM veld_comments WHERE object_id = ? AND column_name = ?"),
        {obj.id, column ? col : QStringLiteral("")});
    if (!text.isEmpty())
        sql(QStringLiteral("INSERT INTO veld_comments VALUES (?, ?, ?)"),
            {obj.id, column ? col : QStringLiteral(""), text});
}

// Parses CREATE [UNIQUE|BITMAP] INDEX after its keywords and records the index and its key columns
// in the catalogue. It then has createUserIndex build the index. A plain column key is checked
// against the table's columns; any other key is kept as its source text.
void DdlRunner::createIndex(bool unique, bool bitmap)
{
    QString owner;
    QString name;
    qualified(&owner, &name);
    owner = schemaOf(owner);
    expect("ON");
    QString tOwner;
    QString tName;
    qualified(&tOwner, &tName);
    ObjectRef table = tOwner.isEmpty() ? m_engine.resolve(QString(), tName) : m_engine.findObject(tOwner, tName);
    if (!table.valid() || table.type != QLatin1String("TABLE"))
        throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
    m_engine.access().checkObject(m_engine.user(), table, QStringLiteral("INDEX"), QStringLiteral("CREATE ANY INDEX"));
    // Creating an index in another schema also needs CREATE ANY INDEX, on top of the right on the
    // table.
    if (owner != m_engine.user())
        m_engine.access().requireSystem(m_engine.user(), QStringLiteral("CREATE ANY INDEX"));
    if (!peek().isOp("("))
        missing(906, "missing left parenthesis");
    struct Key {
        QString column;
        QString expression;
        bool desc = false;
    };
    QVector<Key> keys;
    ++m_p;
    const QVector<ColumnInfo> &cols = m_engine.columnsOf(table.id);
    // Each key runs up to a comma, ASC or DESC at depth 0, or up to the closing ')'. In (a,
    // upper(b) DESC) the keys are a and upper(b); a comma inside upper's parentheses would not
    // count.
    for (;;) {
        int start = m_p;
        int depth = 0;
        while (!atEnd()) {
            if (peek().isOp("("))
                ++depth;
            else if (peek().isOp(")")) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && (peek().isOp(",") || peek().is("ASC") || peek().is("DESC")))
                break;
            ++m_p;
        }
        if (m_p == start)
            missing(936, "missing expression");
        Key key;
        // A key of exactly one name token is a column and must exist. Anything longer is an
        // expression, kept as its exact text from the statement.
        if (m_p == start + 1 && m_t[start].isName()) {
            key.column = m_t[start].text;
            bool found = false;
            for (const ColumnInfo &c : cols)
                found = found || c.name == key.column;
            if (!found)
                throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(key.column));
        } else {
            key.expression = sourceBetween(m_sql, m_t[start], m_t[m_p - 1]);
        }
        if (accept("DESC"))
            key.desc = true;
        else
            accept("ASC");
        keys.push_back(key);
        if (acceptOp(","))
            continue;
        expectOp(")");
        break;
    }
    bool reverse = false;
    // REVERSE may appear anywhere among the tokens after the key list.
    for (int k = m_p; k < m_end; ++k)
        reverse = reverse || m_t[k].is("REVERSE");
    QString tablespace;
    QString logging;
    skipPhysical(&tablespace, &logging);
    // Whatever skipPhysical leaves is skipped unread.
    while (!atEnd())
        ++m_p;
    checkNameFree(owner, name, QStringLiteral("INDEX"));
    bool functionBased = false;
    // A DESC key or an expression key makes the index function-based.
    for (const Key &k : keys)
        functionBased = functionBased || k.desc || !k.expression.isEmpty();
    // The same column list cannot be indexed twice.
    QStringList wanted;
    for (const Key &k : keys)
        wanted << (k.expression.isEmpty() ? k.column : k.expression) + (k.desc ? QStringLiteral(" DESC") : QString());
    // Only lists of plain columns can clash, because any DESC or expression key makes the index
    // function-based and skips the comparison. Indexing (a, b) twice gives ORA-01408, while (b, a)
    // does not clash with (a, b).
    for (const QVariantList &x :
         rows(QStringLiteral("SELECT object_id FROM veld_indexes WHERE table_id = ?"), {table.id})) {
        QStringList have;
        for (const QVariantList &ic :
             rows(QStringLiteral("SELECT column_name, descend, expression FROM veld_ind_columns "
                                 "WHERE index_id = ? ORDER BY position"),
                  {x[0]}))
            have << (ic[2].isNull() || ic[1].toString() == QLatin1String("DESC") ? ic[0].toString()
                                                                                 : ic[2].toString()) +
                        (ic[1].toString() == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString());
        if (have == wanted && !functionBased)
            throw DbError(1408, QStringLiteral("ORA-01408: such column list already indexed"));
    }
    // The type comes out as, for example, NORMAL, BITMAP, FUNCTION-BASED NORMAL or NORMAL/REV.
    QString type = bitmap ? QStringLiteral("BITMAP") : QStringLiteral("NORMAL");
    if (functionBased)
        type = QStringLiteral("FUNCTION-BASED ") + type;
    if (reverse)
        type += QStringLiteral("/REV");
    qint64 id = newObject(owner, name, QStringLiteral("INDEX"), false, tablespace, logging);
    // 'NO' marks the index as not made for a constraint, so dropConstraint never deletes it.
    sql(QStringLiteral("INSERT INTO veld_indexes VALUES (?, ?, ?, ?, 'NO')"),
        {id, table.id, type, unique ? QStringLiteral("UNIQUE") : QStringLiteral("NONUNIQUE")});
    // Hidden key columns are numbered after the table's columns. On a 3-column table the first
    // DESC or expression key is named SYS_NC00004$ and the next SYS_NC00005$.
    int hidden = cols.size();
    int pos = 1;
    for (const Key &k : keys) {
        // The lengths come from the matching table column. An expression key matches no column and
        // keeps these initial values.
        int len = 22;
        int chars = 0;
        for (const ColumnInfo &c : cols)
            if (c.name == k.column) {
                len = c.length;
                chars = c.charLength;
            }
        QString columnName = k.column;
        QString expression;
        if (!k.expression.isEmpty() || k.desc) {
            columnName = QStringLiteral("SYS_NC%1$").arg(++hidden, 5, 10, QLatin1Char('0'));
            // A DESC key on a plain column is stored as an expression that quotes that column.
            expression = k.expression.isEmpty() ? QStringLiteral("\"%1\"").arg(k.column) : k.expression;
        }
        sql(QStringLiteral("INSERT INTO veld_ind_columns VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, pos++, columnName, k.desc ? QStringLiteral("DESC") : QStringLiteral("ASC"),
             expression.isEmpty() ? QVariant() : QVariant(expression), len, chars});
    }
    createUserIndex(id);
}

} // namespace veld::engine
