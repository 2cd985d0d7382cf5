#include "ddl/CreateTableScript.h"

#include "ddl/CatalogQuery.h"
#include "startup/ObjectNames.h"
#include "startup/StatementExecution.h"
#include "util/Cp932.h"
#include "util/StringHelpers.h"

namespace veld
{
using namespace ddl;

namespace
{

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

QString sizeText(const ColumnDefinition &c)
{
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

// TABLE(A, B) -> "TABLE"("A", "B"); a text without both parentheses stays as it is.
QString quotedReferencedKey(const QString &text)
{
    const qsizetype open = text.indexOf(u'(');
    if (open < 0 || !text.contains(u')'))
        return text;
    const QString columns = text.mid(open + 1, text.size() - open - 2);
    return quoted(text.left(open)) + u'(' + QuoteIdentifierList(columns) + u')';
}

QString constraintClause(const ConstraintEntry &e)
{
    QString clause = QStringLiteral("CONSTRAINT ") + quoted(e.Name) + u' ';
    if (e.Type == QLatin1String("P")) {
        clause += QStringLiteral("PRIMARY KEY (") + QuoteIdentifierList(e.Columns) + u')';
    } else if (e.Type == QLatin1String("R")) {
        clause += QStringLiteral("FOREIGN KEY (") + QuoteIdentifierList(e.Columns) + QStringLiteral(") REFERENCES ") +
                  quotedReferencedKey(e.ReferencedKeyText);
        if (e.DeleteRule == QLatin1String("CASCADE"))
            clause += QStringLiteral(" ON DELETE CASCADE");
    } else if (e.Type == QLatin1String("U")) {
        clause += QStringLiteral("UNIQUE (") + QuoteIdentifierList(e.Columns) + u')';
    }
    return clause;
}

} // namespace

QString CreateTableFailureComment(const ObjectId &object)
{
    return QStringLiteral("/* ") + object.displayText() + QStringLiteral("の CREATE TABLE SQL 文の取得に失敗 */") +
           kCrLf;
}

QString FormatCreateTableScript(const TableDefinition &def, const ObjectId &object)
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
        r.type = OracleTypeName(c.DataTypeCode, 1) + sizeText(c);
        if (!c.IsNullable)
            r.notNull = QStringLiteral("NOT NULL ");
        if (!c.DefaultText.isEmpty())
            r.defaultText = QStringLiteral("DEFAULT ") + c.DefaultText + u' ';
        nameWidth = std::max(nameWidth, cp932::byteLength(r.name));
        typeWidth = std::max(typeWidth, cp932::byteLength(r.type));
        records.push_back(std::move(r));
    }
    ++nameWidth;
    ++typeWidth;

    const QString table = QuoteObjectId(object);
    QStringList lines;
    lines << QStringLiteral("CREATE TABLE ") + table;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ColumnLine &r = records[i];
        QString line = (i == 0 ? QStringLiteral("(") : QStringLiteral(" ")) +
                       F_AddSpace(r.name, int(nameWidth), false) + F_AddSpace(r.type, int(typeWidth), false) +
                       r.defaultText + r.notNull;
        line = trimTrailingBlanks(line);
        if (i + 1 < records.size())
            line += u',';
        lines << line;
    }
    for (const ConstraintEntry &e : def.Constraints) {
        const QString clause = constraintClause(e);
        if (clause.isEmpty())
            continue;
        lines.last() += u',';
        lines << u' ' + clause;
    }
    lines.last() += u')';
    lines << QStringLiteral("/");
    if (!def.TableComment.isEmpty())
        lines << QStringLiteral("COMMENT ON TABLE ") + table + QStringLiteral(" IS '") +
                     doubledQuotes(def.TableComment) + u'\''
              << QStringLiteral("/");
    for (const ColumnDefinition &c : def.Columns)
        if (!c.Comment.isEmpty())
            lines << QStringLiteral("COMMENT ON COLUMN ") + table + u'.' + quoted(c.Name) + QStringLiteral(" IS '") +
                         doubledQuotes(c.Comment) + u'\''
                  << QStringLiteral("/");
    return joinStatementLines(lines, true);
}

QString BuildCreateTableScript(AppState &state, const ObjectId &object)
{
    LoadColumnDefaults(state, object);
    const TableDefinition &def = CurrentTableDefinition(state);
    if (def.Columns.empty()) {
        ShowDatabaseError(state, DbError(9, QStringLiteral("カラム情報がありません: ") + object.displayText()));
        return CreateTableFailureComment(object);
    }
    return FormatCreateTableScript(def, object);
}

} // namespace veld
