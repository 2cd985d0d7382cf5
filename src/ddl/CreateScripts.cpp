/*
 * Rebuilds CREATE statements for views, stored code, triggers, sequences, synonyms and indexes
 * from Oracle's ALL_* catalogue views. Each builder composes its query with joinStatementLines and
 * catalogLiteral, reads rows through forEachRow or readOneRow, and assembles the script line by
 * line with CR LF line ends. DbError from a catalogue read is caught inside the builders and shown
 * with ShowDatabaseError rather than passed on. The view script depends on shared state:
 * LoadViewText stores the text in the current TableDefinition, and BuildCreateViewScript reads it
 * there together with that definition's comments, so the two calls must run in that order for the
 * same view. ScriptName decides whether a name may be written bare or needs double quotes.
 */
#include "ddl/CreateScripts.h"

#include "ddl/CatalogQuery.h"
#include "ddl/TableDefinition.h"
#include "startup/ObjectNames.h"
#include "startup/StatementExecution.h"
#include "util/StringHelpers.h"

#include <QSet>

namespace veld
{
using namespace ddl;

namespace
{

// A query expected to return one row; no row is reported like any other
// catalogue failure, since the object was dropped or renamed meanwhile.
void readOneRow(AppState &state, const QString &sql, const std::function<void(FieldCollection &)> &onRow)
{
    // The result set is released before the throw, so the caller's catch does not leave it open.
    Dynaset &rs = state.db.openResultSet(sql);
    if (rs.Eof()) {
        state.db.releaseResultSet();
        throw DbError(1403, QStringLiteral("ORA-01403: no data found"));
    }
    onRow(rs.Fields());
    state.db.releaseResultSet();
}

// Every LF not already preceded by CR becomes CR LF.
QString withCrLf(const QString &text)
{
    QString out;
    // The extra capacity allows one added CR per 16 characters; it is only a hint, and the string
    // still grows if more are needed.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An LF at index 0 has no character before it, so it always gets a CR. For example
        // "a\r\nb\nc" becomes "a\r\nb\r\nc", and the existing pair is left alone.
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            out += u'\r';
        out += text[i];
    }
    return out;
}

// Maps the list's five-letter kind code to the TYPE value that ALL_SOURCE uses. An unknown code
// gives an empty string.
QString storedCodeType(const QString &kindCode)
{
    if (kindCode == QLatin1String("PROCE"))
        return QStringLiteral("PROCEDURE");
    if (kindCode == QLatin1String("FUNCT"))
        return QStringLiteral("FUNCTION");
    if (kindCode == QLatin1String("PKGHD"))
        return QStringLiteral("PACKAGE");
    if (kindCode == QLatin1String("PKGBD"))
        return QStringLiteral("PACKAGE BODY");
    return {};
}

// Oracle keeps the key of a function-based (or descending) index in a hidden
// column named SYS_NC, five digits and "$"; the index can only be created
// again from the expression the catalogue holds for that position.
bool isHiddenExpressionColumn(const QString &column)
{
    // The length 12 is "SYS_NC" (6) plus five digits plus "$"; for example "SYS_NC00005$" passes
    // and "SYS_NC0005$" does not.
    if (column.size() != 12 || !column.startsWith(QLatin1String("SYS_NC")) || !column.endsWith(u'$'))
        return false;
    for (qsizetype i = 6; i < 11; ++i)
        if (!column[i].isDigit())
            return false;
    return true;
}

// The expression of each key position ("" where there is none), for `count` positions.
QStringList indexExpressions(AppState &state, const QString &owner, const QString &index, int count)
{
    const QString sql = joinStatementLines({QStringLiteral("SELECT COLUMN_POSITION, COLUMN_EXPRESSION"),
                                            QStringLiteral("  FROM ALL_IND_EXPRESSIONS"),
                                            QStringLiteral(" WHERE INDEX_OWNER = ") + catalogLiteral(owner),
                                            QStringLiteral("   AND INDEX_NAME = ") + catalogLiteral(index)},
                                           false);
    // The list starts with `count` empty strings, one for each 1-based key position, so a position
    // without an expression stays "".
    QStringList expressions(count);
    forEachRow(state, sql, [&](FieldCollection &f) {
        bool ok = false;
        const qint64 position = f.Item(QStringLiteral("COLUMN_POSITION")).value().toInteger(&ok);
        // A row whose position is NULL, is not a number or lies outside 1..count is skipped. This
        // keeps exactly `count` entries, which GetIndexColumns indexes by position.
        if (ok && position >= 1 && position <= count)
            expressions[position - 1] = fieldText(f, "COLUMN_EXPRESSION");
    });
    return expressions;
}

} // namespace

