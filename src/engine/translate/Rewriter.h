#pragma once
// Translates Oracle queries and DML into SQLite statements, token by token:
// names resolved (own schema, private synonym, public synonym, OWNER.NAME) to
// the engine's storage tables, views expanded, Oracle functions and
// pseudo-columns mapped, '' made NULL, || made NULL-tolerant, ROWNUM limits
// turned into LIMIT, and every value written to a column passed through the
// column's conversion and checks (veld_store).

#include "engine/session/AccessControl.h"
#include "engine/translate/ExpressionTypes.h"
#include "engine/translate/Lexer.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

namespace veld::engine
{

class Engine;

// The name under which Oracle text that the engine writes itself (older join
// syntax rewritten, view checks) calls veld_raise_if: drawn at random once per
// process, so that no statement a user types can name it.
const QString &internalRaiseName();

struct QueryShape {
    qint64 baseTable = 0; // the single table a plain query reads, else 0
    // Oracle data types of result columns, by the name SQLite reports, for
    // the columns whose type the translation worked out.
    QHash<QString, QString> columnTypes;
    QSet<QString> quotedNames; // identifiers the statement wrote in double quotes
};

class Rewriter
{
public:
    Rewriter(Engine &engine, const QString &sql, const QVector<Token> &tokens, const QString &schema);

    // The types of bind variables whose values the caller knows (a literal
    // taken out of the statement), by name without the colon.
    void setParameterTypes(const QHash<QString, ExprType> &types) { m_parameterTypes = types; }

    QString query(QueryShape *shape);
    QString dml();
    // An expression over the columns of one table (CHECK conditions, DEFAULT
    // values, index keys); `tableId` 0 for none.
    QString expression(int from, int to, qint64 tableId);
    // Oracle's type of the expression tokens [from, to) (ExpressionTypes.cpp),
    // with the columns of the tables in scope where it is translated.
    ExprType typeOf(int from, int to);

private:
    struct TableRef {
        QString alias;
        qint64 id = 0;      // a storage table or a view
        QString dictionary; // a dictionary view's name
        // A subquery in FROM: its columns' names and types.
        bool derived = false;
        QVector<QPair<QString, ExprType>> columns;
    };
    // A query named in a WITH clause: seen by its own query block and the
    // blocks nested in it, after its declaration, under a name of its own.
    struct NamedQuery {
        QString name;       // as the statement wrote it
        QString storage;    // what SQLite is given, quoted
        int declaredAt = 0; // the token of its name
        QVector<QPair<QString, ExprType>> columns;
    };
    struct Level {
        enum Clause { Other, SelectList, From, Where };
        Clause clause = Other;
        bool expectTable = false;
        bool aliasAllowed = false;
        bool topSelect = false;
        int itemStart = -1;
        QVector<TableRef> tables;
        QVector<NamedQuery> named; // the WITH clause of this block
        QString limit;
        QString offset;
        // Inside ORDER BY: the current term's direction and NULLS placement.
        bool orderBy = false;
        bool orderDesc = false;
        bool orderNulls = false;
        // The select list being translated: its items' types and result
        // names; the column types of the set operation's branches so far.
        QVector<ExprType> itemTypes;
        QStringList itemNames;
        QStringList itemAliases; // each item's alias, "" for none
        bool star = false;
        QVector<ExprType> setTypes;
        QStringList setNames;
        bool setStar = false;
        // Where a scalar subquery's "(" was written, to check its row count.
        int scalarStart = -1;
        // A subquery compared with ANY, SOME or ALL: where its "(" was
        // written, and the translated left operand with its operator.
        int quantifiedStart = -1;
        QString quantifiedLeft;
        bool quantifiedAll = false;
    };

    // A handler translates the construct that starts at token `i` (before
    // `to`), moves `i` past it and returns true; false when the token does not
    // start that construct here, leaving `i` and the output as they were.
    using Handler = bool (Rewriter::*)(int &i, int to);

    // The typing walk (ExpressionTypes.cpp): terms joined by + - ||, factors
    // joined by * /, primaries.
    ExprType termType(int from, int to);
    ExprType primaryType(int from, int to);
    ExprType callType(int name, int close);
    ExprType caseType(int from, int end);
    ExprType subqueryType(int open, int close);
    // The types of the select list that starts at SELECT token `select`.
    QVector<ExprType> selectListTypes(int select, int to);
    // The named columns of the subquery in FROM whose "(" is at `open`: each
    // item's alias or column name with its type, a star as the columns it stands for.
    QVector<QPair<QString, ExprType>> derivedColumns(int open);
    // The columns of the WITH query named at token `name`, its own column
    // list renaming them in order.
    QVector<QPair<QString, ExprType>> withColumns(int name);
    // Where a select item [s, end) ends without its alias.
    int itemExpressionEnd(int s, int end) const;
    // The END of the CASE at `k`; the ")" of a group at `k`; else `k`.
    int caseEnd(int k, int to) const;
    int skipGroup(int k, int to) const;
    // Checks a finished branch of a set operation against the earlier ones
    // (ORA-01790) and keeps the column types.
    void finishSetBranch(Level &level);

