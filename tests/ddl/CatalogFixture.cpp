/*
 * Teaches a fake database how to answer a table's catalogue queries, by giving it each statement's
 * exact text and the rows that statement returns. Each *Sql builder fills the owner and table (or
 * constraint) into a fixed statement with CRLF line breaks. scriptTable registers every one of
 * them with setResult for one CatalogTable, turning its text rows into values through textRows.
 * The fake finds a result only when a statement matches character for character, spacing and line
 * breaks included. orderLineTable supplies a complete sample table to script.
 */
#include "CatalogFixture.h"

namespace veld::test
{

// Builds one column per name and one row of values per string list, in the order given.
FakeTable textRows(const QStringList &names, const std::vector<QStringList> &rows)
{
    FakeTable t;
    for (const QString &n : names)
        t.columns.push_back({n});
    for (const QStringList &r : rows) {
        std::vector<Value> values;
        for (const QString &v : r)
            values.push_back(v.isNull() ? Value() : Value::fromText(v));
        t.rows.push_back(values);
    }
    return t;
}

QString constraintsSql(const QString &owner, const QString &table)
{
    // arg(owner, table) replaces every %1 and every %2. Check constraints (type C) are left out.
    // Sorting by type, then name, then B.POSITION returns a composite key one column at a time.
    return QStringLiteral("SELECT B.CONSTRAINT_NAME AS CON_NAME,\r\n"
                          "       B.COLUMN_NAME AS COL_NAME,\r\n"
                          "       A.CONSTRAINT_TYPE AS C_TYPE,\r\n"
                          "       A.SEARCH_CONDITION AS C_TEXT,\r\n"
                          "       A.DELETE_RULE AS DEL_RULE\r\n"
                          "FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B\r\n"
                          "WHERE A.CONSTRAINT_NAME = B.CONSTRAINT_NAME\r\n"
                          "  AND A.TABLE_NAME = '%2'\r\n"
                          "  AND B.TABLE_NAME = '%2'\r\n"
                          "  AND A.OWNER = '%1'\r\n"
                          "  AND B.OWNER = '%1'\r\n"
                          "  AND A.CONSTRAINT_TYPE <> 'C'\r\n"
                          "ORDER BY C_TYPE, CON_NAME, B.POSITION\r\n")
        .arg(owner, table);
}

// Here %2 is a constraint name, not a table.
QString referencedKeySql(const QString &owner, const QString &constraint)
{
    return QStringLiteral("SELECT B.TABLE_NAME AS TBL_NM, B.COLUMN_NAME AS COL_NM,\r\n"
                          "       B.OWNER AS TBL_OWNER\r\n"
                          "  FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B\r\n"
                          " WHERE A.OWNER = '%1'\r\n"
                          "   AND A.R_OWNER = B.OWNER\r\n"
                          "   AND A.CONSTRAINT_NAME = '%2'\r\n"
                          "   AND A.R_CONSTRAINT_NAME = B.CONSTRAINT_NAME\r\n"
                          " ORDER BY B.POSITION")
        .arg(owner, constraint);
}

// The caller must pass the name already quoted. WHERE 1 = 0 returns no rows, only the column
// layout.
QString columnsSql(const QString &quotedName)
{
    return QStringLiteral("SELECT * FROM ") + quotedName + QStringLiteral(" WHERE 1 = 0");
}

// DEFAULT_LENGTH <> 0 keeps only the columns that have a default.
QString defaultsSql(const QString &owner, const QString &table)
{
    return QStringLiteral("SELECT COLUMN_NAME, DATA_DEFAULT\r\n"
                          "  FROM ALL_TAB_COLUMNS\r\n"
                          " WHERE OWNER = '%1'\r\n"
                          "   AND TABLE_NAME = '%2'\r\n"
                          "   AND DEFAULT_LENGTH <> 0\r\n")
        .arg(owner, table);
}

// Only non-null comments are returned, so a column without a comment has no row.
QString columnCommentsSql(const QString &owner, const QString &table)
{
    return QStringLiteral("SELECT COLUMN_NAME,\r\n"
                          "       COMMENTS\r\n"
                          "  FROM ALL_COL_COMMENTS\r\n"
                          " WHERE OWNER = '%1'\r\n"
                          "   AND TABLE_NAME = '%2'\r\n"
                          "   AND COMMENTS IS NOT NULL\r\n")
        .arg(owner, table);
}

QString tableCommentSql(const QString &owner, const QString &table)
{
    return QStringLiteral("SELECT COMMENTS\r\n"
                          "  FROM ALL_TAB_COMMENTS\r\n"
                          " WHERE OWNER = '%1'\r\n"
                          "   AND TABLE_NAME = '%2'\r\n"
                          "   AND COMMENTS IS NOT NULL\r\n")
        .arg(owner, table);
}

QString columnTypesSql(const QString &owner, const QString &table)
{
    return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE,\r\n"
                          "       CHAR_LENGTH, CHAR_USED, IDENTITY_COLUMN, DEFAULT_ON_NULL\r\n"
                          "  FROM ALL_TAB_COLUMNS\r\n"
                          " WHERE OWNER = '%1'\r\n"
                          "   AND TABLE_NAME = '%2'\r\n")
        .arg(owner, table);
}

QString identityColumnsSql(const QString &owner, const QString &table)
{
    return QStringLiteral("SELECT COLUMN_NAME, GENERATION_TYPE, IDENTITY_OPTIONS\r\n"
                          "  FROM ALL_TAB_IDENTITY_COLS\r\n"
                          " WHERE OWNER = '%1'\r\n"
                          "   AND TABLE_NAME = '%2'\r\n")
        .arg(owner, table);
}

