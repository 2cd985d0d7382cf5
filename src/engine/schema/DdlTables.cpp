/*
 * Turns the table parts of DDL into catalogue rows and SQLite storage. The parsers (dataType,
 * constraintClause, defaultText, identityClause, columnDefinition) read tokens from the shared
 * cursor m_p up to the limit m_end. createTable parses the statement, writes rows to veld_objects
 * and veld_columns, and adds each constraint through addConstraint. It then calls buildStorage
 * and, for AS, inserts the query's rows. buildStorage derives the SQLite table only from catalogue
 * rows: typeless columns, CHECK clauses, foreign keys within one table, unique and user indexes,
 * and triggers for foreign keys across tables. rebuildStorage renames the old table, builds the
 * new one, and copies the rows across.
 */
#include "engine/schema/DdlRunner.h"
#include "engine/session/AccessControl.h"

#include "engine/session/SqliteStatement.h"
#include "engine/translate/Rewriter.h"
#include "startup/DatabaseSession.h"

#include <sqlite3.h>

namespace veld::engine
{
namespace
{

// Short form of quoteSqlite, used for every column, owner and storage name put into generated
// SQLite text.
QString q(const QString &name)
{
    return quoteSqlite(name);
}

} // namespace

// Parses the datatype at the cursor into a fresh ColumnInfo with the catalogue's type name, byte
// length, precision, scale and character semantics; the name is left empty for the caller to set.
ColumnInfo DdlRunner::dataType()
{
    ColumnInfo c;
    const Token &t = peek();
    if (atEnd() || t.kind != Token::Word)
        missing(902, "invalid datatype");
    const QString w = t.text;
    ++m_p;
    // Reads one Number token as an int; any other token at that place is ORA-00910.
    auto number = [&]() -> int {
        if (peek().kind != Token::Number)
            missing(910, "specified length too long for its datatype");
        int n = peek().text.toInt();
        ++m_p;
        return n;
    };
    // `dflt` applies only when no parenthesis follows, and `required` makes the parenthesis
    // mandatory (ORA-00906). Semantics default to B, or to C for national types, and an explicit
    // CHAR or BYTE overrides them.
    auto charLength = [&](bool national, int dflt, bool required) {
        int n = dflt;
        QString semantics = national ? QStringLiteral("C") : QStringLiteral("B");
        if (acceptOp("(")) {
            n = number();
            if (accept("CHAR"))
                semantics = QStringLiteral("C");
            else
                accept("BYTE");
            expectOp(")");
        } else if (required) {
            missing(906, "missing left parenthesis");
        }
        // With a default of 1, only an explicit (0) or smaller reaches this error.
        if (n <= 0)
            throw DbError(1723, QStringLiteral("ORA-01723: zero-length columns are not allowed"));
        c.charLength = n;
        c.charUsed = semantics;
        // Byte length from the declared length: VARCHAR2(10 CHAR) gives 40, VARCHAR2(2000 CHAR) is
        // capped at 4000, NVARCHAR2(10) gives 20 and VARCHAR2(10) gives 10.
        c.length = national ? n * 2 : (semantics == QLatin1String("C") ? qMin(n * 4, 4000) : n);
    };
    if (w == QLatin1String("VARCHAR2") || w == QLatin1String("VARCHAR")) {
        c.dataType = QStringLiteral("VARCHAR2");
        charLength(false, 1, true);
        // Only byte semantics are bounded here, so VARCHAR2(5000 CHAR) passes with charLength 5000
        // and length 4000.
        if (c.charLength > 4000 && c.charUsed == QLatin1String("B"))
            missing(910, "specified length too long for its datatype");
    } else if (w == QLatin1String("NVARCHAR2")) {
        c.dataType = QStringLiteral("NVARCHAR2");
        charLength(true, 1, true);
    } else if (w == QLatin1String("CHAR") || w == QLatin1String("CHARACTER")) {
        if (accept("VARYING")) {
            c.dataType = QStringLiteral("VARCHAR2");
            charLength(false, 1, true);
        } else {
            c.dataType = QStringLiteral("CHAR");
            // CHAR and NCHAR without a length mean a length of 1; VARCHAR2 and CHAR VARYING
            // require one.
            charLength(false, 1, false);
        }
    } else if (w == QLatin1String("NCHAR")) {
        c.dataType = QStringLiteral("NCHAR");
        charLength(true, 1, false);
    } else if (w == QLatin1String("NUMBER") || w == QLatin1String("DECIMAL") || w == QLatin1String("NUMERIC") ||
               w == QLatin1String("DEC")) {
        c.dataType = QStringLiteral("NUMBER");
        c.length = 22;
        // NUMBER(*) stores precision -1, which insertColumn writes as NULL. A later ", s" still
        // sets the scale, as in NUMBER(*,2).
        if (acceptOp("(")) {
            if (acceptOp("*")) {
                c.precision = -1;
                c.scale = 0;
            } else {
                c.precision = number();
                c.scale = 0;
                // Only an explicit precision is range-checked; the `*` form is not.
                if (c.precision < 1 || c.precision > 38)
                    throw DbError(1727, QStringLiteral("ORA-01727: numeric precision specifier is out of range (1 "
                                                       "to 38)"));
            }
            if (acceptOp(",")) {
                // The minus sign is its own operator token, so NUMBER(5,-2) reads "-" and then 2,
                // giving scale -2.
                bool negative = acceptOp("-");
                c.scale = number() * (negative ? -1 : 1);
                if (c.scale < -84 || c.scale > 127)
                    throw DbError(1728, QStringLiteral("ORA-01728: numeric scale specifier is out of range (-84 to "
                                                       "127)"));
            }
            expectOp(")");
        } else if (w != QLatin1String("NUMBER")) {
            c.scale = 0;
        }
    } else if (w == QLatin1String("INTEGER") || w == QLatin1String("INT") || w == QLatin1String("SMALLINT")) {
        c.dataType = QStringLiteral("NUMBER");
        c.length = 22;
        c.scale = 0;
    } else if (w == QLatin1String("FLOAT")) {
        c.dataType = QStringLiteral("FLOAT");
        c.length = 22;
        // FLOAT defaults to precision 126; FLOAT(n) takes n with no range check.
        c.precision = 126;
        if (acceptOp("(")) {
            c.precision = number();
            expectOp(")");
        }
    } else if (w == QLatin1String("REAL")) {
        c.dataType = QStringLiteral("FLOAT");
        c.length = 22;
        c.precision = 63;
    } else if (w == QLatin1String("DOUBLE")) {
        expect("PRECISION");
        c.dataType = QStringLiteral("FLOAT");
        c.length = 22;
        c.precision = 126;
    } else if (w == QLatin1String("BINARY_FLOAT") || w == QLatin1String("BINARY_DOUBLE")) {
        c.dataType = w;
        c.length = w == QLatin1String("BINARY_FLOAT") ? 4 : 8;
    } else if (w == QLatin1String("DATE")) {
        c.dataType = QStringLiteral("DATE");
        c.length = 7;
    } else if (w == QLatin1String("TIMESTAMP")) {
        // The fractional digits (default 6) go both into scale and into the type name. TIMESTAMP
        // WITH TIME ZONE becomes "TIMESTAMP(6) WITH TIME ZONE" with length 13, while WITH LOCAL
        // TIME ZONE keeps length 11.
        int f = 6;
        if (acceptOp("(")) {
            f = number();
            expectOp(")");
        }
        c.scale = f;
        c.length = 11;
        c.dataType = QStringLiteral("TIMESTAMP(%1)").arg(f);
        // The suffix is appended before TIME ZONE is confirmed; expect throws if those words are
        // missing, so a half-built name is never returned.
        if (accept("WITH")) {
            if (accept("LOCAL")) {
                c.dataType += QStringLiteral(" WITH LOCAL TIME ZONE");
            } else {
                c.dataType += QStringLiteral(" WITH TIME ZONE");
                c.length = 13;
            }
            expect("TIME");
            expect("ZONE");
        }
    } else if (w == QLatin1String("INTERVAL")) {
        // INTERVAL YEAR[(y)] TO MONTH defaults y to 2. Any other INTERVAL must be DAY, and
        // INTERVAL DAY TO SECOND becomes "INTERVAL DAY(2) TO SECOND(6)" with precision 2 and scale
        // 6.
        if (accept("YEAR")) {
            int y = 2;
            if (acceptOp("(")) {
                y = number();
                expectOp(")");
            }
            expect("TO");
            expect("MONTH");
            c.dataType = QStringLiteral("INTERVAL YEAR(%1) TO MONTH").arg(y);
            c.length = 5;
            c.precision = y;
            c.scale = 0;
        } else {
            expect("DAY");
            int d = 2;
            int f = 6;
            if (acceptOp("(")) {
                d = number();
                expectOp(")");
            }
            expect("TO");
            expect("SECOND");
            if (acceptOp("(")) {
                f = number();
                expectOp(")");
            }
            c.dataType = QStringLiteral("INTERVAL DAY(%1) TO SECOND(%2)").arg(d).arg(f);
            c.length = 11;
            c.precision = d;
            c.scale = f;
        }
    } else if (w == QLatin1String("RAW")) {
        c.dataType = QStringLiteral("RAW");
        // RAW has no default length; the parenthesised length is mandatory.
        expectOp("(");
        c.length = number();
        expectOp(")");
    } else if (w == QLatin1String("LONG")) {
        c.dataType = accept("RAW") ? QStringLiteral("LONG RAW") : QStringLiteral("LONG");
        c.length = 0;
    } else if (w == QLatin1String("CLOB") || w == QLatin1String("NCLOB") || w == QLatin1String("BLOB")) {
        c.dataType = w;
        c.length = 4000;
    } else if (w == QLatin1String("BFILE")) {
        c.dataType = w;
        c.length = 530;
    } else if (w == QLatin1String("ROWID")) {
        c.dataType = w;
        c.length = 10;
    } else if (w == QLatin1String("UROWID")) {
        c.dataType = w;
        c.length = 4000;
        // UROWID takes an optional length and defaults to 4000.
        if (acceptOp("(")) {
            c.length = number();
            expectOp(")");
        }
    } else {
        // Any word not listed here, including names of user-defined types, is ORA-00902.
        missing(902, "invalid datatype");
    }
    return c;
}

// Consumes the state words after a constraint, in any order and any number, and records only
// `enabled` and `validated`. The first token that is none of them stops the loop and stays for the
// caller.
void DdlRunner::skipConstraintState(Constraint *c)
{
    for (;;) {
        if (accept("ENABLE")) {
            c->enabled = true;
        } else if (accept("DISABLE")) {
            // DISABLE also clears `validated`, but a later VALIDATE sets it again, so "DISABLE
            // VALIDATE" ends disabled and validated.
            c->enabled = false;
            c->validated = false;
        } else if (accept("VALIDATE")) {
            c->validated = true;
        } else if (accept("NOVALIDATE")) {
            c->validated = false;
        } else if (accept("RELY") || accept("NORELY")) {
        } else if (accept("DEFERRABLE")) {
        } else if (peek().is("NOT") && peek(1).is("DEFERRABLE")) {
            // NOT DEFERRABLE, like RELY, NORELY and DEFERRABLE above, is consumed without being
            // recorded.
            m_p += 2;
        } else if (accept("INITIALLY")) {
            // INITIALLY skips the single token after it, whatever that token is.
            ++m_p;
        } else if (peek().is("USING") && peek(1).is("INDEX")) {
            // USING INDEX followed by a parenthesis (such as an index definition) is skipped as a
            // balanced group; otherwise physical attributes are skipped.
            m_p += 2;
            if (peek().isOp("("))
                skipBalanced();
            else
                skipPhysical();
        } else {
            return;
        }
    }
}

// Parses one constraint. With `inlineFor`, key and reference columns default to `column`; out of
// line they come from a parenthesised list. The cursor ends after any state words.
DdlRunner::Constraint DdlRunner::constraintClause(bool inlineFor, const QString &column)
{
    Constraint c;
    // A constraint without a name gets a system name later, in addConstraint.
    if (accept("CONSTRAINT"))
        c.name = identifier();
    auto columnList = [&]() {
        QStringList out;
        expectOp("(");
        do {
            out << identifier();
        } while (acceptOp(","));
        expectOp(")");
        return out;
    };
    // NOT NULL is stored as a check on the quoted column with notNull set. That flag makes
    // addConstraint mark the column non-nullable and buildStorage leave the check out of the
    // SQLite table.
    if (accept("NOT")) {
        expect("NULL");
        c.type = QStringLiteral("C");
        c.notNull = true;
        c.columns << column;
        c.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(column);
    } else if (accept("PRIMARY")) {
        expect("KEY");
        c.type = QStringLiteral("P");
        c.columns = inlineFor ? QStringList{column} : columnList();
    } else if (accept("UNIQUE")) {
        c.type = QStringLiteral("U");
        c.columns = inlineFor ? QStringList{column} : columnList();
    } else if (accept("CHECK")) {
        c.type = QStringLiteral("C");
        if (!peek().isOp("("))
            missing(906, "missing left parenthesis");
        // `open` is the index of "(". After skipBalanced m_p is one past the matching ")", so
        // `close` is its index, and "CHECK ()" gives an empty condition.
        int open = m_p;
        skipBalanced();
        int close = m_p - 1;
        // The condition is kept as typed. Its column list takes every name token once, and
        // addConstraint later drops those that are not columns of the table.
        c.condition = open + 1 < close ? sourceBetween(m_sql, m_t[open + 1], m_t[close - 1]) : QString();
        // The columns a check names.
        for (int k = open + 1; k < close; ++k)
            if (m_t[k].isName() && !c.columns.contains(m_t[k].text))
                c.columns << m_t[k].text;
        c.refColumns.clear();
        c.deleteRule = QString::number(open + 1) + u':' + QString::number(close);
    } else if (accept("FOREIGN") || peek().is("REFERENCES")) {
        c.type = QStringLiteral("R");
        if (!inlineFor) {
            expect("KEY");
            c.columns = columnList();
        } else {
            c.columns << column;
        }
    } else {
        // No constraint keyword at this place is reported as ORA-00902.
        missing(902, "invalid datatype");
    }
    if (c.type == QLatin1String("R") || (inlineFor && peek().is("REFERENCES"))) {
        if (c.type != QLatin1String("R")) {
            c.type = QStringLiteral("R");
        }
        // Reads the parent table. Its column list is optional, and an empty list means the
        // parent's primary key, resolved in addConstraint. The delete rule is NO ACTION unless ON
        // DELETE CASCADE or SET NULL follows.
        expect("REFERENCES");
        qualified(&c.refOwner, &c.refTable);
        if (peek().isOp("("))
            c.refColumns = columnList();
        c.deleteRule = QStringLiteral("NO ACTION");
        if (accept("ON")) {
            expect("DELETE");
            if (accept("CASCADE")) {
                c.deleteRule = QStringLiteral("CASCADE");
            } else {
                expect("SET");
                expect("NULL");
                c.deleteRule = QStringLiteral("SET NULL");
            }
        }
    }
    skipConstraintState(&c);
    return c;
}

// Writes one veld_columns row. Precision below zero (NUMBER(*)), kNoScale, empty character
// semantics and a null default are stored as NULL. An identity column records ALWAYS or BY DEFAULT
// as its generation.
void DdlRunner::insertColumn(qint64 objectId, int columnId, const ColumnInfo &c)
{
    // Nullability is kept by NOT NULL check constraints; the column row says 'Y' until one is added.
    sql(QStringLiteral("INSERT INTO veld_columns(object_id, column_id, name, data_type, data_length, data_precision, "
                       "data_scale, char_length, char_used, nullable, data_default, identity, default_on_null, "
                       "generation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Y', ?, ?, ?, ?)"),
        {objectId, columnId, c.name, c.dataType, c.length, c.precision < 0 ? QVariant() : QVariant(c.precision),
         c.scale == kNoScale ? QVariant() : QVariant(c.scale), c.charLength,
         c.charUsed.isEmpty() ? QVariant() : QVariant(c.charUsed),
         c.dataDefault.isNull() ? QVariant() : QVariant(c.dataDefault),
         c.identity ? QStringLiteral("YES") : QStringLiteral("NO"),
         c.defaultOnNull ? QStringLiteral("YES") : QStringLiteral("NO"),
         c.identity ? QVariant(c.always ? QStringLiteral("ALWAYS") : QStringLiteral("BY DEFAULT")) : QVariant()});
}

// Brackets nest, and a ")" at depth 0 closes the column list. NULL ends the expression only when
// it is not the first token, so "DEFAULT NULL NOT NULL" keeps "NULL " and stops at NOT.
QString DdlRunner::defaultText()
{
    // The expression after DEFAULT, up to what may follow it in a column
    // definition; kept as typed, trailing blanks and line breaks included.
    const int start = m_p;
    int depth = 0;
    while (!atEnd()) {
        const Token &t = peek();
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")")) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && (t.isOp(",") || t.is("NOT") || t.is("CONSTRAINT") || t.is("PRIMARY") ||
                                  t.is("UNIQUE") || t.is("CHECK") || t.is("REFERENCES") || t.is("ENABLE") ||
                                  t.is("DISABLE") || (t.is("NULL") && m_p > start)))
            break;
        ++m_p;
    }
    // DEFAULT followed directly by a comma, ")" or a constraint word yields ORA-00936.
    if (m_p == start)
        missing(936, "missing expression");
    // At the end of the statement the text ends with the last token; otherwise it runs to the
    // start of the next token, so "DEFAULT 0 NOT NULL" yields "0 ".
    if (atEnd())
        return m_sql.mid(m_t[start].pos, m_t[m_p - 1].end - m_t[start].pos);
    return m_sql.mid(m_t[start].pos, m_t[m_p].pos - m_t[start].pos);
}

