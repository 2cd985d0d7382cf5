/*
 * Maps an operator to the SQLite function that applies it to NUMBER operands; only "/" has one,
 * ora_divide.
 */
#include "engine/translate/NumberOperators.h"

#include <QHash>

namespace veld::engine
{

QString numberOperatorFunction(const QString &op)
{
    static const QHash<QString, QString> functions = {
        {QStringLiteral("/"), QStringLiteral("ora_divide")},
    };
    return functions.value(op);
}

} // namespace veld::engine
