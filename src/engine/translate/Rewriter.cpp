#include "engine/translate/Rewriter.h"

#include "engine/catalog/DictionaryColumns.h"
#include "startup/ObjectNames.h"
#include "engine/session/Engine.h"
#include "engine/translate/LegacySyntax.h"
#include "engine/translate/RewriterSupport.h"
#include "startup/DatabaseSession.h"
#include "util/NumberText.h"

namespace veld::engine
{
namespace
{

// Words that end a table reference or can never be a table alias.
const QSet<QString> &clauseWords()
{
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
    static const QHash<QString, QString> m = {
        {QStringLiteral("COUNT"), QStringLiteral("count")},
        {QStringLiteral("SUM"), QStringLiteral("veld_sum")},
        {QStringLiteral("AVG"), QStringLiteral("avg")},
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
    };
    return m;
}

const QSet<QString> &dateFunctions()
{
    static const QSet<QString> s = {QStringLiteral("TO_DATE"),           QStringLiteral("ADD_MONTHS"),
                                    QStringLiteral("LAST_DAY"),          QStringLiteral("NEXT_DAY"),
                                    QStringLiteral("SYSDATE"),           QStringLiteral("SYSTIMESTAMP"),
                                    QStringLiteral("CURRENT_DATE"),      QStringLiteral("TO_TIMESTAMP"),
                                    QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("LOCALTIMESTAMP")};
    return s;
}

// Functions whose result has the type of their first argument.
const QSet<QString> &passThroughFunctions()
{
    static const QSet<QString> s = {QStringLiteral("TRUNC"), QStringLiteral("ROUND"),    QStringLiteral("NVL"),
                                    QStringLiteral("MIN"),   QStringLiteral("MAX"),      QStringLiteral("GREATEST"),
                                    QStringLiteral("LEAST"), QStringLiteral("COALESCE"), QStringLiteral("NVL2")};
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
    numtext::Decimal d;
    const bool number = numtext::parse(literal, d);
    if (number && d.overflow)
        throw DbError(1426, QStringLiteral("ORA-01426: numeric overflow"), position);
    if (number && d.isZero())
        return QStringLiteral("0");
    if (literal.size() <= 15)
        return literal;
    bool integer = false;
    literal.toLongLong(&integer);
    if (integer || !number || d.significantDigits() <= 15)
        return literal;
    return quoteText(numtext::format(d));
}

} // namespace

const QSet<QString> &rewriterClauseWords()
{
    return clauseWords();
}

QString rewriterQuote(const QString &text)
{
    return quoteText(text);
}

Rewriter::Rewriter(Engine &engine, const QString &sql, const QVector<Token> &tokens, const QString &schema)
    : m_engine(engine), m_sql(sql), m_t(tokens), m_schema(schema), m_accessUser(engine.user())
{
    const int n = int(m_t.size());
    m_match = matchParentheses(m_t);
    m_open.fill(0, n);
    m_close.fill(0, n);
    m_outPos.fill(-1, n);
    m_outGen.fill(-1, n);
    concatWraps(0, n);
}

void Rewriter::invalidIdentifier(const QString &name, int position) const
{
    throw DbError(904, QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name), position);
}

QString Rewriter::nameAt(int i) const
{
    return m_t[i].text;
}

int Rewriter::operandStart(int j) const
{
    if (j < 0)
        return 0;
    int s = j;
    const Token &t = m_t[j];
    if (t.isOp(")")) {
        s = m_match[j];
        if (s > 0 && m_t[s - 1].kind == Token::Word && !clauseWords().contains(m_t[s - 1].text))
            --s;
    } else if (t.kind == Token::String && j > 0 && (m_t[j - 1].is("DATE") || m_t[j - 1].is("TIMESTAMP"))) {
        s = j - 1;
    }
    while (s >= 2 && m_t[s - 1].isOp(".") && m_t[s - 2].isName())
        s -= 2;
    return s;
}

