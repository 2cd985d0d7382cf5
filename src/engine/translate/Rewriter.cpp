/*
 * Translates an Oracle query's token stream into SQLite SQL text, one token at a time, appending
 * to the string m_out. The constructor refuses over-long operator chains and pairs the
 * parentheses; query() then checks the statement's shape and hands the tokens to
 * translateSelectBody, whose loop calls emitToken, which dispatches by token kind and keyword to
 * the emit* methods. A stack of Level records, one per open parenthesis, holds the clause being
 * read, the tables in scope, the select items' types and names, and ORDER BY state. A closing
 * parenthesis pops its level and may rewrite that subquery's text. Wrappers open by inserting text
 * at recorded output offsets and close through per-token maps that closeWrappers reads.
 */
#include "engine/translate/Rewriter.h"

#include "engine/catalog/DictionaryColumns.h"
#include "startup/ObjectNames.h"
#include "engine/session/Engine.h"
#include "engine/translate/IntervalOperators.h"
#include "engine/translate/LegacySyntax.h"
#include "engine/translate/NumberOperators.h"
#include "engine/translate/QueryRules.h"
#include "engine/translate/RewriterSupport.h"
#include "startup/DatabaseSession.h"
#include "util/NumberText.h"

#include <QRandomGenerator>

namespace veld::engine
{
namespace
{

// Words that end a table reference or can never be a table alias.
const QSet<QString> &clauseWords()
{
    // Built once, on the first call. rejectLongChains uses the set to end an operator chain. The
    // alias tests in tableReference, prescanFrom and emitCloseParenthesis use it to refuse a word
    // as an alias, so adding a word here also stops it from ever being read as a table alias.
    static const QSet<QString> s = {
        QStringLiteral("WHERE"),    QStringLiteral("JOIN"),      QStringLiteral("INNER"),   QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),    QStringLiteral("FULL"),      QStringLiteral("CROSS"),   QStringLiteral("NATURAL"),
        QStringLiteral("ON"),       QStringLiteral("USING"),     QStringLiteral("GROUP"),   QStringLiteral("ORDER"),
        QStringLiteral("HAVING"),   QStringLiteral("UNION"),     QStringLiteral("MINUS"),   QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"),   QStringLiteral("CONNECT"),   QStringLiteral("START"),   QStringLiteral("SET"),
        QStringLiteral("VALUES"),   QStringLiteral("FETCH"),     QStringLiteral("OFFSET"),  QStringLiteral("FOR"),
        QStringLiteral("WITH"),     QStringLiteral("SELECT"),    QStringLiteral("OUTER"),   QStringLiteral("PARTITION"),
        QStringLiteral("LIMIT"),    QStringLiteral("RETURNING"), QStringLiteral("MODEL"),   QStringLiteral("PIVOT"),
        QStringLiteral("UNPIVOT"),  QStringLiteral("WINDOW"),    QStringLiteral("AND"),     QStringLiteral("OR"),
        QStringLiteral("THEN"),     QStringLiteral("ELSE"),      QStringLiteral("END"),     QStringLiteral("WHEN"),
        QStringLiteral("FROM"),     QStringLiteral("AS"),        QStringLiteral("IS"),      QStringLiteral("IN"),
        QStringLiteral("NOT"),      QStringLiteral("LIKE"),      QStringLiteral("BETWEEN"), QStringLiteral("NULL"),
        QStringLiteral("DISTINCT"), QStringLiteral("UNIQUE"),    QStringLiteral("ALL"),     QStringLiteral("ASC"),
        QStringLiteral("DESC"),     QStringLiteral("NULLS"),     QStringLiteral("CASE"),    QStringLiteral("BY"),
        QStringLiteral("ESCAPE"),   QStringLiteral("EXISTS"),    QStringLiteral("ANY"),     QStringLiteral("SOME"),
        QStringLiteral("PRIOR"),    QStringLiteral("INTO"),      QStringLiteral("OVER"),    QStringLiteral("WITHIN"),
        QStringLiteral("KEEP"),     QStringLiteral("MERGE"),
    };
    return s;
}

// Functions SQLite provides with Oracle's meaning; every other Oracle function
// goes to the function library under ora_<name>.
const QHash<QString, QString> &nativeFunctions()
{
    // Keys are the Oracle names as the tokens carry them; values are what is written in their
    // place. SUM and AVG go to veld_ functions rather than SQLite's own. functionName looks here
    // only after its MIN/MAX and GREATEST/LEAST cases, so MIN and MAX land here only when
    // extremeKind finds no special kind.
    static const QHash<QString, QString> m = {
        {QStringLiteral("COUNT"), QStringLiteral("count")},
        {QStringLiteral("SUM"), QStringLiteral("veld_sum")},
        {QStringLiteral("AVG"), QStringLiteral("veld_avg")},
        {QStringLiteral("MIN"), QStringLiteral("min")},
        {QStringLiteral("MAX"), QStringLiteral("max")},
        {QStringLiteral("COALESCE"), QStringLiteral("coalesce")},
        {QStringLiteral("NULLIF"), QStringLiteral("nullif")},
        {QStringLiteral("NVL"), QStringLiteral("ifnull")},
        {QStringLiteral("CAST"), QStringLiteral("CAST")},
        {QStringLiteral("ROW_NUMBER"), QStringLiteral("row_number")},
        {QStringLiteral("RANK"), QStringLiteral("rank")},
        {QStringLiteral("DENSE_RANK"), QStringLiteral("dense_rank")},
        {QStringLiteral("LAG"), QStringLiteral("lag")},
        {QStringLiteral("CHR"), QStringLiteral("char")},
        {QStringLiteral("LEAD"), QStringLiteral("lead")},
        {QStringLiteral("FIRST_VALUE"), QStringLiteral("first_value")},
        {QStringLiteral("LAST_VALUE"), QStringLiteral("last_value")},
        {QStringLiteral("NTH_VALUE"), QStringLiteral("nth_value")},
        {QStringLiteral("NTILE"), QStringLiteral("ntile")},
        {QStringLiteral("CUME_DIST"), QStringLiteral("cume_dist")},
        {QStringLiteral("PERCENT_RANK"), QStringLiteral("percent_rank")},
    };
    return m;
}

// Oracle's trigonometric functions, which SQLite computes alike where it has them.
const QSet<QString> &mathFunctions()
{
    // functionName writes these under their lower-case name, and only when the engine reports that
    // a function of that name exists.
    static const QSet<QString> s = {QStringLiteral("SIN"),   QStringLiteral("COS"),  QStringLiteral("TAN"),
                                    QStringLiteral("ASIN"),  QStringLiteral("ACOS"), QStringLiteral("ATAN"),
                                    QStringLiteral("ATAN2"), QStringLiteral("SINH"), QStringLiteral("COSH"),
                                    QStringLiteral("TANH")};
    return s;
}

// The functions of the library (registered as ora_<name>) that statements
// call by their Oracle names; every other ora_ function is a helper that only
// the translation writes.
const QSet<QString> &oracleLibrary()
{
    // A name found here is still written as ora_<lower-case name> only if the engine has that
    // function. A name missing from this set cannot reach an ora_ function by being written in a
    // statement.
    static const QSet<QString> s = {
        QStringLiteral("ABS"),
        QStringLiteral("ADD_MONTHS"),
        QStringLiteral("ASCII"),
        QStringLiteral("BITAND"),
        QStringLiteral("CEIL"),
        QStringLiteral("CONCAT"),
        QStringLiteral("DECODE"),
        QStringLiteral("EXP"),
        QStringLiteral("FLOOR"),
        QStringLiteral("GREATEST"),
        QStringLiteral("HEXTORAW"),
        QStringLiteral("INITCAP"),
        QStringLiteral("INSTR"),
        QStringLiteral("INSTRB"),
        QStringLiteral("LAST_DAY"),
        QStringLiteral("LEAST"),
        QStringLiteral("LENGTH"),
        QStringLiteral("LENGTHB"),
        QStringLiteral("LN"),
        QStringLiteral("LOG"),
        QStringLiteral("LOWER"),
        QStringLiteral("LPAD"),
        QStringLiteral("LTRIM"),
        QStringLiteral("MEDIAN"),
        QStringLiteral("MOD"),
        QStringLiteral("MONTHS_BETWEEN"),
        QStringLiteral("NEXT_DAY"),
        QStringLiteral("NUMTODSINTERVAL"),
        QStringLiteral("NUMTOYMINTERVAL"),
        QStringLiteral("NVL2"),
        QStringLiteral("POWER"),
        QStringLiteral("REGEXP_COUNT"),
        QStringLiteral("REGEXP_INSTR"),
        QStringLiteral("REGEXP_LIKE"),
        QStringLiteral("REGEXP_REPLACE"),
        QStringLiteral("REGEXP_SUBSTR"),
        QStringLiteral("REMAINDER"),
        QStringLiteral("REPLACE"),
        QStringLiteral("ROUND"),
        QStringLiteral("RPAD"),
        QStringLiteral("RTRIM"),
        QStringLiteral("SIGN"),
        QStringLiteral("SQRT"),
        QStringLiteral("STDDEV"),
        QStringLiteral("STDDEV_POP"),
        QStringLiteral("STDDEV_SAMP"),
        QStringLiteral("SUBSTR"),
        QStringLiteral("SUBSTRB"),
        QStringLiteral("TO_CHAR"),
        QStringLiteral("TO_CLOB"),
        QStringLiteral("TO_DATE"),
        QStringLiteral("TO_NUMBER"),
        QStringLiteral("TO_TIMESTAMP"),
        QStringLiteral("TO_YMINTERVAL"),
        QStringLiteral("TRANSLATE"),
        QStringLiteral("TRUNC"),
        QStringLiteral("UPPER"),
        QStringLiteral("VARIANCE"),
        QStringLiteral("VAR_POP"),
        QStringLiteral("VAR_SAMP"),
    };
    return s;
}

QString quoteText(const QString &text)
{
    return QuoteLiteral(text);
}

// A number literal as SQLite should read it: numbers a double cannot hold
// exactly (more than 15 significant digits, beyond a 64-bit integer) become
// their exact decimal text, the form in which such values are stored.
// A literal beyond NUMBER's range is refused (ORA-01426 at `position`); one
// below it reads as 0.
QString exactNumberLiteral(const QString &literal, int position)
{
    // Worked cases: "0.000" parses as zero and becomes "0". "12345" has at most 15 characters and
    // is returned as written. "12345678901234567" (17 digits) fits a 64-bit integer and stays as
    // written. "1.2345678901234567" has 17 significant digits, so it becomes quoted exact text.
    // Text that numtext::parse refuses is returned unchanged.
    numtext::Decimal d;
    const bool number = numtext::parse(literal, d);
    if (number && d.overflow)
        throw DbError(1426, QStringLiteral("ORA-01426: numeric overflow"), position);
    if (number && d.isZero())
        return QStringLiteral("0");
    // At 15 characters or fewer a literal cannot carry more than 15 significant digits, so parsing
    // it further would change nothing.
    if (literal.size() <= 15)
        return literal;
    bool integer = false;
    // toLongLong fails on text beyond the 64-bit range, so a literal such as 24 digits of integer
    // falls through to the significant-digit test.
    literal.toLongLong(&integer);
    if (integer || !number || d.significantDigits() <= 15)
        return literal;
    return quoteText(numtext::format(d));
}

// SQLite nests a chain of operators as deep as it is long and refuses one
// deeper than 1000, which the translation's wrappers of the operands deepen
// further; such a chain is refused before any work is done on it, in one pass.
void rejectLongChains(const QVector<Token> &tokens)
{
    // One counter per open parenthesis. A binary operator increments the counter of the innermost
    // level. Any other operator, such as "=" or ",", and any clause word reset it to 0, because
    // they end the chain. Names and literals leave it unchanged.
    constexpr int kMaxOperators = 500;
    constexpr int kMaxNesting = 100;
    QVector<int> chain{0}; // operators in the chain being read, per parenthesis level
    for (const Token &t : tokens) {
        if (t.kind == Token::Op) {
            if (t.text == QLatin1String("(")) {
                chain.push_back(0);
                // chain starts with one entry, so the 100th parenthesis still open at the same
                // time makes its size 101 and is refused.
                if (chain.size() > kMaxNesting)
                    throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support expressions "
                                                      "nested more than %1 levels deep")
                                           .arg(kMaxNesting));
            } else if (t.text == QLatin1String(")")) {
                // A ")" with no "(" open is ignored, so the base counter is never popped.
                if (chain.size() > 1)
                    chain.pop_back();
            } else if (t.text == QLatin1String("||") || t.text == QLatin1String("+") || t.text == QLatin1String("-") ||
                       t.text == QLatin1String("*") || t.text == QLatin1String("/")) {
                // The 501st operator of one unbroken chain throws. A unary minus counts as well,
                // since only the token text is compared.
                if (++chain.last() > kMaxOperators)
                    throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support expressions "
                                                      "of more than %1 operators")
                                           .arg(kMaxOperators));
            } else {
                chain.last() = 0;
            }
        } else if (t.kind == Token::Word && clauseWords().contains(t.text)) {
            chain.last() = 0;
        }
    }
}

} // namespace

