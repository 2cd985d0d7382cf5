/*
 * Works out from a statement's opening words which stored unit or view it creates or compiles,
 * builds the ALL_ERRORS query for it and formats the rows as a warning. CompileErrorReport ties
 * these steps together after a statement has run. It acts only when the current database reports
 * warning 24344. It then parses the statement into a CompiledUnit, reads the error rows through a
 * dynaset and formats them. A statement it cannot parse, or a DbError while reading, leaves only
 * the server's own warning text.
 */
#include "startup/CompileErrors.h"

namespace veld
{
namespace
{

// The leading words and names of a statement: comments skipped, a quoted
// name kept with its quotes, "." as a word of its own; stops at "(" or ";".
QStringList leadingWords(const QString &sql, int count)
{
    QStringList out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n && out.size() < count) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A -- comment runs to the line break, and the break is then skipped as white space on
            // the next turn.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            // An unclosed quoted name runs to the end of the text and is kept without a closing
            // quote.
            const qsizetype stop = end < 0 ? n : end + 1;
            out << sql.mid(i, stop - i);
            i = stop;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j] == u'#'))
                ++j;
            out << sql.mid(i, j - i);
            i = j;
        } else if (c == u'.') {
            out << QStringLiteral(".");
            ++i;
        } else {
            // Any other character, such as "(" or ";", ends the words, so a parameter list or a
            // unit body is never read.
            break;
        }
    }
    return out;
}

bool is(const QStringList &w, qsizetype i, const char *word)
{
    // An index past the words is simply false, so callers can probe ahead without bounds checks.
    return i < w.size() && w[i].compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// A typed name part: quoted exactly, else upper-cased.
QString namePart(const QString &word)
{
    // `"Emp"` gives Emp, an unclosed `"ab` gives ab, and a lone quote gives an empty part.
    if (word.startsWith(u'"'))
        return word.mid(1, word.size() - (word.endsWith(u'"') && word.size() > 1 ? 2 : 1));
    return word.toUpper();
}

} // namespace

