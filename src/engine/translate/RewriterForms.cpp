#include "engine/translate/Rewriter.h"

#include "engine/session/Engine.h"
#include "engine/translate/RewriterSupport.h"
#include "startup/DatabaseSession.h"

#include <QDate>
#include <QRegularExpression>

// The Oracle expression forms that SQLite writes differently or not at all:
// date literals, pseudo-columns (ROWNUM, SYSDATE, USER), LISTAGG, EXTRACT,
// TRIM with a set, FETCH FIRST, FOR UPDATE, and the ones the engine refuses
// with a clear error.

namespace veld::engine
{
namespace
{

// The date of a DATE or TIMESTAMP literal ('YYYY-MM-DD', for a timestamp
// followed by the time) is checked here: SQLite would carry 2023-02-30 over
// into March, and turn text that is no date into NULL.
void checkDateLiteral(const Token &literal, bool dateOnly)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(-?\\d{1,4})-(\\d{1,2})-(\\d{1,2})(\\s|$)"));
    const QRegularExpressionMatch m = form.match(literal.text);
    if (!m.hasMatch() || (dateOnly && !literal.text.mid(m.capturedEnd(3)).trimmed().isEmpty()))
        throw DbError(1861, QStringLiteral("ORA-01861: literal does not match format string"), literal.pos);
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    if (year == 0)
        throw DbError(1841, QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"),
                      literal.pos);
    if (month < 1 || month > 12)
        throw DbError(1843, QStringLiteral("ORA-01843: not a valid month"), literal.pos);
    if (day < 1 || day > QDate(year, month, 1).daysInMonth())
        throw DbError(1847, QStringLiteral("ORA-01847: day of month must be between 1 and last day of month"),
                      literal.pos);
}

QString quoteText(const QString &text)
{
    return rewriterQuote(text);
}

} // namespace