const QString &internalRaiseName()
{
    // The suffix is a fresh random 64-bit value per process, written as 16 zero-padded hexadecimal
    // digits and upper-cased. Only text built by code that asks for this name during the same run
    // can carry it, and functionName maps it to veld_raise_if.
    static const QString name = QStringLiteral("VELD_RAISE_IF_%1")
                                    .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                                    .toUpper();
    return name;
}

const QSet<QString> &rewriterClauseWords()
{
    return clauseWords();
}

QString rewriterQuote(const QString &text)
{
    return quoteText(text);
}

// Inside a definer's code the definer's name and rights govern the access checks; otherwise the
// session user's do.
Rewriter::Rewriter(Engine &engine, const QString &sql, const QVector<Token> &tokens, const QString &schema)
    : m_engine(engine), m_sql(sql), m_t(tokens), m_schema(schema),
      m_accessUser(engine.definer().isEmpty() ? engine.user() : engine.definer()),
      m_rights(engine.definer().isEmpty() ? Rights::Session : Rights::Definer)
{
    // Runs before any other work, so an overlong chain is refused before parentheses are paired.
    rejectLongChains(m_t);
    const int n = int(m_t.size());
    m_match = matchParentheses(m_t);
    // Each token's output offset and generation start at -1 and are set when emitToken writes that
    // token.
    m_outPos.fill(-1, n);
    m_outGen.fill(-1, n);
    // Runs once over the whole token range before any token is emitted. emitToken and
    // closeWrappers then open and close the || operands through openConcatOperands and
    // closeConcatOperands.
    concatWraps(0, n);
}

void Rewriter::invalidIdentifier(const QString &name, int position) const
{
    throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name), position);
}

// `first` is the index of the qualifier, or equals k for an unqualified name. The check refuses
// only a name whose case differs from a real column's. Example: a table created with the quoted
// column "Amount" and a reference whose text is AMOUNT make scan see a case-insensitive match but
// no exact one, so ORA-00904 is thrown. A name matching no column at all is not refused here.
void Rewriter::checkColumnCase(int first, int k)
{
    if (first > 0) {
        // An alias after its expression or after AS names nothing.
        const Token &before = m_t[first - 1];
        // SELECT, WHERE and SET also stand in clauseWords, so any clause word before the name
        // marks it as a column, not an alias.
        if (before.is("AS") || before.isOp(")") || before.kind == Token::String || before.kind == Token::Number ||
            before.kind == Token::Quoted ||
            (before.kind == Token::Word && !clauseWords().contains(before.text) && !before.is("SELECT") &&
             !before.is("WHERE") && !before.is("SET")))
            return;
    }
    const QString qualifier = first < k ? m_t[first].text : QString();
    const QString &name = m_t[k].text;
    // Runs before the case check, so a read of the target table is noted even when the check
    // returns early.
    noteTargetRead(qualifier, name);
    bool folded = false;
    auto scan = [&](qint64 id) {
        for (const ColumnInfo &c : m_engine.columnsOf(id)) {
            if (c.name == name)
                return true;
            // The flag collects across every table scanned, including tables whose scan finds no
            // exact match.
            folded = folded || c.name.compare(name, Qt::CaseInsensitive) == 0;
        }
        return false;
    };
    // Every level is searched, outermost first, with plain catalog tables only. An exact match in
    // any of them makes the name valid.
    for (const Level &level : m_levels)
        for (const TableRef &ref : level.tables)
            if (ref.id && ref.dictionary.isEmpty() && (qualifier.isEmpty() || ref.alias == qualifier) && scan(ref.id))
                return;
    // m_exprTable is set only by expression(); it supplies the columns when the text has no FROM
    // clause.
    if (m_exprTable && scan(m_exprTable))
        return;
    if (folded)
        invalidIdentifier(name, m_t[first].pos);
}

void Rewriter::noteTargetRead(const QString &qualifier, const QString &name)
{
    // Once a read of the target has been seen the answer cannot change, so later names are
    // skipped.
    if (!m_target || m_readsTarget)
        return;
    // Levels are searched innermost first. The first table (matching the qualifier) that can hold
    // the name decides; a read counts only when that table is the target itself at the outermost
    // level.
    for (int l = int(m_levels.size()) - 1; l >= 0; --l) {
        for (const TableRef &ref : m_levels[l].tables) {
            if (!qualifier.isEmpty() && ref.alias != qualifier)
                continue;
            bool holds = false;
            if (!ref.dictionary.isEmpty()) {
                holds = !dictionaryColumnType(ref.dictionary, name).isEmpty();
            } else if (!ref.id) {
                // Such a reference holds any name, so it stops the search, and a name it shadows
                // is not taken as a read of the target.
                holds = true; // a subquery or WITH name: its columns are not known here
            } else {
                for (const ColumnInfo &c : m_engine.columnsOf(ref.id))
                    holds = holds || c.name == name;
            }
            if (holds) {
                m_readsTarget = l == 0 && ref.id == m_target;
                return;
            }
        }
    }
}

// Does nothing unless noteTargetRead found a read of the target. Otherwise the owner and name come
// from the catalog, and the check runs with the user and rights fixed in the constructor.
void Rewriter::checkTargetReads(qint64 table, int position)
{
    if (!m_readsTarget)
        return;
    ObjectRef target;
    target.id = table;
    target.owner = m_engine.objectOwner(table);
    target.name = m_engine.objectText("SELECT name FROM veld_objects WHERE object_id = ?", table);
    target.type = QStringLiteral("TABLE");
    // READ is not enough here: it lets a user query, not read through a change.
    m_engine.access().checkObject(m_accessUser, target, QStringLiteral("SELECT"), QStringLiteral("SELECT ANY TABLE"),
                                  position, m_rights);
}

QString Rewriter::nameAt(int i) const
{
    return m_t[i].text;
}

// Returns the declared length of a CHAR or NCHAR column, 0 for a column of any other type or not
// found, so that emitString pads only CHAR comparisons. The lambda returns -1 for a table lacking
// the column, which keeps the search going.
int Rewriter::charLength(const QString &qualifier, const QString &column)
{
    auto length = [&](qint64 id) {
        for (const ColumnInfo &c : m_engine.columnsOf(id))
            if (c.name == column)
                return (c.dataType == QLatin1String("CHAR") || c.dataType == QLatin1String("NCHAR")) ? c.charLength : 0;
        return -1;
    };
    // Innermost level first, so a column of a nested query's table shadows an outer one of the
    // same name. Dictionary views are skipped.
    for (int l = int(m_levels.size()) - 1; l >= 0; --l) {
        for (const TableRef &ref : m_levels[l].tables) {
            if ((!qualifier.isEmpty() && ref.alias != qualifier) || !ref.dictionary.isEmpty())
                continue;
            int n = length(ref.id);
            if (n >= 0)
                return n;
        }
    }
    // The expression table's -1 for "no such column" is clamped to 0.
    return m_exprTable ? qMax(0, length(m_exprTable)) : 0;
}

