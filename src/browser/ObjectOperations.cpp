/*
 * Builds and runs the statements that act on a listed object: drop, truncate, compile and rename.
 * It also produces the detail texts, the search and the file text for the main screen's list. The
 * Statement functions only produce quoted SQL. The action functions ask for confirmation where the
 * action is destructive, run the statement through the shared connection in AppState and report
 * through its prompts. Ordinary drops and truncation go through ExecuteStatement with tracing;
 * index, constraint and rename go through ExecuteUntraced. DropSelected routes a list row to the
 * matching drop path.
 */
#include "browser/ObjectOperations.h"

#include "browser/ObjectKinds.h"
#include "startup/CompileErrors.h"
#include "startup/ObjectNames.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"
#include "util/Prompts.h"

namespace veld
{
namespace
{

// Appended to each destructive confirmation question.
const QString kIrreversible = QStringLiteral("\n(実行すると元には戻せません)");

QString dropLabel(int position, const QStringList &row, const QString &name)
{
    // Builds the label for the success message. Index rows use column 0 and constraint rows column
    // 1 of the displayed row; other kinds use the caption and the name.
    switch (position) {
    case kIndex: return QStringLiteral("インデックス[") + row.value(0).trimmed() + u']';
    case kConstraint: return QStringLiteral("制約[") + row.value(1).trimmed() + u']';
    default: return KindAt(position).caption + u'[' + name + u']';
    }
}

// Fills a label with full-width spaces to `width` characters.
QString label(const QString &text, int width)
{
    // Pads with U+3000 so that the Japanese labels align; a text already at or over `width` gets
    // no padding.
    return text + QString(qMax(0, width - int(text.size())), QChar(0x3000));
}

} // namespace

QString SelectedObjectName(int position, const QStringList &row)
{
    // Constraint rows show the kind in column 0, so their name sits in column 1.
    return row.value(position == kConstraint ? 1 : 0).trimmed();
}

QString DropObjectStatement(const ObjectId &object, const QString &code)
{
    // Public synonyms are dropped with the PUBLIC keyword and the bare name; all other synonyms
    // are owner-qualified.
    if (code == QLatin1String("SYNON")) {
        if (object.owner == QLatin1String("PUBLIC"))
            return QStringLiteral("DROP PUBLIC SYNONYM ") + QuoteExactIdentifier(object.name);
        return QStringLiteral("DROP SYNONYM ") + QuoteObjectId(object);
    }
    // Maps each code to its DROP verb. Any other code, including the empty codes of indexes and
    // constraints, yields an empty statement, which F_DropObject turns into -1.
    static const std::pair<const char *, const char *> verbs[] = {
        {"TABLE", "DROP TABLE "},    {"VIEW", "DROP VIEW "},      {"PROCE", "DROP PROCEDURE "},
        {"FUNCT", "DROP FUNCTION "}, {"PKGHD", "DROP PACKAGE "},  {"PKGBD", "DROP PACKAGE BODY "},
        {"TRIGG", "DROP TRIGGER "},  {"SEQUE", "DROP SEQUENCE "},
    };
    for (auto [c, verb] : verbs)
        if (code == QLatin1String(c))
            return QLatin1String(verb) + QuoteObjectId(object);
    return {};
}

QString DropIndexStatement(const ObjectId &index)
{
    return QStringLiteral("DROP INDEX ") + QuoteObjectId(index);
}

QString DropConstraintStatement(const QString &kindText, const QString &constraintName, const ObjectId &table,
                                const QStringList &columns)
{
    const QString alter = QStringLiteral("ALTER TABLE ") + QuoteObjectId(table);
    // kindText is the two-letter label from ConstraintKindText. A primary key is dropped by type,
    // a unique key by its column list, and check and foreign keys by name. VW and other kinds give
    // an empty statement.
    if (kindText == QLatin1String("PK"))
        return alter + QStringLiteral(" DROP PRIMARY KEY");
    if (kindText == QLatin1String("UQ")) {
        QStringList quoted;
        for (const QString &column : columns)
            quoted << QuoteExactIdentifier(column);
        return alter + QStringLiteral(" DROP UNIQUE (") + quoted.join(QStringLiteral(", ")) + u')';
    }
    if (kindText == QLatin1String("CK") || kindText == QLatin1String("FK"))
        return alter + QStringLiteral(" DROP CONSTRAINT ") + QuoteExactIdentifier(constraintName);
    return {};
}

QString TruncateStatement(const ObjectId &table)
{
    return QStringLiteral("TRUNCATE TABLE ") + QuoteObjectId(table);
}

QString CompileStatement(int position, const ObjectId &object)
{
    const QString q = QuoteObjectId(object);
    switch (position) {
    case kView: return QStringLiteral("ALTER VIEW ") + q + QStringLiteral(" COMPILE");
    case kProcedure: return QStringLiteral("ALTER PROCEDURE ") + q + QStringLiteral(" COMPILE");
    case kFunction: return QStringLiteral("ALTER FUNCTION ") + q + QStringLiteral(" COMPILE");
    case kPackage: return QStringLiteral("ALTER PACKAGE ") + q + QStringLiteral(" COMPILE PACKAGE");
    case kPackageBody: return QStringLiteral("ALTER PACKAGE ") + q + QStringLiteral(" COMPILE BODY");
    case kTrigger: return QStringLiteral("ALTER TRIGGER ") + q + QStringLiteral(" COMPILE");
    default: return {};
    }
}

QString RenameStatement(const QString &oldName, const QString &newName)
{
    return QStringLiteral("RENAME ") + QuoteExactIdentifier(oldName) + QStringLiteral(" TO ") +
           QuoteExactIdentifier(newName);
}

bool ExecuteUntraced(AppState &state, const QString &statement)
{
    try {
        // Without a database object, a not-connected error is raised so that it goes through the
        // same warning and trace path as a server error.
        if (!state.db.database)
            throw DbError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
        state.db.database->DbExecuteSQL(statement);
        // Succeeds only when ShowServerError reports no server error.
        return !ShowServerError(state);
    } catch (const DbError &e) {
        state.services.prompts->warning(QString::number(e.number()) + u'\n' + e.text());
        TraceError(state, QString::number(e.number()), e.text());
        // The server error is cleared so that a later check does not report it again.
        if (state.db.database)
            state.db.database->LastServerErrReset();
        return false;
    }
}

int F_DropObject(AppState &state, const ObjectId &object, const QString &code)
{
    // Returns 0 on success, and -1 when the code has no drop statement or the execution fails. The
    // success message is skipped when NoMessages is set.
    const QString sql = DropObjectStatement(object, code);
    if (sql.isEmpty())
        return -1;
    TraceStatement(state, sql, TraceLocation::Main);
    QString error;
    qint64 rows = 0;
    if (!ExecuteStatement(state, sql, error, false, rows))
        return -1;
    if (!state.options.NoMessages)
        state.services.prompts->information(object.displayText() + QStringLiteral(" を削除しました"));
    return 0;
}

int DropIndex(AppState &state, const ObjectId &index)
{
    return ExecuteUntraced(state, DropIndexStatement(index)) ? 0 : -1;
}

int DropConstraint(AppState &state, const QString &kindText, const QString &constraintName, const ObjectId &table,
                   const QStringList &columns)
{
    const QString sql = DropConstraintStatement(kindText, constraintName, table, columns);
    if (sql.isEmpty()) {
        state.services.prompts->warning(QStringLiteral("この種類の制約[") + constraintName +
                                        QStringLiteral("]は削除できません。"));
        return -1;
    }
    return ExecuteUntraced(state, sql) ? 0 : -1;
}

int RenameObject(AppState &state, const QString &oldName, const QString &newName)
{
    return ExecuteUntraced(state, RenameStatement(oldName, newName)) ? 0 : -1;
}

std::optional<QString> DropSelected(AppState &state, int position, const QStringList &row, const ListedObject &listed,
                                    const std::function<QStringList()> &constraintColumns)
{
    const QString name = SelectedObjectName(position, row);
    // An empty object id stops before the question is asked. Declining the question returns
    // nullopt, the same as a failure.
    if (listed.object.isEmpty() || !state.services.prompts->destructiveQuestion(
                                       u'[' + name + QStringLiteral("]を本当に削除しても良いですか？") + kIrreversible))
        return std::nullopt;
    int result = -1;
    if (position == kIndex)
        result = DropIndex(state, listed.object);
    else if (position == kConstraint)
        result = DropConstraint(state, row.value(0).trimmed(), listed.object.name, listed.table,
                                constraintColumns ? constraintColumns() : QStringList());
    else
        result = F_DropObject(state, listed.object, KindAt(position).code);
    if (result != 0)
        return std::nullopt;
    // The returned text is the success message; nullopt means nothing was dropped or the user said
    // no.
    return dropLabel(position, row, name) + QStringLiteral("を削除しました");
}

bool TruncateTable(AppState &state, const ObjectId &table)
{
    const QString name = table.displayText();
    // Truncation asks first; a "no" or a failed statement returns false.
    if (!state.services.prompts->destructiveQuestion(
            u'[' + name + QStringLiteral("]の全データを本当に削除しても良いですか？") + kIrreversible))
        return false;
    const QString sql = TruncateStatement(table);
    TraceStatement(state, sql, TraceLocation::Main);
    QString error;
    qint64 rows = 0;
    if (!ExecuteStatement(state, sql, error, false, rows))
        return false;
    if (!state.options.NoMessages)
        state.services.prompts->information(name + QStringLiteral(" のデータを全件削除しました"));
    return true;
}

bool CompileObject(AppState &state, int position, const ObjectId &object)
{
    const QString sql = CompileStatement(position, object);
    // An empty statement, for a kind without COMPILE, or an empty id returns false before anything
    // runs.
    if (sql.isEmpty() || object.isEmpty())
        return false;
    QString error;
    qint64 rows = 0;
    if (!ExecuteStatement(state, sql, error, false, rows))
        return false;
    // Compiled with errors: the object is INVALID, and the warning says why.
    const QString compileErrors = CompileErrorReport(state, sql);
    if (!compileErrors.isEmpty())
        state.services.prompts->warning(compileErrors);
    else
        state.services.prompts->information(u'[' + object.displayText() + QStringLiteral("]をコンパイルしました。"));
    return true;
}

bool MayRename(AppState &state, const ObjectId &object)
{
    // Renaming is limited to objects owned by the login user. The comparison is exact, so an owner
    // written in a different case is refused.
    if (object.owner.isEmpty() || object.owner != state.connection.LoginUser) {
        state.services.prompts->warning(QStringLiteral("現在ログイン中のスキーマオブジェクトしか変更出来ません。"));
        return false;
    }
    return true;
}

QString IndexDetailsText(const QStringList &row, const QString &columnList)
{
    const QString crlf = QStringLiteral("\r\n");
    // Builds five lines, each label padded to ten characters. The row follows the index list
    // layout (name, uniqueness, type, table), and the caller supplies the column list.
    return label(QStringLiteral("インデックス名"), 10) + row.value(0) + crlf + label(QStringLiteral("ユニーク"), 10) +
           row.value(1) + crlf + label(QStringLiteral("インデックス種類"), 10) + row.value(2) + crlf +
           label(QStringLiteral("テーブル"), 10) + row.value(3) + crlf + label(QStringLiteral("カラム"), 10) +
           columnList + crlf;
}

QString ConstraintDetailsText(const QStringList &row, const QString &columnList)
{
    const QString kind = row.value(0).trimmed();
    // Spells out the two-letter kind from the list; any other kind, such as VW, is shown as it is.
    QString longText = kind;
    if (kind == QLatin1String("PK"))
        longText = QStringLiteral("プリイマリーキー制約");
    else if (kind == QLatin1String("FK"))
        longText = QStringLiteral("外部参照制約");
    else if (kind == QLatin1String("CK"))
        longText = QStringLiteral("チェック制約");
    else if (kind == QLatin1String("UQ"))
        longText = QStringLiteral("一意制約");
    const QString crlf = QStringLiteral("\r\n");
    // Labels are padded to six characters, and unlike the index text no CR LF follows the column
    // list.
    return label(QStringLiteral("制約名称"), 6) + row.value(1).trimmed() + crlf + label(QStringLiteral("制約種類"), 6) +
           longText + crlf + label(QStringLiteral("テーブル"), 6) + row.value(2).trimmed() + crlf +
           label(QStringLiteral("カラム"), 6) + columnList;
}

int FindObjectRow(const QStringList &names, int selected, const QString &text)
{
    // Searches for `text` anywhere in a name, ignoring case. The search starts after the selected
    // row and wraps round to it, so repeated searches step through the matches. E.g. with 5 names
    // and selected 3, the order is 4, 0, 1, 2, 3. Returns -1 when nothing matches.
    const QString wanted = text.toUpper();
    const int n = int(names.size());
    auto matches = [&](int i) { return names[i].toUpper().contains(wanted); };
    for (int i = selected + 1; i < n; ++i)
        if (matches(i))
            return i;
    for (int i = 0; i <= selected && i < n; ++i)
        if (matches(i))
            return i;
    return -1;
}

QString ListFileText(const QStringList &names)
{
    QString text;
    // Writes one name per line, each ended with CR LF, so a non-empty list ends in a line break.
    for (const QString &name : names)
        text += name + QStringLiteral("\r\n");
    return text;
}

} // namespace veld