bool Rewriter::emitForm(int &i, int to)
{
    const Token &t = m_t[i];
    if (t.kind != Token::Word)
        return false;
    const QString &w = t.text;
    const int first = i;
    auto closeRange = [&](int last) { closeWrappers(first, last); };
    Level &level = m_levels.last();
    if (w == QLatin1String("FETCH") && i + 2 < to && (m_t[i + 1].is("FIRST") || m_t[i + 1].is("NEXT"))) {
        // FETCH FIRST n ROWS ONLY; "FIRST ROW ONLY" is one row.
        int k = i + 2;
        QString count = QStringLiteral("1");
        if (m_t[k].kind == Token::Number)
            count = m_t[k++].text;
        if (k < to && m_t[k].is("PERCENT"))
            throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support FETCH ... PERCENT"));
        while (k < to && (m_t[k].is("ROW") || m_t[k].is("ROWS")))
            ++k;
        if (k < to && m_t[k].is("WITH"))
            throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support FETCH ... WITH TIES"));
        if (k < to && m_t[k].is("ONLY"))
            ++k;
        level.limit = count;
        i = k;
        return true;
    }
    if (w == QLatin1String("OFFSET") && i + 1 < to && m_t[i + 1].kind == Token::Number) {
        // OFFSET n ROWS skips n rows (after the ORDER BY).
        level.offset = m_t[i + 1].text;
        i += 2;
        while (i < to && (m_t[i].is("ROW") || m_t[i].is("ROWS")))
            ++i;
        return true;
    }
    if (w == QLatin1String("INTERVAL") && i + 2 < to && m_t[i + 1].kind == Token::String) {
        // INTERVAL 'n' DAY | HOUR | MINUTE | SECOND [TO ...]: a number of days,
        // as DATE arithmetic counts. Year-month intervals have no such number.
        static const QStringList units = {QStringLiteral("DAY"), QStringLiteral("HOUR"), QStringLiteral("MINUTE"),
                                          QStringLiteral("SECOND")};
        static const double seconds[] = {86400, 3600, 60, 1};
        int k = i + 2;
        const int from = int(units.indexOf(m_t[k].text));
        if (m_t[k].is("YEAR") || m_t[k].is("MONTH") || from < 0)
            throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support year-month "
                                              "intervals; use ADD_MONTHS"));
        ++k;
        if (k < to && m_t[k].isOp("("))
            k = m_match[k] + 1;
        int last = from;
        if (k + 1 < to && m_t[k].is("TO")) {
            last = int(units.indexOf(m_t[k + 1].text));
            if (last < from)
                throw DbError(1867, QStringLiteral("ORA-01867: the interval is invalid"));
            k += 2;
            if (k < to && m_t[k].isOp("("))
                k = m_match[k] + 1;
        }
        // 'd hh:mi:ss.ff' read field by field from the leading unit on.
        QString text = m_t[i + 1].text.trimmed();
        const bool negative = text.startsWith(u'-');
        if (negative || text.startsWith(u'+'))
            text = text.mid(1);
        const QStringList fields = text.split(QRegularExpression(QStringLiteral("[ :]")), Qt::SkipEmptyParts);
        if (fields.size() != last - from + 1)
            throw DbError(1867, QStringLiteral("ORA-01867: the interval is invalid"));
        double total = 0;
        for (int f = 0; f < fields.size(); ++f) {
            bool ok = false;
            const double v = fields[f].toDouble(&ok);
            if (!ok || v < 0)
                throw DbError(1867, QStringLiteral("ORA-01867: the interval is invalid"));
            total += v * seconds[from + f];
        }
        m_out +=
            QStringLiteral(" (%1%2 / 86400.0)").arg(negative ? QStringLiteral("-") : QString()).arg(total, 0, 'g', 17);
        closeRange(k - 1);
        i = k;
        return true;
    }
    if (((w == QLatin1String("PIVOT") || w == QLatin1String("UNPIVOT")) && i + 1 < to &&
         (m_t[i + 1].isOp("(") || m_t[i + 1].is("XML") || m_t[i + 1].is("INCLUDE") || m_t[i + 1].is("EXCLUDE"))) ||
        (w == QLatin1String("MODEL") && i + 1 < to &&
         (m_t[i + 1].is("DIMENSION") || m_t[i + 1].is("PARTITION") || m_t[i + 1].is("RETURN") ||
          m_t[i + 1].is("MAIN") || m_t[i + 1].is("REFERENCE") || m_t[i + 1].is("IGNORE") || m_t[i + 1].is("KEEP") ||
          m_t[i + 1].is("UNIQUE"))) ||
        (w == QLatin1String("MATCH_RECOGNIZE") && i + 1 < to && m_t[i + 1].isOp("(")))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support %1").arg(w));
    if (w == QLatin1String("SAMPLE") && i + 1 < to && m_t[i + 1].isOp("("))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support SAMPLE"));
    if (w == QLatin1String("ON") && i + 1 < to && m_t[i + 1].is("OVERFLOW")) {
        // LISTAGG(... ON OVERFLOW ...): the overflow handling has no counterpart.
        int d = 0;
        while (i < to && !(d == 0 && m_t[i].isOp(")"))) {
            if (m_t[i].isOp("("))
                ++d;
            else if (m_t[i].isOp(")"))
                --d;
            ++i;
        }
        return true;
    }
    if (w == QLatin1String("CONNECT") || (w == QLatin1String("START") && i + 1 < to && m_t[i + 1].is("WITH")))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support hierarchical queries "
                                          "(CONNECT BY)"));
    if ((w == QLatin1String("DATE") || w == QLatin1String("TIMESTAMP")) && i + 1 < to &&
        m_t[i + 1].kind == Token::String) {
        checkDateLiteral(m_t[i + 1], w == QLatin1String("DATE"));
        m_out += QStringLiteral(" julianday(") + quoteText(m_t[i + 1].text) + u')';
        closeRange(i + 1);
        i += 2;
        return true;
    }
    if (w == QLatin1String("ROWNUM")) {
        if (level.clause == Level::Where && i + 2 < to && m_t[i + 2].kind == Token::Number &&
            (m_t[i + 1].isOp("<=") || m_t[i + 1].isOp("<") || m_t[i + 1].isOp("="))) {
            if (!rownumLimits(i, to))
                throw DbError(900, QStringLiteral("ORA-00900: the embedded engine supports ROWNUM in a WHERE "
                                                  "clause only as a condition joined to the others by AND"));
            qint64 n = m_t[i + 2].text.toLongLong();
            if (m_t[i + 1].isOp("<"))
                --n;
            if (m_t[i + 1].isOp("=") && n != 1)
                n = 0;
            level.limit = QString::number(qMax<qint64>(0, n));
            m_out += QStringLiteral(" 1 = 1");
            i += 3;
            return true;
        }
        m_out += QStringLiteral(" row_number() OVER ()");
        closeRange(i);
        ++i;
        return true;
    }
    if (w == QLatin1String("SYSDATE") || w == QLatin1String("CURRENT_DATE")) {
        m_out += QStringLiteral(" veld_now()");
        closeRange(i);
        ++i;
        return true;
    }
    if (w == QLatin1String("SYSTIMESTAMP") || w == QLatin1String("CURRENT_TIMESTAMP") ||
        w == QLatin1String("LOCALTIMESTAMP")) {
        m_out += QStringLiteral(" veld_now()");
        closeRange(i);
        ++i;
        if (i + 2 < to && m_t[i].isOp("(") && m_t[i + 2].isOp(")"))
            i += 3;
        return true;
    }
    if (w == QLatin1String("USER") && !(i + 1 < to && m_t[i + 1].isOp("."))) {
        m_out += QStringLiteral(" veld_user()");
        closeRange(i);
        ++i;
        return true;
    }
    if (w == QLatin1String("LISTAGG") && i + 1 < to && m_t[i + 1].isOp("(")) {
        // LISTAGG([DISTINCT] value [, separator]) WITHIN GROUP (ORDER BY
        // keys) is ora_listagg(value, separator, flags, keys...).
        const int close = m_match[i + 1];
        QString flags;
        int j = i + 1;
        m_out += QStringLiteral(" ora_listagg(");
        ++j;
        if (j < close && m_t[j].is("DISTINCT")) {
            flags += u'U';
            ++j;
        }
        int commas = 0;
        for (int k = j; k < close; k = m_t[k].isOp("(") ? m_match[k] + 1 : k + 1)
            if (m_t[k].isOp(","))
                ++commas;
        QString saved = m_out;
        m_out.clear();
        ++m_gen;
        m_levels.push_back(Level()); // the arguments' own level, as "(" gives
        while (j < close)
            emitToken(j, to);
        m_levels.pop_back();
        saved += m_out;
        m_out = saved;
        ++m_gen;
        if (commas == 0)
            m_out += QStringLiteral(", NULL");
        int last = close;
        QStringList keys;
        if (close + 3 < to && m_t[close + 1].is("WITHIN") && m_t[close + 2].is("GROUP") && m_t[close + 3].isOp("(")) {
            last = m_match[close + 3];
            int s = close + 4;
            if (s + 1 < last && m_t[s].is("ORDER") && m_t[s + 1].is("BY"))
                s += 2;
            for (int k = s; k <= last; k = k < last && m_t[k].isOp("(") ? m_match[k] + 1 : k + 1) {
                if (k < last && !m_t[k].isOp(","))
                    continue;
                int e = k;
                bool descending = false;
                int nulls = 0; // 1 first, 2 last
                while (e > s && (m_t[e - 1].is("ASC") || m_t[e - 1].is("DESC") || m_t[e - 1].is("FIRST") ||
                                 m_t[e - 1].is("LAST") || m_t[e - 1].is("NULLS"))) {
                    --e;
                    if (m_t[e].is("DESC"))
                        descending = true;
                    else if (m_t[e].is("FIRST"))
                        nulls = 1;
                    else if (m_t[e].is("LAST"))
                        nulls = 2;
                }
                flags += descending ? u'D' : u'A';
                flags += nulls == 1 || (nulls == 0 && descending) ? u'F' : u'L';
                keys << emitRange(s, e);
                s = k + 1;
            }
        }
        m_out += QStringLiteral(", '") + flags + u'\'';
        for (const QString &key : std::as_const(keys))
            m_out += u',' + key;
        m_out += u')';
        // Wrappers that end on the tokens taken here.
        closeWrappers(close, last);
        i = last + 1;
        return true;
    }
    if (w == QLatin1String("JSON") && i > 0 && (m_t[i - 1].is("IS") || m_t[i - 1].is("NOT")))
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support JSON conditions (IS "
                                          "JSON)"));
    if (w == QLatin1String("FOR") && i + 1 < to && m_t[i + 1].is("UPDATE")) {
        // Row locks mean nothing to a single-writer file: FOR UPDATE [OF ...] [NOWAIT | WAIT n | SKIP LOCKED].
        i += 2;
        while (i < to && !m_t[i].isOp(")") && !m_t[i].isOp(";"))
            ++i;
        return true;
    }
    if (w == QLatin1String("CAST") && i + 1 < to && m_t[i + 1].isOp("(")) {
        // CAST(value AS type) converts as Oracle converts: to text in Oracle's
        // forms, to a number with ORA-01722 for bad text (rounded to the
        // type's scale), to a date by NLS_DATE_FORMAT.
        const int close = m_match[i + 1];
        int as = i + 2;
        while (as < close && !m_t[as].is("AS"))
            as = m_t[as].isOp("(") ? m_match[as] + 1 : as + 1;
        if (as >= close || as + 1 >= close)
            throw DbError(905, QStringLiteral("ORA-00905: missing keyword"));
        const QString value = emitRange(i + 2, as);
        const Token &type = m_t[as + 1];
        QString cast;
        if (type.is("VARCHAR2") || type.is("VARCHAR") || type.is("NVARCHAR2") || type.is("CHAR") || type.is("NCHAR") ||
            type.is("CLOB") || type.is("NCLOB")) {
            cast = QStringLiteral("%1(%2)").arg(isDateExpression(i + 2, as) ? QStringLiteral("ora_to_char_date")
                                                                            : QStringLiteral("ora_to_char"),
                                                value);
        } else if (type.is("NUMBER") || type.is("INTEGER") || type.is("INT") || type.is("SMALLINT") ||
                   type.is("DECIMAL") || type.is("NUMERIC") || type.is("FLOAT")) {
            cast = QStringLiteral("ora_to_number(%1)").arg(value);
            // NUMBER(p, s) rounds to s places; INTEGER to whole numbers.
            int scale = type.is("NUMBER") || type.is("DECIMAL") || type.is("NUMERIC") || type.is("FLOAT") ? -1 : 0;
            if (scale < 0 && as + 2 < close && m_t[as + 2].isOp("(") && !type.is("FLOAT")) {
                const int typeClose = m_match[as + 2];
                scale = 0;
                for (int k = as + 3; k < typeClose; ++k)
                    if (m_t[k].isOp(",") && k + 1 < typeClose)
                        scale = (m_t[k + 1].isOp("-") && k + 2 < typeClose ? -m_t[k + 2].text.toInt()
                                                                           : m_t[k + 1].text.toInt());
            }
            if (scale != -1)
                cast = QStringLiteral("ora_round(%1, %2)").arg(cast).arg(scale);
        } else if (type.is("DATE") || type.is("TIMESTAMP")) {
            cast = QStringLiteral("veld_text_date(%1)").arg(value);
        } else {
            cast = QStringLiteral("CAST(%1 AS %2)").arg(value, sourceBetween(m_sql, m_t[as + 1], m_t[close - 1]));
        }
        m_out += u' ' + cast;
        closeRange(close);
        i = close + 1;
        return true;
    }
    if (w == QLatin1String("EXTRACT") && i + 3 < to && m_t[i + 1].isOp("(") && m_t[i + 3].is("FROM")) {
        // EXTRACT(unit FROM value) is ora_extract('UNIT', value).
        const int close = m_match[i + 1];
        m_out += QStringLiteral(" ora_extract('%1',%2)").arg(m_t[i + 2].text, emitRange(i + 4, close));
        closeRange(close);
        i = close + 1;
        return true;
    }
    if (w == QLatin1String("TRIM") && i + 1 < to && m_t[i + 1].isOp("(")) {
        int open = i + 1;
        int close = m_match[open];
        int fromAt = -1;
        int d = 0;
        for (int k = open + 1; k < close; ++k) {
            if (m_t[k].isOp("("))
                ++d;
            else if (m_t[k].isOp(")"))
                --d;
            else if (d == 0 && m_t[k].is("FROM"))
                fromAt = k;
        }
        if (fromAt > 0) {
            int s = open + 1;
            QString mode = QStringLiteral("BOTH");
            if (m_t[s].is("LEADING") || m_t[s].is("TRAILING") || m_t[s].is("BOTH"))
                mode = m_t[s++].text;
            QString set = s < fromAt ? emitRange(s, fromAt) : QStringLiteral(" ' '");
            QString value = emitRange(fromAt + 1, close);
            m_out += QStringLiteral(" ora_trim('%1',%2,%3)").arg(mode, set, value);
            closeRange(close);
            i = close + 1;
            return true;
        }
    }
    return false;
}

} // namespace veld::engine