// The declared type of a column as text, or an empty string when no table in scope has it. Derived
// tables answer from their typed column lists, dictionary views from their own column types, and
// catalog tables from the engine.
QString Rewriter::columnType(const QString &qualifier, const QString &column)
{
    for (int l = int(m_levels.size()) - 1; l >= 0; --l) {
        for (const TableRef &ref : m_levels[l].tables) {
            if (!qualifier.isEmpty() && ref.alias != qualifier)
                continue;
            if (ref.derived) {
                // An interval column of a subquery is reported as INTERVAL DAY TO SECOND; every
                // other kind reports its own dataType().
                for (const auto &[name, type] : ref.columns)
                    if (name == column)
                        return type.kind == ExprType::Interval ? QStringLiteral("INTERVAL DAY TO SECOND")
                                                               : type.dataType();
                continue;
            }
            if (!ref.dictionary.isEmpty()) {
                QString type = dictionaryColumnType(ref.dictionary, column);
                if (!type.isEmpty())
                    return type;
                continue;
            }
            for (const ColumnInfo &c : m_engine.columnsOf(ref.id))
                if (c.name == column)
                    return c.dataType;
        }
    }
    if (m_exprTable) {
        for (const ColumnInfo &c : m_engine.columnsOf(m_exprTable))
            if (c.name == column)
                return c.dataType;
    }
    return {};
}

// Scans from `from` to the first "," outside any nested parentheses, or to `close`. Example: in
// f(a, g(b, c)), starting after "(" it stops at the comma after a, because the jump through g's
// parentheses skips their comma. qMin keeps the result at most `close`.
int Rewriter::argumentEnd(int from, int close) const
{
    int k = from;
    while (k < close && !m_t[k].isOp(","))
        k = m_t[k].isOp("(") ? m_match[k] + 1 : k + 1;
    return qMin(k, close);
}

QString Rewriter::extremeKind(int open, int close)
{
    // The optional DISTINCT, ALL or UNIQUE before the argument is not part of the value that is
    // typed.
    int from = open + 1;
    if (from < close && (m_t[from].is("DISTINCT") || m_t[from].is("ALL") || m_t[from].is("UNIQUE")))
        ++from;
    // An empty argument list types as the default ExprType, which is neither year-month nor
    // number, so the result is empty.
    const ExprType type = from < close ? typeOf(from, close) : ExprType();
    if (type.kind == ExprType::YearMonth)
        return QStringLiteral("ym");
    if (type.kind != ExprType::Number)
        return {};
    // A column of at most 15 digits never holds the exact text form, and
    // SQLite's own MIN and MAX can still read it from an index.
    const bool column = close == from + 1 || (close == from + 3 && m_t[from + 1].isOp("."));
    if (column && m_t[close - 1].isName()) {
        const int precision = numberPrecision(close == from + 1 ? QString() : m_t[from].text, m_t[close - 1].text);
        // Precision 0 or -1 (unknown, or not a NUMBER) still goes to the exact "num" functions.
        if (precision >= 1 && precision <= 15)
            return {};
    }
    return QStringLiteral("num");
}

QString Rewriter::functionName(int i)
{
    const QString &name = m_t[i].text;
    const int open = i + 1;
    const int close = m_match[open];
    // Example: MAX(amount) where amount is NUMBER(20) becomes veld_num_max. Followed by OVER it
    // becomes veld_num_max_over. With NUMBER(10) the kind is empty and the name falls through to
    // nativeFunctions and SQLite's max.
    if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
        const QString kind = extremeKind(open, close);
        const bool window = close + 1 < int(m_t.size()) && m_t[close + 1].is("OVER");
        if (!kind.isEmpty())
            return QStringLiteral("veld_%1_%2%3")
                .arg(kind, name.toLower(), window ? QStringLiteral("_over") : QString());
    }
    // Intervals are held as text: GREATEST and LEAST of them compare spans.
    if ((name == QLatin1String("GREATEST") || name == QLatin1String("LEAST")) && open + 1 < close &&
        typeOf(open + 1, argumentEnd(open + 1, close)).kind == ExprType::YearMonth)
        return name == QLatin1String("GREATEST") ? QStringLiteral("ora_ym_greatest") : QStringLiteral("ora_ym_least");
    auto native = nativeFunctions().constFind(name);
    if (native != nativeFunctions().constEnd())
        return *native;
    // These three are tested before the library lookup below, so a DATE-typed first argument
    // reaches the date variants and never the general ora_ functions.
    if (name == QLatin1String("TO_CHAR") || name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")) {
        if (typeOf(open + 1, argumentEnd(open + 1, close)).isDateLike()) {
            if (name == QLatin1String("TO_CHAR"))
                return QStringLiteral("ora_to_char_date");
            return name == QLatin1String("TRUNC") ? QStringLiteral("ora_trunc_date") : QStringLiteral("ora_round_date");
        }
    }
    // Refused by prefix, before the stored-function lookup, so a stored function whose name starts
    // with JSON_ gets this error as well.
    if (name.startsWith(QLatin1String("JSON_")))
        throw DbError(900,
                      QStringLiteral("ORA-00900: the embedded engine does not support JSON functions (%1)").arg(name));
    if (name == internalRaiseName())
        return QStringLiteral("veld_raise_if");
    // Only Oracle's functions are callable by name: the library's helpers
    // (ora_num_add, ...) and SQLite's own functions are not.
    const QString library = QStringLiteral("ora_") + name.toLower();
    if (oracleLibrary().contains(name) && m_engine.hasFunction(library))
        return library;
    if (mathFunctions().contains(name) && m_engine.hasFunction(name.toLower()))
        return name.toLower();
    // A stored function: the engine keeps its source but does not run it.
    ObjectRef ref = m_engine.resolve(QString(), name, m_schema);
    // Reports the stored object's line as the token's line and always column 1.
    if (ref.valid() && (ref.type == QLatin1String("FUNCTION") || ref.type == QLatin1String("PROCEDURE") ||
                        ref.type == QLatin1String("PACKAGE")))
        throw DbError(6550, QStringLiteral("ORA-06550: line %1, column %2: the embedded engine does not run "
                                           "PL/SQL (%3.%4)")
                                .arg(m_t[i].line)
                                .arg(1)
                                .arg(ref.owner, ref.name));
    // invalidIdentifier always throws, so no value is returned past this point.
    invalidIdentifier(name, m_t[i].pos);
}

// Reads one table reference starting at i: [owner.]name, an optional alias with or without AS,
// then writes its storage form and the alias to m_out, adds a TableRef to the current level, and
// leaves i after the alias. Example: "hr.emp e" sets owner HR, name EMP, alias E and moves i past
// e.
void Rewriter::tableReference(int &i, int to)
{
    Level &level = m_levels.last();
    QString owner;
    QString name = m_t[i].text;
    int last = i;
    if (i + 2 < to && m_t[i + 1].isOp(".") && m_t[i + 2].isName()) {
        owner = name;
        name = m_t[i + 2].text;
        last = i + 2;
    }
    // A parenthesis or "@" right after the name means a table function or a remote link, neither
    // of which is run.
    if (last + 1 < to && m_t[last + 1].isOp("("))
        throw DbError(
            900,
            QStringLiteral("ORA-00900: the embedded engine does not support table functions (%1)").arg(m_t[last].text));
    if (last + 1 < to && m_t[last + 1].isOp("@"))
        throw DbError(2019, QStringLiteral("ORA-02019: connection description for remote database not found"));
    QString alias = name;
    int next = last + 1;
    if (next + 1 < to && m_t[next].is("SAMPLE") && (m_t[next + 1].isOp("(") || m_t[next + 1].is("BLOCK")))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support SAMPLE"));
    // AS is taken only when a name follows; a bare AS stays put and, being a clause word, is not
    // taken as the alias.
    if (next < to && m_t[next].is("AS") && next + 1 < to && m_t[next + 1].isName())
        ++next;
    if (next < to && m_t[next].isName() && !(m_t[next].kind == Token::Word && clauseWords().contains(m_t[next].text))) {
        alias = m_t[next].text;
        last = next;
    }
    TableRef ref;
    ref.alias = alias;
    QString emitted;
    // Only an unqualified name can be a WITH query, and only one declared before this token.
    const NamedQuery *named = owner.isEmpty() ? namedQuery(name, i) : nullptr;
    if (named) {
        emitted = named->storage;
        ref.derived = true;
        ref.columns = named->columns;
    } else {
        ObjectRef obj = m_engine.resolve(owner, name, m_schema);
        if (!obj.valid())
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"), m_t[i].pos);
        // Synonyms and other resolved types skip this check here and end in ORA-00942 below.
        if (obj.builtin || obj.type == QLatin1String("TABLE") || obj.type == QLatin1String("VIEW"))
            m_engine.access().check(m_accessUser, obj, Access::Select, m_t[i].pos, m_rights);
        if (obj.builtin) {
            ref.dictionary = obj.name;
            // Dictionary views are read from the temp schema under their own name.
            emitted = QStringLiteral("temp.\"") + obj.name + u'"';
            m_engine.noteResolved(obj.name);
        } else if (obj.type == QLatin1String("TABLE")) {
            ref.id = obj.id;
            emitted = tableStorageName(obj.id);
            m_engine.noteResolved(QStringLiteral("t%1").arg(obj.id));
        } else if (obj.type == QLatin1String("VIEW")) {
            ref.id = obj.id;
            // Each nested view translation adds one to m_depth; past 20 the chain is treated as
            // circular.
            if (m_depth > 20)
                throw DbError(1731, QStringLiteral("ORA-01731: circular view definition encountered"));
            if (m_engine.objectText("SELECT status FROM veld_objects WHERE object_id = ?", obj.id) ==
                QLatin1String("INVALID"))
                throw DbError(4063, QStringLiteral("ORA-04063: view \"%1.%2\" has errors").arg(obj.owner, obj.name),
                              m_t[i].pos);
            QString viewOwner;
            // The stored query text goes through the same legacy-syntax rewrite, tokenizing and
            // translating steps as a statement. The inner Rewriter checks access as the view's
            // owner with definer rights, so a user needs rights on the view only, not on the
            // tables under it.
            QString text = rewriteLegacySyntax(m_engine, m_engine.viewQuery(obj.id, &viewOwner));
            QVector<Token> tokens = tokenize(text);
            Rewriter inner(m_engine, text, tokens, viewOwner);
            inner.m_depth = m_depth + 1;
            inner.m_accessUser = viewOwner;
            inner.m_rights = Rights::Definer;
            QString body;
            try {
                body = inner.query(nullptr);
            } catch (const DbError &e) {
                // An error inside the view's query is reported at the position of the view's name
                // in this statement.
                rethrowAt(e, m_t[i].pos);
            }
            QStringList names;
            for (const ColumnInfo &c : m_engine.columnsOf(obj.id))
                names << u'"' + c.name + u'"';
            // Wrapping the body in a WITH whose column list is the view's catalog columns names
            // the result columns after the view, whatever the query's own items are called.
            emitted = QStringLiteral("(WITH \"v$\"(%1) AS (%2) SELECT * FROM \"v$\")").arg(names.join(u','), body);
        } else {
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"), m_t[i].pos);
        }
    }
    // The alias is always written quoted, so the name that matches a column qualifier is exactly
    // the token text.
    m_out += u' ' + emitted + QStringLiteral(" AS \"") + alias + u'"';
    level.tables.push_back(ref);
    level.expectTable = false;
    i = last + 1;
}

