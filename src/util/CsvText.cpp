#include "util/CsvText.h"

namespace veld
{

QString CsvField(const QString &value)
{
    bool needsQuotes = false;
    for (QChar c : value)
        if (c == u',' || c == u'"' || c == u'\t' || c == u'\r' || c == u'\n') {
            needsQuotes = true;
            break;
        }
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvLine(const QStringList &values)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += u',';
        line += CsvField(values[i]);
    }
    return line;
}

} // namespace veld