void scriptTable(FakeDatabase &db, const CatalogTable &t)
{
    // Stored constraint rows have four cells. A null C_TEXT is placed at the fourth position, so
    // r[3] becomes DEL_RULE; each row needs at least four cells. For example,
    // {"FK_ORDER_LINE_ORDER","ORDER_NO","R","CASCADE"} becomes five columns with a NULL C_TEXT.
    db.setResult(constraintsSql(t.owner, t.table),
                 textRows({"CON_NAME", "COL_NAME", "C_TYPE", "C_TEXT", "DEL_RULE"}, [&] {
                     std::vector<QStringList> rows;
                     for (const QStringList &r : t.constraintRows)
                         rows.push_back({r[0], r[1], r[2], QString(), r[3]});
                     return rows;
                 }()));
    // Each referenced constraint gets its own statement. A row with only two cells takes the
    // table's owner, so {"ITEM","ITEM_CODE"} becomes {"ITEM","ITEM_CODE","SHOP"}.
    for (auto it = t.referencedKeys.cbegin(); it != t.referencedKeys.cend(); ++it) {
        std::vector<QStringList> rows = it.value();
        for (QStringList &r : rows)
            if (r.size() < 3)
                r << t.owner;
        db.setResult(referencedKeySql(t.owner, it.key()), textRows({"TBL_NM", "COL_NM", "TBL_OWNER"}, rows));
    }
    // The name is built quoted, as "SHOP"."ORDER_LINE". The result has the columns and no rows.
    db.setResult(columnsSql(u'"' + t.owner + QStringLiteral("\".\"") + t.table + u'"'), FakeTable{t.columns, {}});
    db.setResult(defaultsSql(t.owner, t.table), textRows({"COLUMN_NAME", "DATA_DEFAULT"}, t.defaults));
    db.setResult(columnCommentsSql(t.owner, t.table), textRows({"COLUMN_NAME", "COMMENTS"}, t.comments));
    // A null table comment gives an empty result; otherwise the result is one row.
    std::vector<QStringList> tableComment;
    if (!t.tableComment.isNull())
        tableComment.push_back({t.tableComment});
    db.setResult(tableCommentSql(t.owner, t.table), textRows({"COMMENTS"}, tableComment));
    db.setResult(columnTypesSql(t.owner, t.table),
                 textRows({"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "CHAR_LENGTH",
                           "CHAR_USED", "IDENTITY_COLUMN", "DEFAULT_ON_NULL"},
                          t.types));
    db.setResult(identityColumnsSql(t.owner, t.table),
                 textRows({"COLUMN_NAME", "GENERATION_TYPE", "IDENTITY_OPTIONS"}, t.identities));
}

CatalogTable orderLineTable()
{
    CatalogTable t;
    t.owner = QStringLiteral("SHOP");
    t.table = QStringLiteral("ORDER_LINE");
    t.columns = {
        {"ORDER_NO", OraType::Number, 22, 10, 0, false},   {"LINE_NO", OraType::Number, 22, 4, 0, false},
        {"ITEM_CODE", OraType::Varchar2, 20, 0, 0, false}, {"QTY", OraType::Number, 22, 7, 2, false},
        {"NOTE", OraType::Varchar2, 200, 0, 0, true},      {"CREATED", OraType::Date, 7, 0, 0, true},
    };
    // The two PK_ORDER_LINE rows form the composite key, and the two UQ_ORDER_LINE rows form the
    // unique key. DEL_RULE is filled only for R rows.
    t.constraintRows = {
        {"PK_ORDER_LINE", "ORDER_NO", "P", ""},
        {"PK_ORDER_LINE", "LINE_NO", "P", ""},
        {"FK_ORDER_LINE_ITEM", "ITEM_CODE", "R", "NO ACTION"},
        {"FK_ORDER_LINE_ORDER", "ORDER_NO", "R", "CASCADE"},
        {"UQ_ORDER_LINE", "ORDER_NO", "U", ""},
        {"UQ_ORDER_LINE", "ITEM_CODE", "U", ""},
    };
    // Neither row names an owner, so scriptTable adds SHOP to both.
    t.referencedKeys[QStringLiteral("FK_ORDER_LINE_ITEM")] = {{"ITEM", "ITEM_CODE"}};
    t.referencedKeys[QStringLiteral("FK_ORDER_LINE_ORDER")] = {{"ORDER_HEAD", "ORDER_NO"}};
    t.defaults = {{"QTY", "1"}, {"CREATED", "SYSDATE"}};
    t.comments = {{"ORDER_NO", "受注番号"}, {"QTY", "数量"}};
    t.tableComment = QStringLiteral("受注明細");
    // This null string, not "", is what textRows turns into NULL cells.
    const QString null;
    // Each row has nine cells, in the column order of columnTypesSql.
    t.types = {
        {"ORDER_NO", "NUMBER", "22", "10", "0", "0", null, "NO", "NO"},
        {"LINE_NO", "NUMBER", "22", "4", "0", "0", null, "NO", "NO"},
        {"ITEM_CODE", "VARCHAR2", "20", null, null, "20", "B", "NO", "NO"},
        {"QTY", "NUMBER", "22", "7", "2", "0", null, "NO", "NO"},
        {"NOTE", "VARCHAR2", "200", null, null, "200", "B", "NO", "NO"},
        {"CREATED", "DATE", "7", null, null, "0", null, "NO", "NO"},
    };
    // identities is left empty, so the identity statement is scripted with no rows.
    return t;
}

} // namespace veld::test
