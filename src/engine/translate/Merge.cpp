/*
 * Rewrites MERGE and multi-table INSERT into lists of plain statements. It walks the token vector
 * using the matching-parenthesis index from matchParentheses, and it cuts the written text of each
 * clause out with sourceBetween, so expressions reach the output as the user wrote them. Both
 * functions stop at the End token or at a trailing ";", and throw DbError at the first clause they
 * cannot read. List order matters, because MERGE's DELETE reads the values its UPDATE has already
 * written.
 */
#include "engine/translate/Merge.h"

#include "startup/DatabaseSession.h"

namespace veld::engine
{
namespace
{

// Throws DbError with the number padded to five digits, so 925 gives "ORA-00925: missing INTO
// keyword".
[[noreturn]] void missing(int number, const char *text)
{
    throw DbError(number, QStringLiteral("ORA-%1: %2").arg(number, 5, 10, QLatin1Char('0')).arg(QLatin1String(text)));
}

} // namespace

QStringList mergeStatements(const QString &sql, const QVector<Token> &t)
{
    const QVector<int> match = matchParentheses(t);
    // Parsing stops at `end`: the End token, moved back over trailing ";" tokens, so "MERGE ...;;"
    // reads like "MERGE ...".
    int end = int(t.size()) - 1;
    while (end > 0 && t[end - 1].isOp(";"))
        --end;
    // text gives the written text of tokens [from, to), or an empty string for an empty range.
    // next steps over a whole parenthesised group, so clause words inside a subquery are never
    // taken for this level's.
    auto text = [&](int from, int to) { return from < to ? sourceBetween(sql, t[from], t[to - 1]) : QString(); };
    auto next = [&](int k) { return t[k].isOp("(") && match[k] > k ? match[k] + 1 : k + 1; };
    auto isWord = [&](int k, const char *w) { return k < end && t[k].is(w); };

    // MERGE INTO target [alias]
    int k = 1;
    // Token 0 is taken to be MERGE, so reading starts at token 1.
    if (!isWord(k, "INTO"))
        missing(925, "missing INTO keyword");
    ++k;
    const int targetFrom = k;
    if (k >= end || !t[k].isName())
        missing(903, "invalid table name");
    // nameAt is the table name itself, which is the token after the dot in owner.table; target
    // keeps the owner.
    int nameAt = k;
    if (k + 2 < end && t[k + 1].isOp(".") && t[k + 2].isName())
        nameAt = k + 2;
    k = nameAt + 1;
    const QString target = text(targetFrom, k);
    // Without an alias, the table name serves as the alias, quoted again when it was written
    // quoted. targetId is the bare text compared with qualifiers further down.
    QString targetAlias = t[nameAt].kind == Token::Quoted ? u'"' + t[nameAt].text + u'"' : t[nameAt].text;
    QString targetId = t[nameAt].text;
    // A name other than USING is the target's alias. It replaces both targetAlias and targetId, so
    // only qualifiers equal to the alias count as the target's in SET and ON.
    if (k < end && t[k].isName() && !t[k].is("USING")) {
        targetAlias = text(k, k + 1);
        targetId = t[k].text;
        ++k;
    }
    // USING source [alias]
    if (!isWord(k, "USING"))
        missing(969, "missing ON keyword");
    ++k;
    const int sourceFrom = k;
    // A parenthesised subquery is taken whole; otherwise the source is a name or owner.name. An
    // alias after either is appended with one space, so source reads e.g. "src s" in every
    // generated FROM.
    if (k < end && t[k].isOp("(")) {
        k = next(k);
    } else {
        if (k >= end || !t[k].isName())
            missing(903, "invalid table name");
        if (k + 2 < end && t[k + 1].isOp(".") && t[k + 2].isName())
            k += 2;
        ++k;
    }
    QString source = text(sourceFrom, k);
    if (k < end && t[k].isName() && !t[k].is("ON")) {
        source += u' ' + text(k, k + 1);
        ++k;
    }
    // ON (condition)
    if (!isWord(k, "ON"))
        missing(969, "missing ON keyword");
    ++k;
    if (k >= end || !t[k].isOp("("))
        missing(906, "missing left parenthesis");
    // Only the inside of the parentheses is kept; it becomes the correlation condition of every
    // generated statement.
    const int onFrom = k + 1;
    const int onTo = match[k];
    const QString on = text(onFrom, onTo);
    k = onTo + 1;

    QVector<QPair<QString, QString>> sets; // column, value
    QString updateWhere;
    QString deleteWhere;
    bool update = false;
    QString insertColumns;
    QString insertValues;
    QString insertWhere;
    bool insert = false;
    // The end of a clause part: the next WHEN, WHERE or DELETE of this level.
    auto partEnd = [&](int from, bool stopAtWhere, bool stopAtDelete) {
        int j = from;
        while (j < end && !t[j].is("WHEN") && !(stopAtWhere && t[j].is("WHERE")) &&
               !(stopAtDelete && t[j].is("DELETE")))
            j = next(j);
        return j;
    };
    while (k < end) {
        if (!isWord(k, "WHEN"))
            missing(905, "missing keyword");
        const bool matched = isWord(k + 1, "MATCHED");
        const bool notMatched = isWord(k + 1, "NOT") && isWord(k + 2, "MATCHED");
        // WHEN MATCHED takes two tokens and WHEN NOT MATCHED three; anything else fails the check
        // that follows.
        k += matched ? 2 : 3;
        if ((!matched && !notMatched) || !isWord(k, "THEN"))
            missing(905, "missing keyword");
        ++k;
        if (matched) {
            if (!isWord(k, "UPDATE") || !isWord(k + 1, "SET"))
                missing(905, "missing keyword");
            update = true;
            k += 2;
            const int setsEnd = partEnd(k, true, true);
            int s = k;
            // j visits each top-level comma and finally setsEnd itself. Each assignment [s, j) is
            // therefore handled once, the last one on the pass where j equals setsEnd.
            for (int j = k; j <= setsEnd; j = j < setsEnd ? next(j) : j + 1) {
                if (j < setsEnd && !t[j].isOp(","))
                    continue;
                int c = s;
                // A target qualifier is dropped from the assigned column: with alias e, "e.sal =
                // s.sal" gives column "sal" and value "s.sal".
                if (c + 2 < j && t[c + 1].isOp(".") && t[c].text == targetId)
                    c += 2;
                if (c + 1 >= j || !t[c].isName() || !t[c + 1].isOp("="))
                    missing(927, "missing equal sign");
                // Oracle refuses to update what decides the match.
                for (int o = onFrom; o < onTo; ++o) {
                    // Only ON references written as qualifier.column with the target's qualifier
                    // are compared; an unqualified column in ON is not caught.
                    const bool qualified = o + 2 < onTo && t[o].text == targetId && t[o + 1].isOp(".") &&
                                           t[o + 2].isName() && t[o + 2].text == t[c].text;
                    if (qualified)
                        throw DbError(38104, QStringLiteral("ORA-38104: Columns referenced in the ON Clause cannot "
                                                            "be updated: \"%1\".\"%2\"")
                                                 .arg(targetId, t[c].text));
                }
                sets.push_back({text(c, c + 1), text(c + 2, j)});
                s = j + 1;
            }
            k = setsEnd;
            if (isWord(k, "WHERE")) {
                // The update's WHERE runs to DELETE or to the next WHEN.
                const int e = partEnd(k + 1, false, true);
                updateWhere = text(k + 1, e);
                k = e;
            }
            if (isWord(k, "DELETE")) {
                if (!isWord(k + 1, "WHERE"))
                    missing(905, "missing keyword");
                const int e = partEnd(k + 2, false, false);
                deleteWhere = text(k + 2, e);
                k = e;
            }
        } else {
            if (!isWord(k, "INSERT"))
                missing(905, "missing keyword");
            insert = true;
            ++k;
            if (k < end && t[k].isOp("(")) {
                // The column list keeps its parentheses and gets a leading space so it sits right
                // after the table name.
                insertColumns = u' ' + text(k, match[k] + 1);
                k = match[k] + 1;
            }
            if (!isWord(k, "VALUES") || k + 1 >= end || !t[k + 1].isOp("("))
                missing(926, "missing VALUES keyword");
            insertValues = text(k + 2, match[k + 1]);
            k = match[k + 1] + 1;
            if (isWord(k, "WHERE")) {
                const int e = partEnd(k + 1, false, false);
                insertWhere = text(k + 1, e);
                k = e;
            }
        }
    }
    // A MERGE with no WHEN clause leaves both flags unset.
    if (!update && !insert)
        missing(905, "missing keyword");
    if (!deleteWhere.isEmpty() && insert)
        throw DbError(900, QStringLiteral("ORA-00900: the embedded engine does not support MERGE with both DELETE "
                                          "WHERE and WHEN NOT MATCHED"));

    QStringList out;
    // The ON condition, narrowed by the update's WHERE, picks the source row that feeds each
    // target row and decides which target rows are touched.
    const QString matchedRows = on + (updateWhere.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(updateWhere));
    if (update) {
        // Each column takes its value from the matching source row.
        QStringList assignments;
        // For "MERGE INTO emp e USING src s ON (e.id = s.id) WHEN MATCHED THEN UPDATE SET sal =
        // s.sal" this gives "UPDATE emp e SET sal = (SELECT s.sal FROM src s WHERE e.id = s.id)
        // WHERE EXISTS (SELECT 1 FROM src s WHERE e.id = s.id)". The ON text correlates each
        // subquery with the outer target row.
        for (const auto &set : sets)
            assignments
                << QStringLiteral("%1 = (SELECT %2 FROM %3 WHERE %4)").arg(set.first, set.second, source, matchedRows);
        out << QStringLiteral("UPDATE %1 %2 SET %3 WHERE EXISTS (SELECT 1 FROM %4 WHERE %5)")
                   .arg(target, targetAlias, assignments.join(QStringLiteral(", ")), source, matchedRows);
    }
    if (insert) {
        // Runs after the UPDATE, so NOT EXISTS tests the target as updated. The ON condition alone
        // decides, without the update's WHERE, and the insert's own WHERE is added outside the NOT
        // EXISTS.
        QString statement = QStringLiteral("INSERT INTO %1%2 SELECT %3 FROM %4 WHERE NOT EXISTS (SELECT 1 FROM %1 %5 "
                                           "WHERE %6)")
                                .arg(target, insertColumns, insertValues, source, targetAlias, on);
        if (!insertWhere.isEmpty())
            statement += QStringLiteral(" AND (%1)").arg(insertWhere);
        out << statement;
    }
    // Runs after the UPDATE, so deleteWhere sees the new values, and it touches only rows that
    // pass the update's WHERE.
    if (!deleteWhere.isEmpty())
        out << QStringLiteral("DELETE FROM %1 %2 WHERE EXISTS (SELECT 1 FROM %3 WHERE %4 AND (%5))")
                   .arg(target, targetAlias, source, matchedRows, deleteWhere);
    return out;
}

QStringList multiTableInsertStatements(const QString &sql, const QVector<Token> &t)
{
    // INSERT ALL | FIRST [WHEN c THEN] INTO t [(cols)] [VALUES (v)] ... [ELSE INTO ...] subquery
    const QVector<int> match = matchParentheses(t);
    // end is found the same way as in mergeStatements.
    int end = int(t.size()) - 1;
    while (end > 0 && t[end - 1].isOp(";"))
        --end;
    auto text = [&](int from, int to) { return from < to ? sourceBetween(sql, t[from], t[to - 1]) : QString(); };
    // Token 1 is read as FIRST; any other token there is treated as ALL. The INTO list starts at
    // token 2.
    const bool first = t[1].is("FIRST");
    struct Into {
        QString table;
        QString columns;
        QString values;
        int when = 0; // 0: unconditional; n: the n-th WHEN; -1: ELSE
    };
    QVector<Into> intos;
    QStringList conditions;
    int k = 2;
    int when = 0;
    // The INTO list runs until the source query, which starts with SELECT, WITH or "(".
    while (k < end && !t[k].is("SELECT") && !t[k].is("WITH") && !t[k].isOp("(")) {
        // A WHEN's condition runs up to THEN, skipping parenthesised groups. Its 1-based number
        // tags every INTO that follows, until the next WHEN or ELSE.
        if (t[k].is("WHEN")) {
            int then = k + 1;
            while (then < end && !t[then].is("THEN"))
                then = t[then].isOp("(") ? match[then] + 1 : then + 1;
            if (then >= end)
                missing(905, "missing keyword");
            conditions << text(k + 1, then);
            when = int(conditions.size());
            k = then + 1;
            continue;
        }
        if (t[k].is("ELSE")) {
            when = -1;
            ++k;
            continue;
        }
        if (!t[k].is("INTO"))
            missing(925, "missing INTO keyword");
        ++k;
        Into into;
        into.when = when;
        const int from = k;
        if (k >= end || !t[k].isName())
            missing(903, "invalid table name");
        if (k + 2 < end && t[k + 1].isOp(".") && t[k + 2].isName())
            k += 2;
        ++k;
        into.table = text(from, k);
        // A "(" followed by SELECT or WITH is the source query, not a column list.
        if (k < end && t[k].isOp("(") && !(t[k + 1].is("SELECT") || t[k + 1].is("WITH"))) {
            into.columns = u' ' + text(k, match[k] + 1);
            k = match[k] + 1;
        }
        // An INTO without VALUES takes all source columns through "SELECT *".
        if (k < end && t[k].is("VALUES")) {
            if (k + 1 >= end || !t[k + 1].isOp("("))
                missing(906, "missing left parenthesis");
            into.values = text(k + 2, match[k + 1]);
            k = match[k + 1] + 1;
        }
        intos.push_back(into);
    }
    // Having no INTO, or nothing left after the INTO list, means there is no source query.
    if (intos.isEmpty() || k >= end)
        missing(928, "missing SELECT keyword");
    const QString source = text(k, end);
    // Which WHEN a row takes: the first true one for FIRST; every true one for ALL.
    QString firstTrue;
    if (!conditions.isEmpty()) {
        // firstTrue yields the number of the first true condition, or 0 when none holds. With WHEN
        // x > 10 and WHEN x > 5, a row with x = 7 gives 2.
        firstTrue = QStringLiteral("CASE");
        for (int n = 0; n < conditions.size(); ++n)
            firstTrue += QStringLiteral(" WHEN (%1) THEN %2").arg(conditions[n]).arg(n + 1);
        firstTrue += QStringLiteral(" ELSE 0 END");
    }
    QStringList out;
    for (const Into &into : intos) {
        // Each INTO reads the whole source as the derived table "S$", and its WHERE picks the
        // rows. ELSE takes rows where no condition is true, and FIRST takes rows whose first true
        // condition is this INTO's. ALL takes every row where this INTO's own condition holds, and
        // an unconditional INTO takes every row.
        QString statement =
            QStringLiteral("INSERT INTO %1%2 SELECT %3 FROM (%4) \"S$\"")
                .arg(into.table, into.columns, into.values.isEmpty() ? QStringLiteral("*") : into.values, source);
        if (into.when == -1)
            statement += QStringLiteral(" WHERE %1 = 0").arg(firstTrue);
        else if (into.when > 0 && first)
            statement += QStringLiteral(" WHERE %1 = %2").arg(firstTrue).arg(into.when);
        else if (into.when > 0)
            statement += QStringLiteral(" WHERE (%1)").arg(conditions[into.when - 1]);
        out << statement;
    }
    return out;
}

} // namespace veld::engine