// Parses one column definition and appends its NOT NULL and inline constraints to `constraints`.
// An identity clause creates its sequence immediately, so the table's object row (`tableId`) must
// already exist.
ColumnInfo DdlRunner::columnDefinition(qint64 tableId, const QString &owner, QVector<Constraint> *constraints)
{
    ColumnInfo col;
    col.name = identifier();
    // dataType returns a new ColumnInfo, so the name just read is copied into it.
    col = [&] {
        ColumnInfo typed = dataType();
        typed.name = col.name;
        return typed;
    }();
    // SORT, COLLATE name and VISIBLE or INVISIBLE are consumed and not recorded.
    accept("SORT");
    if (accept("COLLATE"))
        identifier();
    if (peek().is("VISIBLE") || peek().is("INVISIBLE"))
        ++m_p;
    if (accept("DEFAULT")) {
        if (peek().is("ON") && peek(1).is("NULL")) {
            m_p += 2;
            col.defaultOnNull = true;
        }
        col.dataDefault = defaultText();
    }
    // The identity's sequence is named after the table id, so table 5123 owned by SCOTT gets the
    // default "SCOTT"."ISEQ$$_5123".nextval. That default replaces any DEFAULT text given before.
    if (peek().is("GENERATED")) {
        SequenceOptions options = identityClause(col);
        // START WITH LIMIT VALUE leaves the start empty, so createSequence applies its default
        // start.
        if (options.startLimit)
            options.start.clear();
        createSequence(owner, QStringLiteral("ISEQ$$_%1").arg(tableId), options);
        col.dataDefault = QStringLiteral("\"%1\".\"ISEQ$$_%2\".nextval").arg(owner).arg(tableId);
    }
    // An identity and DEFAULT ON NULL make the column NOT NULL.
    if (col.identity || col.defaultOnNull) {
        Constraint nn;
        nn.type = QStringLiteral("C");
        nn.notNull = true;
        nn.columns << col.name;
        nn.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(col.name);
        constraints->push_back(nn);
    }
    // Reads the rest of the column up to a top-level comma or ")"; a bare NULL is accepted and
    // ignored.
    while (!atEnd() && !peek().isOp(",") && !peek().isOp(")")) {
        if (accept("NULL"))
            continue;
        // A DEFAULT that comes after the constraints, with none given before, is ORA-00907; a
        // second DEFAULT falls to constraintClause and becomes ORA-00902.
        if (peek().is("DEFAULT") && col.dataDefault.isNull()) {
            missing(907, "missing right parenthesis");
        }
        Constraint c = constraintClause(true, col.name);
        constraints->push_back(c);
    }
    return col;
}

