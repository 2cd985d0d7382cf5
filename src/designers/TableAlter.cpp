/*
 * Builds and applies the alteration screen's rows. Existing columns become rows with an empty
 * change mark, added columns carry 追加, and rows marked 削除 are to be dropped. AlterApplyRefusal is
 * the check before ApplyAlterRows, which runs drops then additions through the caller's `execute`
 * and edits `rows` so that applied changes no longer show as pending.
 */
#include "designers/TableAlter.h"

#include "ddl/TableDefinition.h"
#include "util/StringHelpers.h"

namespace veld
{

AlterRow AlterRowFromColumn(const ColumnDefinition &c)
{
    // Scale 2 with size 10 gives "10,2"; scale 0 gives just "10".
    const QString size =
        c.Scale != 0 ? QString::number(c.Size) + u',' + QString::number(c.Scale) : QString::number(c.Size);
    return {QString(),
            c.Name,
            OracleTypeName(c.DataTypeCode, 0),
            size,
            c.IsPrimaryKey ? kUniqueMark : QString(),
            c.IsNullable ? QString() : kNotNullMark,
            SingleLineDefault(c.DefaultText),
            c.UniqueGroup.isEmpty() ? QString() : kUniqueMark,
            c.ReferencedTable};
}

AlterRow AlterRowFromAttributes(const ColumnAttributes &a)
{
    // Added rows get empty primary-key and referenced-table cells; both marks normalised.
    return {kAlterAdded,
            a.name.trimmed(),
            a.type.trimmed(),
            a.size.trimmed(),
            QString(),
            NormalizeColumnMark(a.notNull, 0),
            a.defaultText.trimmed(),
            NormalizeColumnMark(a.unique, 1),
            QString()};
}

ColumnAttributes AlterRowAttributes(const AlterRow &row)
{
    // Cells 4 and 8 are not part of the six fields.
    return ColumnAttributes::fromCells(
        {row.value(1), row.value(2), row.value(3), row.value(5), row.value(6), row.value(7)});
}

int FindAlterRow(const std::vector<AlterRow> &rows, const QString &name, int except)
{
    const QString wanted = name.trimmed();
    // `except` lets an edited row be checked without matching itself.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (int(i) != except && rows[i].value(1).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString ConstraintListLine(const ConstraintEntry &e)
{
    return e.Type + u'\t' + F_AddSpace(e.Name, 30, false) + u'\t' + e.Columns;
}

QString AlterStatementHead(const ObjectId &table)
{
    return QStringLiteral("ALTER TABLE ") + QuoteObjectId(table) + u' ';
}

QString AlterDropColumnStatement(const ObjectId &table, const QString &exactColumnName)
{
    return AlterStatementHead(table) + QStringLiteral("DROP COLUMN ") + QuoteExactIdentifier(exactColumnName);
}

QString AlterAddColumnStatement(const ObjectId &table, const AlterRow &row)
{
    // The added column's name is trimmed and quoted with QuoteIdentifier; drops use the exact
    // catalogue name instead.
    QString def = QuoteIdentifier(row.value(1).trimmed()) + u' ' + row.value(2).trimmed();
    const QString size = row.value(3).trimmed();
    // Size "0" means no parentheses; "10,2" on NUMBER gives NUMBER(10,2). DEFAULT, NOT NULL and
    // UNIQUE follow in that order.
    if (size != QLatin1String("0"))
        def += u'(' + size + u')';
    if (!row.value(6).trimmed().isEmpty())
        def += QStringLiteral(" DEFAULT ") + row.value(6).trimmed();
    if (row.value(5).trimmed() == kNotNullMark)
        def += QStringLiteral(" NOT NULL");
    if (row.value(7).trimmed() == kUniqueMark)
        def += QStringLiteral(" UNIQUE");
    return AlterStatementHead(table) + QStringLiteral("ADD(") + def + u')';
}

QString AlterDropConstraintStatement(const ObjectId &table, const ConstraintEntry &entry,
                                     const QStringList &exactColumns, bool cascade)
{
    QString sql = AlterStatementHead(table);
    // "U" with no column names falls through to DROP CONSTRAINT by name.
    if (entry.Type == QLatin1String("P")) {
        sql += QStringLiteral("DROP PRIMARY KEY");
    } else if (entry.Type == QLatin1String("U") && !exactColumns.isEmpty()) {
        QStringList quoted;
        for (const QString &c : exactColumns)
            quoted << QuoteExactIdentifier(c);
        sql += QStringLiteral("DROP UNIQUE (") + quoted.join(QLatin1String(", ")) + u')';
    } else {
        sql += QStringLiteral("DROP CONSTRAINT ") + QuoteExactIdentifier(entry.Name);
    }
    if (cascade)
        sql += QStringLiteral(" CASCADE");
    return sql;
}

QString AlterApplyRefusal(const std::vector<AlterRow> &rows)
{
    int added = 0, dropped = 0;
    for (const AlterRow &r : rows) {
        const QString mark = r.value(0).trimmed();
        added += mark == kAlterAdded;
        dropped += mark == kAlterDropped;
    }
    // No marked rows gives the first warning; three rows all marked 削除 give the second.
    if (added == 0 && dropped == 0)
        return QStringLiteral("追加・または削除するカラムがありません！");
    if (dropped == int(rows.size()))
        return QStringLiteral("全カラムを削除することはできません！");
    return {};
}

bool ApplyAlterRows(const ObjectId &table, std::vector<AlterRow> &rows,
                    const std::function<bool(const QString &)> &execute)
{
    bool last = false;
    // Going from the last row up means erasing row i leaves the unvisited lower indices where they
    // were.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        if (rows[std::size_t(i)].value(0).trimmed() != kAlterDropped)
            continue;
        last = execute(AlterDropColumnStatement(table, rows[std::size_t(i)].value(1)));
        // The break ends only the drop loop; the additions below still run, and the failed row
        // keeps its mark.
        if (!last)
            break;
        rows.erase(rows.begin() + i);
    }
    for (AlterRow &row : rows) {
        if (row.value(0).trimmed() != kAlterAdded)
            continue;
        last = execute(AlterAddColumnStatement(table, row));
        if (!last)
            break;
        // Clearing the mark makes the row an ordinary column, so a second apply does not add it
        // again.
        row[0].clear();
    }
    // Starts false, so it is false also when no statement ran.
    return last;
}

} // namespace veld
