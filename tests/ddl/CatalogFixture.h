#pragma once
// A table's catalogue as the fake database answers it: the loader's
// statements written out once, to the character, and the rows each returns.

#include "support/FakeDatabase.h"

#include <QMap>
#include <QString>

#include <vector>

namespace veld::test
{

inline Value T(const QString &text)
{
    return Value::fromText(text);
}

// A result of text columns.
FakeTable textRows(const QStringList &names, const std::vector<QStringList> &rows);

QString constraintsSql(const QString &owner, const QString &table);
QString referencedKeySql(const QString &owner, const QString &constraint);
QString columnsSql(const QString &quotedName);
QString defaultsSql(const QString &owner, const QString &table);
QString columnCommentsSql(const QString &owner, const QString &table);
QString tableCommentSql(const QString &owner, const QString &table);
QString columnTypesSql(const QString &owner, const QString &table);
QString identityColumnsSql(const QString &owner, const QString &table);

struct CatalogTable {
    QString owner, table;
    std::vector<FakeColumn> columns;
    std::vector<QStringList> constraintRows;                // CON_NAME, COL_NAME, C_TYPE, DEL_RULE
    QMap<QString, std::vector<QStringList>> referencedKeys; // constraint -> rows of TBL_NM, COL_NM[, TBL_OWNER]
    std::vector<QStringList> defaults;                      // COLUMN_NAME, DATA_DEFAULT
    std::vector<QStringList> comments;                      // COLUMN_NAME, COMMENTS
    QString tableComment;
    // COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE,
    // CHAR_LENGTH, CHAR_USED, IDENTITY_COLUMN, DEFAULT_ON_NULL (null texts are NULL)
    std::vector<QStringList> types;
    std::vector<QStringList> identities; // COLUMN_NAME, GENERATION_TYPE, IDENTITY_OPTIONS
};

// Scripts every statement of a full load of OWNER.TABLE, and the catalogue
// types the CREATE TABLE script reads (the owner of a referenced key is the
// table's own unless its row names one).
void scriptTable(FakeDatabase &db, const CatalogTable &t);

// SHOP.ORDER_LINE: six columns, a composite primary key, two foreign keys (one
// cascading), a unique key, a table comment and two column comments.
CatalogTable orderLineTable();

} // namespace veld::test
