/*
 * Turns rows between the result set, the list and SQL text. ReadDataRow captures one result-set
 * row as Values plus an optional ROWID. ListCellText and ListRowTexts render that row for the
 * list. ValueLiteral and ValueComparison render single values for SQL, and BuildRowCondition joins
 * them over KeyColumns (or uses the ROWID) into the WHERE clause that the fetch, update and delete
 * builders append. Every multi-line statement joins its lines with CR LF.
 */
#include "data/RowStatements.h"

#include "data/DateTimeText.h"
#include "util/NumberText.h"

namespace veld
{
namespace
{

const QString kCrLf = QStringLiteral("\r\n");
// The mask carries the leading comma, the format and the closing parenthesis, so dateLiteral can
// append it right after the quoted text to complete the TO_DATE call.
const QString kDateMask = QStringLiteral(",'YYYY-MM-DD HH24:MI:SS')");

// A date value is written in the fixed text form. A text value is read first and written again, so
// every form ReadDateTimeText accepts reaches the mask in one layout. Text it cannot read is
// quoted as it stands, so it stays inside the string literal.
QString dateLiteral(const Value &value)
{
    QString text;
    if (value.isDate()) {
        text = WriteDateTimeText(value.toDateTime());
    } else {
        const std::optional<QDateTime> read = ReadDateTimeText(value.toText());
        text = read ? WriteDateTimeText(*read) : value.toText();
    }
    return QStringLiteral("TO_DATE(") + QuoteLiteral(text) + kDateMask;
}

} // namespace

// The checks run in a fixed order: a DataClass 0 column shows its fixed text even for a null
// value, and null is tested before any date formatting. Example: a date at 00:00:00 shows only its
// date part, and one at 10:30:00 also shows the time.
QString ListCellText(const ColumnDefinition &column, const Value &value)
{
    if (column.DataClass == kClassOther)
        return QStringLiteral("未対応");
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.isDate()) {
        const QDateTime d = value.toDateTime();
        return d.time() == QTime(0, 0) ? WriteDateText(d.date()) : WriteDateTimeText(d);
    }
    QString text = value.toText();
    // Only the displayed text changes; the Value kept in the DataRow still holds the original
    // character.
    text.replace(QChar(0x301C), QChar(0xFF5E));
    return text;
}

