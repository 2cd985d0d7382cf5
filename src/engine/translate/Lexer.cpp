/*
 * Splits SQL text into tokens and provides helpers that work on the resulting token list. tokenize
 * upper-cases words and keeps quoted identifiers, string and number literals, and one- or
 * two-character operators. It records each token's start, end and line, skips whitespace and
 * comments, and, when it does not throw, appends an End token at the text length.
 * matchParentheses, isSign and invalidIdentifierPosition all read that token list. Problems are
 * thrown as DbError with an Oracle error number and the source offset where they start, and the
 * rethrow helpers rebuild such an error with a moved position.
 */
#include "engine/translate/Lexer.h"

#include <QRegularExpression>

#include "startup/DatabaseSession.h"

namespace veld::engine
{
namespace
{

bool isWordStart(QChar c)
{
    // Any non-ASCII character can start a word, so identifiers in other scripts are read as words;
    // digits cannot, so they go to the number branch.
    return c.isLetter() || c == u'_' || c.unicode() > 127;
}

bool isWordPart(QChar c)
{
    // '$' and '#' may continue a word but never start one.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c.unicode() > 127;
}

QChar closingOf(QChar open)
{
    // Bracket-style q-quote delimiters close with their partner; any other character, such as '!'
    // in q'!text!', closes with itself.
    switch (open.unicode()) {
    case '[': return u']';
    case '{': return u'}';
    case '(': return u')';
    case '<': return u'>';
    default: return open;
    }
}

[[noreturn]] void unterminated(int start)
{
    // The position is where the literal starts, including any q, n or N prefix.
    throw DbError(1756, QStringLiteral("ORA-01756: quoted string not properly terminated"), start);
}

// Where a ")" was due for the "(" at `open`: the first clause keyword at its
// own depth (as in "SELECT (1 FROM dual"), else the end of the statement.
int missingCloseAt(const QVector<Token> &tokens, int open)
{
    static const char *const kClauses[] = {"FROM",      "WHERE", "GROUP",   "HAVING", "ORDER", "UNION",
                                           "INTERSECT", "MINUS", "CONNECT", "START",  "INTO",  "VALUES"};
    // Since open is the last unclosed "(", the tokens after it are balanced, so depth returns to 0
    // only between complete nested groups.
    int depth = 0;
    for (int i = open + 1; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")"))
            --depth;
        else if (depth == 0 && t.kind == Token::Word && !tokens[i - 1].isOp("(")) {
            for (const char *clause : kClauses)
                if (t.is(clause))
                    return t.pos;
        }
    }
    // The End token is last, so this is the statement's length.
    return tokens.isEmpty() ? 0 : tokens.last().pos;
}

} // namespace

QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> out;
    const int n = int(sql.size());
    int i = 0;
    // Lines count from 1, and each token is stamped with the current value. Newlines inside
    // comments and string literals are added in their branches.
    int line = 1;
    auto push = [&](Token::Kind kind, QString text, int start, int end) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.pos = start;
        t.end = end;
        t.line = line;
        out.push_back(std::move(t));
    };
    while (i < n) {
        QChar c = sql[i];
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The scan stops on the newline without consuming it, so the next pass counts the
            // line.
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            // An unclosed block comment silently runs to the end of the text.
            int stop = close < 0 ? n : close + 2;
            line += int(QStringView(sql).mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        const int start = i;
        // q'[...]', nq'[...]', N'...'
        if ((c == u'q' || c == u'Q' || c == u'n' || c == u'N') && i + 1 < n) {
            int j = i;
            // For an nq' prefix, j moves past the n so the q-quote check below sees the q.
            if ((sql[j] == u'n' || sql[j] == u'N') && j + 1 < n && (sql[j + 1] == u'q' || sql[j + 1] == u'Q'))
                ++j;
            if ((sql[j] == u'q' || sql[j] == u'Q') && j + 2 < n && sql[j + 1] == u'\'') {
                QChar open = sql[j + 2];
                QChar close = closingOf(open);
                int k = j + 3;
                // The scan stops at the closing delimiter followed by a quote, so q'[it's]' yields
                // it's, with the inner quote kept.
                while (k + 1 < n && !(sql[k] == close && sql[k + 1] == u'\''))
                    ++k;
                if (k + 1 >= n)
                    unterminated(start);
                QString value = sql.mid(j + 3, k - (j + 3));
                line += int(value.count(u'\n'));
                i = k + 2;
                push(Token::String, value, start, i);
                continue;
            }
            // N'...' falls through as a plain string with i past the N, while start still covers
            // the prefix.
            if ((c == u'n' || c == u'N') && sql[i + 1] == u'\'') {
                ++i;
                c = sql[i];
            }
        }
        if (c == u'\'') {
            // Copied a run at a time into a value of the right size: a large
            // literal is held once, not grown character by character.
            QString value;
            int k = i + 1;
            int run = k;
            for (;;) {
                const int quote = int(sql.indexOf(u'\'', k));
                if (quote < 0)
                    unterminated(start);
                line += int(QStringView(sql).mid(k, quote - k).count(u'\n'));
                // A doubled quote is an escaped quote, so the search continues after it: 'it''s'
                // ends at the final quote and gives it's.
                if (quote + 1 < n && sql[quote + 1] == u'\'') {
                    k = quote + 2;
                    continue;
                }
                k = quote;
                break;
            }
            // The replace runs only when a doubled quote exists, so plain literals are a single
            // copy.
            if (QStringView(sql).mid(run, k - run).contains(QLatin1String("''")))
                value = sql.mid(run, k - run).replace(QLatin1String("''"), QLatin1String("'"));
            else
                value = sql.mid(run, k - run);
            i = k + 1;
            push(Token::String, value, start, i);
            continue;
        }
        if (c == u'"') {
            int close = int(sql.indexOf(u'"', i + 1));
            if (close < 0)
                throw DbError(1740, QStringLiteral("ORA-01740: missing double quote in identifier"), start);
            i = close + 1;
            push(Token::Quoted, sql.mid(start + 1, close - start - 1), start, i);
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            int k = i;
            while (k < n && sql[k].isDigit())
                ++k;
            // A dot followed by another dot is left alone, so 1..5 becomes the number 1, the ".."
            // operator and 5.
            if (k < n && sql[k] == u'.' && !(k + 1 < n && sql[k + 1] == u'.')) {
                ++k;
                while (k < n && sql[k].isDigit())
                    ++k;
            }
            if (k < n && (sql[k] == u'e' || sql[k] == u'E')) {
                int m = k + 1;
                if (m < n && (sql[m] == u'+' || sql[m] == u'-'))
                    ++m;
                // The exponent is taken only when digits follow, so in 1e the E is left to be read
                // as a separate word.
                if (m < n && sql[m].isDigit()) {
                    k = m;
                    while (k < n && sql[k].isDigit())
                        ++k;
                }
            }
            i = k;
            push(Token::Number, sql.mid(start, k - start), start, k);
            continue;
        }
        if (isWordStart(c)) {
            int k = i + 1;
            while (k < n && isWordPart(sql[k]))
                ++k;
            i = k;
            // Word text is upper-cased to match Oracle's unquoted identifiers, while pos and end
            // still point into the original text.
            push(Token::Word, sql.mid(start, k - start).toUpper(), start, k);
            continue;
        }
        // Two-character operators are tried first so that "<=" is not split into "<" and "=".
        static const char *const twoChar[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", ".."};
        bool matched = false;
        if (i + 1 < n) {
            for (const char *op : twoChar) {
                if (sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1])) {
                    i += 2;
                    push(Token::Op, QString::fromLatin1(op), start, i);
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        ++i;
        // Any other character, including "(", ")", "," and ".", becomes a one-character operator.
        push(Token::Op, QString(c), start, i);
    }
    Token end;
    end.kind = Token::End;
    // The End token has zero width at the end of the text.
    end.pos = end.end = n;
    end.line = line;
    out.push_back(end);
    return out;
}

QString sourceBetween(const QString &sql, const Token &first, const Token &last)
{
    // Returns an empty string when last ends at or before the start of first.
    if (last.end <= first.pos)
        return {};
    return sql.mid(first.pos, last.end - first.pos);
}

QVector<int> matchParentheses(const QVector<Token> &tokens)
{
    // For each parenthesis, match holds the index of its partner; every other token stays -1.
    QVector<int> match(tokens.size(), -1);
    QVector<int> open;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isOp("(")) {
            open.push_back(i);
        } else if (tokens[i].isOp(")")) {
            if (open.isEmpty())
                throw DbError(933, QStringLiteral("ORA-00933: SQL command not properly ended"), tokens[i].pos);
            const int o = open.takeLast();
            match[o] = i;
            match[i] = o;
        }
    }
    if (!open.isEmpty())
        throw DbError(907, QStringLiteral("ORA-00907: missing right parenthesis"), missingCloseAt(tokens, open.last()));
    return match;
}

