#pragma once
// Statement texts the driver writes itself: the INSERT behind AddNew/Update.

#include <QString>
#include <QStringList>

namespace veld::oracle
{

// The one table a query reads, exactly as the query names it ("SCOTT.EMP",
// "\"SHOP\".\"Order\""); empty when the query reads more than one table, a
// subquery or a join, so that AddNew is refused.
QString singleTableOf(const QString &select);

// INSERT INTO table ("A", "B") VALUES (:1, :2): the values are bound by position.
QString insertStatement(const QString &table, const QStringList &columns);

} // namespace veld::oracle