// Sets the column's identity flags; BY DEFAULT ON NULL also sets defaultOnNull. Without a
// parenthesised option list it returns empty options, meaning every default.
DdlRunner::SequenceOptions DdlRunner::identityClause(ColumnInfo &col)
{
    expect("GENERATED");
    col.identity = true;
    if (accept("ALWAYS")) {
        col.always = true;
    } else {
        expect("BY");
        expect("DEFAULT");
        if (accept("ON")) {
            expect("NULL");
            col.defaultOnNull = true;
        }
    }
    expect("AS");
    expect("IDENTITY");
    if (!peek().isOp("("))
        return {};
    // sequenceOptions reads up to m_end, so m_end is narrowed to the ")". With "(" at token 20 and
    // ")" at 26, m_p becomes 21 and m_end 26. The outer m_end is restored on success and on error,
    // and m_p resumes at 27.
    const int open = m_p;
    skipBalanced();
    const int after = m_p;
    const int end = m_end;
    m_p = open + 1;
    m_end = after - 1;
    SequenceOptions options;
    try {
        options = sequenceOptions();
    } catch (...) {
        m_end = end;
        throw;
    }
    m_end = end;
    m_p = after;
    return options;
}

// Handles CREATE [GLOBAL TEMPORARY] TABLE from the name on. It writes the object row, reads the
// column list and physical options, takes columns from AS when given, then adds the column rows,
// the constraints, the storage and finally any query rows.
void DdlRunner::createTable(bool temporary)
{
    QString owner;
    QString name;
    qualified(&owner, &name);
    owner = schemaOf(owner);
    requireUser(owner);
    checkNameFree(owner, name, QStringLiteral("TABLE"));
    // The object row comes before the body is parsed because identity columns name their sequence
    // after this id.
    const qint64 id = newObject(owner, name, QStringLiteral("TABLE"));
    if (temporary)
        sql(QStringLiteral("UPDATE veld_objects SET temporary = 'Y' WHERE object_id = ?"), {id});
    QVector<ColumnInfo> columns;
    QVector<Constraint> constraints;
    QStringList ctasNames;
    bool hasColumns = false;
    if (acceptOp("(")) {
        hasColumns = true;
        do {
            // A constraint keyword starts an out-of-line constraint, and a name followed by "," or
            // ")" is a column name for AS. Anything else is a full column definition.
            if (peek().is("CONSTRAINT") || peek().is("PRIMARY") || peek().is("UNIQUE") || peek().is("CHECK") ||
                peek().is("FOREIGN")) {
                constraints.push_back(constraintClause(false, QString()));
            } else if (peek(1).isOp(",") || peek(1).isOp(")")) {
                ctasNames << identifier();
            } else {
                columns.push_back(columnDefinition(id, owner, &constraints));
            }
        } while (acceptOp(","));
        expectOp(")");
    }
    QString tablespace;
    QString logging;
    skipPhysical(&tablespace, &logging);
    QString query;
    // The query runs from the current token to the last token before m_end, and `offset` keeps its
    // error positions relative to the statement. Names from the list rename query columns by
    // position, extra names or columns are left alone, and any column definitions are discarded.
    if (accept("AS")) {
        const int offset = peek().pos;
        query = sourceBetween(m_sql, peek(), m_t[m_end - 1]);
        QVector<ColumnInfo> derived = queryColumns(query, offset);
        for (int k = 0; k < derived.size() && k < ctasNames.size(); ++k)
            derived[k].name = ctasNames[k];
        columns = derived;
        m_p = m_end;
    } else if (!hasColumns || !ctasNames.isEmpty()) {
        missing(906, "missing left parenthesis");
    }
    expectEnd();
    if (columns.isEmpty())
        throw DbError(904, QStringLiteral("ORA-00904: : invalid identifier"));
    if (columns.size() > 1000)
        throw DbError(1792, QStringLiteral("ORA-01792: maximum number of columns in a table or view is 1000"));
    // Tablespace and logging from the physical clause are stored after parsing, with empty values
    // written as NULL.
    sql(QStringLiteral("UPDATE veld_objects SET tablespace = ?, logging = ? WHERE object_id = ?"),
        {tablespace.isEmpty() ? QVariant() : QVariant(tablespace), logging.isEmpty() ? QVariant() : QVariant(logging),
         id});
    QSet<QString> seen;
    // Column ids are 1-based in list order. A repeated name throws ORA-00957 before any later
    // column is written.
    for (int k = 0; k < columns.size(); ++k) {
        const ColumnInfo &c = columns[k];
        if (seen.contains(c.name))
            throw DbError(957, QStringLiteral("ORA-00957: duplicate column name"));
        seen.insert(c.name);
        insertColumn(id, k + 1, c);
        // A column whose info says it is not nullable, as a query's column may, gets its NOT NULL
        // check here.
        if (!c.nullable) {
            Constraint nn;
            nn.type = QStringLiteral("C");
            nn.notNull = true;
            nn.columns << c.name;
            nn.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(c.name);
            constraints.push_back(nn);
        }
    }
    // Primary keys first, so that foreign keys of the same table can refer to them.
    std::stable_sort(constraints.begin(), constraints.end(), [](const Constraint &a, const Constraint &b) {
        // Foreign keys rank 1 and all other constraints rank 0; the stable sort keeps the written
        // order within each rank.
        auto rank = [](const Constraint &c) { return c.type == QLatin1String("R") ? 1 : 0; };
        return rank(a) < rank(b);
    });
    // Called after the column rows are written and before addConstraint reads them through
    // columnsOf.
    m_engine.catalogueChanged();
    for (const Constraint &c : constraints)
        addConstraint(id, owner, c, false);
    // Storage is built last because it is derived from the constraint and index rows just written.
    buildStorage(id);
    // Query rows go through the engine's DML path into the finished storage, so its checks, keys
    // and triggers apply to them; a failure is rethrown through rethrowAt with -1.
    if (!query.isEmpty()) {
        QStringList names;
        for (const ColumnInfo &c : m_engine.columnsOf(id))
            names << q(c.name);
        QString insert = QStringLiteral("INSERT INTO %1.%2 (%3) %4").arg(q(owner), q(name), names.join(u','), query);
        try {
            m_engine.runDml(insert);
        } catch (const DbError &e) {
            rethrowAt(e, -1);
        }
    }
}