// Records the FROM clause's tables in the current level before the select list is translated.
// Names that do not resolve are skipped silently; tableReference reports them when the FROM clause
// itself is reached, and it adds each table a second time.
void Rewriter::prescanFrom(int select, int to)
{
    // The select list is translated before its FROM clause; the tables are
    // looked up first so that column types (DATE) are known in the list.
    int depth = 0;
    int k = select + 1;
    for (; k < to; ++k) {
        if (m_t[k].isOp("("))
            ++depth;
        else if (m_t[k].isOp(")")) {
            // The enclosing ")" came before any FROM, so the query has none and nothing is listed.
            if (--depth < 0)
                return;
        } else if (depth == 0 && m_t[k].is("FROM"))
            break;
    }
    bool expect = true;
    for (++k; k < to; ++k) {
        const Token &t = m_t[k];
        if (t.isOp("(")) {
            const int open = k;
            k = m_match[k];
            // Only a parenthesis in table position that starts with SELECT or WITH is a derived
            // table. Any other parenthesized group, such as a USING list, is stepped over whole.
            if (expect && open + 1 < k && (m_t[open + 1].is("SELECT") || m_t[open + 1].is("WITH"))) {
                TableRef ref;
                ref.derived = true;
                ref.columns = derivedColumns(open);
                if (k + 1 < to && m_t[k + 1].isName() &&
                    !(m_t[k + 1].kind == Token::Word && clauseWords().contains(m_t[k + 1].text)))
                    ref.alias = m_t[++k].text;
                m_levels.last().tables.push_back(ref); // derivedColumns grows m_levels
            }
            expect = false;
            continue;
        }
        // A ")" or a clause that follows FROM ends the table list.
        if (t.isOp(")") || (t.kind == Token::Word &&
                            (t.is("WHERE") || t.is("GROUP") || t.is("ORDER") || t.is("HAVING") || t.is("UNION") ||
                             t.is("MINUS") || t.is("INTERSECT") || t.is("CONNECT") || t.is("START"))))
            return;
        if (t.isOp(",") || t.is("JOIN")) {
            expect = true;
            continue;
        }
        if (t.is("ON") || t.is("USING")) {
            expect = false;
            continue;
        }
        // Outside table position (after ON, after an alias), and for clause words, tokens are
        // passed over.
        if (!expect || !t.isName() || (t.kind == Token::Word && clauseWords().contains(t.text)))
            continue;
        QString owner;
        QString name = t.text;
        int last = k;
        if (k + 2 < to && m_t[k + 1].isOp(".") && m_t[k + 2].isName()) {
            owner = name;
            name = m_t[k + 2].text;
            last = k + 2;
        }
        QString alias = name;
        int next = last + 1;
        if (next < to && m_t[next].is("AS"))
            ++next;
        if (next < to && m_t[next].isName() &&
            !(m_t[next].kind == Token::Word && clauseWords().contains(m_t[next].text))) {
            alias = m_t[next].text;
            last = next;
        }
        expect = false;
        k = last;
        const NamedQuery *named = owner.isEmpty() ? namedQuery(name, k) : nullptr;
        if (named) {
            TableRef ref;
            ref.alias = alias;
            ref.derived = true;
            ref.columns = named->columns;
            m_levels.last().tables.push_back(ref);
            continue;
        }
        ObjectRef obj;
        try {
            obj = m_engine.resolve(owner, name, m_schema);
        } catch (const DbError &) {
            continue;
        }
        if (!obj.valid())
            continue;
        TableRef ref;
        ref.alias = alias;
        if (obj.builtin)
            ref.dictionary = obj.name;
        else
            ref.id = obj.id;
        m_levels.last().tables.push_back(ref); // derivedColumns grows m_levels
    }
}

// Closes the select item that began at the level's itemStart, up to `end`. It records the item's
// type, its alias and, for the outer select only, the heading name that the result's shape
// reports. Clearing itemStart first makes a second call for the same item do nothing.
void Rewriter::finishSelectItem(int end)
{
    int s = m_levels.last().itemStart;
    m_levels.last().itemStart = -1;
    if (s < 0)
        return;
    if (s < end && (m_t[s].is("DISTINCT") || m_t[s].is("UNIQUE") || m_t[s].is("ALL")))
        ++s;
    if (s >= end)
        return;
    const int count = end - s;
    const Token &last = m_t[end - 1];
    // A plain column (a, t.a) or a star keeps its own name.
    bool simple = true;
    // Tokens at even offsets must be names or "*", tokens at odd offsets ".": a, t.a, *, t.* are
    // simple.
    for (int k = s; k < end; ++k) {
        bool even = (k - s) % 2 == 0;
        if (even ? !(m_t[k].isName() || m_t[k].isOp("*")) : !m_t[k].isOp("."))
            simple = false;
    }
    const bool star = simple && last.isOp("*");
    // itemExpressionEnd is asked only for other items; where it ends before `end`, the last token
    // is the item's alias.
    const int expressionEnd = simple ? end : itemExpressionEnd(s, end);
    // Typing may look into subqueries, which adds levels for a while.
    const ExprType type = star ? ExprType() : typeOf(s, expressionEnd);
    Level &level = m_levels.last();
    level.itemTypes << type;
    level.itemAliases << (expressionEnd < end ? last.text : QString());
    level.star = level.star || star;
    // Only the outer select of a query with a shape to fill needs headings; every other level
    // records an empty name, so the name list stays as long as the type list.
    if (!level.topSelect || !m_shape) {
        level.itemNames << QString();
        return;
    }
    // Pseudo-columns translated into function calls are headed by their own name.
    static const QSet<QString> pseudoColumns = {QStringLiteral("SYSDATE"),        QStringLiteral("SYSTIMESTAMP"),
                                                QStringLiteral("CURRENT_DATE"),   QStringLiteral("CURRENT_TIMESTAMP"),
                                                QStringLiteral("LOCALTIMESTAMP"), QStringLiteral("USER"),
                                                QStringLiteral("ROWNUM")};
    QString name;
    if (simple) {
        name = last.text;
        // seq.NEXTVAL is headed NEXTVAL, as a column would be.
        if ((count >= 3 && (last.is("NEXTVAL") || last.is("CURRVAL"))) ||
            (count == 1 && last.kind == Token::Word && pseudoColumns.contains(last.text)))
            m_out += QStringLiteral(" AS \"") + last.text + u'"';
    } else if (expressionEnd < end) {
        name = last.text;
    } else {
        // Headed by its text as Oracle heads it: upper case, no blanks
        // outside the literals.
        for (int k = s; k < end; ++k) {
            const Token &t = m_t[k];
            if (t.kind == Token::Word)
                name += t.text;
            else
                name += m_sql.mid(t.pos, t.end - t.pos);
        }
        name.replace(u'"', QString());
        m_out += QStringLiteral(" AS \"") + name + u'"';
    }
    level.itemNames << name;
}

// Merges one branch of a set query into the level's result columns. The first branch fixes the
// count, types and names. Each later branch must match the count (ORA-01789) and each column's
// type family (ORA-01790) unless a star is involved on either side. Example: SELECT 1 ... UNION
// SELECT 'a' ... is refused when the two types report different non-negative families.
void Rewriter::finishSetBranch(Level &level)
{
    // A level that read no select list has nothing to merge.
    if (level.itemTypes.isEmpty())
        return;
    if (level.setTypes.isEmpty() && level.setNames.isEmpty()) {
        level.setTypes = level.itemTypes;
        level.setNames = level.itemNames;
        level.setStar = level.star;
    } else if (!level.star && !level.setStar) {
        if (level.itemTypes.size() != level.setTypes.size())
            throw DbError(1789, QStringLiteral("ORA-01789: query block has incorrect number of result columns"));
        for (int k = 0; k < level.itemTypes.size(); ++k) {
            const ExprType &branch = level.itemTypes[k];
            ExprType &column = level.setTypes[k];
            // A negative family on either side means that side's type is not known, and the pair
            // is not compared.
            if (branch.family() >= 0 && column.family() >= 0 && branch.family() != column.family())
                throw DbError(
                    1790, QStringLiteral("ORA-01790: expression must have same datatype as corresponding expression"));
            // A column still untyped after the earlier branches takes the first known type of a
            // later one.
            if (!column.known() && branch.known())
                column = branch;
        }
    }
    // The per-branch lists are cleared, so the next branch starts counting its items from zero.
    level.itemTypes.clear();
    level.itemNames.clear();
    level.itemAliases.clear();
    level.star = false;
}

