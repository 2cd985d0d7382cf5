/*
 * Runs the object DDL statements (CREATE, ALTER and DROP of views, sequences, synonyms, stored
 * code, triggers and users, plus ALTER SESSION) by reading tokens from the shared cursor m_p over
 * m_t up to m_end and writing the result into the veld_* catalogue tables through sql(). create(),
 * alter() and drop() read the leading keywords and hand off to one handler per object kind. Most
 * handlers finish by setting m_p to m_end, so whatever follows is taken as consumed. Stored code
 * and triggers keep their text in veld_source and their syntax errors in veld_errors through
 * storeSource() and compileUnit(). dropObject() is shared by DROP and DROP USER ... CASCADE.
 */
#include "engine/schema/DdlRunner.h"
#include "engine/plsql/UnitSyntax.h"
#include "engine/session/AccessControl.h"

#include "engine/session/Passwords.h"
#include "engine/translate/QueryRules.h"
#include "util/NumberText.h"
#include "startup/DatabaseSession.h"

#include <sqlite3.h>

namespace veld::engine
{

void DdlRunner::create()
{
    // Optional modifiers are read in a fixed order: OR REPLACE, FORCE or NO FORCE, the edition
    // words, PUBLIC, then UNIQUE or BITMAP and GLOBAL or PRIVATE TEMPORARY. A modifier written out
    // of this order is left in the stream and ends up as the object keyword.
    expect("CREATE");
    bool orReplace = false;
    if (accept("OR")) {
        expect("REPLACE");
        orReplace = true;
    }
    bool force = false;
    if (accept("FORCE"))
        force = true;
    else if (accept("NO"))
        expect("FORCE");
    // NOFORCE and the edition keywords are accepted and dropped; only OR REPLACE and FORCE reach a
    // handler.
    accept("NOFORCE");
    accept("EDITIONABLE");
    accept("NONEDITIONABLE");
    accept("EDITIONING");
    const bool isPublic = accept("PUBLIC");
    const bool unique = accept("UNIQUE");
    // BITMAP is read only when UNIQUE was absent, so in UNIQUE BITMAP INDEX the BITMAP is left in
    // place of the object keyword and the statement falls to ORA-00901.
    const bool bitmap = !unique && accept("BITMAP");
    bool temporary = false;
    if (accept("GLOBAL") || accept("PRIVATE")) {
        expect("TEMPORARY");
        temporary = true;
    }
    // TABLE, INDEX, VIEW, SYNONYM and ROLE are consumed here. SEQUENCE, USER and the stored-code
    // keywords are only peeked because their handlers read the keyword themselves.
    if (accept("TABLE")) {
        createTable(temporary);
    } else if (accept("INDEX")) {
        createIndex(unique, bitmap);
    } else if (accept("VIEW")) {
        createView(orReplace, force);
    } else if (peek().is("SEQUENCE")) {
        sequenceStatement(true);
    } else if (accept("SYNONYM")) {
        createSynonym(orReplace, isPublic);
    } else if (peek().is("USER")) {
        createUser();
    } else if (peek().is("PROCEDURE") || peek().is("FUNCTION") || peek().is("PACKAGE") || peek().is("TRIGGER") ||
               peek().is("TYPE")) {
        // m_p still points at PROCEDURE, FUNCTION, PACKAGE, TRIGGER or TYPE. That index becomes
        // unitToken, the place where the stored source text starts.
        createStoredCode(orReplace, m_p);
    } else if (accept("ROLE")) {
        createRole();
    } else if (peek().is("TABLESPACE") || peek().is("DIRECTORY") || peek().is("PROFILE") || peek().is("DATABASE") ||
               peek().is("CONTEXT") || peek().is("OUTLINE")) {
        const QString type = peek().text;
        // Picks the system privilege for the kind of object. DATABASE and any other kind not
        // listed fall through to SYSDBA, and unsupported() is told whether the user holds that
        // privilege.
        const char *privilege = type == QLatin1String("TABLESPACE")  ? "CREATE TABLESPACE"
                                : type == QLatin1String("DIRECTORY") ? "CREATE ANY DIRECTORY"
                                : type == QLatin1String("PROFILE")   ? "CREATE PROFILE"
                                : type == QLatin1String("CONTEXT")   ? "CREATE ANY CONTEXT"
                                : type == QLatin1String("OUTLINE")   ? "CREATE ANY OUTLINE"
                                                                     : "SYSDBA";
        unsupported(QStringLiteral("CREATE ") + type, hasSystem(privilege));
    } else {
        missing(901, "invalid CREATE command");
    }
}

// Rules that apply to the view: it cannot replace an object of another type, its columns come from
// running the query as the owner, SELECT * is frozen into an explicit column list, and WITH READ
// ONLY or WITH CHECK OPTION is stored as a constraint row of type O or V.
void DdlRunner::createView(bool orReplace, bool force)
{
    QString owner;
    QString name;
    qualified(&owner, &name);
    owner = schemaOf(owner);
    QStringList aliases;
    if (acceptOp("(")) {
        do {
            aliases << identifier();
            // After an alias, a word other than a comma (for example an inline constraint) makes
            // the parser skip forward to the next comma or closing parenthesis. Only the alias
            // names are kept.
            if (peek().kind == Token::Word && !peek().isOp(","))
                while (!atEnd() && !peek().isOp(",") && !peek().isOp(")"))
                    ++m_p;
        } while (acceptOp(","));
        expectOp(")");
    }
    expect("AS");
    if (atEnd())
        missing(936, "missing expression");
    // start is the first token of the query. end stays m_end unless a trailing WITH clause is
    // found, and then it stops just before that WITH.
    int start = m_p;
    int end = m_end;
    QString readOnly = QStringLiteral("N");
    QString optionType;
    QString optionName;
    // WITH READ ONLY / WITH CHECK OPTION [CONSTRAINT name] at the end.
    for (int k = start; k < m_end; ++k) {
        if (m_t[k].is("WITH") && k + 2 <= m_end &&
            ((m_t[k + 1].is("READ") && m_t[k + 2].is("ONLY")) || (m_t[k + 1].is("CHECK") && m_t[k + 2].is("OPTION")))) {
            // Counts parentheses from the query start up to this WITH. A WITH READ ONLY inside a
            // subquery has depth 1 and is passed over, so only a top-level clause ends the query.
            int depth = 0;
            for (int j = start; j < k; ++j)
                depth += m_t[j].isOp("(") ? 1 : (m_t[j].isOp(")") ? -1 : 0);
            if (depth != 0)
                continue;
            end = k;
            optionType = m_t[k + 1].is("READ") ? QStringLiteral("O") : QStringLiteral("V");
            if (optionType == QLatin1String("O"))
                readOnly = QStringLiteral("Y");
            // A CONSTRAINT word right after the option takes the next token's text as the
            // constraint name. Without one, optionName stays empty and a system name is generated
            // later.
            if (k + 4 < m_end + 1 && k + 3 < m_end && m_t[k + 3].is("CONSTRAINT"))
                optionName = m_t[k + 4].text;
            break;
        }
    }
    // The rule check and the stored text both cover only tokens start to end-1, so the WITH clause
    // is never part of the view text.
    checkViewQueryRules(m_t, start, end);
    const QString text = sourceBetween(m_sql, m_t[start], m_t[end - 1]);
    ObjectRef existing = ownObject(owner, name, {});
    if (existing.valid()) {
        // An existing object blocks the name unless OR REPLACE was given and that object is itself
        // a view. Replacing a table with a view raises ORA-00955.
        if (!orReplace || existing.type != QLatin1String("VIEW"))
            throw DbError(955, QStringLiteral("ORA-00955: name is already used by an existing object"));
    }
    // Replacing takes the same privilege as creating.
    m_engine.access().requireCreate(m_engine.user(), owner, QStringLiteral("VIEW"));
    QVector<ColumnInfo> columns;
    QString status = QStringLiteral("VALID");
    try {
        // The owner reads the view's tables through its own grants, not its roles.
        asDefiner(owner, [&] { columns = queryColumns(text, m_t[start].pos); });
    } catch (const DbError &) {
        if (!force)
            throw;
        status = QStringLiteral("INVALID");
    }
    // SELECT * is kept as the column list it stood for when the view was made.
    QString storedText = text;
    {
        // Steps past DISTINCT, UNIQUE or ALL so that SELECT DISTINCT * is expanded like SELECT *.
        int star = start + 1;
        if (star < end && (m_t[star].is("DISTINCT") || m_t[star].is("UNIQUE") || m_t[star].is("ALL")))
            ++star;
        if (m_t[start].is("SELECT") && star < end && m_t[star].isOp("*") && !columns.isEmpty()) {
            QStringList names;
            for (const ColumnInfo &c : columns)
                names << u'"' + c.name + u'"';
            const int offset = m_t[star].pos - m_t[start].pos;
            // The star is replaced by quoted names, counting from the query start. For "SELECT *
            // FROM t" with columns A and B the offset is 7, and the stored text becomes SELECT
            // "A","B" FROM t. Later columns added to t therefore do not show up in the view.
            storedText = text.left(offset) + names.join(u',') + text.mid(offset + 1);
        }
    }
    // The alias count is checked only when columns are known. A forced view with a failing query
    // keeps its aliases without this check.
    if (!aliases.isEmpty() && !columns.isEmpty() && aliases.size() != columns.size())
        throw DbError(1730, QStringLiteral("ORA-01730: invalid number of column names specified"));
    for (int k = 0; k < aliases.size() && k < columns.size(); ++k)
        columns[k].name = aliases[k];
    QSet<QString> seen;
    // Duplicates are checked after aliasing, so aliases can resolve a clash in the query's own
    // column names, and repeating an alias is refused.
    for (const ColumnInfo &c : columns) {
        if (seen.contains(c.name))
            throw DbError(957, QStringLiteral("ORA-00957: duplicate column name"));
        seen.insert(c.name);
    }
    qint64 id = 0;
    // On replace, the object id is kept. Its old columns, view row and constraints go, and
    // last_ddl and status are refreshed in place.
    if (existing.valid()) {
        id = existing.id;
        sql(QStringLiteral("DELETE FROM veld_columns WHERE object_id = ?"), {id});
        sql(QStringLiteral("DELETE FROM veld_views WHERE object_id = ?"), {id});
        for (const QVariantList &k :
             rows(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ?"), {id}))
            dropConstraint(k[0].toLongLong(), false, false);
        sql(QStringLiteral("UPDATE veld_objects SET last_ddl = ?, status = ? WHERE object_id = ?"),
            {m_engine.julianNow(), status, id});
    } else {
        id = newObject(owner, name, QStringLiteral("VIEW"));
        sql(QStringLiteral("UPDATE veld_objects SET status = ? WHERE object_id = ?"), {status, id});
    }
    sql(QStringLiteral("INSERT INTO veld_views VALUES (?, ?, ?, ?)"),
        {id, storedText, readOnly, aliases.isEmpty() ? QVariant() : QVariant(aliases.join(u','))});
    storeViewColumns(id, columns);
    if (!optionType.isEmpty()) {
        bool generated = optionName.isEmpty();
        // Without a CONSTRAINT name a system name is generated, and the generated column records
        // which case applied.
        QString cname = generated ? systemName() : optionName;
        sql(QStringLiteral(
                "INSERT INTO veld_constraints(owner, name, type, table_id, generated, last_change) VALUES (?, "
                "?, ?, ?, ?, ?)"),
            {owner, cname, optionType, id, generated ? QStringLiteral("GENERATED NAME") : QStringLiteral("USER NAME"),
             m_engine.julianNow()});
    }
    // Marks the whole statement consumed, including any WITH clause tokens after end.
    m_p = m_end;
}

// Writes one veld_columns row per column, with column_id counting from 1 in the given order.
// Unknown values become NULL: a negative precision, a scale equal to kNoScale, and an empty
// charUsed.
void DdlRunner::storeViewColumns(qint64 id, const QVector<ColumnInfo> &columns)
{
    int pos = 1;
    for (const ColumnInfo &c : columns) {
        sql(QStringLiteral(
                "INSERT INTO veld_columns(object_id, column_id, name, data_type, data_length, data_precision, "
                "data_scale, char_length, char_used, nullable) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, pos++, c.name, c.dataType, c.length, c.precision < 0 ? QVariant() : QVariant(c.precision),
             c.scale == kNoScale ? QVariant() : QVariant(c.scale), c.charLength,
             c.charUsed.isEmpty() ? QVariant() : QVariant(c.charUsed),
             c.nullable ? QStringLiteral("Y") : QStringLiteral("N")});
    }
}

// Reads sequence clauses in any order until the statement ends and returns them as text. Empty
// fields mean "not given", and createSequence or the ALTER path supplies defaults. A clause given
// twice keeps its last value.
DdlRunner::SequenceOptions DdlRunner::sequenceOptions()
{
    SequenceOptions o;
    auto number = [&]() {
        // Accepts one leading minus and then one optional plus. The number token is normalized by
        // numtext, and the sign is put back in front. For "- 5" the result is "-5".
        bool negative = acceptOp("-");
        acceptOp("+");
        if (peek().kind != Token::Number)
            missing(936, "missing expression");
        QString n = numtext::normalize(peek().text);
        ++m_p;
        return negative ? QStringLiteral("-") + n : n;
    };
    while (!atEnd()) {
        if (accept("INCREMENT")) {
            expect("BY");
            o.increment = number();
        } else if (accept("START")) {
            expect("WITH");
            // START WITH LIMIT VALUE only sets startLimit. sequenceStatement later refuses it with
            // ORA-00936 for both CREATE and ALTER.
            if (accept("LIMIT")) {
                expect("VALUE");
                o.startLimit = true;
            } else {
                o.start = number();
            }
        } else if (accept("MINVALUE")) {
            o.minV = number();
        } else if (accept("MAXVALUE")) {
            o.maxV = number();
        } else if (accept("NOMINVALUE")) {
            o.noMin = true;
        } else if (accept("NOMAXVALUE")) {
            o.noMax = true;
        } else if (accept("CYCLE")) {
            o.cycle = QStringLiteral("Y");
        } else if (accept("NOCYCLE")) {
            o.cycle = QStringLiteral("N");
        } else if (accept("ORDER")) {
            o.order = QStringLiteral("Y");
        } else if (accept("NOORDER")) {
            o.order = QStringLiteral("N");
        } else if (accept("CACHE")) {
            o.cache = number();
        } else if (accept("NOCACHE")) {
            // NOCACHE is stored as cache "0". createSequence accepts 0 and rejects only a cache of
            // exactly 1.
            o.cache = QStringLiteral("0");
        } else if (accept("RESTART")) {
            // RESTART on its own is accepted and changes nothing. RESTART START WITH n sets the
            // same start field as START WITH.
            if (accept("START")) {
                expect("WITH");
                o.start = number();
            }
        } else if (accept("KEEP") || accept("NOKEEP") || accept("SCALE") || accept("NOSCALE") || accept("SESSION") ||
                   accept("GLOBAL") || accept("EXTEND") || accept("NOEXTEND") || accept("SHARD") || accept("NOSHARD")) {
        } else {
            missing(933, "SQL command not properly ended");
        }
    }
    // Compares the normalized text with "0", so INCREMENT BY 0 is refused here before any
    // catalogue change.
    if (o.increment == QLatin1String("0"))
        throw DbError(4002, QStringLiteral("ORA-04002: INCREMENT must be a non-zero integer"));
    return o;
}

// Fills defaults from the sign of the increment, checks the MINVALUE to MAXVALUE to START WITH
// bounds with numtext decimals so large values keep every digit, and only then claims the name and
// inserts the row.
void DdlRunner::createSequence(const QString &owner, const QString &name, SequenceOptions o)
{
    // The direction is read before the empty increment becomes "1", and an empty increment counts
    // as ascending.
    const bool descending = o.increment.startsWith(u'-');
    if (o.increment.isEmpty())
        o.increment = QStringLiteral("1");
    // Defaults for a descending increment such as -2 are min at the large negative bound, max -1
    // and start at max, so -1. Defaults for an ascending one are min 1, the large positive max,
    // and start 1.
    if (o.minV.isEmpty() || o.noMin)
        o.minV = descending ? QStringLiteral("-999999999999999999999999999") : QStringLiteral("1");
    if (o.maxV.isEmpty() || o.noMax)
        o.maxV = descending ? QStringLiteral("-1") : QStringLiteral("9999999999999999999999999999");
    if (o.start.isEmpty())
        o.start = descending ? o.maxV : o.minV;
    numtext::Decimal a, b, s;
    numtext::parse(o.minV, a);
    numtext::parse(o.maxV, b);
    numtext::parse(o.start, s);
    // MINVALUE must be strictly below MAXVALUE, and START WITH must lie between them inclusive.
    // For example, MINVALUE 5 START WITH 3 fails with ORA-04006.
    if (numtext::compare(a, b) >= 0)
        throw DbError(4021, QStringLiteral("ORA-04021: MINVALUE must be less than MAXVALUE"));
    if (numtext::compare(s, a) < 0)
        throw DbError(4006, QStringLiteral("ORA-04006: START WITH cannot be less than MINVALUE"));
    if (numtext::compare(s, b) > 0)
        throw DbError(4008, QStringLiteral("ORA-04008: START WITH cannot be more than MAXVALUE"));
    // A missing cache means 20. Both last_number and start_with begin at the start value.
    int cacheSize = o.cache.isEmpty() ? 20 : o.cache.toInt();
    if (cacheSize == 1)
        throw DbError(4010, QStringLiteral("ORA-04010: the number of values to CACHE must be greater than 1"));
    checkNameFree(owner, name, QStringLiteral("SEQUENCE"));
    qint64 id = newObject(owner, name, QStringLiteral("SEQUENCE"));
    sql(QStringLiteral("INSERT INTO veld_sequences(object_id, min_value, max_value, increment_by, cycle_flag, "
                       "order_flag, cache_size, last_number, start_with) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, o.minV, o.maxV, o.increment, o.cycle.isEmpty() ? QStringLiteral("N") : o.cycle,
         o.order.isEmpty() ? QStringLiteral("N") : o.order, cacheSize, o.start, o.start});
}

// Handles both CREATE and ALTER SEQUENCE after the same option parse. For ALTER, only the clauses
// actually given are written, each as its own UPDATE.
void DdlRunner::sequenceStatement(bool create)
{
    expect("SEQUENCE");
    QString owner;
    QString name;
    qualified(&owner, &name);
    owner = schemaOf(owner);
    const SequenceOptions o = sequenceOptions();
    if (o.startLimit)
        missing(936, "missing expression");
    if (create) {
        createSequence(owner, name, o);
        return;
    }
    const QString &increment = o.increment;
    const QString &start = o.start;
    const QString &minV = o.minV;
    const QString &maxV = o.maxV;
    const bool noMin = o.noMin;
    const bool noMax = o.noMax;
    const QString &cycle = o.cycle;
    const QString &order = o.order;
    const QString &cache = o.cache;
    // ALTER looks only for a sequence of that name under the resolved schema. Missing ones give
    // ORA-02289, and alter rights are checked before any update.
    ObjectRef seq = ownObject(owner, name, {QStringLiteral("SEQUENCE")});
    if (!seq.valid())
        throw DbError(2289, QStringLiteral("ORA-02289: sequence does not exist"));
    requireAlter(seq);
    auto set = [&](const char *column, const QVariant &v) {
        sql(QStringLiteral("UPDATE veld_sequences SET %1 = ? WHERE object_id = ?").arg(QLatin1String(column)),
            {v, seq.id});
    };
    if (!increment.isEmpty())
        set("increment_by", increment);
    if (!minV.isEmpty())
        set("min_value", minV);
    if (!maxV.isEmpty())
        set("max_value", maxV);
    // NOMAXVALUE and NOMINVALUE write the ascending defaults. They run after MAXVALUE and
    // MINVALUE, so within one statement NOMAXVALUE overrides MAXVALUE n.
    if (noMax)
        set("max_value", QStringLiteral("9999999999999999999999999999"));
    if (noMin)
        set("min_value", QStringLiteral("1"));
    if (!cycle.isEmpty())
        set("cycle_flag", cycle);
    if (!order.isEmpty())
        set("order_flag", order);
    if (!cache.isEmpty())
        set("cache_size", cache.toInt());
    // A new START WITH or RESTART START WITH value is written to last_number, the column that
    // holds the sequence's current position.
    if (!start.isEmpty())
        set("last_number", start);
    // The session's cached values no longer follow the definition.
    m_engine.m_sequenceCache.remove(seq.owner + u'.' + seq.name);
    touch(seq.id);
}

void DdlRunner::createSynonym(bool orReplace, bool isPublic)
{
    QString owner;
    QString name;
    qualified(&owner, &name);
    // PUBLIC replaces any written owner. The target owner is filled with the current schema at
    // creation time, so the stored target does not follow later schema changes.
    owner = isPublic ? QStringLiteral("PUBLIC") : schemaOf(owner);
    expect("FOR");
    QString tOwner;
    QString tName;
    qualified(&tOwner, &tName);
    QString link;
    // The database link name after @ is stored as text, or NULL when absent.
    if (acceptOp("@"))
        link = identifier();
    expectEnd();
    if (tOwner.isEmpty())
        tOwner = m_engine.currentSchema();
    ObjectRef existing = ownObject(owner, name, {});
    qint64 id = 0;
    if (existing.valid()) {
        // Only a synonym can be replaced. On that path the create privilege is checked here, the
        // old target row is deleted and the object is touched; the id stays the same.
        if (!orReplace || existing.type != QLatin1String("SYNONYM"))
            throw DbError(955, QStringLiteral("ORA-00955: name is already used by an existing object"));
        m_engine.access().requireCreate(m_engine.user(), owner, QStringLiteral("SYNONYM"));
        id = existing.id;
        sql(QStringLiteral("DELETE FROM veld_synonyms WHERE object_id = ?"), {id});
        touch(id);
    } else {
        id = newObject(owner, name, QStringLiteral("SYNONYM"));
    }
    sql(QStringLiteral("INSERT INTO veld_synonyms VALUES (?, ?, ?, ?)"),
        {id, tOwner, tName, link.isEmpty() ? QVariant() : QVariant(link)});
}

// Stores the unit text as numbered lines in veld_source, replacing any earlier lines. It returns
// the trimmed text that was stored.
QString DdlRunner::storeSource(qint64 objectId, const QString &text)
{
    sql(QStringLiteral("DELETE FROM veld_source WHERE object_id = ?"), {objectId});
    QString source = text;
    // The SQL*Plus terminator line is not part of the unit.
    while (!source.isEmpty() &&
           (source.endsWith(u'\n') || source.endsWith(u'\r') || source.endsWith(u' ') || source.endsWith(u'\t')))
        source.chop(1);
    // A "/" is dropped only when it stands alone on its line or is the whole text. For "BEGIN
    // NULL; END;\n/\n" the stored text is "BEGIN NULL; END;". A "/" ending a code line, such as in
    // "x := a/", is kept.
    if (source.endsWith(u'/') && (source.size() == 1 || source.at(source.size() - 2) == u'\n')) {
        source.chop(1);
        while (!source.isEmpty() && (source.endsWith(u'\n') || source.endsWith(u'\r')))
            source.chop(1);
    }
    int line = 1;
    qsizetype from = 0;
    for (;;) {
        qsizetype nl = source.indexOf(u'\n', from);
        QString piece = nl < 0 ? source.mid(from) : source.mid(from, nl - from + 1);
        sql(QStringLiteral("INSERT INTO veld_source VALUES (?, ?, ?)"), {objectId, line++, piece});
        if (nl < 0)
            break;
        from = nl + 1;
    }
    return source;
}

// Replaces the unit's error rows with those from checkUnitSyntax, numbered from 1, and sets status
// VALID or INVALID to match.
void DdlRunner::compileUnit(qint64 objectId, const QString &type, const QString &source)
{
    sql(QStringLiteral("DELETE FROM veld_errors WHERE object_id = ?"), {objectId});
    const std::vector<UnitError> errors = checkUnitSyntax(type, source);
    int sequence = 1;
    for (const UnitError &e : errors)
        sql(QStringLiteral("INSERT INTO veld_errors VALUES (?, ?, ?, ?, ?, 'ERROR', ?)"),
            {objectId, sequence++, e.line, e.position, e.text, e.number});
    sql(QStringLiteral("UPDATE veld_objects SET status = ? WHERE object_id = ?"),
        {errors.empty() ? QStringLiteral("VALID") : QStringLiteral("INVALID"), objectId});
    // Errors do not roll back the stored unit. They raise the ORA-24344 warning instead, and the
    // object stays INVALID.
    if (!errors.empty())
        m_engine.setWarning(DbError(24344, QStringLiteral("ORA-24344: success with compilation error")));
}

// Creates or replaces a PROCEDURE, FUNCTION, PACKAGE, TYPE or either BODY under the owner's
// schema. The stored text runs from the unit keyword at unitToken to the end of the statement, so
// CREATE OR REPLACE is not part of the source.
void DdlRunner::createStoredCode(bool orReplace, int unitToken)
{
    QString type = peek().text;
    ++m_p;
    if ((type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) && accept("BODY"))
        type += QStringLiteral(" BODY");
    QString owner;
    QString name;
    qualified(&owner, &name);
    owner = schemaOf(owner);
    requireUser(owner);
    const QString text = m_sql.mid(m_t[unitToken].pos);
    qint64 id = 0;
    // Looks at every object of that owner and name. Only one of the same type can be replaced. A
    // different type with the same name is left to checkNameFree to reject.
    QVector<QVariantList> existing =
        rows(QStringLiteral("SELECT object_id, type FROM veld_objects WHERE owner = ? AND name = ?"), {owner, name});
    for (const QVariantList &e : existing) {
        if (e[1].toString() == type) {
            if (!orReplace)
                throw DbError(955, QStringLiteral("ORA-00955: name is already used by an existing object"));
            id = e[0].toLongLong();
        }
    }
    if (!id)
        checkNameFree(owner, name, type);
    else
        m_engine.access().requireCreate(m_engine.user(), owner, type);
    if (type == QLatin1String("TRIGGER")) {
        // Triggers need their header parsed and their own veld_triggers row. They take the
        // resolved id (0 when new) and create or touch the object themselves.
        createTrigger(unitToken, id, owner, name);
        return;
    }
    if (id) {
        touch(id);
    } else {
        id = newObject(owner, name, type);
    }
    // The source must be stored before compiling, because compileUnit checks the trimmed text that
    // storeSource returns.
    compileUnit(id, type, storeSource(id, text));
    m_p = m_end;
}

// Parses the trigger header (timing, events, target, REFERENCING, FOR EACH ROW, ENABLE or DISABLE,
// WHEN), derives the trigger type, then stores one veld_triggers row plus the unit source and its
// compile result. objectId is 0 for a new trigger.
void DdlRunner::createTrigger(int unitToken, qint64 objectId, const QString &owner, const QString &name)
{
    // The token after TRIGGER starts the trigger name. The stored description runs from there to
    // the end of the header.
    const int nameToken = unitToken + 1;
    QString timing;
    if (accept("BEFORE"))
        timing = QStringLiteral("BEFORE");
    else if (accept("AFTER"))
        timing = QStringLiteral("AFTER");
    else if (accept("INSTEAD")) {
        expect("OF");
        timing = QStringLiteral("INSTEAD OF");
    } else if (accept("FOR")) {
        // FOR as timing marks a compound trigger. Its event list follows directly.
        timing = QStringLiteral("COMPOUND");
    } else {
        missing(969, "missing ON keyword");
    }
    QStringList events;
    for (;;) {
        if (accept("INSERT"))
            events << QStringLiteral("INSERT");
        else if (accept("DELETE"))
            events << QStringLiteral("DELETE");
        else if (accept("UPDATE")) {
            events << QStringLiteral("UPDATE");
            // Column names after UPDATE OF are read and thrown away. The event is stored as plain
            // UPDATE.
            if (accept("OF")) {
                do {
                    identifier();
                } while (acceptOp(","));
            }
        } else if (peek().kind == Token::Word && !peek().is("ON") && !peek().is("OR")) {
            events << peek().text;
            ++m_p;
        } else {
            break;
        }
        if (!accept("OR"))
            break;
    }
    expect("ON");
    QString baseType = QStringLiteral("TABLE");
    qint64 tableId = 0;
    if (accept("SCHEMA")) {
        baseType = QStringLiteral("SCHEMA");
    } else if (accept("DATABASE")) {
        baseType = QStringLiteral("DATABASE");
    } else {
        QString tOwner;
        QString tName;
        qualified(&tOwner, &tName);
        // An unqualified target goes through m_engine.resolve, a qualified one through findObject.
        // Anything other than a table or view is reported as ORA-00942.
        ObjectRef table = tOwner.isEmpty() ? m_engine.resolve(QString(), tName) : m_engine.findObject(tOwner, tName);
        if (!table.valid() || (table.type != QLatin1String("TABLE") && table.type != QLatin1String("VIEW")))
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
        // CREATE TRIGGER covers one's own triggers on one's own tables; a
        // trigger on another schema's table takes CREATE ANY TRIGGER.
        if (table.owner != owner)
            m_engine.access().checkObject(m_engine.user(), table, QString(), QStringLiteral("CREATE ANY TRIGGER"));
        tableId = table.id;
        // For table and view triggers, baseType takes the target's type.
        baseType = table.type;
    }
    QString newName = QStringLiteral("NEW");
    QString oldName = QStringLiteral("OLD");
    bool row = false;
    bool enabled = true;
    QString when;
    for (;;) {
        if (accept("REFERENCING")) {
            for (;;) {
                if (accept("NEW")) {
                    accept("AS");
                    newName = identifier();
                } else if (accept("OLD")) {
                    accept("AS");
                    oldName = identifier();
                } else if (accept("PARENT")) {
                    accept("AS");
                    identifier();
                } else {
                    break;
                }
            }
        } else if (accept("FOR")) {
            expect("EACH");
            expect("ROW");
            row = true;
        } else if (accept("FOLLOWS") || accept("PRECEDES")) {
            // The FOLLOWS or PRECEDES target is parsed and not stored.
            QString o, n;
            qualified(&o, &n);
        } else if (accept("ENABLE")) {
            enabled = true;
        } else if (accept("DISABLE")) {
            enabled = false;
        } else if (accept("FORWARD") || accept("REVERSE") || accept("CROSSEDITION")) {
        } else {
            break;
        }
    }
    // headerEnd is the last header token before any WHEN. It bounds the stored description.
    const int headerEnd = m_p - 1;
    if (accept("WHEN")) {
        if (!peek().isOp("("))
            missing(906, "missing left parenthesis");
        int open = m_p;
        // After skipBalanced, m_p-1 is the closing parenthesis, so tokens open+1 to m_p-2 are the
        // condition without its parentheses.
        skipBalanced();
        when = sourceBetween(m_sql, m_t[open + 1], m_t[m_p - 2]);
    }
    if (atEnd())
        missing(6550, "line 1, column 1: PLS-00103: Encountered the symbol \"end-of-file\"");
    QString body = m_sql.mid(peek().pos);
    QString description = sourceBetween(m_sql, m_t[nameToken], m_t[headerEnd]) + u'\n';
    QString triggerType;
    // INSTEAD OF and COMPOUND keep their own names. SCHEMA or DATABASE targets add EVENT, for
    // example AFTER EVENT. Tables and views add EACH ROW or STATEMENT, for example BEFORE EACH
    // ROW.
    if (timing == QLatin1String("INSTEAD OF") || timing == QLatin1String("COMPOUND"))
        triggerType = timing;
    else if (baseType == QLatin1String("SCHEMA") || baseType == QLatin1String("DATABASE"))
        triggerType = timing + QStringLiteral(" EVENT");
    else
        triggerType = timing + (row ? QStringLiteral(" EACH ROW") : QStringLiteral(" STATEMENT"));
    if (objectId) {
        touch(objectId);
        sql(QStringLiteral("DELETE FROM veld_triggers WHERE object_id = ?"), {objectId});
    } else {
        objectId = newObject(owner, name, QStringLiteral("TRIGGER"));
    }
    // The body gets the same trailing "/" trim as storeSource, except that here the "/" must
    // follow a newline and cannot be the whole body.
    while (body.endsWith(u'\n') || body.endsWith(u'\r') || body.endsWith(u' '))
        body.chop(1);
    if (body.endsWith(u'/') && body.size() > 1 && body.at(body.size() - 2) == u'\n') {
        body.chop(1);
        while (body.endsWith(u'\n') || body.endsWith(u'\r'))
            body.chop(1);
    }
    // The REFERENCING text always names both correlation names, with NEW and OLD as defaults when
    // no REFERENCING clause was given.
    sql(QStringLiteral("INSERT INTO veld_triggers VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {objectId, tableId ? QVariant(tableId) : QVariant(), triggerType, events.join(QStringLiteral(" OR ")), baseType,
         QStringLiteral("REFERENCING NEW AS %1 OLD AS %2").arg(newName, oldName),
         when.isEmpty() ? QVariant() : QVariant(when), enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"),
         description, body});
    // The stored source is the whole unit from TRIGGER onward, header included, while the trigger
    // row holds only the body.
    compileUnit(objectId, QStringLiteral("TRIGGER"), storeSource(objectId, m_sql.mid(m_t[unitToken].pos)));
    m_p = m_end;
}

// CREATE USER needs the CREATE USER system privilege, which is checked before the password and
// options are parsed. The password is stored only as m_engine.passwordHash.
void DdlRunner::createUser()
{
    expect("USER");
    QString name = identifier();
    m_engine.access().requireSystem(m_engine.user(), QStringLiteral("CREATE USER"));
    expect("IDENTIFIED");
    expect("BY");
    const QString password = this->password();
    QString defaultTs;
    QString tempTs;
    while (!atEnd()) {
        if (accept("DEFAULT")) {
            expect("TABLESPACE");
            defaultTs = identifier();
        } else if (accept("TEMPORARY")) {
            expect("TABLESPACE");
            tempTs = identifier();
        } else if (accept("QUOTA")) {
            // QUOTA skips one size token unless it is UNLIMITED, then a unit word if one follows,
            // and needs ON and a tablespace name. Nothing about the quota is stored.
            if (!accept("UNLIMITED"))
                ++m_p;
            if (peek().kind == Token::Word && !peek().is("ON"))
                ++m_p;
            expect("ON");
            identifier();
        } else if (accept("PROFILE")) {
            identifier();
        } else if (accept("ACCOUNT")) {
            // ACCOUNT skips exactly one following token without storing it.
            ++m_p;
        } else if (accept("PASSWORD")) {
            expect("EXPIRE");
        } else {
            missing(922, "missing or invalid option");
        }
    }
    // A name is refused when it matches an existing user, PUBLIC or an existing role. Users and
    // roles share one namespace.
    if (!value(QStringLiteral("SELECT 1 FROM veld_users WHERE username = ?"), {name}).isNull() ||
        name == QLatin1String("PUBLIC") || roleExists(name))
        throw DbError(1920,
                      QStringLiteral("ORA-01920: user name '%1' conflicts with another user or role name").arg(name));
    // Unset tablespaces default to USERS and TEMP. oracle_maintained is Y only for a user named
    // SYSTEM.
    sql(QStringLiteral("INSERT INTO veld_users(username, password, created, default_tablespace, temporary_tablespace, "
                       "oracle_maintained) VALUES (?, ?, ?, ?, ?, ?)"),
        {name, m_engine.passwordHash(password), m_engine.julianNow(),
         defaultTs.isEmpty() ? QStringLiteral("USERS") : defaultTs, tempTs.isEmpty() ? QStringLiteral("TEMP") : tempTs,
         name == QLatin1String("SYSTEM") ? QStringLiteral("Y") : QStringLiteral("N")});
}

// A user may alter their own account without the ALTER USER privilege. Changing anyone else
// requires it.
void DdlRunner::alterUser()
{
    expect("USER");
    QString name = identifier();
    requireUser(name);
    if (name != m_engine.user())
        m_engine.access().requireSystem(m_engine.user(), QStringLiteral("ALTER USER"));
    while (!atEnd()) {
        if (accept("IDENTIFIED")) {
            expect("BY");
            sql(QStringLiteral("UPDATE veld_users SET password = ? WHERE username = ?"),
                {m_engine.passwordHash(password()), name});
            // After IDENTIFIED BY, a REPLACE clause and its old password token are skipped.
            if (accept("REPLACE"))
                ++m_p;
        } else if (accept("DEFAULT")) {
            if (accept("TABLESPACE")) {
                sql(QStringLiteral("UPDATE veld_users SET default_tablespace = ? WHERE username = ?"),
                    {identifier(), name});
            } else {
                // DEFAULT ROLE ends processing and skips the rest of the statement.
                expect("ROLE");
                m_p = m_end;
            }
        } else if (accept("TEMPORARY")) {
            expect("TABLESPACE");
            sql(QStringLiteral("UPDATE veld_users SET temporary_tablespace = ? WHERE username = ?"),
                {identifier(), name});
        } else {
            // Options that are not recognised are skipped one token at a time, so they are ignored
            // rather than rejected.
            ++m_p;
        }
    }
}

// Applies each name = value pair after SET in order. The value is the text of the single token
// after "=".
void DdlRunner::alterSession()
{
    expect("SESSION");
    if (accept("SET")) {
        if (atEnd())
            missing(922, "missing or invalid option");
        while (!atEnd()) {
            QString parameter = identifier();
            expectOp("=");
            if (atEnd())
                missing(922, "missing or invalid option");
            QString v = peek().text;
            ++m_p;
            FunctionContext &f = m_engine.functionContext();
            if (parameter == QLatin1String("NLS_DATE_FORMAT"))
                f.nlsDateFormat = v;
            else if (parameter == QLatin1String("NLS_DATE_LANGUAGE") || parameter == QLatin1String("NLS_LANGUAGE"))
                f.nlsDateLanguage = v.toUpper();
            else if (parameter == QLatin1String("NLS_TERRITORY"))
                f.nlsTerritory = v.toUpper();
            else if (parameter == QLatin1String("CURRENT_SCHEMA")) {
                // CURRENT_SCHEMA must name an existing user. It then changes the engine's schema
                // and tells the engine the catalogue view changed.
                if (value(QStringLiteral("SELECT 1 FROM veld_users WHERE username = ?"), {v}).isNull())
                    throw DbError(1435, QStringLiteral("ORA-01435: user does not exist"));
                m_engine.m_schema = v;
                m_engine.catalogueChanged();
            } else if (parameter.startsWith(QLatin1String("NLS_")) || parameter == QLatin1String("TIME_ZONE")) {
                // These change what queries answer: one the engine does not
                // apply is refused rather than ignored. Other parameters
                // (tracing, the optimizer) change no result.
                unsupported(QStringLiteral("ALTER SESSION SET ") + parameter, true);
            }
        }
    } else {
        // Forms other than SET are accepted and skipped entirely.
        m_p = m_end;
    }
}

void DdlRunner::alter()
{
    expect("ALTER");
    if (accept("TABLE")) {
        alterTable();
    } else if (peek().is("SESSION")) {
        alterSession();
    } else if (peek().is("USER")) {
        alterUser();
    } else if (peek().is("SEQUENCE")) {
        sequenceStatement(false);
    } else if (peek().is("SYSTEM") || peek().is("DATABASE") || peek().is("TABLESPACE") || peek().is("PROFILE")) {
        const QString type = peek().text;
        unsupported(QStringLiteral("ALTER ") + type, hasSystem(QStringLiteral("ALTER ") + type));
    } else if (peek().is("ROLE")) {
        // The role name is taken only when the token after ROLE is a name. Admin option on that
        // role counts the same as ALTER ANY ROLE.
        const QString role = peek(1).isName() ? peek(1).text : QString();
        unsupported(QStringLiteral("ALTER ROLE"),
                    hasSystem("ALTER ANY ROLE") || m_engine.access().hasAdminOption(m_engine.user(), role));
    } else if (accept("INDEX")) {
        QString owner;
        QString name;
        qualified(&owner, &name);
        ObjectRef idx = ownObject(owner, name, {QStringLiteral("INDEX")});
        if (!idx.valid())
            throw DbError(1418, QStringLiteral("ORA-01418: specified index does not exist"));
        requireAlter(idx);
        if (accept("RENAME")) {
            expect("TO");
            QString to = identifier();
            // The new name must be free for an index in the same schema.
            checkNameFree(idx.owner, to, QStringLiteral("INDEX"));
            sql(QStringLiteral("UPDATE veld_objects SET name = ? WHERE object_id = ?"), {to, idx.id});
            // Constraints point at their index by owner and name, so renaming the index also
            // updates the constraints that reference it.
            sql(QStringLiteral("UPDATE veld_constraints SET index_name = ? WHERE index_owner = ? AND index_name = ?"),
                {to, idx.owner, name});
        }
        m_p = m_end;
        touch(idx.id);
    } else {
        QString type = peek().text;
        ++m_p;
        // PACKAGE BODY and TYPE BODY are read as one type. ALTER PACKAGE on its own also selects
        // the body for COMPILE.
        if ((type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) && peek().is("BODY")) {
            ++m_p;
            type += QStringLiteral(" BODY");
        }
        QStringList types{type};
        if (type == QLatin1String("PACKAGE"))
            types << QStringLiteral("PACKAGE BODY");
        QString owner;
        QString name;
        qualified(&owner, &name);
        ObjectRef obj = ownObject(owner, name, {type});
        if (!obj.valid()) {
            if (type == QLatin1String("TRIGGER"))
                throw DbError(4080, QStringLiteral("ORA-04080: trigger '%1' does not exist").arg(name));
            throw DbError(4043, QStringLiteral("ORA-04043: object %1 does not exist").arg(name));
        }
        requireAlter(obj);
        if (type == QLatin1String("TRIGGER") && (peek().is("ENABLE") || peek().is("DISABLE"))) {
            // ENABLE or DISABLE sets only the trigger row's status. The next line then moves past
            // that word.
            sql(QStringLiteral("UPDATE veld_triggers SET status = ? WHERE object_id = ?"),
                {peek().is("ENABLE") ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), obj.id});
            ++m_p;
        } else if (type == QLatin1String("TRIGGER") && accept("RENAME")) {
            expect("TO");
            QString to = identifier();
            checkNameFree(obj.owner, to, type);
            sql(QStringLiteral("UPDATE veld_objects SET name = ? WHERE object_id = ?"), {to, obj.id});
        } else if (accept("COMPILE")) {
            // Each matching unit is set to VALID with a fresh last_ddl. Its stored lines are then
            // concatenated and checked again, and compileUnit can set it back to INVALID.
            for (const QVariantList &o :
                 rows(QStringLiteral("SELECT object_id FROM veld_objects WHERE owner = ? AND name = "
                                     "? AND type IN ('") +
                          types.join(QStringLiteral("','")) + QStringLiteral("')"),
                      {obj.owner, name})) {
                sql(QStringLiteral("UPDATE veld_objects SET status = 'VALID', last_ddl = ? WHERE object_id = ?"),
                    {m_engine.julianNow(), o[0]});
                const QString unitType =
                    value(QStringLiteral("SELECT type FROM veld_objects WHERE object_id = ?"), {o[0]}).toString();
                // A view has no stored source to check, so it only gets the VALID status.
                if (unitType == QLatin1String("VIEW"))
                    continue;
                QString source;
                for (const QVariantList &line :
                     rows(QStringLiteral("SELECT text FROM veld_source WHERE object_id = ? ORDER BY line"), {o[0]}))
                    source += line[0].toString();
                compileUnit(o[0].toLongLong(), unitType, source);
            }
            // COMPILE clauses such as DEBUG or REUSE SETTINGS are skipped. It returns before the
            // touch below.
            m_p = m_end;
            return;
        } else {
            missing(922, "missing or invalid option");
        }
        expectEnd();
        touch(obj.id);
    }
}

// Removes one object's catalogue rows by type, then the shared source, error, grant and object
// rows. It finishes by telling the engine the catalogue changed.
void DdlRunner::dropObject(const ObjectRef &object, bool cascade)
{
    const QString &type = object.type;
    if (type == QLatin1String("TABLE")) {
        // Tables go to dropTable and return before the shared cleanup below.
        dropTable(object, cascade);
        return;
    }
    if (type == QLatin1String("INDEX")) {
        // An index is refused when it is marked as a constraint index, or when a constraint names
        // it by owner and name.
        QVariant used = value(
            QStringLiteral("SELECT 1 FROM veld_indexes WHERE object_id = ? AND constraint_index = 'YES'"), {object.id});
        QVariant usedByKey = value(QStringLiteral("SELECT 1 FROM veld_constraints k JOIN veld_objects o ON o.owner = "
                                                  "k.index_owner AND o.name = k.index_name WHERE o.object_id = ?"),
                                   {object.id});
        if (!used.isNull() || !usedByKey.isNull())
            throw DbError(2429,
                          QStringLiteral("ORA-02429: cannot drop index used for enforcement of unique/primary key"));
        // The real storage index is named "i" followed by the object id, so index 42 is dropped as
        // "i42".
        sql(QStringLiteral("DROP INDEX IF EXISTS \"i%1\"").arg(object.id));
        sql(QStringLiteral("DELETE FROM veld_ind_columns WHERE index_id = ?"), {object.id});
        sql(QStringLiteral("DELETE FROM veld_indexes WHERE object_id = ?"), {object.id});
    } else if (type == QLatin1String("VIEW")) {
        sql(QStringLiteral("DELETE FROM veld_views WHERE object_id = ?"), {object.id});
        sql(QStringLiteral("DELETE FROM veld_columns WHERE object_id = ?"), {object.id});
        sql(QStringLiteral("DELETE FROM veld_comments WHERE object_id = ?"), {object.id});
        // A view's constraints are the WITH READ ONLY and CHECK OPTION rows. They are deleted here
        // directly along with their column rows.
        for (const QVariantList &k :
             rows(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ?"), {object.id})) {
            sql(QStringLiteral("DELETE FROM veld_cons_columns WHERE cons_id = ?"), {k[0]});
            sql(QStringLiteral("DELETE FROM veld_constraints WHERE cons_id = ?"), {k[0]});
        }
    } else if (type == QLatin1String("SEQUENCE")) {
        sql(QStringLiteral("DELETE FROM veld_sequences WHERE object_id = ?"), {object.id});
    } else if (type == QLatin1String("SYNONYM")) {
        sql(QStringLiteral("DELETE FROM veld_synonyms WHERE object_id = ?"), {object.id});
    } else if (type == QLatin1String("TRIGGER")) {
        sql(QStringLiteral("DELETE FROM veld_triggers WHERE object_id = ?"), {object.id});
    }
    sql(QStringLiteral("DELETE FROM veld_source WHERE object_id = ?"), {object.id});
    sql(QStringLiteral("DELETE FROM veld_errors WHERE object_id = ?"), {object.id});
    sql(QStringLiteral("DELETE FROM veld_tab_privs WHERE object_id = ?"), {object.id});
    sql(QStringLiteral("DELETE FROM veld_objects WHERE object_id = ?"), {object.id});
    // Dropping a PACKAGE or TYPE also removes its BODY of the same owner and name. Dropping a BODY
    // on its own leaves the spec in place.
    if (type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) {
        QVariant body =
            value(QStringLiteral("SELECT object_id FROM veld_objects WHERE owner = ? AND name = ? AND type = ?"),
                  {object.owner, object.name, type + QStringLiteral(" BODY")});
        if (!body.isNull()) {
            sql(QStringLiteral("DELETE FROM veld_source WHERE object_id = ?"), {body});
            sql(QStringLiteral("DELETE FROM veld_errors WHERE object_id = ?"), {body});
            sql(QStringLiteral("DELETE FROM veld_objects WHERE object_id = ?"), {body});
        }
    }
    m_engine.catalogueChanged();
}

// Dropping a user needs the DROP USER privilege, and the user cannot drop their own connected
// account. Without CASCADE it fails if the user owns any object.
void DdlRunner::dropUser()
{
    expect("USER");
    QString name = identifier();
    const bool cascade = accept("CASCADE");
    expectEnd();
    m_engine.access().requireSystem(m_engine.user(), QStringLiteral("DROP USER"));
    requireUser(name);
    if (name == m_engine.user())
        throw DbError(1940, QStringLiteral("ORA-01940: cannot drop a user that is currently connected"));
    // Triggers are dropped first, then indexes, then other objects, and tables last.
    QVector<QVariantList> objects =
        rows(QStringLiteral("SELECT object_id, name, type FROM veld_objects WHERE owner = ? ORDER "
                            "BY CASE type WHEN 'TRIGGER' THEN 0 WHEN 'INDEX' THEN 1 WHEN "
                            "'TABLE' THEN 3 ELSE 2 END"),
             {name});
    if (!objects.isEmpty() && !cascade)
        throw DbError(1922, QStringLiteral("ORA-01922: CASCADE must be specified to drop '%1'").arg(name));
    for (const QVariantList &o : objects) {
        // Each object is looked up again before dropping, because an earlier drop may already have
        // removed it. Dropping a PACKAGE, for example, deletes its BODY row.
        if (value(QStringLiteral("SELECT 1 FROM veld_objects WHERE object_id = ?"), {o[0]}).isNull())
            continue;
        ObjectRef ref;
        ref.id = o[0].toLongLong();
        ref.owner = name;
        ref.name = o[1].toString();
        ref.type = o[2].toString();
        // Constraint indexes are skipped here, since dropObject would refuse them with ORA-02429.
        if (ref.type == QLatin1String("INDEX") &&
            !value(QStringLiteral("SELECT 1 FROM veld_indexes WHERE object_id = ? AND constraint_index = 'YES'"),
                   {ref.id})
                 .isNull())
            continue;
        dropObject(ref, true);
    }
    // Grants held by the user are removed before the user row itself is deleted.
    dropGrantsOf(name);
    sql(QStringLiteral("DELETE FROM veld_users WHERE username = ?"), {name});
}

void DdlRunner::drop()
{
    expect("DROP");
    if (peek().is("USER")) {
        dropUser();
        return;
    }
    // PUBLIC is read before the type so that DROP PUBLIC SYNONYM ends up with owner PUBLIC.
    const bool isPublic = accept("PUBLIC");
    QString type = peek().text;
    ++m_p;
    if ((type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) && accept("BODY"))
        type += QStringLiteral(" BODY");
    if (type == QLatin1String("ROLE")) {
        dropRole();
        return;
    }
    if (type == QLatin1String("TABLESPACE") || type == QLatin1String("DIRECTORY") || type == QLatin1String("PROFILE")) {
        // Tells unsupported() whether the user holds the matching DROP privilege for TABLESPACE,
        // DIRECTORY or PROFILE.
        unsupported(QStringLiteral("DROP ") + type,
                    hasSystem(type == QLatin1String("TABLESPACE")  ? "DROP TABLESPACE"
                              : type == QLatin1String("DIRECTORY") ? "DROP ANY DIRECTORY"
                                                                   : "DROP PROFILE"));
    }
    QString owner;
    QString name;
    qualified(&owner, &name);
    if (isPublic)
        owner = QStringLiteral("PUBLIC");
    bool cascade = false;
    // CASCADE with or without CONSTRAINTS sets cascade. PURGE and FORCE are accepted and ignored.
    if (accept("CASCADE")) {
        accept("CONSTRAINTS");
        cascade = true;
    }
    accept("PURGE");
    accept("FORCE");
    expectEnd();
    ObjectRef obj = ownObject(owner, name, {type});
    // Built-in objects are reported as missing, with the error for their type, so they cannot be
    // dropped.
    if (!obj.valid() || obj.builtin) {
        if (type == QLatin1String("TABLE") || type == QLatin1String("VIEW"))
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
        if (type == QLatin1String("SEQUENCE"))
            throw DbError(2289, QStringLiteral("ORA-02289: sequence does not exist"));
        if (type == QLatin1String("INDEX"))
            throw DbError(1418, QStringLiteral("ORA-01418: specified index does not exist"));
        if (type == QLatin1String("SYNONYM"))
            throw DbError(1434, QStringLiteral("ORA-01434: private synonym to be dropped does not exist"));
        if (type == QLatin1String("TRIGGER"))
            throw DbError(4080, QStringLiteral("ORA-04080: trigger '%1' does not exist").arg(name));
        throw DbError(4043, QStringLiteral("ORA-04043: object %1 does not exist").arg(name));
    }
    // Drop rights are checked only after the object is found.
    requireDrop(obj);
    dropObject(obj, cascade);
}

} // namespace veld::engine