// Prepares the query and steps it once. Each untyped column takes its type from the first row's
// SQLite value: integer or float gives NUMBER with length 22, and anything else, or no row at all,
// gives VARCHAR2(4000 BYTE), nullable.
QVector<ColumnInfo> DdlRunner::queryColumns(const QString &query, int offset)
{
    Engine::Query qr;
    try {
        qr = m_engine.prepareQuery(query);
    } catch (const DbError &e) {
        // Prepare errors are rethrown with their positions shifted by `offset`.
        rethrowShifted(e, offset);
    }
    QVector<ColumnInfo> out;
    bool hasRow = false;
    try {
        hasRow = m_engine.step(qr.stmt);
    } catch (...) {
        // The statement is finalized both here and after the loop, so it is released whether step
        // throws or not.
        sqlite3_finalize(qr.stmt);
        throw;
    }
    for (int c = 0; c < qr.columns.size(); ++c) {
        ColumnInfo info = qr.columns[c];
        // Defaults and identity flags are cleared, so a table made from a query copies neither.
        info.dataDefault = QString();
        info.identity = false;
        info.always = false;
        info.defaultOnNull = false;
        if (info.dataType.isEmpty()) {
            int type = hasRow ? sqlite3_column_type(qr.stmt, c) : SQLITE_TEXT;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                info.dataType = QStringLiteral("NUMBER");
                info.length = 22;
            } else {
                info.dataType = QStringLiteral("VARCHAR2");
                info.length = 4000;
                info.charLength = 4000;
                info.charUsed = QStringLiteral("B");
            }
            info.nullable = true;
        } else if (info.dataType == QLatin1String("DATE")) {
            info.length = 7;
        }
        out.push_back(info);
    }
    sqlite3_finalize(qr.stmt);
    return out;
}