// i is the ROWNUM token and i + 3 the token after "ROWNUM <= n". The backward scan must reach
// WHERE at the same depth without passing OR, a clause word listed in `before`, or an unmatched
// "(". The forward scan must reach the end, a closing ")" or a word in `after` before any OR.
// Example: WHERE a = 1 AND ROWNUM <= 10 ORDER BY a gives true. WHERE ROWNUM <= 10 OR b = 2 gives
// false. WHERE (ROWNUM <= 10) gives false, because the "(" is met before WHERE.
bool Rewriter::rownumLimits(int i, int to) const
{
    // "ROWNUM <= n" limits the rows of its query only when it is one of the
    // conditions of the WHERE clause joined by AND.
    static const QSet<QString> before = {QStringLiteral("ON"),   QStringLiteral("HAVING"),  QStringLiteral("SELECT"),
                                         QStringLiteral("FROM"), QStringLiteral("WHEN"),    QStringLiteral("THEN"),
                                         QStringLiteral("ELSE"), QStringLiteral("CONNECT"), QStringLiteral("START")};
    static const QSet<QString> after = {QStringLiteral("GROUP"),  QStringLiteral("ORDER"),     QStringLiteral("HAVING"),
                                        QStringLiteral("UNION"),  QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),
                                        QStringLiteral("EXCEPT"), QStringLiteral("CONNECT"),   QStringLiteral("START"),
                                        QStringLiteral("FETCH"),  QStringLiteral("FOR")};
    int depth = 0;
    for (int k = i - 1; k >= 0; --k) {
        const Token &t = m_t[k];
        if (t.isOp(")"))
            ++depth;
        else if (t.isOp("(") && depth-- == 0)
            return false;
        else if (depth == 0 && t.is("WHERE"))
            break;
        else if (depth == 0 && (t.is("OR") || (t.kind == Token::Word && before.contains(t.text))))
            return false;
    }
    depth = 0;
    for (int k = i + 3; k < to; ++k) {
        const Token &t = m_t[k];
        if (t.isOp("("))
            ++depth;
        else if (t.isOp(")") && depth-- == 0)
            return true;
        else if (depth == 0 && t.is("OR"))
            return false;
        else if (depth == 0 && t.kind == Token::Word && after.contains(t.text))
            return true;
    }
    return true;
}

QString Rewriter::limitClause(const Level &level)
{
    if (level.limit.isEmpty() && level.offset.isEmpty())
        return QString();
    // SQLite needs a LIMIT before OFFSET; -1 stands for no limit, so an offset of 5 alone gives "
    // LIMIT -1 OFFSET 5".
    QString clause = QStringLiteral(" LIMIT ") + (level.limit.isEmpty() ? QStringLiteral("-1") : level.limit);
    if (!level.offset.isEmpty())
        clause += QStringLiteral(" OFFSET ") + level.offset;
    return clause;
}

// Called at the end of each ORDER BY term. An explicit NULLS in the term leaves it as written; the
// flags are then cleared for the next term.
void Rewriter::finishOrderTerm(Level &level)
{
    // Oracle sorts NULL after every value, so first when descending; SQLite
    // the other way round.
    if (level.orderBy && !level.orderNulls)
        m_out += level.orderDesc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    level.orderDesc = level.orderNulls = false;
}

// For each token from first to last, the closings are written in a fixed order. First come the
// parentheses counted in m_diffClose by emitDateDifference and emitDivision, then the || operands,
// then any text queued in m_after, such as the ")" of an ORDER BY key, and last the counts in
// m_argumentClose. Tokens with nothing queued add nothing.
void Rewriter::closeWrappers(int first, int last)
{
    for (int k = first; k <= last; ++k) {
        // Operators inside the || operands that end here, the operands, then
        // what encloses them (a comparison's conversion, its ") < 0").
        for (int c = m_diffClose.value(k); c > 0; --c)
            m_out += u')';
        closeConcatOperands(k);
        m_out += m_after.value(k);
        for (int c = m_argumentClose.value(k); c > 0; --c)
            m_out += u')';
    }
}

void Rewriter::emitToken(int &i, int to)
{
    const Token &t = m_t[i];
    // m_before text queued for this token is written ahead of it, before its offset is taken, so
    // that text does not count as part of the token.
    m_out += m_before.value(i);
    m_outPos[i] = int(m_out.size());
    // m_gen changes each time m_out is swapped for a fresh buffer (emitRange, translateSelectBody,
    // expression), so the generation tells which buffer the recorded offset refers to.
    m_outGen[i] = m_gen;
    openConcatOperands(i);
    switch (t.kind) {
    case Token::Op: emitOperator(i, to); return;
    case Token::String: emitString(i); return;
    case Token::Number: emitNumber(i); return;
    default: break;
    }
    if (t.kind == Token::Quoted) {
        if (m_shape)
            m_shape->quotedNames.insert(t.text);
        const Level &level = m_levels.last();
        // A quoted name where a table is expected is a table reference, just like a plain word.
        if (level.clause == Level::From && level.expectTable) {
            tableReference(i, to);
            return;
        }
    }
    // The WITH names found by emitWith are written in their storage form where they are declared.
    if (t.isName() && m_cteDefinitions.contains(i)) {
        emitCteName(i, to);
        return;
    }
    if (t.kind == Token::Word) {
        emitWord(i, to);
        return;
    }
    if (t.kind == Token::Quoted && i + 1 < to && m_t[i + 1].isOp("(")) {
        // A function named in quotes is still one of Oracle's, by its exact name.
        m_out += u' ' + functionName(i);
        closeWrappers(i, i);
        ++i;
        return;
    }
    if (t.kind == Token::Quoted) {
        // The qualifier of q."col" is two tokens back; otherwise the quoted token is its own first
        // token.
        checkColumnCase(i >= 2 && m_t[i - 1].isOp(".") && m_t[i - 2].isName() ? i - 2 : i, i);
        // A quoted name (an alias, a subquery's column) keeps its quotes.
        m_out += QStringLiteral(" \"") + QString(t.text).replace(u'"', QLatin1String("\"\"")) + u'"';
    } else {
        m_out += u' ' + t.text;
    }
    closeWrappers(i, i);
    ++i;
}

// Handles operators. Parentheses and commas change the level stack or the clause state. The
// specialised emitters are tried in a fixed order, and the first that returns true has written the
// operator and advanced i. Any other operator is copied, with != and ^= written as <>.
void Rewriter::emitOperator(int &i, int to)
{
    const Token &t = m_t[i];
    if (t.text == QLatin1String("(")) {
        emitOpenParenthesis(i, to);
        return;
    }
    if (t.text == QLatin1String(")")) {
        emitCloseParenthesis(i, to);
        return;
    }
    if (t.text == QLatin1String(",")) {
        emitComma(i);
        return;
    }
    // A ":" directly followed, with no blank, by a number or word is a bind variable (:1, :name).
    // Both tokens are consumed and written as one.
    if (t.text == QLatin1String(":") && i + 1 < to && m_t[i + 1].pos == t.end &&
        (m_t[i + 1].kind == Token::Number || m_t[i + 1].kind == Token::Word)) {
        m_out += QStringLiteral(" :") + m_t[i + 1].text;
        closeWrappers(i, i + 1);
        i += 2;
        return;
    }
    if (t.text == QLatin1String("-") && emitDateDifference(i, to))
        return;
    if (t.text == QLatin1String("/") && emitDivision(i, to))
        return;
    // Exact arithmetic and ordering of two NUMBER operands first; the
    // conversions between text, numbers and dates for the rest.
    if (emitNumberOperator(i, to) || emitComparison(i, to) || emitArithmetic(i, to))
        return;
    if (t.text == QLatin1String("!=") || t.text == QLatin1String("^="))
        m_out += QStringLiteral(" <>");
    else
        m_out += u' ' + t.text;
    closeWrappers(i, i);
    ++i;
}

// Pushes the level for the group being opened. Its output offset is kept when the group is a
// quantified comparison's subquery or a scalar subquery, so emitCloseParenthesis can wrap the
// whole parenthesized text later.
void Rewriter::emitOpenParenthesis(int &i, int to)
{
    if (i + 2 < to && m_t[i + 1].isOp("+") && m_t[i + 2].isOp(")"))
        throw DbError(30563, QStringLiteral("ORA-30563: outer join operator (+) is not allowed here"));
    Level &level = m_levels.last();
    // A parenthesis where a table is expected opens a derived table; only then may an alias follow
    // the matching ")".
    const bool tableSubquery = level.clause == Level::From && level.expectTable;
    if (tableSubquery)
        level.expectTable = false;
    const int start = int(m_out.size());
    m_out += QStringLiteral(" (");
    m_levels.push_back(Level());
    m_levels.last().aliasAllowed = tableSubquery;
    // m_quantifiedPending is set before the "(" is reached; the pending comparison moves into the
    // new level so that its own ")" can wrap the subquery.
    if (m_quantifiedPending) {
        Level &sub = m_levels.last();
        sub.quantifiedStart = start;
        sub.quantifiedLeft = m_quantifiedLeft;
        sub.quantifiedAll = m_quantifiedAll;
        m_quantifiedPending = false;
    } else if (!tableSubquery && scalarSubquery(i)) {
        m_levels.last().scalarStart = start;
    }
    ++i;
}

// Decides whether the "(" at i opens a single-column subquery used as a value. It must start with
// SELECT, have no top-level comma before its FROM, and sit after a comparison or arithmetic
// operator, a listed word, a select-list comma, or inside a function's arguments or VALUES.
// Example: WHERE x = (SELECT MAX(a) FROM t) is scalar. IN (SELECT a FROM t) is not, since IN is
// not among the listed words.
bool Rewriter::scalarSubquery(int i) const
{
    if (i == 0 || i + 1 >= int(m_t.size()) || !m_t[i + 1].is("SELECT"))
        return false;
    // One column: no "," before the query's FROM.
    for (int k = i + 2; k < m_match[i]; ++k) {
        // A nested parenthesis is jumped over whole, so a comma inside a function call in the item
        // does not count.
        if (m_t[k].isOp("("))
            k = m_match[k];
        else if (m_t[k].isOp(","))
            return false;
        else if (m_t[k].is("FROM"))
            break;
    }
    static const QSet<QString> operators = {
        QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("^="), QStringLiteral("<"),
        QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("+"),  QStringLiteral("-"),
        QStringLiteral("*"), QStringLiteral("/"),  QStringLiteral("||")};
    static const QSet<QString> words = {QStringLiteral("SELECT"), QStringLiteral("WHEN"),    QStringLiteral("THEN"),
                                        QStringLiteral("ELSE"),   QStringLiteral("WHERE"),   QStringLiteral("AND"),
                                        QStringLiteral("OR"),     QStringLiteral("BETWEEN"), QStringLiteral("BY"),
                                        QStringLiteral("HAVING"), QStringLiteral("ON")};
    const Token &before = m_t[i - 1];
    if (before.kind == Token::Op && operators.contains(before.text))
        return true;
    if (before.kind == Token::Word && words.contains(before.text))
        return true;
    if (before.isOp(",") && m_levels.last().clause == Level::SelectList)
        return true;
    if (!(before.isOp(",") || before.isOp("(")))
        return false;
    // An argument of a function or a value of VALUES (...).
    int open = i - 1;
    for (int depth = 0; open >= 0; --open) {
        if (m_t[open].isOp(")"))
            ++depth;
        else if (m_t[open].isOp("(") && depth-- == 0)
            break;
    }
    if (open < 1 || m_t[open - 1].kind != Token::Word)
        return false;
    const Token &name = m_t[open - 1];
    if (name.is("VALUES"))
        return true;
    // A word before the "(" that is not a clause word names a function. INTO t(...) is an insert's
    // column list, and x.f(...) a qualified call, and neither counts.
    return !clauseWords().contains(name.text) && !(open >= 2 && (m_t[open - 2].is("INTO") || m_t[open - 2].isOp(".")));
}