int Rewriter::operandEnd(int j) const
{
    const int n = int(m_t.size());
    if (j >= n - 1)
        return n - 2;
    if (m_t[j].isOp("-") || m_t[j].isOp("+"))
        ++j;
    const Token &t = m_t[j];
    if (t.isOp("("))
        return m_match[j];
    if ((t.is("DATE") || t.is("TIMESTAMP")) && m_t[j + 1].kind == Token::String)
        return j + 1;
    if (t.isName()) {
        int e = j;
        while (e + 2 < n && m_t[e + 1].isOp(".") && m_t[e + 2].isName())
            e += 2;
        if (e + 1 < n && m_t[e + 1].isOp("("))
            return m_match[e + 1];
        return e;
    }
    return j;
}

void Rewriter::concatWraps(int from, int to)
{
    for (int k = from; k < to; ++k) {
        if (!m_t[k].isOp("||"))
            continue;
        int ls = operandStart(k - 1);
        int le = k - 1;
        // The left operand was already wrapped when it is the right operand of an earlier ||.
        if (!(ls > 0 && m_t[ls - 1].isOp("||"))) {
            m_open[ls]++;
            m_close[le]++;
        }
        int re = operandEnd(k + 1);
        m_open[k + 1]++;
        m_close[re]++;
    }
}

int Rewriter::charLength(const QString &qualifier, const QString &column)
{
    auto length = [&](qint64 id) {
        for (const ColumnInfo &c : m_engine.columnsOf(id))
            if (c.name == column)
                return (c.dataType == QLatin1String("CHAR") || c.dataType == QLatin1String("NCHAR")) ? c.charLength : 0;
        return -1;
    };
    for (int l = int(m_levels.size()) - 1; l >= 0; --l) {
        for (const TableRef &ref : m_levels[l].tables) {
            if ((!qualifier.isEmpty() && ref.alias != qualifier) || !ref.dictionary.isEmpty())
                continue;
            int n = length(ref.id);
            if (n >= 0)
                return n;
        }
    }
    return m_exprTable ? qMax(0, length(m_exprTable)) : 0;
}

