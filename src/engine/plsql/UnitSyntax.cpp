/*
 * Checks the block structure of a PL/SQL unit's source and reports mismatches as PLS-00103 errors
 * with a line and column. Scanner turns the text into tokens: comments and q-quoted literals leave
 * nothing, and other string literals and quoted names leave only their opening quote, so keywords
 * are only recognised in code. checkUnitSyntax then walks the tokens once. It keeps a parenthesis
 * depth and a stack of open blocks, packages, IF, LOOP and CASE frames, each of which an END must
 * close in order. After the unit's last END it allows only a name, a semicolon and a closing
 * slash, and it stops at the first structural error.
 */
#include "engine/plsql/UnitSyntax.h"

#include <optional>

namespace veld::engine
{
namespace
{

// One token with the line and column, both counted from 1, where it starts; `word` is true only
// for a run that begins with a letter, so a number or a name starting with a digit or underscore
// is never taken as a keyword.
struct Word {
    QString text; // upper-cased for words; the symbol itself otherwise
    bool word = false;
    int line = 1;
    int column = 1;
};

// Walks the text once, keeping the index and its line and column in step; it holds a reference to
// the text, which must outlive it.
class Scanner
{
public:
    explicit Scanner(const QString &text) : m_s(text) {}

    // The tokens up to the end, or up to an unclosed literal or comment
    // (reported as the error).
    std::vector<Word> scan(std::optional<UnitError> *error)
    {
        std::vector<Word> out;
        const qsizetype n = m_s.size();
        while (m_i < n) {
            const QChar c = m_s[m_i];
            if (c.isSpace()) {
                advance();
                continue;
            }
            // A -- comment runs up to the newline, which the next pass skips as space.
            if (c == u'-' && peek(1) == u'-') {
                while (m_i < n && m_s[m_i] != u'\n')
                    advance();
                continue;
            }
            Word w;
            w.line = m_line;
            w.column = m_column;
            if (c == u'/' && peek(1) == u'*') {
                advance(2);
                while (m_i < n && !(m_s[m_i] == u'*' && peek(1) == u'/'))
                    advance();
                if (m_i >= n) {
                    *error = endOfFile(w, QStringLiteral("*/"));
                    return out;
                }
                advance(2);
                continue;
            }
            // Requiring m_i + 2 < n ensures a delimiter character exists for quoteLiteral to read;
            // q-literals are skipped and push no token.
            if ((c == u'q' || c == u'Q') && peek(1) == u'\'' && m_i + 2 < n) {
                if (!quoteLiteral(w, error))
                    return out;
                continue;
            }
            // The N is stepped over so that quoteLiteral starts at the q.
            if ((c == u'n' || c == u'N') && (peek(1) == u'q' || peek(1) == u'Q') && peek(2) == u'\'') {
                advance();
                if (!quoteLiteral(w, error))
                    return out;
                continue;
            }
            if (c == u'\'') {
                advance();
                for (;;) {
                    if (m_i >= n) {
                        *error = endOfFile(w, QStringLiteral("'"));
                        return out;
                    }
                    // A doubled quote is an escaped quote inside the literal, not its end.
                    if (m_s[m_i] == u'\'' && peek(1) == u'\'') {
                        advance(2);
                    } else if (m_s[m_i] == u'\'') {
                        advance();
                        break;
                    } else {
                        advance();
                    }
                }
                // The contents are dropped and only a ' token stands for the literal, so words
                // inside strings never count as keywords.
                w.text = QStringLiteral("'");
                out.push_back(w);
                continue;
            }
            if (c == u'"') {
                advance();
                while (m_i < n && m_s[m_i] != u'"')
                    advance();
                if (m_i >= n) {
                    *error = endOfFile(w, QStringLiteral("\""));
                    return out;
                }
                advance();
                w.text = QStringLiteral("\"");
                out.push_back(w);
                continue;
            }
            // After the first character, $ and # also continue a name, so V$X or A#1 is one token.
            if (c.isLetterOrNumber() || c == u'_') {
                const qsizetype start = m_i;
                while (m_i < n &&
                       (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_' || m_s[m_i] == u'$' || m_s[m_i] == u'#'))
                    advance();
                w.text = m_s.mid(start, m_i - start).toUpper();
                w.word = c.isLetter();
                out.push_back(w);
                continue;
            }
            // Any other character, including each half of a two-character operator such as :=, is
            // its own token.
            w.text = QString(c);
            advance();
            out.push_back(w);
        }
        return out;
    }

    // Meant for use after scan, when the position is the end of the text; it serves as the `next`
    // of the last token and as the place of errors reported at the end.
    Word end() const
    {
        Word w;
        w.line = m_line;
        w.column = m_column;
        w.text = QStringLiteral("end-of-file");
        return w;
    }

private:
    QChar peek(int ahead) const { return m_i + ahead < m_s.size() ? m_s[m_i + ahead] : QChar(); }
    // Stops at the end of the text, so advance(2) near the end moves less; a newline starts column
    // 1 of the next line, while any other character, a tab too, adds one column.
    void advance(int count = 1)
    {
        for (int k = 0; k < count && m_i < m_s.size(); ++k) {
            if (m_s[m_i] == u'\n') {
                ++m_line;
                m_column = 1;
            } else {
                ++m_column;
            }
            ++m_i;
        }
    }
    // q'[...]': the closing delimiter pairs with the opening one.
    bool quoteLiteral(const Word &at, std::optional<UnitError> *error)
    {
        // Skips q and the quote; only [ ( { < have a different closing delimiter, any other
        // character closes itself.
        advance(2);
        const QChar open = m_s[m_i];
        QChar close = open;
        if (open == u'[')
            close = u']';
        else if (open == u'(')
            close = u')';
        else if (open == u'{')
            close = u'}';
        else if (open == u'<')
            close = u'>';
        advance();
        while (m_i < m_s.size() && !(m_s[m_i] == close && peek(1) == u'\''))
            advance();
        if (m_i >= m_s.size()) {
            *error = endOfFile(at, QStringLiteral("'"));
            return false;
        }
        advance(2);
        return true;
    }
    // The position reported is the scanner's current one, at the end of the text, not where the
    // unclosed construct began.
    UnitError endOfFile(const Word &, const QString &expecting) const
    {
        return UnitError{m_line, m_column, 103,
                         QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the "
                                        "following: %1")
                             .arg(expecting)};
    }

    const QString &m_s;
    qsizetype m_i = 0;
    int m_line = 1;
    int m_column = 1;
};

// IF and LOOP frames need their keyword after END; a CASE takes END CASE or a bare END; a block or
// package must not have one.
enum class Open { Block, Package, If, Loop, Case };

struct Frame {
    Open kind;
    bool begun = false; // a block past its BEGIN
};

UnitError encountered(const Word &w, const QString &expecting)
{
    return UnitError{w.line, w.column, 103,
                     QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one of the following: %2")
                         .arg(w.text, expecting)};
}

} // namespace

// Returns at most one structural error, then the unclosed-literal error if the scan hit one; an
// empty vector means the structure matched.
std::vector<UnitError> checkUnitSyntax(const QString &type, const QString &unitText)
{
    Scanner scanner(unitText);
    std::optional<UnitError> literalError;
    const std::vector<Word> words = scanner.scan(&literalError);
    std::vector<UnitError> errors;
    // Every exit goes through here so that a literal error is appended after any structural one.
    const auto finish = [&]() {
        if (literalError)
            errors.push_back(*literalError);
        return errors;
    };
    // An object type's declaration (CREATE TYPE) and a compound trigger have no block of
    // this shape to match.
    bool blocks = type != QLatin1String("TYPE");
    // COMPOUND TRIGGER anywhere in the tokens turns the block checks off, leaving only the surplus
    // ) check and literal errors.
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].text == QLatin1String("COMPOUND") && words[i + 1].text == QLatin1String("TRIGGER"))
            blocks = false;
    const bool packaged =
        type == QLatin1String("PACKAGE") || type == QLatin1String("PACKAGE BODY") || type == QLatin1String("TYPE BODY");