QString ScriptName(const QString &name)
{
    // Oracle's reserved words name an object only in double quotes.
    static const QSet<QString> kReserved = [] {
        QSet<QString> words;
        for (const char *w :
             {"ACCESS",     "ADD",      "ALL",        "ALTER",    "AND",        "ANY",        "AS",        "ASC",
              "AUDIT",      "BETWEEN",  "BY",         "CHAR",     "CHECK",      "CLUSTER",    "COLUMN",    "COMMENT",
              "COMPRESS",   "CONNECT",  "CREATE",     "CURRENT",  "DATE",       "DECIMAL",    "DEFAULT",   "DELETE",
              "DESC",       "DISTINCT", "DROP",       "ELSE",     "EXCLUSIVE",  "EXISTS",     "FILE",      "FLOAT",
              "FOR",        "FROM",     "GRANT",      "GROUP",    "HAVING",     "IDENTIFIED", "IMMEDIATE", "IN",
              "INCREMENT",  "INDEX",    "INITIAL",    "INSERT",   "INTEGER",    "INTERSECT",  "INTO",      "IS",
              "LEVEL",      "LIKE",     "LOCK",       "LONG",     "MAXEXTENTS", "MINUS",      "MLSLABEL",  "MODE",
              "MODIFY",     "NOAUDIT",  "NOCOMPRESS", "NOT",      "NOWAIT",     "NULL",       "NUMBER",    "OF",
              "OFFLINE",    "ON",       "ONLINE",     "OPTION",   "OR",         "ORDER",      "PCTFREE",   "PRIOR",
              "PUBLIC",     "RAW",      "RENAME",     "RESOURCE", "REVOKE",     "ROW",        "ROWID",     "ROWNUM",
              "ROWS",       "SELECT",   "SESSION",    "SET",      "SHARE",      "SIZE",       "SMALLINT",  "START",
              "SUCCESSFUL", "SYNONYM",  "SYSDATE",    "TABLE",    "THEN",       "TO",         "TRIGGER",   "UID",
              "UNION",      "UNIQUE",   "UPDATE",     "USER",     "VALIDATE",   "VALUES",     "VARCHAR",   "VARCHAR2",
              "VIEW",       "WHENEVER", "WHERE",      "WITH"})
            words.insert(QLatin1String(w));
        return words;
    }();
    // A name is ordinary only if it starts with A-Z and is not in the reserved list; for example
    // "1EMP" and "ORDER" fail here.
    bool ordinary = !name.isEmpty() && name[0] >= u'A' && name[0] <= u'Z' && !kReserved.contains(name);
    // Every character must also be A-Z, 0-9, "_", "$" or "#". For example "EMP#1" stays bare,
    // while "seq_Emp" fails on its lower-case letters.
    for (const QChar c : name)
        ordinary =
            ordinary && ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'#');
    return ordinary ? name : QuoteExactIdentifier(name);
}

