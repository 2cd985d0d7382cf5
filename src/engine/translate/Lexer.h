#pragma once
// The Oracle-aware tokenizer every statement goes through: quoted
// identifiers, '' inside literals, q'[...]' and N'...' literals, -- and /* */
// comments (dropped), multi-character operators.

#include "startup/DatabaseSession.h"

#include <QString>
#include <QVector>

namespace veld::engine
{

struct Token {
    enum Kind { Word, Quoted, String, Number, Op, End };
    Kind kind = End;
    // Word: upper-cased; Quoted: the name between the quotes; String: the
    // literal's value with quotes undone; Number and Op: as written.
    QString text;
    int pos = 0; // offset of the first character in the statement text
    int end = 0; // offset just past the last character
    int line = 1;

    bool is(const char *word) const { return kind == Word && text == QLatin1String(word); }
    bool isOp(const char *op) const { return kind == Op && text == QLatin1String(op); }
    bool isName() const { return kind == Word || kind == Quoted; }
};

// Splits `sql` into tokens, ending with one End token. Throws DbError
// ORA-01756 for a literal that is not closed.
QVector<Token> tokenize(const QString &sql);

// For each "(" the index of its ")" and the other way round; -1 elsewhere.
// Throws ORA-00933 for a ")" without its "(", ORA-00907 for a "(" left open.
QVector<int> matchParentheses(const QVector<Token> &tokens);

// Whether token `k` is a "-" that negates what follows (rather than
// subtracting it from what comes before).
bool isUnaryMinus(const QVector<Token> &tokens, int k);
// Whether token `k` is a "-" or "+" sign of what follows.
bool isSign(const QVector<Token> &tokens, int k);

// The statement text between two tokens as written (from the start of
// `first` to the end of `last`).
QString sourceBetween(const QString &sql, const Token &first, const Token &last);

// Where in `sql` the name of an ORA-00904 text ("ORA-00904: "E"."NAME": ...")
// stands: the offset of its first token (the qualifier when there is one), -1
// when it cannot be found.
int invalidIdentifierPosition(const QString &sql, const QString &errorText);

// Error positions point into the text that was being read. When that text
// stands at `offset` in the statement the user gave, rethrowShifted moves the
// position there; rethrowAt puts it at `position` (-1: unknown) for a text
// the user did not write (a view's query, a generated statement).
[[noreturn]] void rethrowShifted(const DbError &e, int offset);
[[noreturn]] void rethrowAt(const DbError &e, int position);

} // namespace veld::engine