    // Implicit conversions and exact operators (RewriterOperators.cpp).
    bool emitComparison(int &i, int to);
    bool emitArithmetic(int &i, int to);
    // Writes the opening of the || operands that start at token `i`:
    // IFNULL(, and the conversion to text of a number or date; the closing of
    // those that end at token `k`.
    void openConcatOperands(int i);
    void closeConcatOperands(int k);
    // The operands of operators, as Oracle groups them (RewriterOperators.cpp).
    // The level of the binary operator at `k`: 2 for * /, 1 for + - ||, -1
    // for any other token (a sign among them).
    int operatorLevel(int k) const;
    // The first token of the primary (a column, literal, call, group, CASE,
    // with its signs) that ends at token `j`, and the last token of the one
    // that starts at `j`.
    int primaryStart(int j) const;
    int primaryEnd(int j, int to) const;
    // The first token of the left operand of the operator at `op`, and the
    // last token of its right operand, for an operator of level `level` (0
    // for a comparison).
    int operandBegin(int op, int level) const;
    int operandFinish(int op, int to, int level) const;
    // Whether the translation of token `start` is in the current output.
    bool emitted(int start) const;
    // Where the operator at `op` whose left operand starts at token `start`
    // writes its function: before that token's translation, but inside the ||
    // operands that hold the operator.
    int insertionPoint(int start, int op) const;
    // Wraps the left operand (from token `start`) of the operator at `op` in function(...).
    void wrapEmitted(int start, int op, const QString &function);

    QString emitRange(int from, int to);
    // Translates the token at `i` (and whatever construct it starts).
    void emitToken(int &i, int to);
    void emitOperator(int &i, int to);
    void emitOpenParenthesis(int &i, int to);
    void emitCloseParenthesis(int &i, int to);
    void emitComma(int &i);
    // Whether the "(" at `i` opens a one-column subquery whose value is used
    // as a single value.
    bool scalarSubquery(int i) const;
    bool emitDateDifference(int &i, int to);
    bool emitDivision(int &i, int to);
    // + - * < > <= >= and unary - on NUMBER operands as exact decimal
    // functions (RewriterNumbers.cpp); false when the operator stays SQLite's.
    bool emitNumberOperator(int &i, int to);
    void emitString(int &i);
    void emitNumber(int &i);
    void emitCteName(int &i, int to);
    // The WITH query that the name at token `at` refers to, if one is in scope.
    const NamedQuery *namedQuery(const QString &name, int at) const;
    void emitWord(int &i, int to);
    void emitName(int &i, int to);
    // sequence.NEXTVAL or owner.sequence.CURRVAL, ending at token `last`.
    void emitSequenceValue(int &i, int last);
    // The words that change the clause being translated, with their handlers.
    static const QHash<QString, Handler> &keywordHandlers();
    bool emitSelect(int &i, int to);
    bool emitFrom(int &i, int to);
    bool emitJoin(int &i, int to);
    bool emitOrder(int &i, int to);
    // Opens the sort key of a NUMBER term of ORDER BY that starts at `from`
    // (numbers kept as exact text would otherwise sort after all others).
    void startOrderTerm(int from);
    // The declared precision of a NUMBER column in scope; -1 for others.
    int numberPrecision(const QString &qualifier, const QString &column);
    bool emitClause(int &i, int to);
    bool emitSetOperator(int &i, int to);
    bool emitWith(int &i, int to);