// Writes the catalogue rows of one constraint, making the index row of a key and resolving a
// foreign key's parent key. With `validateRows` it also checks the rows already in storage. It
// does not touch the SQLite table itself.
void DdlRunner::addConstraint(qint64 tableId, const QString &owner, Constraint c, bool validateRows)
{
    const QVector<ColumnInfo> &cols = m_engine.columnsOf(tableId);
    auto hasColumn = [&](const QString &n) {
        for (const ColumnInfo &ci : cols)
            if (ci.name == n)
                return true;
        return false;
    };
    // Every column is checked except those of an ordinary check, whose list holds every name token
    // of the condition.
    if (c.type != QLatin1String("C") || c.notNull)
        for (const QString &n : c.columns)
            if (!hasColumn(n))
                throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(n));
    // An unnamed constraint gets a system name marked GENERATED; a given name already used by any
    // constraint of the same owner is ORA-02264.
    if (c.name.isEmpty()) {
        c.name = systemName();
        c.generated = true;
    } else if (!value(QStringLiteral("SELECT 1 FROM veld_constraints WHERE owner = ? AND name = ?"), {owner, c.name})
                    .isNull()) {
        throw DbError(2264, QStringLiteral("ORA-02264: name already used by an existing constraint"));
    }
    QString rOwner;
    QString rName;
    QString indexOwner;
    QString indexName;
    // A table with a primary key row already present, enabled or not, refuses a second one.
    if (c.type == QLatin1String("P")) {
        if (!value(QStringLiteral("SELECT 1 FROM veld_constraints WHERE table_id = ? AND type = 'P'"), {tableId})
                 .isNull())
            throw DbError(2260, QStringLiteral("ORA-02260: table can have only one primary key"));
    }
    if (c.type == QLatin1String("P") || c.type == QLatin1String("U")) {
        // Reuse an index on exactly these columns; else make one named as the constraint.
        const QString key = c.columns.join(u',');
        // An existing index of the table matches only when its ordered column list, joined with
        // commas, equals the key's, so "A,B" does not match an index on (B, A). If several match,
        // the last one read is used.
        for (const QVariantList &x : rows(QStringLiteral("SELECT x.object_id, o.owner, o.name FROM veld_indexes x JOIN "
                                                         "veld_objects o ON o.object_id = x.object_id WHERE x.table_id "
                                                         "= ?"),
                                          {tableId})) {
            QStringList icols;
            for (const QVariantList &ic : rows(QStringLiteral("SELECT column_name FROM veld_ind_columns WHERE index_id "
                                                              "= ? ORDER BY position"),
                                               {x[0]}))
                icols << ic[0].toString();
            if (icols.join(u',') == key) {
                indexOwner = x[1].toString();
                indexName = x[2].toString();
            }
        }
        // With no match, a new unique index is recorded under the constraint's name in the
        // catalogue only, copying each column's byte and character lengths; its SQLite index is
        // made by createUniqueIndexes.
        if (indexName.isEmpty()) {
            checkNameFree(owner, c.name, QStringLiteral("INDEX"));
            qint64 idx = newObject(owner, c.name, QStringLiteral("INDEX"), c.generated);
            sql(QStringLiteral("INSERT INTO veld_indexes VALUES (?, ?, 'NORMAL', 'UNIQUE', 'YES')"), {idx, tableId});
            int pos = 1;
            for (const QString &n : c.columns) {
                int len = 0;
                int chars = 0;
                for (const ColumnInfo &ci : cols)
                    if (ci.name == n) {
                        len = ci.length;
                        chars = ci.charLength;
                    }
                sql(QStringLiteral("INSERT INTO veld_ind_columns VALUES (?, ?, ?, 'ASC', NULL, ?, ?)"),
                    {idx, pos++, n, len, chars});
            }
            indexOwner = owner;
            indexName = c.name;
        }
    }
    // An unqualified parent is resolved by name, and a qualified one is looked up in its owner's
    // schema.
    if (c.type == QLatin1String("R")) {
        ObjectRef parent = c.refOwner.isEmpty() ? m_engine.resolve(QString(), c.refTable)
                                                : m_engine.findObject(c.refOwner, c.refTable);
        // When the name is not found but is the child table's own name, the child's owner is
        // searched, which lets a table refer to itself.
        if (!parent.valid() && c.refOwner.isEmpty() &&
            !value(QStringLiteral("SELECT 1 FROM veld_objects WHERE object_id = ? AND name = ?"), {tableId, c.refTable})
                 .isNull())
            parent = m_engine.findObject(owner, c.refTable);
        if (!parent.valid() || parent.type != QLatin1String("TABLE"))
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"));
        // The owner of the child table needs REFERENCES on another user's parent.
        m_engine.access().checkObject(owner, parent, QStringLiteral("REFERENCES"), QString());
        // Keys come ordered P before U. With no referenced columns the primary key is taken;
        // otherwise the first key whose ordered columns equal the list, and refColumns is filled
        // from it.
        QVector<QVariantList> keys =
            rows(QStringLiteral("SELECT cons_id, owner, name, type FROM veld_constraints WHERE "
                                "table_id = ? AND type IN ('P', 'U') ORDER BY type"),
                 {parent.id});
        for (const QVariantList &k : keys) {
            QStringList kcols;
            for (const QVariantList &kc :
                 rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = "
                                     "? ORDER BY position"),
                      {k[0]}))
                kcols << kc[0].toString();
            if ((c.refColumns.isEmpty() && k[3].toString() == QLatin1String("P")) || kcols == c.refColumns) {
                rOwner = k[1].toString();
                rName = k[2].toString();
                c.refColumns = kcols;
                break;
            }
        }
        if (rName.isEmpty()) {
            if (c.refColumns.isEmpty())
                throw DbError(2268, QStringLiteral("ORA-02268: referenced table does not have a primary key"));
            throw DbError(2270, QStringLiteral("ORA-02270: no matching unique or primary key for this column-list"));
        }
        // The child and parent lists must have equal lengths, as the checks below pair them by
        // position.
        if (c.refColumns.size() != c.columns.size())
            throw DbError(2256,
                          QStringLiteral("ORA-02256: number of referencing columns must match referenced columns"));
    }
    // The search condition is stored only for checks and the delete rule only for foreign keys;
    // the referenced and index names are NULL when empty.
    sql(QStringLiteral("INSERT INTO veld_constraints(owner, name, type, table_id, search_condition, r_owner, r_name, "
                       "delete_rule, status, validated, generated, index_owner, index_name, last_change) VALUES (?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {owner, c.name, c.type, tableId, c.type == QLatin1String("C") ? QVariant(c.condition) : QVariant(),
         rOwner.isEmpty() ? QVariant() : QVariant(rOwner), rName.isEmpty() ? QVariant() : QVariant(rName),
         c.type == QLatin1String("R") ? QVariant(c.deleteRule) : QVariant(),
         c.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"),
         c.validated ? QStringLiteral("VALIDATED") : QStringLiteral("NOT VALIDATED"),
         c.generated ? QStringLiteral("GENERATED NAME") : QStringLiteral("USER NAME"),
         indexOwner.isEmpty() ? QVariant() : QVariant(indexOwner),
         indexName.isEmpty() ? QVariant() : QVariant(indexName), m_engine.julianNow()});
    // Read right after the insert, before any other insert on the connection, so it is this
    // constraint's row id.
    const qint64 consId = sqlite3_last_insert_rowid(m_engine.handle());
    int pos = 1;
    // Positions are written only for keys; a check's names that are not columns of the table get
    // no row.
    const bool positioned = c.type != QLatin1String("C");
    for (const QString &n : c.columns) {
        if (c.type == QLatin1String("C") && !c.notNull && !hasColumn(n))
            continue;
        sql(QStringLiteral("INSERT INTO veld_cons_columns VALUES (?, ?, ?)"),
            {consId, n, positioned ? QVariant(pos++) : QVariant()});
    }
    // An enabled NOT NULL or primary key marks its columns non-nullable. When existing rows are
    // checked, the first NULL in any of its columns throws ORA-02296 before anything is marked.
    if ((c.notNull || c.type == QLatin1String("P")) && c.enabled) {
        if (validateRows) {
            for (const QString &n : c.columns) {
                QVariant nulls = value(
                    QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1").arg(tableStorageName(tableId), q(n)));
                if (!nulls.isNull())
                    throw DbError(
                        2296,
                        QStringLiteral("ORA-02296: cannot enable (%1.%2) - null values found").arg(owner, c.name));
            }
        }
        for (const QString &n : c.columns)
            sql(QStringLiteral("UPDATE veld_columns SET nullable = 'N' WHERE object_id = ? AND name = ?"),
                {tableId, n});
    }
    // An existing child row is an orphan when all its key columns are non-null and no parent row
    // matches. For child (A, B) and parent (X, Y) the test is c."A" IS NOT NULL AND c."B" IS NOT
    // NULL AND NOT EXISTS (... p."X" = c."A" AND p."Y" = c."B").
    if (validateRows && c.type == QLatin1String("R") && c.enabled) {
        QVariant parentTable = value(
            QStringLiteral("SELECT table_id FROM veld_constraints WHERE owner = ? AND name = ?"), {rOwner, rName});
        QStringList conds;
        QStringList notNull;
        for (int k = 0; k < c.columns.size(); ++k) {
            conds << QStringLiteral("p.%1 = c.%2").arg(q(c.refColumns[k]), q(c.columns[k]));
            notNull << QStringLiteral("c.%1 IS NOT NULL").arg(q(c.columns[k]));
        }
        QVariant orphan =
            value(QStringLiteral("SELECT 1 FROM %1 c WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 p WHERE %4) "
                                 "LIMIT 1")
                      .arg(tableStorageName(tableId), notNull.join(QStringLiteral(" AND ")),
                           tableStorageName(parentTable.toLongLong()), conds.join(QStringLiteral(" AND "))));
        if (!orphan.isNull())
            throw DbError(
                2298, QStringLiteral("ORA-02298: cannot validate (%1.%2) - parent keys not found").arg(owner, c.name));
    }
    // Reported again after the constraint's rows and any nullable changes are written.
    m_engine.catalogueChanged();
}