void LoadViewText(AppState &state, const ObjectId &n)
{
    // ViewText is cleared first, so a missing view or a failed query leaves "" instead of an
    // earlier view's text. BuildCreateViewScript turns that "" into its failure comment.
    TableDefinition &def = CurrentTableDefinition(state);
    def.ViewText.clear();
    const QString sql = joinStatementLines({QStringLiteral("SELECT TEXT"), QStringLiteral("  FROM ALL_VIEWS"),
                                            QStringLiteral(" WHERE OWNER = ") + catalogLiteral(n.owner),
                                            QStringLiteral("   AND VIEW_NAME = ") + catalogLiteral(n.name)},
                                           true);
    try {
        Dynaset &rs = state.db.openResultSet(sql);
        if (!rs.Eof())
            def.ViewText = rs.Fields().Item(0).value().toText();
        state.db.releaseResultSet();
    } catch (const DbError &e) {
        // The error is shown and not rethrown; ViewText stays "", and the later script call then
        // writes the failure comment.
        ShowDatabaseError(state, e);
    }
}

namespace
{

// The view's WITH READ ONLY or WITH CHECK OPTION clause, which the catalogue
// keeps as a constraint of the view rather than in its text; a name the user
// gave the constraint goes with it.
QString viewOptionClause(AppState &state, const ObjectId &n)
{
    // Type 'O' is a read-only view and 'V' a check option, as the assignment below maps them.
    const QString sql = joinStatementLines({QStringLiteral("SELECT CONSTRAINT_TYPE,CONSTRAINT_NAME,GENERATED"),
                                            QStringLiteral("  FROM ALL_CONSTRAINTS"),
                                            QStringLiteral(" WHERE OWNER = ") + catalogLiteral(n.owner),
                                            QStringLiteral("   AND TABLE_NAME = ") + catalogLiteral(n.name),
                                            QStringLiteral("   AND CONSTRAINT_TYPE IN ('O','V')")},
                                           false);
    QString clause;
    try {
        forEachRow(state, sql, [&](FieldCollection &f) {
            // Each row overwrites `clause`, so if several rows come back, only the last one is
            // written.
            clause = f.Item(QStringLiteral("CONSTRAINT_TYPE")).value().toText() == QLatin1String("O")
                         ? QStringLiteral("WITH READ ONLY")
                         : QStringLiteral("WITH CHECK OPTION");
            // A name the system generated is left out, so the re-created view gets a generated
            // name of its own instead of reusing the old one.
            if (f.Item(QStringLiteral("GENERATED")).value().toText() == QLatin1String("USER NAME"))
                clause += QStringLiteral(" CONSTRAINT ") +
                          QuoteExactIdentifier(f.Item(QStringLiteral("CONSTRAINT_NAME")).value().toText());
        });
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
    }
    return clause;
}

} // namespace

QString BuildCreateViewScript(AppState &state, const ObjectId &n)
{
    const TableDefinition &def = CurrentTableDefinition(state);
    // A text that is empty or only blanks, as LoadViewText leaves it on failure, produces a
    // one-line comment naming the view instead of a statement.
    if (trimBlanks(def.ViewText).isEmpty())
        return QStringLiteral("/* ") + n.displayText() + QStringLiteral("の CREATE VIEW SQL 文の取得に失敗 */") + kCrLf;
    // Only the view name is written, without its owner, so the statement creates the view in the
    // schema of the session that runs it.
    const QString view = QuoteExactIdentifier(n.name);
    const QString option = viewOptionClause(state, n);
    // The layout is "CREATE VIEW "V" AS", then the catalogue's text, then the optional WITH clause
    // line, and then "/".
    QString text = QStringLiteral("CREATE VIEW ") + view + QStringLiteral(" AS ") + kCrLf + def.ViewText + kCrLf;
    if (!option.isEmpty())
        text += option + kCrLf;
    text += QStringLiteral("/");
    bool commentWritten = false;
    // The first comment adds two line ends: one ends the "/" line and one leaves a blank line.
    // Later comments add none, because each COMMENT statement already ends its own "/" line.
    auto beginComments = [&] {
        if (!commentWritten)
            text += kCrLf + kCrLf;
        commentWritten = true;
    };
    if (!def.TableComment.isEmpty()) {
        beginComments();
        text += QStringLiteral("COMMENT ON TABLE ") + view + QStringLiteral(" IS ") + QuoteLiteral(def.TableComment) +
                kCrLf + u'/' + kCrLf;
    }
    for (const ColumnDefinition &c : def.Columns) {
        // Columns without a comment are skipped, and a view with no comments at all ends right
        // after its "/".
        if (c.Comment.isEmpty())
            continue;
        beginComments();
        text += QStringLiteral("COMMENT ON COLUMN ") + view + u'.' + QuoteIdentifier(c.Name) + QStringLiteral(" IS ") +
                QuoteLiteral(c.Comment) + kCrLf + u'/' + kCrLf;
    }
    return text;
}

