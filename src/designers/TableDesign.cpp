/*
 * Holds the table designer's logic: duplicate row lookup, name checks, the aligned CREATE TABLE
 * text, constraint templates, adding one row to the dictionary, and rows cloned from an existing
 * table. TableCloneRows reads ALL_TAB_COLUMNS in column order, fills a CloneSourceColumn for each
 * row and maps it through CloneColumnAttributes, which decides the type and size text;
 * ColumnDialogCanEdit then tells whether such a row can be opened in the column dialog.
 */
#include "designers/TableDesign.h"

#include "ddl/CatalogQuery.h"
#include "designers/ColumnDictionary.h"
#include "startup/StatementExecution.h"
#include "util/Cp932.h"
#include "util/StringHelpers.h"
#include "util/TextFile.h"

namespace veld
{

int FindColumnRow(const std::vector<ColumnAttributes> &rows, const QString &name, int except)
{
    const QString wanted = name.trimmed();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (int(i) != except && rows[i].name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool CheckDesignName(Prompts &prompts, const QString &name, IdentifierKind kind)
{
    const QString word =
        kind == IdentifierKind::PrimaryKey ? QStringLiteral("プライマリーキー名") : QStringLiteral("テーブル名");
    // Emptiness is tested on the trimmed name, the 30-byte limit on the name as given: 16
    // full-width characters make 32 bytes and are refused.
    if (name.trimmed().isEmpty()) {
        prompts.warning(word + QStringLiteral("を入力して下さい！"));
        return false;
    }
    if (cp932::byteLength(name) > 30) {
        prompts.warning(word + QStringLiteral("が長すぎます！(最大30バイト)"));
        return false;
    }
    return CheckIdentifier(prompts, name, kind);
}

QString BuildCreateTableStatement(const TableDesign &design)
{
    struct Parts {
        QString name, type, rest;
    };
    std::vector<Parts> parts;
    // Widest quoted name and widest type text in CP932 bytes; each is raised by one below so a
    // blank always separates the padded parts. If the widest name is 6 bytes, every name is padded
    // to 7.
    qsizetype w1 = 0, w2 = 0;
    for (const ColumnAttributes &c : design.columns) {
        Parts p;
        p.name = QuoteIdentifier(c.name.trimmed());
        p.type = c.type.trimmed();
        // Size "0" leaves the type without parentheses.
        if (c.size.trimmed() != QLatin1String("0"))
            p.type += u'(' + c.size.trimmed() + u')';
        if (!c.defaultText.trimmed().isEmpty())
            p.rest += QStringLiteral("DEFAULT ") + c.defaultText.trimmed() + u' ';
        if (c.notNull.trimmed() == kNotNullMark)
            p.rest += QStringLiteral("NOT NULL ");
        if (c.unique.trimmed() == kUniqueMark)
            p.rest += QStringLiteral("UNIQUE ");
        w1 = std::max(w1, cp932::byteLength(p.name));
        w2 = std::max(w2, cp932::byteLength(p.type));
        parts.push_back(p);
    }
    ++w1;
    ++w2;
    QString sql = QStringLiteral("CREATE TABLE ") + QuoteIdentifier(design.tableName.trimmed().toUpper()) +
                  QStringLiteral("\r\n(");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        QString line =
            F_AddSpace(parts[i].name, int(w1), false) + F_AddSpace(parts[i].type, int(w2), false) + parts[i].rest;
        // Drops the padding and the trailing blank of `rest`, so a plain column ends at its type.
        while (line.endsWith(u' '))
            line.chop(1);
        sql += QStringLiteral("\r\n ") + line;
        // A comma follows each column but the last; the key and further clauses bring their own
        // leading comma.
        if (i + 1 < parts.size())
            sql += u',';
    }
    if (design.usePrimaryKey) {
        QStringList keys;
        for (const QString &k : design.primaryKeyColumns)
            keys << QuoteIdentifier(k.trimmed());
        // The key's name is quoted without upper-casing, unlike the table name.
        sql += QStringLiteral(",\r\n CONSTRAINT ") + QuoteIdentifier(design.primaryKeyName) +
               QStringLiteral(" PRIMARY KEY (") + keys.join(QLatin1String(", ")) + u')';
    }
    QString further = design.furtherClauses;
    // Only blanks are stripped from the further clauses, not line breaks or TABs.
    while (further.startsWith(u' '))
        further.remove(0, 1);
    while (further.endsWith(u' '))
        further.chop(1);
    if (!further.isEmpty())
        sql += QStringLiteral(",\r\n") + further + QStringLiteral("\r\n");
    return sql + u')';
}

QString TableDesignTemplate(const QString &label)
{
    // Any label other than FK, UQ or CK gives "".
    if (label == QLatin1String("FK"))
        return QStringLiteral("CONSTRAINT FK_制約名称 FOREIGN KEY (カラム名) REFERENCES テーブル名(カラム名)");
    if (label == QLatin1String("UQ"))
        return QStringLiteral("CONSTRAINT UQ_制約名称 UNIQUE (カラム名)");
    if (label == QLatin1String("CK"))
        return QStringLiteral("CONSTRAINT CK_制約名称 CHECK (カラム名 > 0)");
    return {};
}

QString TableAlterTemplate(const QString &label)
{
    if (label == QLatin1String("PK"))
        return QStringLiteral("ADD CONSTRAINT PK_制約名称 PRIMARY KEY (カラム名)");
    // Other labels get "ADD " before the design template, so an unknown label gives just "ADD ".
    return QStringLiteral("ADD ") + TableDesignTemplate(label);
}

void AddColumnToDictionary(Prompts &prompts, const QString &dictionaryPath, const ColumnAttributes &row)
{
    // A missing file or a read error ends silently, without creating the file or warning.
    if (!F_ExistFile(dictionaryPath))
        return;
    QString error;
    const QString text = F_GetTextB(dictionaryPath, true, error);
    if (!error.isEmpty())
        return;
    if (DictionaryHasName(DictionaryNames(text), row.name)) {
        prompts.warning(QStringLiteral("既に登録済みです！"));
        return;
    }
    ColumnAttributes clean = row;
    // TAB and line breaks removed so the row cannot split the dictionary line.
    clean.name = RemoveLineControls(clean.name);
    clean.defaultText = SingleLineDefault(clean.defaultText);
    error = AppendToDictionary(dictionaryPath, clean.text() + QLatin1String("\r\n"));
    if (!error.isEmpty()) {
        prompts.information(error);
        return;
    }
    prompts.information(QStringLiteral("辞書へ登録しました。"));
}

ColumnAttributes CloneColumnAttributes(const CloneSourceColumn &column)
{
    ColumnAttributes a;
    a.name = RemoveLineControls(column.name);
    a.notNull = column.nullable ? QString() : kNotNullMark;
    a.defaultText = SingleLineDefault(column.defaultText).trimmed();
    const QString type = RemoveLineControls(column.dataType).trimmed();
    a.type = type;
    a.size = QStringLiteral("0");
    if (type == QLatin1String("VARCHAR2") || type == QLatin1String("CHAR")) {
        // CHAR_LENGTH is preferred unless it is empty or "0"; CHAR_USED "C" gives a size such as
        // "20 CHAR", which ColumnDialogCanEdit then refuses.
        a.size = column.charLength.isEmpty() || column.charLength == QLatin1String("0") ? column.dataLength
                                                                                        : column.charLength;
        if (column.charUsed == QLatin1String("C"))
            a.size += QStringLiteral(" CHAR");
    } else if (type == QLatin1String("NVARCHAR2") || type == QLatin1String("NCHAR")) {
        // Always counted in characters.
        a.size = column.charLength.isEmpty() ? column.dataLength : column.charLength;
    } else if (type == QLatin1String("RAW")) {
        a.size = column.dataLength;
    } else if (type == QLatin1String("NUMBER")) {
        if (!column.precision.isEmpty())
            a.size = column.precision + u',' + (column.scale.isEmpty() ? QStringLiteral("0") : column.scale);
        else if (column.scale == QLatin1String("0"))
            a.type = QStringLiteral("INTEGER");
    } else if (type == QLatin1String("FLOAT")) {
        // Precision 63 becomes REAL; an empty one or 126 keeps size "0"; any other, say 10,
        // becomes the size "10".
        if (column.precision == QLatin1String("63"))
            a.type = QStringLiteral("REAL");
        else if (!column.precision.isEmpty() && column.precision != QLatin1String("126"))
            a.size = column.precision;
    } else if (ColumnTypeIndex(type) < 0 && !column.typeOwner.isEmpty() && column.typeOwner != QLatin1String("SYS") &&
               column.typeOwner != QLatin1String("PUBLIC")) {
        // An object type of a schema: named with its owner, both exact.
        a.type = QuoteExactIdentifier(column.typeOwner) + u'.' + QuoteExactIdentifier(type);
    }
    return a;
}

bool ColumnDialogCanEdit(const ColumnAttributes &row)
{
    // Rows whose type is outside the list, such as an owner-qualified object type, or whose size
    // carries "CHAR" are not editable.
    return ColumnTypeIndex(row.type.trimmed()) >= 0 && !row.size.contains(QLatin1String("CHAR"), Qt::CaseInsensitive);
}

std::vector<ColumnAttributes> TableCloneRows(AppState &state, const ObjectId &table)
{
    using namespace ddl;
    // ORDER BY COLUMN_ID keeps the table's column order in the rows.
    const QString sql = joinStatementLines(
        {QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_TYPE_OWNER, DATA_LENGTH, DATA_PRECISION, DATA_SCALE,"),
         QStringLiteral("       CHAR_LENGTH, CHAR_USED, NULLABLE, DATA_DEFAULT"),
         QStringLiteral("  FROM ALL_TAB_COLUMNS"), QStringLiteral(" WHERE OWNER = ") + catalogLiteral(table.owner),
         QStringLiteral("   AND TABLE_NAME = ") + catalogLiteral(table.name), QStringLiteral(" ORDER BY COLUMN_ID")},
        true);
    std::vector<ColumnAttributes> rows;
    try {
        forEachRow(state, sql, [&](FieldCollection &f) {
            CloneSourceColumn c;
            c.name = fieldText(f, "COLUMN_NAME");
            c.dataType = fieldText(f, "DATA_TYPE");
            c.typeOwner = fieldText(f, "DATA_TYPE_OWNER");
            c.dataLength = fieldText(f, "DATA_LENGTH");
            c.precision = fieldText(f, "DATA_PRECISION");
            c.scale = fieldText(f, "DATA_SCALE");
            c.charLength = fieldText(f, "CHAR_LENGTH");
            c.charUsed = fieldText(f, "CHAR_USED");
            // Any value other than "N" counts as nullable.
            c.nullable = fieldText(f, "NULLABLE") != QLatin1String("N");
            c.defaultText = fieldText(f, "DATA_DEFAULT");
            rows.push_back(CloneColumnAttributes(c));
        });
    } catch (const DbError &e) {
        // The error is shown and rows gathered before it are discarded.
        ShowDatabaseError(state, e);
        return {};
    }
    return rows;
}

} // namespace veld