// Pops the level of the group being closed and finishes its pending select item, order term and
// LIMIT inside the ")". For a scalar subquery or a quantified comparison, the text written since
// the group opened is replaced by a wrapping query. An alias after a derived table is then written
// quoted.
void Rewriter::emitCloseParenthesis(int &i, int to)
{
    Level done = m_levels.takeLast();
    // Popping the last level means this ")" has no "(".
    if (m_levels.isEmpty())
        throw DbError(933, QStringLiteral("ORA-00933: SQL command not properly ended"));
    finishSetBranch(done);
    finishOrderTerm(done);
    m_out += limitClause(done);
    m_out += QStringLiteral(")");
    if (done.scalarStart >= 0) {
        // The saved text begins with " (", so the format's AS%1 reads AS ( ... ).
        const QString query = m_out.mid(done.scalarStart);
        m_out.truncate(done.scalarStart);
        // One pass over the subquery: the aggregate refuses a second row.
        m_out +=
            QStringLiteral(" (WITH \"veld$v\"(\"veld$w\") AS%1 SELECT ora_single_value(\"veld$w\") FROM \"veld$v\")")
                .arg(query);
    } else if (done.quantifiedStart >= 0) {
        // Each row's comparison is 1, 0 or NULL (held as 0.5): ALL is the
        // least of them (true over no rows), ANY the greatest (false over
        // no rows), NULL when the deciding one is unknown.
        const QString query = m_out.mid(done.quantifiedStart);
        m_out.truncate(done.quantifiedStart);
        m_out += QStringLiteral(" (WITH \"veld$s\"(\"veld$q\") AS%1 SELECT NULLIF(COALESCE(%2(COALESCE(%3 "
                                "\"veld$q\", 0.5)), %4), 0.5) FROM \"veld$s\")")
                     .arg(query, done.quantifiedAll ? QStringLiteral("MIN") : QStringLiteral("MAX"),
                          done.quantifiedLeft, done.quantifiedAll ? QStringLiteral("1") : QStringLiteral("0"));
    }
    closeWrappers(i, i);
    ++i;
    if (done.aliasAllowed && i < to && m_t[i].isName() &&
        !(m_t[i].kind == Token::Word && clauseWords().contains(m_t[i].text))) {
        m_out += QStringLiteral(" AS \"") + m_t[i].text + u'"';
        ++i;
    }
}

void Rewriter::emitComma(int &i)
{
    // A comma also ends an ORDER BY term, whose NULLS ordering must be written before the comma.
    finishOrderTerm(m_levels.last());
    // finishSelectItem types the item, which may add levels for a while.
    if (m_levels.last().clause == Level::SelectList) {
        finishSelectItem(i);
        // The next select item starts after the comma; its end is found by the next comma or by
        // FROM.
        m_levels.last().itemStart = i + 1;
    } else if (m_levels.last().clause == Level::From) {
        m_levels.last().expectTable = true;
    }
    m_out += QStringLiteral(",");
    ++i;
    // Lets the next ORDER BY term open its numeric sort key right after the comma.
    startOrderTerm(i);
}

bool Rewriter::emitDateDifference(int &i, int to)
{
    // DATE - DATE counts whole seconds, free of the noise of Julian-day doubles.
    if (i == 0 || !m_engine.hasFunction(QStringLiteral("ora_date_diff")))
        return false;
    // operandBegin and operandFinish give the token span of each operand.
    const int left = operandBegin(i, 1);
    const int right = operandFinish(i, to, 1);
    // emitted(left) must hold, because the insertion point is taken from the left operand's
    // recorded output offset.
    if (!(left < i && right > i && right < to && emitted(left) && typeOf(left, i).isDateLike() &&
          typeOf(i + 1, right + 1).isDateLike()))
        return false;
    // Example: d2 - d1 with two DATE operands becomes ora_date_diff( d2, d1). The call opens
    // before d2's output, the "-" becomes ",", and m_diffClose adds the ")" after d1's last token.
    m_out.insert(insertionPoint(left, i), QStringLiteral(" ora_date_diff("));
    m_out += u',';
    m_diffClose[right]++;
    closeWrappers(i, i);
    ++i;
    return true;
}

bool Rewriter::emitDivision(int &i, int to)
{
    // Division as Oracle divides: 1 / 3 is not 0, and a zero divisor is ORA-01476.
    if (i == 0 || !m_engine.hasFunction(QStringLiteral("ora_divide")))
        return false;
    // Same rewrite as emitDateDifference: a call opened before the left operand, the "/" as ",",
    // and a ")" after the right operand. Example: a / b becomes ora_divide( a, b).
    const int left = operandBegin(i, 2);
    const int right = operandFinish(i, to, 2);
    if (!(left < i && right > i && right < to && emitted(left)))
        return false;
    const int at = insertionPoint(left, i);
    // Two NUMBER operands divide exactly where such a function is plugged in.
    QString function = QStringLiteral("ora_divide");
    const ExprType dividend = typeOf(left, i), divisor = typeOf(i + 1, right + 1);
    const QString exact = numberOperatorFunction(QStringLiteral("/"));
    const QString interval = yearMonthOperatorFunction(dividend, QStringLiteral("/"), divisor);
    // A year-month interval operator function, when there is one for these types, wins over the
    // exact NUMBER function; ora_divide serves every other pair.
    if (!interval.isEmpty())
        function = interval;
    else if (!exact.isEmpty() && dividend.kind == ExprType::Number && divisor.kind == ExprType::Number)
        function = exact;
    m_out.insert(at, u' ' + function + u'(');
    m_out += u',';
    m_diffClose[right]++;
    closeWrappers(i, i);
    ++i;
    return true;
}

void Rewriter::emitString(int &i)
{
    const Token &t = m_t[i];
    // A text compared with a DATE converts to a date, as Oracle converts it.
    if (!t.text.isEmpty() && i >= 2 && m_t[i - 1].kind == Token::Op &&
        (m_t[i - 1].isOp("=") || m_t[i - 1].isOp("<") || m_t[i - 1].isOp(">") || m_t[i - 1].isOp("<=") ||
         m_t[i - 1].isOp(">=") || m_t[i - 1].isOp("<>") || m_t[i - 1].isOp("!=")) &&
        m_t[i - 2].isName()) {
        int s = i - 2;
        if (s >= 2 && m_t[s - 1].isOp(".") && m_t[s - 2].isName())
            s -= 2;
        if (typeOf(s, i - 1).isDateLike()) {
            m_out += QStringLiteral(" veld_text_date(") + quoteText(t.text) + u')';
            closeWrappers(i, i);
            ++i;
            return;
        }
        // CHAR values compare blank-padded: the literal is padded as the column is.
        const int width = charLength(s == i - 2 ? QString() : m_t[s].text, m_t[i - 2].text);
        if (width > int(t.text.size())) {
            m_out += u' ' + quoteText(t.text + QString(width - int(t.text.size()), u' '));
            closeWrappers(i, i);
            ++i;
            return;
        }
    }
    // Oracle treats the empty text literal as NULL, so '' is written as NULL.
    m_out += t.text.isEmpty() ? QStringLiteral(" NULL") : u' ' + quoteText(t.text);
    closeWrappers(i, i);
    ++i;
}

void Rewriter::emitNumber(int &i)
{
    const Token &t = m_t[i];
    QString n = t.text;
    // A trailing f or d (a binary float or double literal's suffix) is dropped; the value is
    // written like any other number.
    if (n.endsWith(u'f', Qt::CaseInsensitive) || n.endsWith(u'd', Qt::CaseInsensitive))
        n.chop(1);
    // A negative number a double cannot hold keeps its sign inside the
    // exact literal (negating the text would make it a double again).
    if (isUnaryMinus(m_t, i - 1) && m_out.endsWith(u'-')) {
        const QString exact = exactNumberLiteral(u'-' + n, t.pos);
        if (exact.startsWith(u'\'')) {
            m_out.chop(1);
            m_out += u' ' + exact;
            closeWrappers(i, i);
            ++i;
            return;
        }
    }
    m_out += u' ' + exactNumberLiteral(n, t.pos);
    closeWrappers(i, i);
    ++i;
}

// Writes the storage name that emitWith assigned to this WITH name. A column list that follows is
// rewritten with each name quoted and the commas restored, and i moves past its ")".
void Rewriter::emitCteName(int &i, int to)
{
    // A named subquery being defined: its own name, its column list as written.
    m_out += u' ' + m_cteDefinitions.value(i);
    ++i;
    if (i < to && m_t[i].isOp("(")) {
        QStringList names;
        for (int k = i + 1; k < m_match[i]; ++k)
            if (m_t[k].isName())
                names << u'"' + m_t[k].text + u'"';
        m_out += u'(' + names.join(u',') + u')';
        i = m_match[i] + 1;
    }
}

// Maps a keyword to the method that handles it. A handler that returns false leaves the word to
// emitForm and then emitName, as emitWith does when it is not at a query's start and emitClause
// does for ON OVERFLOW.
const QHash<QString, Rewriter::Handler> &Rewriter::keywordHandlers()
{
    static const QHash<QString, Handler> table = {
        {QStringLiteral("SELECT"), &Rewriter::emitSelect},
        {QStringLiteral("FROM"), &Rewriter::emitFrom},
        {QStringLiteral("JOIN"), &Rewriter::emitJoin},
        {QStringLiteral("ORDER"), &Rewriter::emitOrder},
        {QStringLiteral("WHERE"), &Rewriter::emitClause},
        {QStringLiteral("GROUP"), &Rewriter::emitClause},
        {QStringLiteral("HAVING"), &Rewriter::emitClause},
        {QStringLiteral("ON"), &Rewriter::emitClause},
        {QStringLiteral("USING"), &Rewriter::emitClause},
        {QStringLiteral("UNION"), &Rewriter::emitSetOperator},
        {QStringLiteral("INTERSECT"), &Rewriter::emitSetOperator},
        {QStringLiteral("MINUS"), &Rewriter::emitSetOperator},
        {QStringLiteral("EXCEPT"), &Rewriter::emitSetOperator},
        {QStringLiteral("WITH"), &Rewriter::emitWith},
    };
    return table;
}