// Grouping keeps only single-column enabled primary keys, and min() just picks that one column.
// Only the first row is used, as addConstraint allows one primary key per table.
qint64 DdlRunner::rowidKey(qint64 tableId, QString *column)
{
    QVector<QVariantList> keys =
        rows(QStringLiteral("SELECT k.cons_id, min(c.column_name) FROM veld_constraints k JOIN "
                            "veld_cons_columns c ON c.cons_id = k.cons_id WHERE k.table_id = ? "
                            "AND k.type = 'P' AND k.status = 'ENABLED' GROUP BY k.cons_id "
                            "HAVING count(*) = 1"),
             {tableId});
    if (keys.isEmpty())
        return 0;
    const QString name = keys[0][1].toString();
    // NUMBER(10) qualifies, while NUMBER(20), a bare NUMBER or a NUMBER with a scale above zero
    // returns 0.
    for (const ColumnInfo &c : m_engine.columnsOf(tableId)) {
        // Whole numbers of at most 18 digits always fit SQLite's 64-bit rowid
        // and are stored as integers (never as decimal text).
        if (c.name == name && c.dataType == QLatin1String("NUMBER") && c.scale == 0 && c.precision >= 1 &&
            c.precision <= 18) {
            if (column)
                *column = name;
            return keys[0][0].toLongLong();
        }
    }
    return 0;
}