    std::vector<Frame> stack;
    // Tokens inside parentheses are skipped by the block checks, so a CASE ... END inside ( ) is
    // never matched.
    int depth = 0;
    bool header = false;      // a subprogram's heading, before its IS or AS
    bool unitOpen = false;    // a package's (or type body's) IS or AS seen
    bool closed = false;      // the unit's own END seen
    bool nameAfterEnd = true; // after the unit's END: the name may still come
    const Word eof = scanner.end();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Word &w = words[i];
        const Word &next = i + 1 < words.size() ? words[i + 1] : eof;
        if (w.text == QLatin1String("(")) {
            ++depth;
            continue;
        }
        if (w.text == QLatin1String(")")) {
            // A ) with no matching ( is reported at once, expecting ;, even when the block checks
            // are off.
            if (--depth < 0) {
                errors.push_back(encountered(w, QStringLiteral(";")));
                return finish();
            }
            continue;
        }
        if (!blocks || depth > 0)
            continue;
        // After the unit's END only one name, then ; and an optional final / may follow: END pk; /
        // ends cleanly, while END pk; x reports X expecting end-of-file.
        if (closed) {
            // A / as the very last token ends the walk here, and the final check then asks for the
            // ; that should precede it, as in END /.
            if (w.text == QLatin1String("/") && i + 1 == words.size())
                break;
            if (w.text == QLatin1String(";")) {
                if (i + 1 < words.size() && !(words[i + 1].text == QLatin1String("/") && i + 2 == words.size())) {
                    errors.push_back(encountered(words[i + 1], QStringLiteral("end-of-file")));
                    return finish();
                }
                break;
            }
            if (w.word && nameAfterEnd) {
                nameAfterEnd = false;
                continue;
            }
            errors.push_back(encountered(w, QStringLiteral(";")));
            return finish();
        }
        // A ; before IS or AS means the PROCEDURE or FUNCTION heading was only a declaration, so
        // no block opens for it.
        if (w.text == QLatin1String(";"))
            header = false; // a subprogram declared, not defined
        if (!w.word)
            continue;
        const QString &t = w.text;
        if (t == QLatin1String("PROCEDURE") || t == QLatin1String("FUNCTION")) {
            header = true;
        } else if ((t == QLatin1String("IS") || t == QLatin1String("AS")) && packaged && !unitOpen) {
            unitOpen = true;
            stack.push_back({Open::Package});
        } else if ((t == QLatin1String("IS") || t == QLatin1String("AS")) && header) {
            header = false;
            // A unit written in another language (AS LANGUAGE ..., AS EXTERNAL ...) has no body.
            if (next.text != QLatin1String("LANGUAGE") && next.text != QLatin1String("EXTERNAL"))
                stack.push_back({Open::Block});
        } else if (t == QLatin1String("DECLARE")) {
            stack.push_back({Open::Block});
        } else if (t == QLatin1String("BEGIN")) {
            // BEGIN completes a block opened by IS, AS or DECLARE; on a package frame it turns the
            // package into its initialisation block; otherwise it starts a nested anonymous block
            // already past BEGIN.
            if (!stack.empty() && stack.back().kind == Open::Block && !stack.back().begun)
                stack.back().begun = true;
            else if (!stack.empty() && stack.back().kind == Open::Package)
                stack.back() = {Open::Block, true}; // the package's initialisation part
            else
                stack.push_back({Open::Block, true});
        } else if (t == QLatin1String("IF")) {
            stack.push_back({Open::If});
        } else if (t == QLatin1String("LOOP")) {
            stack.push_back({Open::Loop});
        } else if (t == QLatin1String("CASE")) {
            stack.push_back({Open::Case});
        } else if (t == QLatin1String("END")) {
            // An END with nothing open reports END expecting end-of-file.
            if (stack.empty()) {
                errors.push_back(encountered(w, QStringLiteral("end-of-file")));
                return finish();
            }
            // For IF x THEN ... END IF the top frame is If and next is IF; END LOOP in its place
            // reports LOOP expecting if.
            const Frame top = stack.back();
            const QString &n = next.text;
            const bool endIf = n == QLatin1String("IF"), endLoop = n == QLatin1String("LOOP"),
                       endCase = n == QLatin1String("CASE");
            switch (top.kind) {
            case Open::If:
                if (!endIf) {
                    errors.push_back(encountered(next, QStringLiteral("if")));
                    return finish();
                }
                break;
            case Open::Loop:
                if (!endLoop) {
                    errors.push_back(encountered(next, QStringLiteral("loop")));
                    return finish();
                }
                break;
            case Open::Case:
                if (endIf || endLoop) {
                    errors.push_back(encountered(next, QStringLiteral("case")));
                    return finish();
                }
                break;
            case Open::Block:
                // An END on a block still waiting for its BEGIN reports END expecting begin.
                if (!top.begun) {
                    errors.push_back(encountered(w, QStringLiteral("begin")));
                    return finish();
                }
                [[fallthrough]];
            case Open::Package:
                if (endIf || endLoop || endCase) {
                    errors.push_back(encountered(next, QStringLiteral(";")));
                    return finish();
                }
                break;
            }
            stack.pop_back();
            // The IF, LOOP or CASE after END is consumed with its frame so it does not open a new
            // one; emptying the stack otherwise marks the unit closed.
            if (endIf || endLoop || endCase)
                ++i;
            else if (stack.empty())
                closed = true;
        }
    }
    // Skipped after a literal error, which already explains the early stop: then reports an open
    // parenthesis, else an open frame, else a closed unit whose last token is neither ; nor ;
    // followed by /.
    if (blocks && !literalError) {
        if (depth > 0)
            errors.push_back(encountered(eof, QStringLiteral(")")));
        else if (!stack.empty())
            errors.push_back(encountered(eof, QStringLiteral("end")));
        else if (closed && (words.empty() || words.back().text != QLatin1String(";")) &&
                 !(words.size() >= 2 && words.back().text == QLatin1String("/") &&
                   words[words.size() - 2].text == QLatin1String(";")))
            errors.push_back(encountered(eof, QStringLiteral(";")));
    }
    return finish();
}

} // namespace veld::engine