QString Rewriter::columnType(const QString &qualifier, const QString &column)
{
    for (int l = int(m_levels.size()) - 1; l >= 0; --l) {
        for (const TableRef &ref : m_levels[l].tables) {
            if (!qualifier.isEmpty() && ref.alias != qualifier)
                continue;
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

bool Rewriter::isDateExpression(int from, int to)
{
    while (to - from >= 2 && m_t[from].isOp("(") && m_match[from] == to - 1) {
        ++from;
        --to;
    }
    if (from >= to)
        return false;
    // DATE - DATE is a number of days.
    int depth = 0;
    for (int k = from; k < to; ++k) {
        if (m_t[k].isOp("("))
            ++depth;
        else if (m_t[k].isOp(")"))
            --depth;
        else if (depth == 0 && k > from && m_t[k].isOp("-")) {
            int e = operandEnd(k + 1);
            if (isDateExpression(k + 1, e + 1))
                return false;
        } else if (depth == 0 && k > from && (m_t[k].isOp("||") || m_t[k].isOp("*") || m_t[k].isOp("/")))
            return false;
    }
    const Token &t = m_t[from];
    if ((t.is("DATE") || t.is("TIMESTAMP")) && from + 1 < to && m_t[from + 1].kind == Token::String)
        return true;
    if (t.kind == Token::Word && dateFunctions().contains(t.text))
        return true;
    if (t.is("CAST")) {
        int close = from + 1 < to ? m_match[from + 1] : -1;
        return close > 0 && m_t[close - 1].is("DATE");
    }
    if (t.kind == Token::Word && from + 1 < to && m_t[from + 1].isOp("(") && passThroughFunctions().contains(t.text)) {
        const int open = from + 1;
        const int close = m_match[open];
        const int argEnd = argumentEnd(open + 1, close);
        // NVL2(x, a, b) has the type of a.
        if (t.is("NVL2"))
            return isDateExpression(argEnd + 1, argumentEnd(argEnd + 1, close));
        return isDateExpression(open + 1, argEnd);
    }
    if (t.isName()) {
        QString qualifier;
        QString column = t.text;
        if (from + 2 < to + 1 && from + 2 <= to - 1 && m_t[from + 1].isOp(".") && m_t[from + 2].isName()) {
            qualifier = t.text;
            column = m_t[from + 2].text;
        }
        QString type = columnType(qualifier, column);
        return type == QLatin1String("DATE") || type.startsWith(QLatin1String("TIMESTAMP"));
    }
    return false;
}

int Rewriter::argumentEnd(int from, int close) const
{
    int k = from;
    while (k < close && !m_t[k].isOp(","))
        k = m_t[k].isOp("(") ? m_match[k] + 1 : k + 1;
    return qMin(k, close);
}

QString Rewriter::functionName(int i)
{
    const QString &name = m_t[i].text;
    auto native = nativeFunctions().constFind(name);
    if (native != nativeFunctions().constEnd())
        return *native;
    const int open = i + 1;
    const int close = m_match[open];
    if (name == QLatin1String("TO_CHAR") || name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")) {
        if (isDateExpression(open + 1, argumentEnd(open + 1, close))) {
            if (name == QLatin1String("TO_CHAR"))
                return QStringLiteral("ora_to_char_date");
            return name == QLatin1String("TRUNC") ? QStringLiteral("ora_trunc_date") : QStringLiteral("ora_round_date");
        }
    }
    if (name.startsWith(QLatin1String("JSON_")))
        throw DbError(900,
                      QStringLiteral("ORA-00900: the embedded engine does not support JSON functions (%1)").arg(name));
    QString library = QStringLiteral("ora_") + name.toLower();
    if (m_engine.hasFunction(library))
        return library;
    if (m_engine.hasFunction(name.toLower()))
        return name.toLower();
    // A stored function: the engine keeps its source but does not run it.
    ObjectRef ref = m_engine.resolve(QString(), name, m_schema);
    if (ref.valid() && (ref.type == QLatin1String("FUNCTION") || ref.type == QLatin1String("PROCEDURE") ||
                        ref.type == QLatin1String("PACKAGE")))
        throw DbError(6550, QStringLiteral("ORA-06550: line %1, column %2: the embedded engine does not run "
                                           "PL/SQL (%3.%4)")
                                .arg(m_t[i].line)
                                .arg(1)
                                .arg(ref.owner, ref.name));
    invalidIdentifier(name, m_t[i].pos);
}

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
    if (next < to && m_t[next].is("AS") && next + 1 < to && m_t[next + 1].isName())
        ++next;
    if (next < to && m_t[next].isName() && !(m_t[next].kind == Token::Word && clauseWords().contains(m_t[next].text))) {
        alias = m_t[next].text;
        last = next;
    }
    TableRef ref;
    ref.alias = alias;
    QString emitted;
    if (owner.isEmpty() && m_cte.contains(name)) {
        emitted = u'"' + name + u'"';
    } else {
        ObjectRef obj = m_engine.resolve(owner, name, m_schema);
        if (!obj.valid())
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"), m_t[i].pos);
        if (obj.builtin || obj.type == QLatin1String("TABLE") || obj.type == QLatin1String("VIEW"))
            m_engine.access().check(m_accessUser, obj, Access::Select, m_t[i].pos);
        if (obj.builtin) {
            ref.dictionary = obj.name;
            emitted = QStringLiteral("temp.\"") + obj.name + u'"';
        } else if (obj.type == QLatin1String("TABLE")) {
            ref.id = obj.id;
            emitted = tableStorageName(obj.id);
        } else if (obj.type == QLatin1String("VIEW")) {
            ref.id = obj.id;
            if (m_depth > 20)
                throw DbError(1731, QStringLiteral("ORA-01731: circular view definition encountered"));
            QString viewOwner;
            QString text = rewriteLegacySyntax(m_engine, m_engine.viewQuery(obj.id, &viewOwner));
            QVector<Token> tokens = tokenize(text);
            Rewriter inner(m_engine, text, tokens, viewOwner);
            inner.m_depth = m_depth + 1;
            inner.m_accessUser = viewOwner;
            QString body;
            try {
                body = inner.query(nullptr);
            } catch (const DbError &e) {
                rethrowAt(e, m_t[i].pos);
            }
            QStringList names;
            for (const ColumnInfo &c : m_engine.columnsOf(obj.id))
                names << u'"' + c.name + u'"';
            emitted = QStringLiteral("(WITH \"v$\"(%1) AS (%2) SELECT * FROM \"v$\")").arg(names.join(u','), body);
        } else {
            throw DbError(942, QStringLiteral("ORA-00942: table or view does not exist"), m_t[i].pos);
        }
    }
    m_out += u' ' + emitted + QStringLiteral(" AS \"") + alias + u'"';
    level.tables.push_back(ref);
    level.expectTable = false;
    i = last + 1;
}

void Rewriter::prescanFrom(int select, int to)
{
    // The select list is translated before its FROM clause; the tables are
    // looked up first so that column types (DATE) are known in the list.
    Level &level = m_levels.last();
    int depth = 0;
    int k = select + 1;
    for (; k < to; ++k) {
        if (m_t[k].isOp("("))
            ++depth;
        else if (m_t[k].isOp(")")) {
            if (--depth < 0)
                return;
        } else if (depth == 0 && m_t[k].is("FROM"))
            break;
    }
    bool expect = true;
    for (++k; k < to; ++k) {
        const Token &t = m_t[k];
        if (t.isOp("(")) {
            k = m_match[k];
            expect = false;
            continue;
        }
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
        if (owner.isEmpty() && m_cte.contains(name))
            continue;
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
        level.tables.push_back(ref);
    }
}

void Rewriter::finishSelectItem(int end)
{
    Level &level = m_levels.last();
    if (!level.topSelect || level.itemStart < 0 || !m_shape)
        return;
    int s = level.itemStart;
    level.itemStart = -1;
    if (s < end && (m_t[s].is("DISTINCT") || m_t[s].is("UNIQUE") || m_t[s].is("ALL")))
        ++s;
    if (s >= end)
        return;
    const int count = end - s;
    const Token &last = m_t[end - 1];
    // A plain column (a, t.a) or a star keeps its own name.
    bool simple = true;
    for (int k = s; k < end; ++k) {
        bool even = (k - s) % 2 == 0;
        if (even ? !(m_t[k].isName() || m_t[k].isOp("*")) : !m_t[k].isOp("."))
            simple = false;
    }
    if (simple) {
        // seq.NEXTVAL is headed NEXTVAL, as a column would be.
        if (count >= 3 && (last.is("NEXTVAL") || last.is("CURRVAL"))) {
            m_out += QStringLiteral(" AS \"") + last.text + u'"';
            return;
        }
        if (isDateExpression(s, end))
            m_shape->dateColumns.insert(last.text);
        return;
    }
    bool hasAlias = false;
    if (count >= 2 && last.isName() &&
        !(last.kind == Token::Word && (last.text == QLatin1String("END") || clauseWords().contains(last.text) ||
                                       last.text == QLatin1String("NULL")))) {
        const Token &before = m_t[end - 2];
        if (before.is("AS") || before.isOp(")") || before.isName() || before.kind == Token::String ||
            before.kind == Token::Number)
            hasAlias = !before.isOp(".");
        if (before.is("END"))
            hasAlias = true;
    }
    if (hasAlias) {
        if (isDateExpression(s, m_t[end - 2].is("AS") ? end - 2 : end - 1))
            m_shape->dateColumns.insert(last.text);
        return;
    }
    QString name;
    for (int k = s; k < end; ++k) {
        const Token &t = m_t[k];
        if (t.kind == Token::Word)
            name += t.text;
        else
            name += m_sql.mid(t.pos, t.end - t.pos);
    }
    name.replace(u'"', QString());
    m_out += QStringLiteral(" AS \"") + name + u'"';
    if (isDateExpression(s, end))
        m_shape->dateColumns.insert(name);
}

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
    QString clause = QStringLiteral(" LIMIT ") + (level.limit.isEmpty() ? QStringLiteral("-1") : level.limit);
    if (!level.offset.isEmpty())
        clause += QStringLiteral(" OFFSET ") + level.offset;
    return clause;
}

void Rewriter::finishOrderTerm(Level &level)
{
    // Oracle sorts NULL after every value, so first when descending; SQLite
    // the other way round.
    if (level.orderBy && !level.orderNulls)
        m_out += level.orderDesc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    level.orderDesc = level.orderNulls = false;
}

void Rewriter::closeWrappers(int first, int last)
{
    for (int k = first; k <= last; ++k) {
        for (int c = 0; c < m_close[k]; ++c)
            m_out += QStringLiteral(",'')");
        for (int c = m_diffClose.value(k); c > 0; --c)
            m_out += u')';
    }
}

void Rewriter::emitToken(int &i, int to)
{
    const Token &t = m_t[i];
    const int first = i;
    m_outPos[i] = int(m_out.size());
    m_outGen[i] = m_gen;
    for (int k = 0; k < m_open[i]; ++k)
        m_out += QStringLiteral(" IFNULL(");
    auto closeRange = [&](int last) { closeWrappers(first, last); };
    Level &level = m_levels.last();

    if (t.kind == Token::Op) {
        if (t.text == QLatin1String("(")) {
            if (i + 2 < to && m_t[i + 1].isOp("+") && m_t[i + 2].isOp(")"))
                throw DbError(30563, QStringLiteral("ORA-30563: outer join operator (+) is not allowed here"));
            bool tableSubquery = level.clause == Level::From && level.expectTable;
            if (tableSubquery)
                level.expectTable = false;
            m_out += QStringLiteral(" (");
            Level inner;
            m_levels.push_back(inner);
            m_levels.last().aliasAllowed = tableSubquery;
            ++i;
            return;
        }
        if (t.text == QLatin1String(")")) {
            Level done = m_levels.takeLast();
            if (m_levels.isEmpty())
                throw DbError(933, QStringLiteral("ORA-00933: SQL command not properly ended"));
            finishOrderTerm(done);
            m_out += limitClause(done);
            m_out += QStringLiteral(")");
            closeRange(i);
            ++i;
            if (done.aliasAllowed && i < to && m_t[i].isName() &&
                !(m_t[i].kind == Token::Word && clauseWords().contains(m_t[i].text))) {
                m_out += QStringLiteral(" AS \"") + m_t[i].text + u'"';
                ++i;
            }
            return;
        }
        if (t.text == QLatin1String(",")) {
            finishOrderTerm(level);
            if (level.clause == Level::SelectList) {
                finishSelectItem(i);
                m_out += QStringLiteral(",");
                level.itemStart = i + 1;
                ++i;
                return;
            }
            if (level.clause == Level::From)
                level.expectTable = true;
            m_out += QStringLiteral(",");
            ++i;
            return;
        }
        if (t.text == QLatin1String(":") && i + 1 < to && m_t[i + 1].pos == t.end &&
            (m_t[i + 1].kind == Token::Number || m_t[i + 1].kind == Token::Word)) {
            m_out += QStringLiteral(" :") + m_t[i + 1].text;
            closeRange(i + 1);
            i += 2;
            return;
        }
        if (t.text == QLatin1String("-") && i > 0 && m_engine.hasFunction(QStringLiteral("ora_date_diff"))) {
            // DATE - DATE counts whole seconds, free of the noise of Julian-day doubles.
            const int left = operandStart(i - 1);
            const int right = operandEnd(i + 1);
            if (left >= 0 && left < i && right > i && right < to && m_outGen[left] == m_gen && m_outPos[left] >= 0 &&
                m_outPos[left] <= m_out.size() && isDateExpression(left, i) && isDateExpression(i + 1, right + 1)) {
                m_out.insert(m_outPos[left], QStringLiteral(" ora_date_diff("));
                m_out += u',';
                m_diffClose[right]++;
                closeRange(i);
                ++i;
                return;
            }
        }
        if (t.text == QLatin1String("/") && i > 0 && m_engine.hasFunction(QStringLiteral("ora_divide"))) {
            // Division as Oracle divides: 1 / 3 is not 0, and a zero divisor is ORA-01476.
            const int left = operandStart(i - 1);
            const int right = operandEnd(i + 1);
            // In a chain (a / b / c) the left operand is the division before it.
            const int at = m_divisionStart.contains(i - 1)          ? m_divisionStart.value(i - 1)
                           : (left >= 0 && m_outGen[left] == m_gen) ? m_outPos[left]
                                                                    : -1;
            if (left >= 0 && left < i && right > i && right < to && at >= 0 && at <= m_out.size()) {
                m_out.insert(at, QStringLiteral(" ora_divide("));
                m_divisionStart.insert(right, at);
                m_out += u',';
                m_diffClose[right]++;
                closeRange(i);
                ++i;
                return;
            }
        }
        if (t.text == QLatin1String("!=") || t.text == QLatin1String("^="))
            m_out += QStringLiteral(" <>");
        else
            m_out += u' ' + t.text;
        closeRange(i);
        ++i;
        return;
    }
    if (t.kind == Token::String) {
        // A text compared with a DATE converts to a date, as Oracle converts it.
        if (!t.text.isEmpty() && i >= 2 && m_t[i - 1].kind == Token::Op &&
            (m_t[i - 1].isOp("=") || m_t[i - 1].isOp("<") || m_t[i - 1].isOp(">") || m_t[i - 1].isOp("<=") ||
             m_t[i - 1].isOp(">=") || m_t[i - 1].isOp("<>") || m_t[i - 1].isOp("!=")) &&
            m_t[i - 2].isName()) {
            int s = i - 2;
            if (s >= 2 && m_t[s - 1].isOp(".") && m_t[s - 2].isName())
                s -= 2;
            if (isDateExpression(s, i - 1)) {
                m_out += QStringLiteral(" veld_text_date(") + quoteText(t.text) + u')';
                closeRange(i);
                ++i;
                return;
            }
            // CHAR values compare blank-padded: the literal is padded as the column is.
            const int width = charLength(s == i - 2 ? QString() : m_t[s].text, m_t[i - 2].text);
            if (width > int(t.text.size())) {
                m_out += u' ' + quoteText(t.text + QString(width - int(t.text.size()), u' '));
                closeRange(i);
                ++i;
                return;
            }
        }
        m_out += t.text.isEmpty() ? QStringLiteral(" NULL") : u' ' + quoteText(t.text);
        closeRange(i);
        ++i;
        return;
    }
    if (t.kind == Token::Number) {
        QString n = t.text;
        if (n.endsWith(u'f', Qt::CaseInsensitive) || n.endsWith(u'd', Qt::CaseInsensitive))
            n.chop(1);
        // A negative number a double cannot hold keeps its sign inside the
        // exact literal (negating the text would make it a double again).
        if (isUnaryMinus(m_t, i - 1) && m_out.endsWith(u'-')) {
            const QString exact = exactNumberLiteral(u'-' + n, t.pos);
            if (exact.startsWith(u'\'')) {
                m_out.chop(1);
                m_out += u' ' + exact;
                closeRange(i);
                ++i;
                return;
            }
        }
        m_out += u' ' + exactNumberLiteral(n, t.pos);
        closeRange(i);
        ++i;
        return;
    }
    if (t.kind == Token::Quoted) {
        if (m_shape)
            m_shape->quotedNames.insert(t.text);
        if (level.clause == Level::From && level.expectTable) {
            tableReference(i, to);
            return;
        }
    }
    if (t.isName() && m_cteDefinitions.contains(i)) {
        // A named subquery being defined: its name and column list as written.
        m_out += QStringLiteral(" \"") + t.text + u'"';
        ++i;
        if (i < to && m_t[i].isOp("(")) {
            QStringList names;
            for (int k = i + 1; k < m_match[i]; ++k)
                if (m_t[k].isName())
                    names << u'"' + m_t[k].text + u'"';
            m_out += u'(' + names.join(u',') + u')';
            i = m_match[i] + 1;
        }
        return;
    }
    if (t.kind == Token::Word) {
        const QString &w = t.text;
        if (level.clause == Level::From && level.expectTable && !clauseWords().contains(w) &&
            w != QLatin1String("LATERAL")) {
            tableReference(i, to);
            return;
        }
        if (w == QLatin1String("SELECT")) {
            prescanFrom(i, to);
            level.clause = Level::SelectList;
            level.topSelect = m_levels.size() == 1;
            level.itemStart = i + 1;
            m_out += QStringLiteral(" SELECT");
            ++i;
            return;
        }
        if (w == QLatin1String("FROM")) {
            if (level.clause == Level::SelectList)
                finishSelectItem(i);
            level.clause = Level::From;
            level.expectTable = true;
            m_out += QStringLiteral(" FROM");
            ++i;
            return;
        }
        if (w == QLatin1String("JOIN")) {
            level.clause = Level::From;
            level.expectTable = true;
            m_out += QStringLiteral(" JOIN");
            ++i;
            return;
        }
        if (w == QLatin1String("ORDER") && i + 1 < to && m_t[i + 1].is("BY")) {
            level.clause = Level::Where;
            level.expectTable = false;
            level.orderBy = true;
            level.orderDesc = level.orderNulls = false;
            m_out += QStringLiteral(" ORDER BY");
            i += 2;
            return;
        }
        if (level.orderBy && (w == QLatin1String("ROWS") || w == QLatin1String("RANGE") ||
                              w == QLatin1String("GROUPS") || w == QLatin1String("OFFSET"))) {
            // A window frame or an offset ends the ORDER BY list.
            finishOrderTerm(level);
            level.orderBy = false;
        }
        if (level.orderBy && (w == QLatin1String("DESC") || w == QLatin1String("NULLS")))
            (w == QLatin1String("DESC") ? level.orderDesc : level.orderNulls) = true;
        if (w == QLatin1String("WHERE") || w == QLatin1String("GROUP") || w == QLatin1String("HAVING") ||
            w == QLatin1String("ORDER") || (w == QLatin1String("ON") && !(i + 1 < to && m_t[i + 1].is("OVERFLOW"))) ||
            w == QLatin1String("USING")) {
            level.clause = Level::Where;
            level.expectTable = false;
            m_out += u' ' + w;
            ++i;
            return;
        }
        if (w == QLatin1String("UNION") || w == QLatin1String("INTERSECT") || w == QLatin1String("MINUS") ||
            w == QLatin1String("EXCEPT")) {
            level.clause = Level::Other;
            level.expectTable = false;
            m_out += w == QLatin1String("MINUS") ? QStringLiteral(" EXCEPT") : u' ' + w;
            ++i;
            return;
        }
        if (w == QLatin1String("WITH") && level.clause == Level::Other) {
            // WITH name [(columns)] AS (query), ...: remember the names.
            int k = i + 1;
            if (k < to && m_t[k].is("RECURSIVE"))
                ++k;
            while (k < to && m_t[k].isName()) {
                m_cte.insert(m_t[k].text);
                m_cteDefinitions.insert(k);
                int j = k + 1;
                if (j < to && m_t[j].isOp("("))
                    j = m_match[j] + 1;
                if (j < to && m_t[j].is("AS") && j + 1 < to && m_t[j + 1].isOp("("))
                    j = m_match[j + 1] + 1;
                if (j < to && m_t[j].isOp(","))
                    k = j + 1;
                else
                    break;
            }
            m_out += QStringLiteral(" WITH");
            ++i;
            return;
        }
        if (emitForm(i, to))
            return;
        // Names: a.b, owner.table.column, sequence.NEXTVAL.
        int last = i;
        while (last + 2 < to && m_t[last + 1].isOp(".") && m_t[last + 2].isName())
            last += 2;
        if (last + 3 < to && m_t[last + 1].isOp("(") && m_t[last + 2].isOp("+") && m_t[last + 3].isOp(")"))
            throw DbError(30563, QStringLiteral("ORA-30563: outer join operator (+) is not allowed here"));
        const int parts = (last - i) / 2 + 1;
        if (parts >= 2 && (m_t[last].is("NEXTVAL") || m_t[last].is("CURRVAL"))) {
            QString owner = parts == 3 ? m_t[i].text : QString();
            QString seqName = m_t[last - 2].text;
            ObjectRef seq = m_engine.resolve(owner, seqName, m_schema);
            if (!seq.valid() || seq.type != QLatin1String("SEQUENCE"))
                throw DbError(2289, QStringLiteral("ORA-02289: sequence does not exist"));
            m_engine.access().check(m_accessUser, seq, Access::Select, m_t[i].pos);
            m_out += QStringLiteral(" veld_%1(%2, %3)")
                         .arg(m_t[last].is("NEXTVAL") ? QStringLiteral("nextval") : QStringLiteral("currval"),
                              quoteText(seq.owner), quoteText(seq.name));
            closeRange(last);
            i = last + 1;
            return;
        }
        if (last + 1 < to && m_t[last + 1].isOp("(") && parts == 1 && !clauseWords().contains(w)) {
            m_out += u' ' + functionName(i);
            closeRange(i);
            ++i;
            return;
        }
        if (parts == 2 && last + 1 < to && m_t[last + 1].isOp("(") && m_t[i].is("UTL_RAW") &&
            m_t[last].is("CAST_TO_RAW")) {
            m_out += QStringLiteral(" veld_cast_to_raw");
            closeRange(last);
            i = last + 1;
            return;
        }
        if (parts >= 2 && last + 1 < to && m_t[last + 1].isOp("(")) {
            ObjectRef ref =
                m_engine.resolve(parts == 3 ? m_t[i].text : QString(), m_t[parts == 3 ? i + 2 : i].text, m_schema);
            throw DbError(6550, QStringLiteral("ORA-06550: line %1, column 1: the embedded engine does not run "
                                               "PL/SQL (%2)")
                                    .arg(t.line)
                                    .arg(sourceBetween(m_sql, m_t[i], m_t[last])));
        }
        int start = parts == 3 ? i + 2 : i;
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
        if (w == QLatin1String("ROWID") && parts == 1)
            text = QStringLiteral("rowid");
        m_out += u' ' + text;
        closeRange(last);
        i = last + 1;
        return;
    }
    if (t.kind == Token::Quoted) {
        // A quoted name (an alias, a subquery's column) keeps its quotes.
        m_out += QStringLiteral(" \"") + QString(t.text).replace(u'"', QLatin1String("\"\"")) + u'"';
        closeRange(i);
        ++i;
        return;
    }
    m_out += u' ' + t.text;
    closeRange(i);
    ++i;
}

QString Rewriter::emitRange(int from, int to)
{
    QString saved = m_out;
    m_out.clear();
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
    Level &top = m_levels.first();
    if (top.clause == Level::SelectList)
        finishSelectItem(to);
    finishOrderTerm(top);
    m_out += limitClause(top);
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
    int to = int(m_t.size()) - 1;
    while (to > 0 && m_t[to - 1].isOp(";"))
        --to;
    if (to == 0 || !(m_t[0].is("SELECT") || m_t[0].is("WITH") || m_t[0].isOp("(")))
        throw DbError(928, QStringLiteral("ORA-00928: missing SELECT keyword"));
    rejectSeparators(to);
    return translateSelectBody(0, to);
}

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