// Creates the SQLite table of `tableId` from its catalogue rows, then its unique and user indexes
// and its foreign-key triggers, in that order, because each needs the table. rebuildStorage calls
// it with the old table already renamed away.
void DdlRunner::buildStorage(qint64 tableId)
{
    QStringList defs;
    QString keyColumn;
    // Only the key column's name is used here; createUniqueIndexes asks rowidKey again for the
    // constraint id.
    rowidKey(tableId, &keyColumn);
    for (const ColumnInfo &c : m_engine.columnsOf(tableId))
        defs << (c.name == keyColumn ? q(c.name) + QStringLiteral(" INTEGER PRIMARY KEY") : q(c.name));
    for (const QVariantList &k :
         rows(QStringLiteral(
                  "SELECT cons_id, search_condition FROM veld_constraints WHERE table_id = ? AND type = 'C' AND "
                  "status = 'ENABLED'"),
              {tableId})) {
        // The tokenized condition is matched against the form written for NOT NULL, which is left
        // out here; every other enabled check becomes a named CHECK clause.
        const QString cond = k[1].toString();
        QVector<Token> tokens = tokenize(cond);
        // NOT NULL checks are made when values are stored.
        if (tokens.size() == 5 && tokens[0].kind == Token::Quoted && tokens[1].is("IS") && tokens[2].is("NOT") &&
            tokens[3].is("NULL"))
            continue;
        // The Rewriter turns the stored condition into SQLite text for this table, and the clause
        // is named c<cons_id>.
        Rewriter rw(m_engine, cond, tokens, m_engine.currentSchema());
        defs << QStringLiteral("CONSTRAINT \"c%1\" CHECK (%2)")
                    .arg(k[0].toLongLong())
                    .arg(rw.expression(0, int(tokens.size()) - 1, tableId));
    }
    // Foreign keys within the table (both keys enabled) are SQLite's own.
    for (const QVariantList &fk :
         rows(QStringLiteral("SELECT k.cons_id, p.cons_id, k.delete_rule FROM veld_constraints k JOIN veld_constraints "
                             "p ON p.owner = k.r_owner AND p.name = k.r_name WHERE k.type = 'R' AND k.table_id = ? AND "
                             "p.table_id = k.table_id AND k.status = 'ENABLED' AND p.status = 'ENABLED'"),
              {tableId})) {
        // Only enabled keys whose parent is also enabled and in this same table are declared here.
        // Columns are paired by position and NO ACTION adds no ON DELETE clause.
        QStringList child;
        QStringList parent;
        const QString columns =
            QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = ? ORDER BY position");
        for (const QVariantList &c : rows(columns, {fk[0]}))
            child << q(c[0].toString());
        for (const QVariantList &c : rows(columns, {fk[1]}))
            parent << q(c[0].toString());
        const QString rule = fk[2].toString();
        defs << QStringLiteral("CONSTRAINT \"f%1\" FOREIGN KEY (%2) REFERENCES %3 (%4)%5")
                    .arg(fk[0].toLongLong())
                    .arg(child.join(u','), tableStorageName(tableId), parent.join(u','),
                         rule == QLatin1String("CASCADE")    ? QStringLiteral(" ON DELETE CASCADE")
                         : rule == QLatin1String("SET NULL") ? QStringLiteral(" ON DELETE SET NULL")
                                                             : QString());
    }
    // The rows and triggers of other tables are not involved here: foreign keys between two tables
    // get their triggers from foreignKeyTriggers below.
    sql(QStringLiteral("CREATE TABLE %1 (%2)").arg(tableStorageName(tableId), defs.join(u',')));
    createUniqueIndexes(tableId);
    // Indexes made by users are rebuilt from their catalogue rows, whereas constraint indexes come
    // from the constraints themselves.
    for (const QVariantList &x : rows(QStringLiteral("SELECT object_id FROM veld_indexes WHERE table_id = ? AND "
                                                     "constraint_index = 'NO'"),
                                      {tableId}))
        createUserIndex(x[0].toLongLong());
    foreignKeyTriggers(tableId);
}

// Gives each enabled primary or unique key its own SQLite unique index named u<cons_id>.
void DdlRunner::createUniqueIndexes(qint64 tableId)
{
    const qint64 keptAsRowid = rowidKey(tableId, nullptr);
    for (const QVariantList &k :
         rows(QStringLiteral("SELECT cons_id FROM veld_constraints WHERE table_id = ? AND type IN "
                             "('P', 'U') AND status = 'ENABLED'"),
              {tableId})) {
        // The key kept as the rowid is already unique, so it gets no index.
        if (k[0].toLongLong() == keptAsRowid)
            continue;
        QStringList cols;
        for (const QVariantList &kc :
             rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = ? ORDER BY position"),
                  {k[0]}))
            cols << q(kc[0].toString());
        sql(QStringLiteral("CREATE UNIQUE INDEX \"u%1\" ON %2 (%3)")
                .arg(k[0].toLongLong())
                .arg(tableStorageName(tableId), cols.join(u',')));
    }
}

// Creates the SQLite index i<object_id> from an index's catalogue rows: plain columns are quoted,
// expression columns are rewritten for the table, and DESC is kept. With no catalogue row nothing
// is made.
void DdlRunner::createUserIndex(qint64 indexId)
{
    QVector<QVariantList> info = rows(
        QStringLiteral("SELECT table_id, uniqueness, index_type FROM veld_indexes WHERE object_id = ?"), {indexId});
    if (info.isEmpty())
        return;
    const qint64 tableId = info[0][0].toLongLong();
    QStringList keys;
    for (const QVariantList &ic : rows(QStringLiteral("SELECT column_name, descend, expression FROM veld_ind_columns "
                                                      "WHERE index_id = ? ORDER BY position"),
                                       {indexId})) {
        QString key;
        if (!ic[2].isNull()) {
            const QString expr = ic[2].toString();
            QVector<Token> tokens = tokenize(expr);
            Rewriter rw(m_engine, expr, tokens, m_engine.currentSchema());
            key = rw.expression(0, int(tokens.size()) - 1, tableId);
        } else {
            key = q(ic[0].toString());
        }
        keys << key + (ic[1].toString() == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString());
    }
    const bool unique = info[0][1].toString() == QLatin1String("UNIQUE");
    const QString text = QStringLiteral("CREATE %1INDEX \"i%2\" ON %3 (%4)")
                             .arg(unique ? QStringLiteral("UNIQUE ") : QString())
                             .arg(indexId)
                             .arg(tableStorageName(tableId), keys.join(u','));
    try {
        SqliteStatement(m_engine, text).step();
    } catch (const DbError &e) {
        // An error numbered 1, a unique-key violation, means the existing rows hold duplicate keys
        // and becomes ORA-01452. Any other error is rethrown only for a unique index.
        if (e.number() == 1)
            throw DbError(1452, QStringLiteral("ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found"));
        // An expression SQLite cannot index is kept in the catalogue only;
        // unique expression keys must still be enforced.
        if (unique)
            throw;
    }
}

// Removes the four triggers of a foreign key (child insert, child update, parent delete, parent
// update); IF EXISTS lets it run for keys that never had them.
void DdlRunner::dropForeignKeyTriggers(qint64 consId)
{
    for (const char *suffix : {"ci", "cu", "pd", "pu"})
        sql(QStringLiteral("DROP TRIGGER IF EXISTS \"fk%1_%2\"").arg(consId).arg(QLatin1String(suffix)));
}

