#pragma once
// Translates Oracle queries and DML into SQLite statements, token by token:
// names resolved (own schema, private synonym, public synonym, OWNER.NAME) to
// the engine's storage tables, views expanded, Oracle functions and
// pseudo-columns mapped, '' made NULL, || made NULL-tolerant, ROWNUM limits
// turned into LIMIT, and every value written to a column passed through the
// column's conversion and checks (veld_store).

#include "engine/session/AccessControl.h"
#include "engine/translate/Lexer.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

namespace veld::engine
{

class Engine;

struct QueryShape {
    qint64 baseTable = 0;      // the single table a plain query reads, else 0
    QSet<QString> dateColumns; // result names (as SQLite reports them) that hold dates
    QSet<QString> quotedNames; // identifiers the statement wrote in double quotes
};

class Rewriter
{
public:
    Rewriter(Engine &engine, const QString &sql, const QVector<Token> &tokens, const QString &schema);

    QString query(QueryShape *shape);
    QString dml();
    // An expression over the columns of one table (CHECK conditions, DEFAULT
    // values, index keys); `tableId` 0 for none.
    QString expression(int from, int to, qint64 tableId);
    // Whether the expression tokens [from, to) give a DATE (used for result
    // fields and for choosing date forms of TO_CHAR, TRUNC and ROUND).
    bool isDateExpression(int from, int to);

private:
    struct TableRef {
        QString alias;
        qint64 id = 0;      // a storage table or a view
        QString dictionary; // a dictionary view's name
    };
    struct Level {
        enum Clause { Other, SelectList, From, Where };
        Clause clause = Other;
        bool expectTable = false;
        bool aliasAllowed = false;
        bool topSelect = false;
        int itemStart = -1;
        QVector<TableRef> tables;
        QString limit;
        QString offset;
        // Inside ORDER BY: the current term's direction and NULLS placement.
        bool orderBy = false;
        bool orderDesc = false;
        bool orderNulls = false;
    };

    QString emitRange(int from, int to);
    void emitToken(int &i, int to);
    // Oracle forms written otherwise for SQLite (RewriterForms.cpp); false
    // when the token at `i` starts none.
    bool emitForm(int &i, int to);
    // The wrappers (IFNULL, date differences, divisions) that end on tokens first..last.
    void closeWrappers(int first, int last);
    void tableReference(int &i, int to);
    void finishSelectItem(int end);
    void finishOrderTerm(Level &level);
    static QString limitClause(const Level &level);
    bool rownumLimits(int i, int to) const;
    void prescanFrom(int select, int to);
    void rejectSeparators(int to) const;
    void concatWraps(int from, int to);
    int operandStart(int j) const;
    int operandEnd(int j) const;
    QString functionName(int i);
    // The end of the argument that starts at `from` (its "," or `close`).
    int argumentEnd(int from, int close) const;
    QString columnType(const QString &qualifier, const QString &column);
    // The length of a CHAR column (0 for other columns).
    int charLength(const QString &qualifier, const QString &column);
    QString translateSelectBody(int from, int to);
    QString insertStatement(int i);
    QString updateStatement(int i);
    QString deleteStatement(int i);
    QString storeCall(qint64 tableId, const QString &column, const QString &value, bool update);
    QString defaultValue(qint64 tableId, int columnIndex);
    qint64 targetTable(int &i, QString *alias, Access access);
    QString nameAt(int i) const;
    [[noreturn]] void invalidIdentifier(const QString &name, int position = -1) const;

    Engine &m_engine;
    const QString &m_sql;
    const QVector<Token> &m_t;
    QString m_schema;
    // Whose privileges the names are checked against: the session's user, or
    // the owner of the view being expanded.
    QString m_accessUser;
    QVector<int> m_match;
    QVector<int> m_open;
    QVector<int> m_close;
    // Where each token's translation begins in the output, to wrap DATE - DATE.
    QVector<int> m_outPos;
    QVector<int> m_outGen;
    int m_gen = 0;
    QHash<int, int> m_diffClose;
    // The output position where a division's left operand starts, by the
    // token that ends its right operand.
    QHash<int, int> m_divisionStart;
    QVector<Level> m_levels;
    QString m_out;
    QSet<QString> m_cte;
    QSet<int> m_cteDefinitions; // tokens that name a subquery in a WITH clause
    QueryShape *m_shape = nullptr;
    qint64 m_exprTable = 0;
    int m_depth = 0;
};

} // namespace veld::engine
