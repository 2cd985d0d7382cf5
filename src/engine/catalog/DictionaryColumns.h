#pragma once
// The columns of the dictionary views: name, the SQL over the catalogue that
// yields it, and the Oracle type a client sees ("VARCHAR2(128)", "NUMBER",
// "DATE", "LONG", "CHAR(5)").

#include <QString>
#include <QVector>

namespace veld::engine
{

struct DictionaryColumn {
    QString name;
    QString expression;
    QString type;
};

// `base` is the view name without ALL_/USER_/DBA_ ("OBJECTS"); empty when unknown.
const QVector<DictionaryColumn> &dictionaryColumns(const QString &base);

// The columns of a dictionary view by its full name ("ALL_OBJECTS"); none when unknown.
const QVector<DictionaryColumn> &dictionaryViewColumns(const QString &viewName);

// The type of a column of a dictionary view by its full name ("ALL_OBJECTS"),
// empty when unknown.
QString dictionaryColumnType(const QString &viewName, const QString &column);

} // namespace veld::engine