void Rewriter::emitWord(int &i, int to)
{
    const QString &w = m_t[i].text;
    Level &level = m_levels.last();
    // A word in table position that is not a clause word (or LATERAL) is a table name; the check
    // comes before any keyword handler.
    if (level.clause == Level::From && level.expectTable && !clauseWords().contains(w) &&
        w != QLatin1String("LATERAL")) {
        tableReference(i, to);
        return;
    }
    // Ending the ORDER BY here also writes the last term's NULLS ordering before the frame or
    // offset.
    if (level.orderBy && (w == QLatin1String("ROWS") || w == QLatin1String("RANGE") || w == QLatin1String("GROUPS") ||
                          w == QLatin1String("OFFSET"))) {
        // A window frame or an offset ends the ORDER BY list.
        finishOrderTerm(level);
        level.orderBy = false;
    }
    // Flags only; the words themselves are still written by emitName below.
    if (level.orderBy && (w == QLatin1String("DESC") || w == QLatin1String("NULLS")))
        (w == QLatin1String("DESC") ? level.orderDesc : level.orderNulls) = true;
    const Handler keyword = keywordHandlers().value(w);
    if (keyword && (this->*keyword)(i, to))
        return;
    if (emitForm(i, to))
        return;
    emitName(i, to);
}

bool Rewriter::emitSelect(int &i, int to)
{
    // The prescan must run first, so the FROM tables are in scope while the select items are
    // typed.
    prescanFrom(i, to);
    Level &level = m_levels.last();
    level.clause = Level::SelectList;
    // Only the outermost level's select heads the result; nested selects are never topSelect.
    level.topSelect = m_levels.size() == 1;
    level.itemStart = i + 1;
    m_out += QStringLiteral(" SELECT");
    ++i;
    return true;
}

bool Rewriter::emitFrom(int &i, int)
{
    // FROM ends the last select item, which no comma closed.
    if (m_levels.last().clause == Level::SelectList)
        finishSelectItem(i);
    Level &level = m_levels.last();
    level.clause = Level::From;
    level.expectTable = true;
    m_out += QStringLiteral(" FROM");
    ++i;
    return true;
}

// Puts the level back in table position, so the next name is read by tableReference as the joined
// table.
bool Rewriter::emitJoin(int &i, int)
{
    Level &level = m_levels.last();
    level.clause = Level::From;
    level.expectTable = true;
    m_out += QStringLiteral(" JOIN");
    ++i;
    return true;
}

bool Rewriter::emitOrder(int &i, int to)
{
    // ORDER without BY is handled as a plain clause word.
    if (!(i + 1 < to && m_t[i + 1].is("BY")))
        return emitClause(i, to);
    Level &level = m_levels.last();
    // The Where state stops later words from being read as tables.
    level.clause = Level::Where;
    level.expectTable = false;
    level.orderBy = true;
    level.orderDesc = level.orderNulls = false;
    m_out += QStringLiteral(" ORDER BY");
    i += 2;
    startOrderTerm(i);
    return true;
}

// Wraps the ORDER BY term starting at `from` in ora_num_key( or ora_ym_key(. The ")" is queued in
// m_after after the term's last token, so numbers kept as exact text sort by value. Example: ORDER
// BY amount DESC with amount NUMBER(38) becomes ORDER BY ora_num_key( amount) DESC NULLS FIRST.
// Terms of set queries, and all terms when the engine lacks ora_num_key, are left as written.
void Rewriter::startOrderTerm(int from)
{
    const Level &level = m_levels.last();
    if (!level.orderBy || !level.setTypes.isEmpty() || !m_engine.hasFunction(QStringLiteral("ora_num_key")))
        return;
    static const QSet<QString> termEnds = {
        QStringLiteral("ASC"),    QStringLiteral("DESC"),      QStringLiteral("NULLS"), QStringLiteral("ROWS"),
        QStringLiteral("RANGE"),  QStringLiteral("GROUPS"),    QStringLiteral("FETCH"), QStringLiteral("OFFSET"),
        QStringLiteral("LIMIT"),  QStringLiteral("FOR"),       QStringLiteral("UNION"), QStringLiteral("MINUS"),
        QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"),
    };
    const int n = int(m_t.size());
    int end = from;
    // The term runs to a top-level ",", ")" or ";", the end, or a word that ends a term;
    // parenthesized groups are jumped over whole.
    while (end < n && m_t[end].kind != Token::End && !m_t[end].isOp(",") && !m_t[end].isOp(")") &&
           !m_t[end].isOp(";") && !(m_t[end].kind == Token::Word && termEnds.contains(m_t[end].text)))
        end = m_t[end].isOp("(") ? m_match[end] + 1 : end + 1;
    // A position in the select list, or a term of another type.
    if (end <= from || (end == from + 1 && m_t[from].kind == Token::Number))
        return;
    ExprType type = typeOf(from, end);
    // An alias of the select list sorts by its item's type.
    // (Typing may have added levels for a while: look this one up again.)
    if (type.kind == ExprType::Unknown && end == from + 1 && m_t[from].isName()) {
        const Level &current = m_levels.last();
        const int item = int(current.itemAliases.indexOf(m_t[from].text));
        if (item >= 0 && item < current.itemTypes.size())
            type = current.itemTypes[item];
    }
    if (type.kind != ExprType::Number && type.kind != ExprType::YearMonth)
        return;
    // A column of at most 15 digits never holds the exact text form, and an
    // index on it can still give the order.
    const bool column = end == from + 1 || (end == from + 3 && m_t[from + 1].isOp("."));
    if (column && m_t[end - 1].isName() && type.kind == ExprType::Number) {
        const int precision = numberPrecision(end == from + 1 ? QString() : m_t[from].text, m_t[end - 1].text);
        if (precision >= 1 && precision <= 15)
            return;
    }
    // A window's ordering stays numeric, as RANGE frames need it.
    int depth = 0;
    // Walks back to the "(" that encloses the term; a term inside OVER (...) or AS (...) is left
    // numeric.
    for (int k = from - 1; k >= 0; --k) {
        if (m_t[k].isOp(")")) {
            ++depth;
        } else if (m_t[k].isOp("(") && depth-- == 0) {
            if (k > 0 && (m_t[k - 1].is("OVER") || m_t[k - 1].is("AS")))
                return;
            break;
        }
    }
    m_out += type.kind == ExprType::YearMonth ? QStringLiteral(" ora_ym_key(") : QStringLiteral(" ora_num_key(");
    m_after[end - 1] += u')';
}

// The declared precision of a NUMBER column, -1 for a column of another type, and -1 when no
// catalog table in scope has it. The innermost match wins; dictionary views and the expression
// table are not consulted.
int Rewriter::numberPrecision(const QString &qualifier, const QString &column)
{
    for (int l = int(m_levels.size()) - 1; l >= 0; --l) {
        for (const TableRef &ref : m_levels[l].tables) {
            if ((!qualifier.isEmpty() && ref.alias != qualifier) || !ref.dictionary.isEmpty())
                continue;
            for (const ColumnInfo &c : m_engine.columnsOf(ref.id))
                if (c.name == column)
                    return c.dataType == QLatin1String("NUMBER") ? c.precision : -1;
        }
    }
    return -1;
}

// WHERE, GROUP, HAVING, ON and USING put the level into the Where state and are written unchanged.
// GROUP's BY follows as an ordinary word.
bool Rewriter::emitClause(int &i, int to)
{
    // ON OVERFLOW belongs to LISTAGG (a form), not to a join.
    if (m_t[i].is("ON") && i + 1 < to && m_t[i + 1].is("OVERFLOW"))
        return false;
    Level &level = m_levels.last();
    level.clause = Level::Where;
    level.expectTable = false;
    m_out += u' ' + m_t[i].text;
    ++i;
    return true;
}

bool Rewriter::emitSetOperator(int &i, int)
{
    // The branch before the operator is finished first, so its columns are checked before the next
    // branch's select list starts.
    Level &level = m_levels.last();
    finishSetBranch(level);
    level.clause = Level::Other;
    level.expectTable = false;
    // SQLite spells Oracle's MINUS as EXCEPT.
    m_out += m_t[i].is("MINUS") ? QStringLiteral(" EXCEPT") : u' ' + m_t[i].text;
    ++i;
    return true;
}

bool Rewriter::emitWith(int &i, int to)
{
    // Acts only when the level's clause is Other, as emitSetOperator leaves it. Elsewhere the word
    // goes on to emitForm and emitName.
    if (m_levels.last().clause != Level::Other)
        return false;
    // WITH name [(columns)] AS (query), ...: remember the names.
    int k = i + 1;
    if (k < to && m_t[k].is("RECURSIVE"))
        ++k;
    int body = k;
    // Each pass reads one "name [(columns)] AS (query)" and moves k to the next name after a
    // comma.
    while (k < to && m_t[k].isName()) {
        // Typed in order, so that a query sees the columns of those before
        // it; a recursive query's own columns take its first branch's types.
        NamedQuery named;
        named.name = m_t[k].text;
        named.declaredAt = k;
        // withColumns types the query now, so each later WITH query sees the columns of those
        // declared before it.
        named.columns = withColumns(k);
        // A double quote inside the name: no statement can write it.
        named.storage = QStringLiteral("\"with\"\"%1_%2\"").arg(m_depth).arg(k);
        // The storage name holds this Rewriter's depth and the name's token index, so two WITH
        // queries never share it, even across nested view translations.
        m_cteDefinitions.insert(k, named.storage);
        m_levels.last().named.push_back(named);
        int j = k + 1;
        if (j < to && m_t[j].isOp("("))
            j = m_match[j] + 1;
        if (j < to && m_t[j].is("AS") && j + 1 < to && m_t[j + 1].isOp("("))
            j = m_match[j + 1] + 1;
        body = j;
        if (j < to && m_t[j].isOp(","))
            k = j + 1;
        else
            break;
    }
    // The named queries serve one query: WITH ... UPDATE is not a statement.
    if (!(body < to && (m_t[body].is("SELECT") || m_t[body].isOp("("))))
        throw DbError(928, QStringLiteral("ORA-00928: missing SELECT keyword"), body < to ? m_t[body].pos : -1);
    // Only the keyword is written here; the names, column lists and bodies follow as ordinary
    // tokens, with emitCteName writing the names.
    m_out += QStringLiteral(" WITH");
    ++i;
    return true;
}

