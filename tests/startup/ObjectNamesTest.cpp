/*
 * Checks the helpers that split owner.name, quote identifiers and lists of them, and quote SQL
 * literals. Each case gives an input, the expected owner and name, the fully quoted form and the
 * unqualified form.
 */
#include "startup/ObjectNames.h"

#include <gtest/gtest.h>

using namespace veld;

TEST(ObjectNames, SplitAndQuote)
{
    struct Case {
        const char *in, *owner, *name, *quotedQualified, *unqualified;
    } cases[] = {
        {"scott.emp", "SCOTT", "EMP", "\"SCOTT\".\"EMP\"", "emp"},
        {"EMP", "", "EMP", "\"EMP\"", "EMP"},
        {"Emp", "", "Emp", "\"Emp\"", "Emp"},
        {"a.b.c", "A", "B.C", "\"A\".\"B.C\"", "b.c"},
        {"\"Scott\".\"Emp\"", "SCOTT", "EMP", "\"SCOTT\".\"EMP\"", "\"Emp\""},
        {"[x]", "", "[x]", "\"x\"", "[x]"},
    };
    // Only the first dot splits, so "a.b.c" gives name B.C. Parts are upper-cased once an owner is
    // present, but a bare "Emp" keeps its case. Square brackets are dropped only in the quoted
    // form.
    for (const Case &c : cases) {
        const QString in = QString::fromUtf8(c.in);
        OwnerAndName parts = SplitQualifiedName(in);
        EXPECT_EQ(parts.owner, QString::fromUtf8(c.owner)) << c.in;
        EXPECT_EQ(parts.name, QString::fromUtf8(c.name)) << c.in;
        EXPECT_EQ(QuoteQualifiedName(in), QString::fromUtf8(c.quotedQualified)) << c.in;
        EXPECT_EQ(UnqualifiedName(in), QString::fromUtf8(c.unqualified)) << c.in;
    }
    // Double quotes and square brackets are removed from the identifier before it is wrapped in
    // quotes.
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("Col\"[1]")), QStringLiteral("\"Col1\""));
    EXPECT_EQ(QuoteIdentifierList(QStringLiteral("A, B, C")), QStringLiteral("\"A\", \"B\", \"C\""));
    EXPECT_EQ(QuoteIdentifierList(QStringLiteral("A")), QStringLiteral("\"A\""));
    // Single quotes inside the literal are doubled.
    EXPECT_EQ(QuoteLiteral(QStringLiteral("It's")), QStringLiteral("'It''s'"));
}