QString BuildStoredCodeScript(AppState &state, const ObjectId &n, const QString &kindCode)
{
    // ORDER BY LINE keeps the source lines in their stored order; TYPE keeps a package spec and
    // its body apart, since both share one name.
    const QString sql = joinStatementLines({QStringLiteral("SELECT TEXT"), QStringLiteral("  FROM ALL_SOURCE"),
                                            QStringLiteral(" WHERE TYPE = ") + catalogLiteral(storedCodeType(kindCode)),
                                            QStringLiteral("   AND OWNER = ") + catalogLiteral(n.owner),
                                            QStringLiteral("   AND NAME = ") + catalogLiteral(n.name),
                                            QStringLiteral(" ORDER BY LINE")},
                                           false);
    // ALL_SOURCE text starts with the unit's kind and name, so this prefix makes the first line a
    // complete CREATE OR REPLACE statement.
    QString text = QStringLiteral("CREATE OR REPLACE ");
    try {
        forEachRow(state, sql, [&](FieldCollection &f) {
            QString line = f.Item(QStringLiteral("TEXT")).value().toText();
            // Each stored line carries its own line end. CR and LF are stripped and CR LF is
            // added, so every line ends exactly once in CR LF.
            line.remove(u'\r');
            line.remove(u'\n');
            text += line + kCrLf;
        });
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
        // On failure the partly built text is dropped and "" is returned, as the header promises.
        return {};
    }
    return text;
}

QString BuildTriggerScript(AppState &state, const ObjectId &n)
{
    const QString sql = joinStatementLines(
        {QStringLiteral("SELECT TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, TABLE_NAME, REFERENCING_NAMES, "
                        "WHEN_CLAUSE, TRIGGER_BODY"),
         QStringLiteral("  FROM ALL_TRIGGERS"), QStringLiteral(" WHERE OWNER = ") + catalogLiteral(n.owner),
         QStringLiteral("   AND TRIGGER_NAME = ") + catalogLiteral(n.name)},
        true);
    QString text;
    try {
        readOneRow(state, sql, [&](FieldCollection &f) {
            // TRIGGER_TYPE joins timing and level. For example "BEFORE EACH ROW" gives timing
            // "BEFORE" with eachRow true, and "AFTER STATEMENT" gives "AFTER" with eachRow false.
            const QString type = fieldText(f, "TRIGGER_TYPE");
            const bool eachRow = type.contains(QLatin1String("EACH ROW"));
            QString timing = type;
            timing.remove(QStringLiteral(" EACH ROW"));
            timing.remove(QStringLiteral(" STATEMENT"));
            // The trigger is named without its owner, so it is created in the schema of the
            // session that runs the script.
            text = QStringLiteral("CREATE OR REPLACE TRIGGER ") + ScriptName(n.name) + kCrLf;
            text += u' ' + timing + u' ' + fieldText(f, "TRIGGERING_EVENT") + kCrLf;
            // A trigger on another owner's table names that owner; run by the
            // trigger's owner, the bare name would find another table or none.
            const QString tableOwner = fieldText(f, "TABLE_OWNER");
            text += QStringLiteral(" ON ") +
                    (tableOwner.isEmpty() || tableOwner == n.owner ? QString() : ScriptName(tableOwner) + u'.') +
                    ScriptName(fieldText(f, "TABLE_NAME")) + kCrLf;
            // The catalogue keeps the whole REFERENCING clause as text (for example "REFERENCING
            // NEW AS NEW OLD AS OLD"), and it is copied onto its own line.
            const QString referencing = fieldText(f, "REFERENCING_NAMES");
            if (!referencing.isEmpty())
                text += u' ' + referencing + kCrLf;
            if (eachRow)
                text += QStringLiteral(" FOR EACH ROW") + kCrLf;
            // Without its condition the trigger would fire for every row.
            const QString when = fieldText(f, "WHEN_CLAUSE");
            if (!when.isEmpty())
                text += QStringLiteral(" WHEN (") + when + u')' + kCrLf;
            // The body is appended as stored, with its own LF line ends. withCrLf below converts
            // those together with the lines built here.
            text += fieldText(f, "TRIGGER_BODY");
        });
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
        return {};
    }
    // Lines already built with CR LF pass through unchanged, since withCrLf only adds a CR before
    // a bare LF.
    return withCrLf(text);
}