// Searches innermost level first. A query declared at or after `at` is not visible, so a name used
// before its declaration does not match.
const Rewriter::NamedQuery *Rewriter::namedQuery(const QString &name, int at) const
{
    for (int l = int(m_levels.size()) - 1; l >= 0; --l)
        for (const NamedQuery &named : m_levels[l].named)
            if (named.name == name && named.declaredAt < at)
                return &named;
    return nullptr;
}

// Reads a dotted name of any length from i. Sequence values, function calls and column references
// each take their own path; a column reference is written with quotes where a part needs them. i
// is left after the last part.
void Rewriter::emitName(int &i, int to)
{
    // Names: a.b, owner.table.column, sequence.NEXTVAL, function calls.
    const Token &t = m_t[i];
    int last = i;
    while (last + 2 < to && m_t[last + 1].isOp(".") && m_t[last + 2].isName())
        last += 2;
    if (last + 3 < to && m_t[last + 1].isOp("(") && m_t[last + 2].isOp("+") && m_t[last + 3].isOp(")"))
        throw DbError(30563, QStringLiteral("ORA-30563: outer join operator (+) is not allowed here"));
    // parts counts the names in the chain: a is 1, t.a is 2, o.t.a is 3.
    const int parts = (last - i) / 2 + 1;
    if (parts >= 2 && (m_t[last].is("NEXTVAL") || m_t[last].is("CURRVAL"))) {
        emitSequenceValue(i, last);
        return;
    }
    const bool call = last + 1 < to && m_t[last + 1].isOp("(");
    if (call && parts == 1 && !clauseWords().contains(t.text)) {
        m_out += u' ' + functionName(i);
        closeWrappers(i, i);
        ++i;
        return;
    }
    if (call && parts == 2 && m_t[i].is("UTL_RAW") && m_t[last].is("CAST_TO_RAW")) {
        m_out += QStringLiteral(" veld_cast_to_raw");
        closeWrappers(i, last);
        i = last + 1;
        return;
    }
    // A dotted call is a package or schema function, which is not run. The resolve comes first so
    // that a broken synonym reports its own error instead of ORA-06550.
    if (call && parts >= 2) {
        // A broken synonym on the way is reported as such (ORA-00980, ORA-01775).
        m_engine.resolve(parts == 3 ? m_t[i].text : QString(), m_t[parts == 3 ? i + 2 : i].text, m_schema);
        throw DbError(6550, QStringLiteral("ORA-06550: line %1, column 1: the embedded engine does not run "
                                           "PL/SQL (%2)")
                                .arg(t.line)
                                .arg(sourceBetween(m_sql, m_t[i], m_t[last])));
    }
    // In owner.table.column the owner is dropped, as tables are written under their alias.
    const int start = parts == 3 ? i + 2 : i;
    QString text;
    for (int k = start; k <= last; ++k) {
        const Token &p = m_t[k];
        if (p.kind == Token::Quoted) {
            text += u'"' + p.text + u'"';
            if (m_shape)
                m_shape->quotedNames.insert(p.text);
        } else if (Engine::needsQuotes(p.text)) {
            text += u'"' + p.text + u'"';
        } else {
            text += p.text;
        }
    }
    // Oracle's ROWID maps to SQLite's rowid.
    if (t.is("ROWID") && parts == 1)
        text = QStringLiteral("rowid");
    else if (parts <= 2)
        checkColumnCase(i, last);
    m_out += u' ' + text;
    closeWrappers(i, last);
    i = last + 1;
}

// Writes veld_nextval or veld_currval with the sequence's quoted owner and name, after resolving
// the sequence and checking SELECT access on it.
void Rewriter::emitSequenceValue(int &i, int last)
{
    const int parts = (last - i) / 2 + 1;
    const QString owner = parts == 3 ? m_t[i].text : QString();
    const QString &seqName = m_t[last - 2].text;
    const ObjectRef seq = m_engine.resolve(owner, seqName, m_schema);
    if (!seq.valid() || seq.type != QLatin1String("SEQUENCE"))
        throw DbError(2289, QStringLiteral("ORA-02289: sequence does not exist"));
    m_engine.access().check(m_accessUser, seq, Access::Select, m_t[i].pos, m_rights);
    // NEXTVAL written more than once gives one value per row: each
    // reference is numbered by its place in the statement.
    int slot = -1;
    int references = 0;
    if (m_t[last].is("NEXTVAL")) {
        // References are counted across the whole statement by sequence name alone, with no owner.
        // Each NEXTVAL gets its 0-based place among them as its slot.
        for (int k = 2; k < int(m_t.size()); ++k) {
            if (m_t[k].is("NEXTVAL") && m_t[k - 1].isOp(".") && m_t[k - 2].text == seqName) {
                if (k == last)
                    slot = references;
                ++references;
            }
        }
    }
    // The extra arguments (a non-negative hash of the statement text, and the slot) are added only
    // when there are two or more references. Example: SELECT s.NEXTVAL, s.NEXTVAL FROM dual passes
    // slots 0 and 1. CURRVAL never counts references, so it never gets them.
    const QString row =
        references > 1 ? QStringLiteral(", %1, %2").arg(qHash(m_sql) & 0x7fffffff).arg(slot) : QString();
    m_out += QStringLiteral(" veld_%1(%2, %3%4)")
                 .arg(m_t[last].is("NEXTVAL") ? QStringLiteral("nextval") : QStringLiteral("currval"),
                      quoteText(seq.owner), quoteText(seq.name), row);
    closeWrappers(i, last);
    i = last + 1;
}

// Translates tokens [from, to) into a separate string and leaves m_out as it was. Levels pushed
// while translating are popped back to the depth at entry, or to 1 if the stack was empty.
QString Rewriter::emitRange(int from, int to)
{
    QString saved = m_out;
    m_out.clear();
    // The generation changes while the separate buffer is current, and again after m_out is
    // restored, so offsets recorded here are told apart from those of the main output.
    ++m_gen;
    const int depth = int(m_levels.size());
    if (m_levels.isEmpty())
        m_levels.push_back(Level());
    int i = from;
    while (i < to)
        emitToken(i, to);
    while (int(m_levels.size()) > qMax(depth, 1))
        m_levels.removeLast();
    QString result = m_out;
    m_out = saved;
    ++m_gen;
    return result;
}

// Translates a whole query from a fresh level stack. After the tokens, it finishes the outer
// level's last select item, order term, LIMIT and set branch, then fills the shape's column types
// and base table. m_levels is left empty.
QString Rewriter::translateSelectBody(int from, int to)
{
    m_levels.clear();
    m_levels.push_back(Level());
    QString saved = m_out;
    m_out.clear();
    ++m_gen;
    int i = from;
    while (i < to)
        emitToken(i, to);
    if (m_levels.first().clause == Level::SelectList)
        finishSelectItem(to);
    Level &top = m_levels.first();
    finishOrderTerm(top);
    m_out += limitClause(top);
    finishSetBranch(top);
    // Types recorded under column names; a named item below can override them with the same name.
    if (m_shape && top.setStar) {
        // The dates a star reads from a dictionary view or a subquery are
        // stored as numbers: their type comes from what the star stands for.
        for (const TableRef &ref : top.tables) {
            for (const DictionaryColumn &c : dictionaryViewColumns(ref.dictionary))
                if (c.type == QLatin1String("DATE"))
                    m_shape->columnTypes.insert(c.name, c.type);
            for (const auto &[name, type] : ref.columns)
                if (type.kind == ExprType::Date)
                    m_shape->columnTypes.insert(name, type.dataType());
        }
    }
    if (m_shape) {
        for (int k = 0; k < top.setTypes.size() && k < top.setNames.size(); ++k) {
            const QString type = top.setTypes[k].dataType();
            if (!type.isEmpty() && !top.setNames[k].isEmpty())
                m_shape->columnTypes.insert(top.setNames[k], type);
        }
    }
    // A plain query of one table (its tables were listed once by the prescan
    // and once by the FROM clause).
    if (m_shape && top.tables.size() == 2 && top.tables[0].id != 0 && top.tables[1].id == top.tables[0].id &&
        m_engine.columnsOf(top.tables[0].id).size() > 0 &&
        m_engine.objectType(top.tables[0].id) == QLatin1String("TABLE"))
        m_shape->baseTable = top.tables[0].id;
    QString result = m_out;
    m_out = saved;
    ++m_gen;
    m_levels.clear();
    return result;
}

QString Rewriter::query(QueryShape *shape)
{
    m_shape = shape;
    // The last token is left out, as the end of the token list.
    int to = int(m_t.size()) - 1;
    // Trailing semicolons are dropped; every other token up to `to` is translated.
    while (to > 0 && m_t[to - 1].isOp(";"))
        --to;
    if (to == 0 || !(m_t[0].is("SELECT") || m_t[0].is("WITH") || m_t[0].isOp("(")))
        throw DbError(928, QStringLiteral("ORA-00928: missing SELECT keyword"));
    // The shape checks both run on the whole statement before any output is produced, so a refused
    // query writes nothing.
    rejectSeparators(to);
    checkQueryRules(m_engine, m_t, m_match, m_schema, to);
    return translateSelectBody(0, to);
}

// Translates one expression in a single Where-level, with no FROM clause. Column lookups
// (charLength, columnType, checkColumnCase) fall back to table tableId. m_exprTable stays set
// after the call returns.
QString Rewriter::expression(int from, int to, qint64 tableId)
{
    m_exprTable = tableId;
    m_levels.clear();
    Level level;
    level.clause = Level::Where;
    m_levels.push_back(level);
    QString saved = m_out;
    m_out.clear();
    ++m_gen;
    int i = from;
    while (i < to)
        emitToken(i, to);
    QString result = m_out;
    m_out = saved;
    ++m_gen;
    m_levels.clear();
    return result;
}

} // namespace veld::engine
