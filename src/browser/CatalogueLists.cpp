/*
 * Runs the catalogue statements and turns their rows into what the screens show. LoadObjectList
 * chooses column headers per kind position and pairs each row's displayed texts with the ObjectIds
 * of the object and its table. LoadFillItems flattens each row into one string, tab-separated and
 * padded for the item kinds. LoadUserList reads the user names. All three read through the shared
 * connection in AppState. A database error is shown to the user, and the rows read before it are
 * still returned.
 */
#include "browser/CatalogueLists.h"

#include "browser/ObjectKinds.h"
#include "startup/StatementExecution.h"
#include "util/Prompts.h"
#include "util/StringHelpers.h"

namespace veld
{
namespace
{

// Walks the rows of `sql`, calling `row` with the field collection of each.
// Returns false after showing the error; rows read before it are kept.
template <typename RowFn>
bool forEachRow(AppState &state, const QString &sql, RowFn row)
{
    try {
        // The result set belongs to state.db and is released once every row has been walked.
        Dynaset &rs = state.db.openResultSet(sql);
        // The same field collection is handed to `row` for every row, and it is read after each
        // MoveNext has moved the cursor.
        FieldCollection &f = rs.Fields();
        while (!rs.Eof()) {
            row(f);
            rs.MoveNext();
        }
        state.db.releaseResultSet();
        return true;
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
        return false;
    }
}

// Reads a named column of the current row as text; `name` must be one of the select-list aliases
// of the statement being walked.
QString text(FieldCollection &f, const char *name)
{
    return f.Item(QLatin1String(name)).value().toText();
}

// Joins two columns as owner and name, e.g. owner APP and name ORDERS give "APP.ORDERS".
QString qualified(FieldCollection &f, const char *owner, const char *name)
{
    return text(f, owner) + u'.' + text(f, name);
}

// The created, updated and status columns shared by indexes, triggers and the plain kinds;
// alignment 0 is left.
const ListColumn kCreatedColumn{QStringLiteral("作成日"), 100, 0};
const ListColumn kUpdatedColumn{QStringLiteral("更新日"), 100, 0};
const ListColumn kStatusColumn{QStringLiteral("状態"), 50, 0};

// Gives the header of the single name column for kinds listed straight from ALL_OBJECTS; any
// position not matched, kSynonym included, gets the synonym header.
QString firstHeader(int position)
{
    switch (position) {
    case kTable: return QStringLiteral("テーブル名");
    case kView: return QStringLiteral("ビュー名");
    case kProcedure: return QStringLiteral("プロシージャ名");
    case kFunction: return QStringLiteral("ファンクション名");
    case kPackage: return QStringLiteral("パッケージ名");
    case kPackageBody: return QStringLiteral("パッケージボディ名");
    case kSequence: return QStringLiteral("シーケンス名");
    default: return QStringLiteral("シノニム名");
    }
}

} // namespace

// Maps the one-letter CONSTRAINT_TYPE to a two-letter label, ignoring case; an unknown type such
// as "o" comes back upper-cased as "O".
QString ConstraintKindText(const QString &constraintType)
{
    const QString t = constraintType.toUpper();
    if (t == QLatin1String("C"))
        return QStringLiteral("CK");
    if (t == QLatin1String("P"))
        return QStringLiteral("PK");
    if (t == QLatin1String("R"))
        return QStringLiteral("FK");
    if (t == QLatin1String("U"))
        return QStringLiteral("UQ");
    if (t == QLatin1String("V"))
        return QStringLiteral("VW");
    return t;
}

// Ignores case: "unique" gives "UQ", while "NONUNIQUE" or an empty value gives "--".
QString UniquenessText(const QString &uniqueness)
{
    return uniqueness.toUpper() == QLatin1String("UNIQUE") ? QStringLiteral("UQ") : QStringLiteral("--");
}

// Matches exactly and with case. NORMAL/REV is shown as REVERSE, and any other type gives an empty
// cell.
QString IndexTypeText(const QString &indexType)
{
    if (indexType == QLatin1String("NORMAL"))
        return QStringLiteral("NORMAL");
    if (indexType == QLatin1String("NORMAL/REV"))
        return QStringLiteral("REVERSE");
    if (indexType == QLatin1String("BITMAP"))
        return QStringLiteral("BITMAP");
    return {};
}

// Builds the list for one kind position. The statement comes from ObjectListStatement, and the
// columns and the per-row reading depend on the kind. `ok` records whether the walk finished
// without a database error.
ObjectList LoadObjectList(AppState &state, int position, const OwnerSelection &owner)
{
    ObjectList list;
    const QString sql = ObjectListStatement(position, owner);
    // A row is added only once all its fields are read, so that a failure part
    // way keeps the rows and their objects in step.
    auto add = [&list](QStringList row, ListedObject object) {
        list.rows.push_back(std::move(row));
        list.objects.push_back(std::move(object));
    };
    switch (position) {
    case kIndex:
        // Index rows show owner-qualified names and keep both the index and its table as
        // ObjectIds, so that drop and open can address each one exactly.
        list.columns = {{QStringLiteral("インデックス名"), 100, 0},
                        {QStringLiteral("UNIQUE"), 50, 2},
                        {QStringLiteral("TYPE"), 80, 2},
                        {QStringLiteral("テーブル名"), 100, 0},
                        kCreatedColumn,
                        kUpdatedColumn,
                        kStatusColumn};
        list.ok = forEachRow(state, sql, [&](FieldCollection &f) {
            add({qualified(f, "IDX_OWNER", "INDEX_NAME"), UniquenessText(text(f, "UNIQUENESS")),
                 IndexTypeText(text(f, "INDEX_TYPE")), qualified(f, "TBL_OWNER", "TABLE_NAME"), text(f, "CREATED"),
                 text(f, "LAST_DDL_TIME"), text(f, "STATUS")},
                {{text(f, "IDX_OWNER"), text(f, "INDEX_NAME")}, {text(f, "TBL_OWNER"), text(f, "TABLE_NAME")}});
        });
        break;
    case kConstraint:
        list.columns = {{QStringLiteral("種類"), 100, 2},
                        {QStringLiteral("制約名"), 100, 0},
                        {QStringLiteral("テーブル名"), 100, 0}};
        list.ok = forEachRow(state, sql, [&](FieldCollection &f) {
            // The single OWNER column is used for both the constraint id and the table id, because
            // the statement selects no other owner.
            const QString owner = text(f, "OWNER");
            add({ConstraintKindText(text(f, "CONSTRAINT_TYPE")), text(f, "CONSTRAINT_NAME"), text(f, "TABLE_NAME")},
                {{owner, text(f, "CONSTRAINT_NAME")}, {owner, text(f, "TABLE_NAME")}});
        });
        break;
    case kTrigger:
        list.columns = {{QStringLiteral("トリガー名"), 100, 0},
                        {QStringLiteral("タイプ"), 100, 0},
                        {QStringLiteral("イベント"), 100, 0},
                        {QStringLiteral("テーブル名"), 100, 0},
                        kCreatedColumn,
                        kUpdatedColumn,
                        kStatusColumn};
        list.ok = forEachRow(state, sql, [&](FieldCollection &f) {
            // Triggers keep no table id; the table name is shown on its own, without an owner.
            add({qualified(f, "OWNER", "TRIGGER_NAME"), text(f, "TRIGGER_TYPE"), text(f, "TRIGGERING_EVENT"),
                 text(f, "TABLE_NAME"), text(f, "CREATED"), text(f, "LAST_DDL_TIME"), text(f, "STATUS")},
                {{text(f, "OWNER"), text(f, "TRIGGER_NAME")}, {}});
        });
        break;
    default:
        // Tables, views, stored code, sequences and synonyms share one layout: a qualified name
        // followed by the three common columns.
        list.columns = {{firstHeader(position), 100, 0}, kCreatedColumn, kUpdatedColumn, kStatusColumn};
        list.ok = forEachRow(state, sql, [&](FieldCollection &f) {
            add({qualified(f, "OWNER", "OBJECT_NAME"), text(f, "CREATED"), text(f, "LAST_DDL_TIME"), text(f, "STATUS")},
                {{text(f, "OWNER"), text(f, "OBJECT_NAME")}, {}});
        });
        break;
    }
    return list;
}

// Each row becomes one item string. `ok`, when given, receives whether the walk completed; the
// items read before an error are still returned.
QStringList LoadFillItems(AppState &state, FillKind kind, const OwnerSelection &owner, const QString &code, bool *ok)
{
    QStringList items;
    const QString sql = FillStatement(kind, owner, code);
    // Pads a name through F_AddSpace to width 30 so that the tab-separated fields after it line up
    // in the list.
    auto padded = [](const QString &s) { return F_AddSpace(s, 30, false); };
    const QChar tab(u'\t');
    bool done = forEachRow(state, sql, [&](FieldCollection &f) {
        switch (kind) {
        case FillKind::TableNames:
        case FillKind::ViewNames: {
            const char *nameColumn = kind == FillKind::TableNames ? "TABLE_NAME" : "VIEW_NAME";
            // A row whose name column is NULL is skipped.
            if (!f.Item(QLatin1String(nameColumn)).value().isNull())
                items << qualified(f, "OWNER", nameColumn);
            break;
        }
        case FillKind::ProcedureNames:
        case FillKind::StoredCodeNames: items << qualified(f, "OWNER", "OBJECT_NAME"); break;
        case FillKind::SequenceNames: items << qualified(f, "SEQUENCE_OWNER", "SEQUENCE_NAME"); break;
        case FillKind::SynonymNames: items << qualified(f, "OWNER", "SYNONYM_NAME"); break;
        case FillKind::TriggerItems:
            // A trigger item is the padded qualified name, then the type, the event and the table,
            // separated by tabs.
            items << padded(qualified(f, "OWNER", "TRIGGER_NAME")) + tab + text(f, "TRIGGER_TYPE") + tab +
                         text(f, "TRIGGERING_EVENT") + tab + text(f, "TABLE_NAME");
            break;
        case FillKind::ConstraintItems:
            items << ConstraintKindText(text(f, "CONSTRAINT_TYPE")) + tab + padded(text(f, "CONSTRAINT_NAME")) + tab +
                         text(f, "TABLE_NAME");
            break;
        case FillKind::IndexItems:
            items << padded(qualified(f, "IDX_OWNER", "INDEX_NAME")) + tab + UniquenessText(text(f, "UNIQUENESS")) +
                         tab + qualified(f, "TBL_OWNER", "TABLE_NAME");
            break;
        }
    });
    if (ok)
        *ok = done;
    return items;
}

UserList LoadUserList(AppState &state)
{
    UserList list;
    // The all-users entry comes first, so index 0 stands for every owner.
    list.entries << kAllUsers;
    try {
        Dynaset &rs = state.db.openResultSet(kUserListStatement);
        while (!rs.Eof()) {
            list.entries << rs.Fields().Item(QStringLiteral("USERNAME")).value().toText();
            rs.MoveNext();
        }
        state.db.releaseResultSet();
    } catch (const DbError &) {
        // On failure the partial list is thrown away and only the all-users entry remains. The
        // server error is cleared and the result set released before the warning is shown.
        list.entries = QStringList{kAllUsers};
        if (state.db.database)
            state.db.database->LastServerErrReset();
        state.db.releaseResultSet();
        state.services.prompts->warning(QStringLiteral("ユーザ情報の取得に失敗しました！"));
        return list;
    }
    // Selects the entry that matches the login user, ignoring case. If none matches, `selected`
    // stays 0, the all-users entry.
    for (int i = 0; i < list.entries.size(); ++i)
        if (list.entries[i].compare(state.connection.LoginUser, Qt::CaseInsensitive) == 0) {
            list.selected = i;
            break;
        }
    return list;
}

} // namespace veld
