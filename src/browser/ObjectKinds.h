#pragma once
// The eleven object kinds, in the order of the main screen's kinds list;
// screens name a kind by its position, stored-object operations by its code.

#include <QString>

#include <array>

namespace veld
{

enum KindPosition : int {
    kTable = 0,
    kView,
    kIndex,
    kConstraint,
    kProcedure,
    kFunction,
    kPackage,
    kPackageBody,
    kTrigger,
    kSequence,
    kSynonym,
};

struct ObjectKind {
    QString caption;
    QString code;       // ObjectKindCode; "" for indexes and constraints
    QString objectType; // OBJECT_TYPE in ALL_OBJECTS; "" where another view lists the kind
};

inline constexpr int kKindCount = 11;
const std::array<ObjectKind, kKindCount> &ObjectKinds();
const ObjectKind &KindAt(int position);
// The position of an ObjectKindCode, -1 when unknown.
int KindPositionOfCode(const QString &code);

} // namespace veld
