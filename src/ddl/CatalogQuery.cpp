/*
 * Helpers the ddl script builders share: joining statement lines with CR LF, quoting catalogue
 * values as SQL literals, stripping blanks and walking a query's rows. forEachRow opens the query
 * through state.db, hands each row's fields to the callback in the order the query returns them,
 * and releases the result set afterwards, so callers only read fields by name, usually with
 * fieldText.
 */
#include "ddl/CatalogQuery.h"

#include "startup/ObjectNames.h"

namespace veld::ddl
{

QString joinStatementLines(const QStringList &lines, bool finalLineEnd)
{
    QString text = lines.join(kCrLf);
    if (finalLineEnd)
        text += kCrLf;
    return text;
}

QString catalogLiteral(const QString &value)
{
    return QuoteLiteral(value);
}

QString trimBlanks(const QString &text)
{
    // Only U+0020 counts here, unlike QString::trimmed; for example " a\t " gives "a\t", because
    // the tab stops the scan from the end.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString trimTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

void forEachRow(AppState &state, const QString &sql, const std::function<void(FieldCollection &)> &onRow)
{
    Dynaset &rs = state.db.openResultSet(sql);
    while (!rs.Eof()) {
        onRow(rs.Fields());
        rs.MoveNext();
    }
    state.db.releaseResultSet();
}

QString fieldText(FieldCollection &fields, const char *name)
{
    return fields.Item(QLatin1String(name)).value().toText();
}

} // namespace veld::ddl