QString BuildSequenceScript(AppState &state, const ObjectId &n)
{
    const QString sql = joinStatementLines(
        {QStringLiteral("SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, CACHE_SIZE"),
         QStringLiteral("  FROM ALL_SEQUENCES"), QStringLiteral(" WHERE SEQUENCE_OWNER = ") + catalogLiteral(n.owner),
         QStringLiteral("   AND SEQUENCE_NAME = ") + catalogLiteral(n.name)},
        true);
    // Seven blanks, the width of "CREATE ", so the option lines start under the sequence name.
    const QString indent = QStringLiteral("       ");
    QString text;
    try {
        readOneRow(state, sql, [&](FieldCollection &f) {
            text = QStringLiteral("CREATE SEQUENCE ") + ScriptName(n.name) + kCrLf;
            text += indent + QStringLiteral("INCREMENT BY ") + fieldText(f, "INCREMENT_BY") + kCrLf;
            text += indent + QStringLiteral("MAXVALUE ") + fieldText(f, "MAX_VALUE") + kCrLf;
            text += indent + QStringLiteral("MINVALUE ") + fieldText(f, "MIN_VALUE") + kCrLf;
            // Only a "Y" flag writes CYCLE; otherwise nothing is written, and the sequence gets
            // the server's default, NOCYCLE.
            if (fieldText(f, "CYCLE_FLAG") == QLatin1String("Y"))
                text += indent + QStringLiteral("CYCLE") + kCrLf;
            const QString cache = fieldText(f, "CACHE_SIZE");
            // A cache size of 0 means the sequence has no cache and is written as NOCACHE; any
            // other value, for example 20, gives "CACHE 20".
            if (cache == QLatin1String("0"))
                text += indent + QStringLiteral("NOCACHE") + kCrLf;
            else
                text += indent + QStringLiteral("CACHE ") + cache + kCrLf;
            text += u'/' + kCrLf;
        });
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
        return {};
    }
    return text;
}

QString BuildSynonymScript(AppState &state, const ObjectId &n)
{
    const QString sql =
        joinStatementLines({QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME"), QStringLiteral("  FROM ALL_SYNONYMS"),
                            QStringLiteral(" WHERE OWNER = ") + catalogLiteral(n.owner),
                            QStringLiteral("   AND SYNONYM_NAME = ") + catalogLiteral(n.name)},
                           true);
    QString text;
    try {
        readOneRow(state, sql, [&](FieldCollection &f) {
            // A synonym owned by PUBLIC becomes CREATE PUBLIC SYNONYM; any other owner gives a
            // private synonym in the running session's schema.
            text = (n.owner == QLatin1String("PUBLIC") ? QStringLiteral("CREATE PUBLIC SYNONYM ")
                                                       : QStringLiteral("CREATE SYNONYM ")) +
                   QuoteExactIdentifier(n.name) + kCrLf;
            // The target owner and name are always written in double quotes exactly as stored, so
            // their case is kept.
            text += QStringLiteral("       FOR \"") + fieldText(f, "TABLE_OWNER") + QStringLiteral("\".\"") +
                    fieldText(f, "TABLE_NAME") + u'"' + kCrLf;
            text += u'/' + kCrLf;
        });
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
        return {};
    }
    return text;
}