std::optional<CompiledUnit> CompiledUnitOf(const QString &statement, const QString &loginUser)
{
    // Twelve words cover the longest prefix read below: CREATE OR REPLACE EDITIONABLE NO FORCE
    // EDITIONABLE PACKAGE BODY owner . name.
    const QStringList w = leadingWords(statement, 12);
    qsizetype i = 0;
    const bool create = is(w, 0, "CREATE");
    const bool alter = is(w, 0, "ALTER");
    if (!create && !alter)
        return std::nullopt;
    ++i;
    if (create) {
        if (is(w, i, "OR") && is(w, i + 1, "REPLACE"))
            i += 2;
        // Editionability is checked both before and after FORCE, so either order of the two is
        // accepted.
        if (is(w, i, "EDITIONABLE") || is(w, i, "NONEDITIONABLE") || is(w, i, "EDITIONING"))
            ++i;
        if (is(w, i, "FORCE"))
            ++i;
        else if (is(w, i, "NO") && is(w, i + 1, "FORCE"))
            i += 2;
        if (is(w, i, "EDITIONABLE") || is(w, i, "NONEDITIONABLE") || is(w, i, "EDITIONING"))
            ++i;
    }
    QString type;
    for (const char *kind : {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE", "VIEW"})
        if (is(w, i, kind))
            type = QString::fromLatin1(kind);
    if (type.isEmpty())
        return std::nullopt;
    ++i;
    if ((type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) && is(w, i, "BODY")) {
        type += QStringLiteral(" BODY");
        ++i;
    }
    // A statement with no name after the type, or with a name that starts with ".", is no unit.
    if (i >= w.size() || w[i] == QLatin1String("."))
        return std::nullopt;
    CompiledUnit unit;
    // "SCOTT . P" gives owner SCOTT and name P; without a dot the login user is the owner, so
    // "create procedure p" run by SCOTT also gives SCOTT.P.
    if (is(w, i + 1, ".") && i + 2 < w.size()) {
        unit.object = {namePart(w[i]), namePart(w[i + 2])};
        i += 3;
    } else {
        unit.object = {loginUser, namePart(w[i])};
        ++i;
    }
    unit.types << type;
    if (alter) {
        // ALTER counts only when COMPILE follows the name directly, so ALTER VIEW V COMPILE gives
        // VIEW, while ALTER TABLE or ALTER VIEW V ADD gives nothing.
        if (!is(w, i, "COMPILE"))
            return std::nullopt;
        // ALTER PACKAGE ... COMPILE [PACKAGE] compiles the body as well.
        if (type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) {
            // COMPILE BODY narrows the list to the body alone, and COMPILE SPECIFICATION keeps the
            // specification alone.
            if (is(w, i + 1, "BODY"))
                unit.types = QStringList{type + QStringLiteral(" BODY")};
            else if (!is(w, i + 1, "SPECIFICATION"))
                unit.types << type + QStringLiteral(" BODY");
        }
    }
    return unit;
}

QString CompileErrorsStatement(const CompiledUnit &unit)
{
    QStringList types;
    for (const QString &t : unit.types)
        types << QuoteLiteral(t);
    // Sorting by TYPE then SEQUENCE lists a specification's errors before its body's errors, each
    // group in the server's order.
    return QStringLiteral("SELECT TYPE, LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = %1 AND NAME = %2 AND "
                          "TYPE IN (%3) ORDER BY TYPE, SEQUENCE")
        .arg(QuoteLiteral(unit.object.owner), QuoteLiteral(unit.object.name), types.join(QStringLiteral(", ")));
}

QString CompileWarningText(const CompiledUnit &unit, const std::vector<CompileError> &errors)
{
    const QString crlf = QStringLiteral("\r\n");
    QString out = QStringLiteral("警告: コンパイル・エラーがあります。(%1 %2)")
                      .arg(unit.types.value(0), unit.object.displayText());
    if (errors.empty())
        return out;
    out += crlf + QStringLiteral("LINE/COL ERROR");
    for (const CompileError &e : errors) {
        QString at = QStringLiteral("%1/%2").arg(e.line).arg(e.position);
        // The type prefixes each position only when more than one type was searched, as in
        // "PACKAGE BODY 3/5".
        if (unit.types.size() > 1)
            at = e.type + u' ' + at;
        // The position is padded to eight characters, so "3/5" gets five blanks before the
        // separating blank and the error text.
        out += crlf + at.leftJustified(8) + u' ' + e.text;
    }
    return out;
}

QString CompileErrorReport(AppState &state, const QString &statement)
{
    Database *db = state.db.database.get();
    // With no database, or with any other warning, there is nothing to report.
    if (!db || db->LastServerWarning() != kCompiledWithErrors)
        return {};
    const QString warning = QStringLiteral("警告: ") + db->LastServerWarningText();
    const std::optional<CompiledUnit> unit = CompiledUnitOf(statement, state.connection.LoginUser);
    if (!unit)
        return warning;
    std::vector<CompileError> errors;
    try {
        std::unique_ptr<Dynaset> rows = db->DbCreateDynaset(CompileErrorsStatement(*unit), 0);
        FieldCollection &f = rows->Fields();
        // Fields are read by position, in the column order of the SELECT.
        for (; !rows->Eof(); rows->MoveNext())
            errors.push_back({f.Item(0).value().toText(), int(f.Item(1).value().toInteger()),
                              int(f.Item(2).value().toInteger()), f.Item(3).value().toText()});
    } catch (const DbError &) {
        // The failed lookup's error is cleared, so it is not left as the last error of a statement
        // that succeeded.
        db->LastServerErrReset();
        return warning;
    }
    return CompileWarningText(*unit, errors);
}

} // namespace veld