bool isUnaryMinus(const QVector<Token> &tokens, int k)
{
    return k >= 0 && k < tokens.size() && tokens[k].isOp("-") && isSign(tokens, k);
}

bool isSign(const QVector<Token> &tokens, int k)
{
    if (k < 0 || k >= tokens.size() || !(tokens[k].isOp("-") || tokens[k].isOp("+")))
        return false;
    if (k == 0)
        return true;
    const Token &before = tokens[k - 1];
    // After any operator except ")" the sign is unary, as in a * -1, whereas in (a) - 1 it is
    // binary.
    if (before.kind == Token::Op)
        return before.text != QLatin1String(")");
    // After a number, string or quoted name the sign is binary.
    if (before.kind != Token::Word)
        return false;
    static const char *const kWords[] = {"SELECT",  "WHERE",  "AND",     "OR",     "NOT",    "THEN", "ELSE",
                                         "WHEN",    "VALUES", "SET",     "BY",     "RETURN", "IN",   "LIKE",
                                         "BETWEEN", "IS",     "DEFAULT", "HAVING", "ON",     "CASE", "ESCAPE"};
    for (const char *w : kWords)
        if (before.is(w))
            return true;
    return false;
}

int invalidIdentifierPosition(const QString &sql, const QString &errorText)
{
    // For ORA-00904: "T"."COL": invalid identifier, group 1 captures the quoted qualifier chain
    // "T". and group 2 captures COL.
    static const QRegularExpression named(QStringLiteral("^ORA-00904: ((?:\"[^\"]*\"\\.)*)\"([^\"]*)\""));
    const QRegularExpressionMatch m = named.match(errorText);
    if (!m.hasMatch())
        return -1;
    QStringList qualifiers = m.captured(1).split(u'.', Qt::SkipEmptyParts);
    for (QString &q : qualifiers)
        q = q.mid(1, q.size() - 2);
    const QString name = m.captured(2);
    QVector<Token> tokens;
    try {
        tokens = tokenize(sql);
    } catch (const DbError &) {
        // Text that cannot be tokenized gives -1 instead of an error.
        return -1;
    }
    auto same = [](const Token &t, const QString &text) {
        // Quoted tokens must match exactly, while words match ignoring case.
        return t.isName() &&
               (t.text == text || (t.kind == Token::Word && t.text.compare(text, Qt::CaseInsensitive) == 0));
    };
    for (int i = 0; i < tokens.size(); ++i) {
        if (!same(tokens[i], name))
            continue;
        // A qualified name points at its first part.
        int first = i;
        int q = int(qualifiers.size()) - 1;
        // Walks backward over "qualifier ." pairs starting from the last qualifier, so for T.COL
        // the result is T's position. A partial match keeps the search going.
        while (q >= 0 && first >= 2 && tokens[first - 1].isOp(".") && same(tokens[first - 2], qualifiers[q])) {
            first -= 2;
            --q;
        }
        if (q < 0)
            return tokens[first].pos;
    }
    return -1;
}

void rethrowShifted(const DbError &e, int offset)
{
    // Adds offset to a known position and leaves an unknown (negative) one as -1.
    throw DbError(e.number(), e.text(), e.position() < 0 ? -1 : e.position() + offset);
}

void rethrowAt(const DbError &e, int position)
{
    throw DbError(e.number(), e.text(), position);
}

} // namespace veld::engine
