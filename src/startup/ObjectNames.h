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

// One object exactly as the catalogue names it. A listed object travels as
// this value from its list row to every statement: owner and name are never
// split again or re-cased (a quoted "Member2" is not MEMBER2).
struct ObjectId {
    QString owner; // "" when the name stands alone
    QString name;

    // A name the user typed (OWNER.NAME or NAME), read as SplitQualifiedName
    // reads it: quotes removed, both parts upper-cased when there is a ".".
    static ObjectId fromTyped(const QString &text);

    bool isEmpty() const { return name.isEmpty(); }
    // OWNER.NAME, or NAME without an owner: the text lists show and messages carry.
    QString displayText() const;
    friend bool operator==(const ObjectId &, const ObjectId &) = default;
};

// "OWNER"."NAME" (or "NAME"), each part exactly as held.
QString QuoteObjectId(const ObjectId &id);
// A catalogue name in double quotes, exactly as held: nothing removed, case kept.
QString QuoteExactIdentifier(const QString &name);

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
