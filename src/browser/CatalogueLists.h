#pragma once
// Running the catalogue statements: the rows of a kind's list view, the items
// of a fill operation, and the users. A database error is shown the standard
// way and the rows read so far are kept.

#include "browser/CatalogueStatements.h"
#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QStringList>

#include <vector>

namespace veld
{

struct ListColumn {
    QString header;
    int width = 100;   // pixels
    int alignment = 0; // 0 left, 1 right, 2 centre
};

// What a listed row stands for, exactly as the catalogue names it: the object
// and, for indexes and constraints, the table it belongs to. A constraint's
// object carries the table's owner and the constraint name.
struct ListedObject {
    ObjectId object;
    ObjectId table;
};

struct ObjectList {
    std::vector<ListColumn> columns;
    std::vector<QStringList> rows;     // one text per column
    std::vector<ListedObject> objects; // one per row, in the same order
    bool ok = true;
};

ObjectList LoadObjectList(AppState &state, int position, const OwnerSelection &owner);

// Items as the fill operation adds them (NULL names skipped for tables and views).
QStringList LoadFillItems(AppState &state, FillKind kind, const OwnerSelection &owner, const QString &code = {},
                          bool *ok = nullptr);

struct UserList {
    QStringList entries; // "全ユーザ", then the users
    int selected = 0;
};
// On failure: only "全ユーザ", selected, after the warning "ユーザ情報の取得に失敗しました！".
UserList LoadUserList(AppState &state);

inline const QString kAllUsers = QStringLiteral("全ユーザ");

// "CK", "PK", "FK", "UQ", "VW"; other constraint types as the catalogue gives them.
QString ConstraintKindText(const QString &constraintType);
// "UQ" for UNIQUE, "--" otherwise.
QString UniquenessText(const QString &uniqueness);
// "NORMAL", "REVERSE", "BITMAP", or "".
QString IndexTypeText(const QString &indexType);

} // namespace veld
