#pragma once
// The catalogue statements that list the objects of one kind for one owner or
// for all owners. Lines are joined by CR LF; the last line is the ORDER BY line.

#include <QString>

namespace veld
{

struct OwnerSelection {
    QString owner;           // a user name, or "*" for all users
    bool showSystem = false; // with "*": SYS and SYSTEM too
};

// The statement of the list view operation of a kind position (every kind).
QString ObjectListStatement(int position, const OwnerSelection &owner);

// The fill operations of list and combo boxes.
enum class FillKind {
    TableNames,
    ViewNames,
    ProcedureNames,
    StoredCodeNames, // with an ObjectKindCode: FUNCT, PKGHD, PKGBD
    SequenceNames,
    SynonymNames,
    TriggerItems,
    ConstraintItems,
    IndexItems,
};
QString FillStatement(FillKind kind, const OwnerSelection &owner, const QString &code = {});

inline const QString kUserListStatement = QStringLiteral("SELECT USERNAME FROM ALL_USERS ORDER BY USERNAME");

} // namespace veld