    // Oracle forms written otherwise for SQLite (RewriterForms.cpp); false
    // when the token at `i` starts none.
    bool emitForm(int &i, int to);
    static const QHash<QString, Handler> &formHandlers();
    bool formFetch(int &i, int to);
    bool formOffset(int &i, int to);
    bool formInterval(int &i, int to);
    // The INTERVAL literal at `i` whose leading field is YEAR or MONTH.
    bool yearMonthLiteral(int &i, int to);
    // The forms the engine refuses with ORA-00900 (PIVOT, MODEL, CONNECT BY, ...).
    bool formUnsupported(int &i, int to);
    bool formOnOverflow(int &i, int to);
    bool formDateLiteral(int &i, int to);
    bool formRownum(int &i, int to);
    bool formNow(int &i, int to);
    bool formUser(int &i, int to);
    bool formListagg(int &i, int to);
    // LISTAGG's WITHIN GROUP keys from token `s` to `last` (its ")"); appends
    // each key's direction and NULLS placement to `flags`.
    QStringList listaggKeys(int s, int last, QString &flags);
    bool formForUpdate(int &i, int to);
    bool formCast(int &i, int to);
    bool formExtract(int &i, int to);
    bool formTrim(int &i, int to);
    // x op ANY | SOME | ALL (subquery or list), with Oracle's NULL semantics.
    bool formQuantified(int &i, int to);
    bool formRatioToReport(int &i, int to);
    // x [NOT] BETWEEN a AND b on NUMBER values (RewriterNumbers.cpp).
    bool formBetween(int &i, int to);
    // Whether the tokens [from, to) are a number literal or a NUMBER column of
    // at most 15 digits (never held in the exact text form).
    bool shortNumber(int from, int to);
    // The conversions of IN (list) values and of DECODE's arguments, as = and
    // DECODE convert in Oracle (RewriterOperators.cpp); both leave the
    // translation itself to the tokens.
    bool formInList(int &i, int to);
    bool formDecode(int &i, int to);
    // Writes function( before the translation of tokens [start, end] and )
    // after it (once per token).
    void convertArgument(int start, int end, const QString &function);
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
    QString functionName(int i);
    // For MIN or MAX over the arguments in the parentheses `open`..`close`:
    // "num" when NUMBER values need the exact comparison, "ym" for year-month
    // intervals, "" for SQLite's own.
    QString extremeKind(int open, int close);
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
    // ORA-00904 for a column name (token `k`, written from token `first`)
    // that matches a column only when case is ignored: an unquoted name is
    // upper case, and a quoted one is exact.
    void checkColumnCase(int first, int k);
    // Notes whether a column reference resolves to the UPDATE or DELETE
    // target (the innermost table holding the column wins).
    void noteTargetRead(const QString &qualifier, const QString &name);
    // UPDATE and DELETE reading their target's columns (in WHERE or a SET
    // value) need SELECT on it as well (SQL92_SECURITY is TRUE by default).
    void checkTargetReads(qint64 table, int position);
    [[noreturn]] void invalidIdentifier(const QString &name, int position = -1) const;

    Engine &m_engine;
    const QString &m_sql;
    const QVector<Token> &m_t;
    QString m_schema;
    // Whose privileges the names are checked against: the session's user, or
    // the owner of the view being expanded.
    QString m_accessUser;
    // A view's owner holds only what was granted to it directly or to PUBLIC.
    Rights m_rights = Rights::Session;
    // The UPDATE or DELETE target, and whether the statement reads its columns.
    qint64 m_target = 0;
    bool m_readsTarget = false;
    QVector<int> m_match;
    // Where each token's translation begins in the output, to wrap DATE - DATE.
    QVector<int> m_outPos;
    QVector<int> m_outGen;
    int m_gen = 0;
    // How many operator functions (ora_num_add(, ora_divide(, ...) close
    // after a token: the token that ends their right operand.
    QHash<int, int> m_diffClose;
    // The operands of ||, each written IFNULL(operand, '') (Oracle treats
    // NULL as ''), by first token outermost first and by last token innermost
    // first; `inner` is the output position after the opening.
    struct ConcatOperand {
        int start = 0;
        int end = 0;
        bool converted = false;
        int inner = -1;
    };
    QVector<ConcatOperand> m_concat;
    QHash<int, QVector<int>> m_concatByStart;
    QHash<int, QVector<int>> m_concatByEnd;
    // Text written after a token's wrappers and || operands are closed: what
    // closes a comparison's conversion or ora_num_cmp (") < 0"), an ORDER BY key.
    QHash<int, QString> m_after;
    // Conversions of whole arguments (an IN value, a DECODE argument): the
    // opening written before a token, the closings after every other wrapper.
    QHash<int, QString> m_before;
    QHash<int, int> m_argumentClose;
    QSet<int> m_converted;
    QHash<QString, ExprType> m_parameterTypes;
    QVector<Level> m_levels;
    QString m_out;
    // Tokens that name a subquery in a WITH clause, with the name SQLite gets.
    QHash<int, QString> m_cteDefinitions;
    QueryShape *m_shape = nullptr;
    // Set by formQuantified for the subquery whose "(" comes next.
    QString m_quantifiedLeft;
    bool m_quantifiedAll = false;
    bool m_quantifiedPending = false;
    qint64 m_exprTable = 0;
    int m_depth = 0;
};

} // namespace veld::engine