QString GetIndexColumns(AppState &state, const ObjectId &indexId, bool withOrder)
{
    const QString &owner = indexId.owner;
    const QString &index = indexId.name;
    // The join matches ALL_INDEXES with ALL_IND_COLUMNS on index name, table and owner, and
    // returns one row per key column in position order.
    const QString sql = joinStatementLines(
        {QStringLiteral("SELECT B.COLUMN_NAME AS COLUMN_NAME,"), QStringLiteral("       B.DESCEND     AS DESCEND"),
         QStringLiteral("  FROM ALL_INDEXES A, ALL_IND_COLUMNS B"),
         QStringLiteral(" WHERE A.INDEX_NAME = B.INDEX_NAME"), QStringLiteral("   AND A.TABLE_NAME = B.TABLE_NAME"),
         QStringLiteral("   AND A.OWNER      = B.INDEX_OWNER"),
         QStringLiteral("   AND A.INDEX_NAME = ") + catalogLiteral(index),
         QStringLiteral("   AND A.OWNER      = ") + catalogLiteral(owner),
         QStringLiteral(" ORDER BY B.COLUMN_POSITION")},
        false);
    QStringList columns;
    QStringList orders;
    try {
        // columns and orders grow together, so entry i of each belongs to the same key position.
        forEachRow(state, sql, [&](FieldCollection &f) {
            columns << fieldText(f, "COLUMN_NAME");
            orders << fieldText(f, "DESCEND");
        });
        // ALL_IND_EXPRESSIONS is queried only when a hidden SYS_NC column shows up. A plain index
        // costs one query, and `expressions` stays empty.
        QStringList expressions;
        for (const QString &column : columns)
            if (isHiddenExpressionColumn(column)) {
                expressions = indexExpressions(state, owner, index, int(columns.size()));
                break;
            }
        QStringList items;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // While `expressions` is empty, every position is written from its column name.
            const bool expression = i < expressions.size() && !expressions[i].isEmpty();
            if (expression)
                items << (withOrder ? expressions[i] + u' ' + orders[i] : expressions[i]);
            else
                items << (withOrder ? QuoteIdentifier(columns[i]) + u' ' + orders[i] : columns[i]);
        }
        return items.join(QStringLiteral(", "));
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
        return {};
    }
}

QString BuildCreateIndexScript(AppState &state, const ObjectId &index, const QString &uniqueness,
                               const QString &indexType, const ObjectId &table)
{
    QString text = QStringLiteral("CREATE ");
    // BITMAP wins over uniqueness, so a bitmap index is never written as UNIQUE. Otherwise any
    // uniqueness text ending in "UQ" adds UNIQUE.
    if (indexType == QLatin1String("BITMAP"))
        text += QStringLiteral("BITMAP ");
    else if (uniqueness.endsWith(QLatin1String("UQ")))
        text += QStringLiteral("UNIQUE ");
    // The index and table names both go through QuoteObjectId, so their owners go with them.
    text += QStringLiteral("INDEX ") + QuoteObjectId(index) + kCrLf;
    text += QStringLiteral("ON ") + QuoteObjectId(table) + u'(' + GetIndexColumns(state, index, true) + u')';
    // REVERSE follows the column list, which is where CREATE INDEX syntax places it.
    if (indexType == QLatin1String("REVERSE"))
        text += QStringLiteral(" REVERSE");
    // The script ends at the "/" with no line end after it.
    return text + kCrLf + u'/';
}

} // namespace veld
