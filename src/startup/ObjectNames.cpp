/*
 * Splits owner-qualified object names and quotes names and literals for SQL text.
 * SplitQualifiedName and the Quote*Name functions work on typed text: they strip double quotes
 * (the quoting ones strip square brackets too) and upper-case qualified parts.
 * ObjectIdFromListText, QuoteExactIdentifier and QuoteObjectId keep names exactly as given and
 * double any quote inside them. Owner and name always divide at the first dot.
 */
#include "startup/ObjectNames.h"

namespace veld
{
namespace
{

QString withoutQuotesAndBrackets(QString s)
{
    s.remove(u'"');
    s.remove(u'[');
    s.remove(u']');
    return s;
}

} // namespace

OwnerAndName SplitQualifiedName(const QString &text)
{
    QString s = text;
    s.remove(u'"');
    // The text splits at the first dot, so a.b.c gives owner A and name B.C. Without a dot the
    // owner is empty and the name keeps its case.
    qsizetype dot = s.indexOf(u'.');
    if (dot < 0)
        return {QString(), s};
    return {s.left(dot).toUpper(), s.mid(dot + 1).toUpper()};
}

QString QuoteIdentifier(const QString &text)
{
    return u'"' + withoutQuotesAndBrackets(text) + u'"';
}

QString QuoteIdentifierList(const QString &text)
{
    QString inner = text;
    // Only the ", " separator becomes a quote boundary, so a, b gives "a", "b"; a comma without
    // its space stays inside one quoted name.
    inner.replace(QStringLiteral(", "), QStringLiteral("\", \""));
    return u'"' + inner + u'"';
}

QString QuoteQualifiedName(const QString &text)
{
    QString s = withoutQuotesAndBrackets(text);
    // An unqualified name keeps its case, but SplitQualifiedName upper-cases a qualified one, so
    // [scott].emp gives "SCOTT"."EMP".
    if (!s.contains(u'.'))
        return u'"' + s + u'"';
    OwnerAndName parts = SplitQualifiedName(s);
    return u'"' + parts.owner + QStringLiteral("\".\"") + parts.name + u'"';
}

QString UnqualifiedName(const QString &text)
{
    qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? text : text.mid(dot + 1);
}

ObjectId ObjectId::fromTyped(const QString &text)
{
    const OwnerAndName parts = SplitQualifiedName(text);
    return {parts.owner, parts.name};
}

QString ObjectId::displayText() const
{
    return owner.isEmpty() ? name : owner + u'.' + name;
}

QString QuoteExactIdentifier(const QString &name)
{
    // Oracle's names never hold a double quote; the engine's own storage names
    // may, so one is doubled rather than allowed to end the name.
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

ObjectId ObjectIdFromListText(const QString &text)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return {QString(), text};
    return {text.left(dot), text.mid(dot + 1)};
}

QString QuoteObjectId(const ObjectId &id)
{
    if (id.owner.isEmpty())
        return QuoteExactIdentifier(id.name);
    return QuoteExactIdentifier(id.owner) + u'.' + QuoteExactIdentifier(id.name);
}

QString QuoteLiteral(const QString &text)
{
    QString s = text;
    // Each single quote is doubled, so O'Brien becomes 'O''Brien'.
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

} // namespace veld
