/*
 * Builds a CREATE TABLE script, with its COMMENT statements, from the current TableDefinition.
 * BuildCreateTableScript loads the column defaults, checks that any columns exist, loads the
 * catalogue column types and then hands the definition to FormatCreateTableScript. That formatter
 * writes one aligned line per column (name, type from ColumnTypeText, default or identity clause,
 * NOT NULL), then the primary, foreign and unique key constraints, then the table and column
 * comments, with each statement closed by a "/" line. Column widths are measured in CP932 bytes,
 * so names with double-byte characters still line up.
 */
#include "ddl/CreateTableScript.h"

#include "ddl/CatalogQuery.h"
#include "startup/ObjectNames.h"
#include "startup/StatementExecution.h"
#include "util/Cp932.h"
#include "util/StringHelpers.h"

#include <QHash>

namespace veld
{
using namespace ddl;

namespace
{

// Wraps the name in double quotes as it stands, so its case is kept.
QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

QString sizeText(const ColumnDefinition &c)
{
    // This is used only when the catalogue type text is missing, through ColumnTypeText's
    // fallback, and it sizes the type from the column's code.
    const QString type = OracleTypeName(c.DataTypeCode, 0);
    if (type == QLatin1String("VARCHAR2") || type == QLatin1String("RAW") || type == QLatin1String("CHAR"))
        return u'(' + QString::number(c.Size) + u')';
    if (type == QLatin1String("NUMBER")) {
        // number(38) would round away the fractions such a column holds.
        if (c.IsFloatingNumber)
            return {};
        if (c.Scale != 0)
            return u'(' + QString::number(c.Size) + QStringLiteral(", ") + QString::number(c.Scale) + u')';
        return u'(' + QString::number(c.Size) + u')';
    }
    return {};
}

// TABLE(A, B) -> "TABLE"("A", "B"), or "OWNER"."TABLE"("A", "B") with an
// owner; a text without both parentheses stays as it is.
QString quotedReferencedKey(const QString &text, const QString &owner)
{
    const qsizetype open = text.indexOf(u'(');
    if (open < 0 || !text.contains(u')'))
        return text;
    // Everything after "(" up to the last character is taken as the column list.
    const QString columns = text.mid(open + 1, text.size() - open - 2);
    const QString prefix = owner.isEmpty() ? QString() : quoted(owner) + u'.';
    return prefix + quoted(text.left(open)) + u'(' + QuoteIdentifierList(columns) + u')';
}

// IdentityClause leaves out MAXVALUE or MINVALUE when the catalogue value equals these; the other
// bounds it compares against are -1 and 1.
const QString kMaxAscending = QStringLiteral("9999999999999999999999999999");
const QString kMinDescending = QStringLiteral("-999999999999999999999999999");

QString numberText(qint64 n)
{
    return QString::number(n);
}

QString constraintClause(const ConstraintEntry &e, const QString &tableOwner)
{
    // Each clause names its constraint in double quotes. Type "P" is a primary key, "R" a foreign
    // key and "U" a unique key.
    QString clause = QStringLiteral("CONSTRAINT ") + quoted(e.Name) + u' ';
    if (e.Type == QLatin1String("P")) {
        clause += QStringLiteral("PRIMARY KEY (") + QuoteIdentifierList(e.Columns) + u')';
    } else if (e.Type == QLatin1String("R")) {
        // A key of the same schema is written without owner, so that the
        // script can make the tables in another schema too.
        const QString owner = e.ReferencedOwner == tableOwner ? QString() : e.ReferencedOwner;
        clause += QStringLiteral("FOREIGN KEY (") + QuoteIdentifierList(e.Columns) + QStringLiteral(") REFERENCES ") +
                  quotedReferencedKey(e.ReferencedKeyText, owner);
        // Any other delete rule writes no ON DELETE clause.
        if (e.DeleteRule == QLatin1String("CASCADE"))
            clause += QStringLiteral(" ON DELETE CASCADE");
        else if (e.DeleteRule == QLatin1String("SET NULL"))
            clause += QStringLiteral(" ON DELETE SET NULL");
    } else if (e.Type == QLatin1String("U")) {
        clause += QStringLiteral("UNIQUE (") + QuoteIdentifierList(e.Columns) + u')';
    }
    return clause;
}

// The text a column line carries between its type and NOT NULL.
QString defaultClause(const ColumnDefinition &c)
{
    // An identity column gets its GENERATED clause in place of a DEFAULT.
    if (c.Catalog.IsIdentity)
        return IdentityClause(c.Catalog) + u' ';
    if (c.DefaultText.isEmpty())
        return {};
    // The server keeps the blanks between a default and what follows it
    // (DEFAULT 1 NOT NULL stores "1 "); written back unchanged they would
    // grow by one at each re-creation. Other trailing characters stay.
    return QStringLiteral("DEFAULT ") + (c.Catalog.DefaultOnNull ? QStringLiteral("ON NULL ") : QString()) +
           trimTrailingBlanks(c.DefaultText) + u' ';
}

// An identity or DEFAULT ON NULL column is NOT NULL by its definition; a
// second NOT NULL would add a second constraint.
bool notNullImplied(const ColumnDefinition &c)
{
    return c.Catalog.IsIdentity || (c.Catalog.DefaultOnNull && !c.DefaultText.isEmpty());
}

} // namespace

QString ColumnTypeText(const ColumnDefinition &c)
{
    const CatalogColumnType &t = c.Catalog;
    const QString &type = t.DataType;
    // Without catalogue type text, the type falls back to the name from the column's code plus
    // sizeText.
    if (type.isEmpty())
        return OracleTypeName(c.DataTypeCode, 1) + sizeText(c);
    const QString lower = type.toLower();
    auto sized = [&](const QString &size) { return lower + u'(' + size + u')'; };
    if (type == QLatin1String("VARCHAR2") || type == QLatin1String("CHAR")) {
        // CharUsed "C" means the length is counted in characters; for example CharLength 10 gives
        // "varchar2(10 char)", while byte semantics give "varchar2(30)" from DataLength 30.
        if (t.CharUsed == QLatin1String("C"))
            return sized(numberText(t.CharLength) + QStringLiteral(" char"));
        return sized(numberText(t.DataLength));
    }
    // National character types are always sized by CharLength.
    if (type == QLatin1String("NVARCHAR2") || type == QLatin1String("NCHAR"))
        return sized(numberText(t.CharLength));
    if (type == QLatin1String("RAW") || type == QLatin1String("UROWID"))
        return sized(numberText(t.DataLength));
    if (type == QLatin1String("NUMBER")) {
        // With neither precision nor scale set, the type is written as plain "number".
        if (!t.Precision && !t.Scale)
            return lower;
        // NUMBER(*, 0) (INTEGER) holds what NUMBER(38) holds.
        const qint32 precision = t.Precision.value_or(38);
        const qint32 scale = t.Scale.value_or(0);
        // For example, no precision with scale 0 gives "number(38)", and precision 10 with scale 2
        // gives "number(10, 2)".
        return scale == 0 ? sized(numberText(precision))
                          : sized(numberText(precision) + QStringLiteral(", ") + numberText(scale));
    }
    if (type == QLatin1String("FLOAT"))
        return t.Precision ? sized(numberText(*t.Precision)) : lower;
    static const QStringList kPlainTypes = {
        QStringLiteral("DATE"),          QStringLiteral("LONG"),    QStringLiteral("LONG RAW"),
        QStringLiteral("CLOB"),          QStringLiteral("NCLOB"),   QStringLiteral("BLOB"),
        QStringLiteral("BFILE"),         QStringLiteral("ROWID"),   QStringLiteral("BINARY_FLOAT"),
        QStringLiteral("BINARY_DOUBLE"), QStringLiteral("MLSLABEL")};
    // TIMESTAMP(6) WITH TIME ZONE, INTERVAL DAY(2) TO SECOND(6): the
    // catalogue's text is the declaration itself.
    if (kPlainTypes.contains(type) || type.startsWith(QLatin1String("TIMESTAMP(")) ||
        type.startsWith(QLatin1String("INTERVAL ")))
        return lower;
    // Object types (XMLTYPE, ...) by the name the catalogue gives.
    return type;
}

QString IdentityClause(const CatalogColumnType &t)
{
    QString clause = QStringLiteral("GENERATED ");
    // ALWAYS takes priority; otherwise DefaultOnNull decides between BY DEFAULT ON NULL and BY
    // DEFAULT.
    if (t.IdentityGeneration == QLatin1String("ALWAYS"))
        clause += QStringLiteral("ALWAYS");
    else
        clause += t.DefaultOnNull ? QStringLiteral("BY DEFAULT ON NULL") : QStringLiteral("BY DEFAULT");
    clause += QStringLiteral(" AS IDENTITY");

    // "START WITH: 1, INCREMENT BY: 1, MAX_VALUE: 9999999999999999999999999999, MIN_VALUE: 1,
    // CYCLE_FLAG: N, CACHE_SIZE: 20, ORDER_FLAG: N[, SCALE_FLAG: N, EXTEND_FLAG: N, ...]"
    QHash<QString, QString> option;
    // The option text is split on commas into "KEY: value" items. An item with no key before its
    // colon is skipped, and a repeated key keeps its last value.
    for (const QString &item : t.IdentityOptions.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(u':');
        if (colon > 0)
            option.insert(item.left(colon).trimmed(), item.mid(colon + 1).trimmed());
    }
    QStringList options;
    const QString start = option.value(QStringLiteral("START WITH"));
    const QString increment = option.value(QStringLiteral("INCREMENT BY"));
    // The sign of INCREMENT BY decides which default bounds apply.
    const bool descending = increment.startsWith(u'-');
    if (!start.isEmpty())
        options << QStringLiteral("START WITH ") + start;
    if (!increment.isEmpty())
        options << QStringLiteral("INCREMENT BY ") + increment;
    const QString maxValue = option.value(QStringLiteral("MAX_VALUE"));
    // For example, ascending with MAX_VALUE equal to kMaxAscending is left out, and descending
    // with MAX_VALUE -1 is left out too.
    if (!maxValue.isEmpty() && maxValue != (descending ? QStringLiteral("-1") : kMaxAscending))
        options << QStringLiteral("MAXVALUE ") + maxValue;
    const QString minValue = option.value(QStringLiteral("MIN_VALUE"));
    if (!minValue.isEmpty() && minValue != (descending ? kMinDescending : QStringLiteral("1")))
        options << QStringLiteral("MINVALUE ") + minValue;
    if (option.value(QStringLiteral("CYCLE_FLAG")) == QLatin1String("Y"))
        options << QStringLiteral("CYCLE");
    const QString cache = option.value(QStringLiteral("CACHE_SIZE"));
    // A cache of 0 is written as NOCACHE, and the default size 20 is left out.
    if (cache == QLatin1String("0"))
        options << QStringLiteral("NOCACHE");
    else if (!cache.isEmpty() && cache != QLatin1String("20"))
        options << QStringLiteral("CACHE ") + cache;
    if (option.value(QStringLiteral("ORDER_FLAG")) == QLatin1String("Y"))
        options << QStringLiteral("ORDER");
    if (option.value(QStringLiteral("SCALE_FLAG")) == QLatin1String("Y"))
        options << (option.value(QStringLiteral("EXTEND_FLAG")) == QLatin1String("Y") ? QStringLiteral("SCALE EXTEND")
                                                                                      : QStringLiteral("SCALE"));
    if (option.value(QStringLiteral("KEEP_VALUE")) == QLatin1String("Y"))
        options << QStringLiteral("KEEP");
    // The example text above gives "GENERATED ALWAYS AS IDENTITY (START WITH 1 INCREMENT BY 1)":
    // START WITH and INCREMENT BY are written whenever present, and the other values match the
    // defaults and drop out.
    if (!options.isEmpty())
        clause += QStringLiteral(" (") + options.join(u' ') + u')';
    return clause;
}

QString CreateTableFailureComment(const QString &displayName)
{
    return QStringLiteral("/* ") + displayName + QStringLiteral("の CREATE TABLE SQL 文の取得に失敗 */") + kCrLf;
}

QString FormatCreateTableScript(const TableDefinition &def, const ObjectId &tableId)
{
    struct ColumnLine {
        QString name, type, defaultText, notNull;
    };
    std::vector<ColumnLine> records;
    records.reserve(def.Columns.size());
    qsizetype nameWidth = 0;
    qsizetype typeWidth = 0;
    for (const ColumnDefinition &c : def.Columns) {
        ColumnLine r;
        r.name = quoted(c.Name);
        r.type = ColumnTypeText(c);
        if (!c.IsNullable && !notNullImplied(c))
            r.notNull = QStringLiteral("NOT NULL ");
        r.defaultText = defaultClause(c);
        // Widths are counted in CP932 bytes rather than characters, so a double-byte name takes
        // two columns, as it does in a fixed-width display.
        nameWidth = std::max(nameWidth, cp932::byteLength(r.name));
        typeWidth = std::max(typeWidth, cp932::byteLength(r.type));
        records.push_back(std::move(r));
    }
    // The extra position leaves at least one blank after the longest name and type.
    ++nameWidth;
    ++typeWidth;

    const QString table = QuoteObjectId(tableId);
    QStringList lines;
    lines << QStringLiteral("CREATE TABLE ") + table;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ColumnLine &r = records[i];
        // The first column line opens with "(" and the others with a blank, so the names start in
        // the same column.
        QString line = (i == 0 ? QStringLiteral("(") : QStringLiteral(" ")) +
                       F_AddSpace(r.name, int(nameWidth), false) + F_AddSpace(r.type, int(typeWidth), false) +
                       r.defaultText + r.notNull;
        // Padding left by a column with no default and no NOT NULL is dropped from the end of its
        // line.
        line = trimTrailingBlanks(line);
        // Every column line except the last gets a comma here. Each constraint then adds a comma
        // to the line before it.
        if (i + 1 < records.size())
            line += u',';
        lines << line;
    }
    for (const ConstraintEntry &e : def.Constraints) {
        const QString clause = constraintClause(e, tableId.owner);
        if (clause.isEmpty())
            continue;
        lines.last() += u',';
        lines << u' ' + clause;
    }
    // The closing parenthesis goes on whichever line is last, the final column or the final
    // constraint.
    lines.last() += u')';
    lines << QStringLiteral("/");
    if (!def.TableComment.isEmpty())
        lines << QStringLiteral("COMMENT ON TABLE ") + table + QStringLiteral(" IS ") + QuoteLiteral(def.TableComment)
              << QStringLiteral("/");
    for (const ColumnDefinition &c : def.Columns)
        if (!c.Comment.isEmpty())
            lines << QStringLiteral("COMMENT ON COLUMN ") + table + u'.' + quoted(c.Name) + QStringLiteral(" IS ") +
                         QuoteLiteral(c.Comment)
                  << QStringLiteral("/");
    // The script ends with a line end after its last "/".
    return joinStatementLines(lines, true);
}

QString BuildCreateTableScript(AppState &state, const ObjectId &table)
{
    // The defaults are loaded before the definition is read, because defaultClause and
    // notNullImplied use DefaultText.
    LoadColumnDefaults(state, table);
    const TableDefinition &def = CurrentTableDefinition(state);
    if (def.Columns.empty()) {
        // With no columns, the error box shows code 9 with the table name, and a failure comment
        // is returned instead of a script.
        ShowDatabaseError(state, DbError(9, QStringLiteral("カラム情報がありません: ") + table.displayText()));
        return CreateTableFailureComment(table.displayText());
    }
    // This fills each column's Catalog entry, which ColumnTypeText, defaultClause and
    // notNullImplied read.
    LoadColumnTypes(state, table);
    return FormatCreateTableScript(def, table);
}

} // namespace veld
