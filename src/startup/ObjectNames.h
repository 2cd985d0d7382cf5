#pragma once
// OWNER.NAME texts as the object lists carry them, and the double-quoted forms
// that statements need.

#include <QString>

namespace veld
{

struct OwnerAndName {
    QString owner;
    QString name;
};

// Double quotes removed; without "." the owner is "" and the name the input
// unchanged; otherwise split at the first "." and both upper-cased.
OwnerAndName SplitQualifiedName(const QString &text);
// "name" with every ", [ and ] removed first; case kept.
QString QuoteIdentifier(const QString &text);
// "A, B" -> "\"A\", \"B\"".
QString QuoteIdentifierList(const QString &text);
// "OWNER"."NAME" upper-cased, or "Name" unchanged when there is no ".".
QString QuoteQualifiedName(const QString &text);
// The part after the first ".", or the whole text.
QString UnqualifiedName(const QString &text);
// A literal with inner single quotes doubled, enclosed in single quotes.
QString QuoteLiteral(const QString &text);

} // namespace veld