// A row with fewer values than columns gets a default Value for each missing cell, so the result
// always has one text per column.
QStringList ListRowTexts(const std::vector<ColumnDefinition> &columns, const DataRow &row)
{
    QStringList texts;
    texts.reserve(qsizetype(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i)
        texts << ListCellText(columns[i], i < row.values.size() ? row.values[i] : Value());
    return texts;
}

// With a ROWID the columns shift by one field. Example: columnCount 3 with withRowId reads field 0
// as the ROWID and fields 1 to 3 as columns 0 to 2.
DataRow ReadDataRow(FieldCollection &fields, int columnCount, bool withRowId)
{
    DataRow row;
    const int first = withRowId ? 1 : 0;
    if (withRowId)
        row.rowId = fields.Item(0).value().toText();
    row.values.reserve(std::size_t(columnCount));
    for (int i = 0; i < columnCount; ++i)
        row.values.push_back(fields.Item(first + i).value());
    return row;
}

// For a number, the literal is the text from numtext::normalize. When that text is empty, the
// original text is quoted instead, so a non-numeric value stays a string literal.
QString ValueLiteral(const ColumnDefinition &column, const Value &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (column.DataClass) {
    case kClassDate: return dateLiteral(value);
    case kClassNumeric: {
        const QString exact = numtext::normalize(value.toText());
        return exact.isEmpty() ? QuoteLiteral(value.toText()) : exact;
    }
    default: return QuoteLiteral(value.toText());
    }
}

QString ValueComparison(const ColumnDefinition &column, const Value &value, const QString &nullForm)
{
    if (value.isNull())
        return nullForm;
    return QStringLiteral(" = ") + ValueLiteral(column, value);
}

// Example: with a primary key on columns 0 and 2, the result is {0, 2}. Without one, a table of
// NUMBER, LONG and DATE columns also gives {0, 2}, because the DataClass 0 column is skipped.
std::vector<int> KeyColumns(const TableDefinition &definition)
{
    std::vector<int> keys;
    const bool hasPrimaryKey = !definition.PrimaryKeyColumnList.isEmpty();
    for (int i = 0; i < int(definition.Columns.size()); ++i) {
        const ColumnDefinition &c = definition.Columns[std::size_t(i)];
        if (hasPrimaryKey ? c.IsPrimaryKey : c.DataClass != kClassOther)
            keys.push_back(i);
    }
    return keys;
}

// A non-empty ROWID always wins over the key columns. Values are taken by column index, not by key
// position. An empty key list gives "", which BuildFetchStatement turns into no statement.
QString BuildRowCondition(const TableDefinition &definition, const std::vector<Value> &values, const QString &rowId,
                          const QString &nullForm)
{
    if (!rowId.isEmpty())
        return QStringLiteral(" WHERE ROWID = ") + QuoteLiteral(rowId);
    QString condition;
    for (int i : KeyColumns(definition)) {
        const ColumnDefinition &c = definition.Columns[std::size_t(i)];
        condition += condition.isEmpty() ? QStringLiteral(" WHERE ") : kCrLf + QStringLiteral("   AND ");
        condition += QuoteExactIdentifier(c.Name) +
                     ValueComparison(c, std::size_t(i) < values.size() ? values[std::size_t(i)] : Value(), nullForm);
    }
    return condition;
}

QString RowSelectList(const ObjectId &table, const std::vector<ColumnDefinition> &columns, bool withRowId,
                      bool readLargeObjects)
{
    // SelectListWithoutLargeObjects gives an empty list when there are no large objects to
    // replace, which falls through to "*". With a ROWID, "*" must be qualified, because Oracle
    // refuses "ROWID, *".
    QString list = readLargeObjects ? QString() : SelectListWithoutLargeObjects(columns);
    if (list.isEmpty())
        list = withRowId ? QuoteExactIdentifier(table.name) + QStringLiteral(".*") : QStringLiteral("*");
    return withRowId ? QStringLiteral("ROWID, ") + list : list;
}

QString BuildFetchStatement(const ObjectId &table, const TableDefinition &definition, const DataRow &row,
                            bool withRowId)
{
    // The fetch passes " Is Null" for null comparisons rather than the default " IS NULL".
    const QString condition = BuildRowCondition(definition, row.values, row.rowId, QStringLiteral(" Is Null"));
    if (condition.isEmpty())
        return {};
    return QStringLiteral("SELECT ") + RowSelectList(table, definition.Columns, withRowId, true) + kCrLf +
           QStringLiteral("  FROM ") + QuoteObjectId(table) + kCrLf + condition;
}

QString BuildInsertStatement(const ObjectId &table, const QStringList &literals)
{
    return QStringLiteral("INSERT INTO ") + QuoteObjectId(table) + QStringLiteral(" VALUES(") +
           literals.join(QStringLiteral(", ")) + u')';
}

// Example with two assignments: "UPDATE T", CR LF "   SET A = 1,", CR LF, then 7 blanks and "B =
// 2", CR LF, then the condition. The 7 blanks line the later columns up under the first one after
// "   SET ". An empty list gives no SET clause.
QString BuildUpdateStatement(const ObjectId &table, const QStringList &assignments, const QString &rowCondition)
{
    QString sql = QStringLiteral("UPDATE ") + QuoteObjectId(table);
    for (int i = 0; i < assignments.size(); ++i)
        sql += (i == 0 ? kCrLf + QStringLiteral("   SET ") : u',' + kCrLf + QString(7, u' ')) + assignments[i];
    return sql + kCrLf + rowCondition;
}

QString BuildDeleteStatement(const ObjectId &table, const QString &rowCondition)
{
    return QStringLiteral("DELETE FROM ") + QuoteObjectId(table) + kCrLf + rowCondition;
}

} // namespace veld