// Rebuilds, as SQLite triggers, every enabled foreign key between two different tables where this
// table is the child or the parent. Each trigger raises the ORA-02291 or ORA-02292 text when the
// rule is broken.
void DdlRunner::foreignKeyTriggers(qint64 tableId)
{
    // Every enabled foreign key where this table is the child or the parent.
    QVector<QVariantList> fks = rows(
        QStringLiteral("SELECT k.cons_id, k.owner, k.name, k.table_id, p.table_id, p.cons_id, k.delete_rule FROM "
                       "veld_constraints k JOIN veld_constraints p ON p.owner = k.r_owner AND p.name = k.r_name WHERE "
                       "k.type = 'R' AND k.status = 'ENABLED' AND (k.table_id = ? OR p.table_id = ?)"),
        {tableId, tableId});
    for (const QVariantList &fk : fks) {
        const qint64 consId = fk[0].toLongLong();
        // A key within one table is checked by the table itself (buildStorage).
        if (fk[3].toLongLong() == fk[4].toLongLong()) {
            // Its key is declared in the table itself, so any triggers under this key's names are
            // removed instead.
            dropForeignKeyTriggers(consId);
            continue;
        }
        const QString label = fk[1].toString() + u'.' + fk[2].toString();
        const QString child = tableStorageName(fk[3].toLongLong());
        const QString parent = tableStorageName(fk[4].toLongLong());
        QStringList childCols;
        QStringList parentCols;
        for (const QVariantList &c :
             rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = ? ORDER BY position"),
                  {fk[0]}))
            childCols << q(c[0].toString());
        for (const QVariantList &c :
             rows(QStringLiteral("SELECT column_name FROM veld_cons_columns WHERE cons_id = ? ORDER BY position"),
                  {fk[5]}))
            parentCols << q(c[0].toString());
        // Columns are paired by position. For child "A" and parent "ID" this gives "ID" = NEW."A",
        // NEW."A" IS NOT NULL, "A" = OLD."ID", OLD."ID" IS NOT NEW."ID" and "A" = NULL.
        QStringList matchNew;
        QStringList newNotNull;
        QStringList matchOld;
        QStringList changed;
        QStringList setNull;
        for (int k = 0; k < childCols.size() && k < parentCols.size(); ++k) {
            matchNew << QStringLiteral("%1 = NEW.%2").arg(parentCols[k], childCols[k]);
            newNotNull << QStringLiteral("NEW.%1 IS NOT NULL").arg(childCols[k]);
            matchOld << QStringLiteral("%1 = OLD.%2").arg(childCols[k], parentCols[k]);
            changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(parentCols[k]);
            setNull << QStringLiteral("%1 = NULL").arg(childCols[k]);
        }
        // literal makes the message an SQL string for RAISE(ABORT, ...), which aborts the
        // statement with that text.
        const QString missingParent =
            literal(QStringLiteral("ORA-02291: integrity constraint (%1) violated - parent key not found").arg(label));
        const QString childFound =
            literal(QStringLiteral("ORA-02292: integrity constraint (%1) violated - child record found").arg(label));
        // Dropping first lets the triggers be made again whenever either table's storage is
        // rebuilt.
        dropForeignKeyTriggers(consId);
        // The parent is looked up only when every child key column of the new row is non-null, as
        // in the row check of addConstraint.
        const QString when = newNotNull.join(QStringLiteral(" AND "));
        const QString check =
            QStringLiteral("BEGIN SELECT RAISE(ABORT, %1) WHERE NOT EXISTS (SELECT 1 FROM %2 WHERE %3); END")
                .arg(missingParent, parent, matchNew.join(QStringLiteral(" AND ")));
        // Both insert and update of the key columns run the same parent lookup.
        sql(QStringLiteral("CREATE TRIGGER \"fk%1_ci\" BEFORE INSERT ON %2 FOR EACH ROW WHEN %3 %4")
                .arg(consId)
                .arg(child, when, check));
        sql(QStringLiteral("CREATE TRIGGER \"fk%1_cu\" BEFORE UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 %5")
                .arg(consId)
                .arg(childCols.join(u','), child, when, check));
        // CASCADE deletes the matching children, SET NULL clears their key columns, and anything
        // else aborts if a child row exists.
        const QString rule = fk[6].toString();
        QString onDelete;
        if (rule == QLatin1String("CASCADE"))
            onDelete =
                QStringLiteral("BEGIN DELETE FROM %1 WHERE %2; END").arg(child, matchOld.join(QStringLiteral(" AND ")));
        else if (rule == QLatin1String("SET NULL"))
            onDelete = QStringLiteral("BEGIN UPDATE %1 SET %2 WHERE %3; END")
                           .arg(child, setNull.join(u','), matchOld.join(QStringLiteral(" AND ")));
        else
            onDelete = QStringLiteral("BEGIN SELECT RAISE(ABORT, %1) WHERE EXISTS (SELECT 1 FROM %2 WHERE %3); END")
                           .arg(childFound, child, matchOld.join(QStringLiteral(" AND ")));
        sql(QStringLiteral("CREATE TRIGGER \"fk%1_pd\" BEFORE DELETE ON %2 FOR EACH ROW %3")
                .arg(consId)
                .arg(parent, onDelete));
        // A parent update aborts only when some key column actually changes and child rows still
        // match the old key.
        sql(QStringLiteral("CREATE TRIGGER \"fk%1_pu\" BEFORE UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 BEGIN SELECT "
                           "RAISE(ABORT, %5) WHERE EXISTS (SELECT 1 FROM %6 WHERE %7); END")
                .arg(consId)
                .arg(parentCols.join(u','), parent, changed.join(QStringLiteral(" OR ")), childFound, child,
                     matchOld.join(QStringLiteral(" AND "))));
    }
}

// Rebuilds the storage of `tableId` after a change of its catalogue rows and copies the rows over.
// `sourceOf` maps a new column name to its old column, and `converted` names the columns whose
// values must pass through veld_store.
void DdlRunner::rebuildStorage(qint64 tableId, const QHash<QString, QString> &sourceOf, const QSet<QString> &converted)
{
    m_engine.catalogueChanged();
    const QString storage = tableStorageName(tableId);
    const QString old = QStringLiteral("\"t%1_old\"").arg(tableId);
    // Index names are global in SQLite: the old table's go before the new ones come.
    for (const QVariantList &x :
         rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                             "AND sql IS NOT NULL"),
              {QStringLiteral("t%1").arg(tableId)}))
        sql(QStringLiteral("DROP INDEX %1").arg(q(x[0].toString())));
    // The old table is renamed aside so that buildStorage can create the new one under the storage
    // name.
    sql(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(storage, old));
    buildStorage(tableId);
    QStringList targets;
    QStringList sources;
    // Each new column is filled from its old column when mapped, else from its DEFAULT rewritten
    // to SQLite (identity columns excluded), else NULL.
    for (const ColumnInfo &c : m_engine.columnsOf(tableId)) {
        auto it = sourceOf.constFind(c.name);
        QString source;
        if (it != sourceOf.constEnd())
            source = q(*it);
        else if (!c.dataDefault.trimmed().isEmpty() && !c.identity) {
            QVector<Token> tokens = tokenize(c.dataDefault);
            Rewriter rw(m_engine, c.dataDefault, tokens, m_engine.currentSchema());
            source = rw.expression(0, int(tokens.size()) - 1, 0);
        } else {
            source = QStringLiteral("NULL");
        }
        // Converted and non-nullable columns wrap the source in veld_store with the column's spec
        // from specFor, so that copied values go through the same storing step.
        if (converted.contains(c.name) || !c.nullable)
            source = QStringLiteral("veld_store(%1, %2)").arg(source).arg(m_engine.specFor(tableId, c));
        targets << q(c.name);
        sources << source;
    }
    // Rows keep their rowid, unless the key column is the rowid now.
    const QString rowid = rowidKey(tableId, nullptr) ? QString() : QStringLiteral("rowid, ");
    // A result such as INSERT INTO storage (rowid, "A","B") SELECT rowid, "A",NULL FROM old keeps
    // each row's rowid, so other references to the row's position still match.
    sql(QStringLiteral("INSERT INTO %1 (%2%3) SELECT %2%4 FROM %5")
            .arg(storage, rowid, targets.join(u','), sources.join(u','), old));
    // Dropping the old table also drops the triggers that named it, which are re-created next.
    sql(QStringLiteral("DROP TABLE %1").arg(old));
    // Triggers of other tables that name this table were dropped with it.
    foreignKeyTriggers(tableId);
}

} // namespace veld::engine
