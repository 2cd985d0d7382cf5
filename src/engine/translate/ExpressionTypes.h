#pragma once
// Oracle's type of an expression as far as the translator can know it from
// the statement and the catalogue (column types, literals, functions'
// result types, operators).

#include <QString>

namespace veld::engine
{

struct ExprType {
    enum Kind {
        Unknown,   // a bind variable, a select-list alias, anything not worked out
        Null,      // the NULL literal: takes the type of what it meets
        Number,    // NUMBER, FLOAT, INTEGER
        Binary,    // BINARY_FLOAT, BINARY_DOUBLE: binary arithmetic
        Text,      // the character types and CLOB
        Date,      // DATE
        Timestamp, // TIMESTAMP [WITH [LOCAL] TIME ZONE]
        Interval,  // INTERVAL DAY TO SECOND (held as a number of days)
        YearMonth, // INTERVAL YEAR TO MONTH (held as its text, "+01-02")
        Raw,       // RAW, BLOB
        RowId,
    };
    Kind kind = Unknown;

    ExprType() = default;
    ExprType(Kind k) : kind(k) {}
    bool operator==(const ExprType &other) const { return kind == other.kind; }

    bool known() const { return kind != Unknown && kind != Null; }
    bool isDateLike() const { return kind == Date || kind == Timestamp; }
    bool isNumeric() const { return kind == Number || kind == Binary; }
    // The groups that set operations require to match (ORA-01790): numbers,
    // characters, dates and times, intervals, raw; -1 for Unknown and Null.
    int family() const;
    // As ALL_TAB_COLUMNS names it ("NUMBER", "VARCHAR2", "DATE",
    // "TIMESTAMP(6)", ...); empty when no column type fits.
    QString dataType() const;
    // The type of a catalogue data type (ALL_TAB_COLUMNS.DATA_TYPE) or a type
    // named in CAST.
    static ExprType fromDataType(const QString &dataType);
};

// How an Oracle function's result type follows from its arguments.
enum class FunctionResult {
    Unknown,
    Fixed,          // always `fixed`
    FirstArgument,  // TRUNC, ROUND, MIN, MAX, LAG, ...
    FirstKnown,     // NVL, COALESCE, GREATEST, LEAST, NULLIF: the first argument that is not NULL
    SecondArgument, // NVL2 (the third when the second is NULL)
    Decode,         // DECODE: the first result, VARCHAR2 when that is NULL
};
struct FunctionType {
    FunctionResult rule = FunctionResult::Unknown;
    ExprType fixed;
};
// The result rule of the Oracle function `name` (upper case).
FunctionType functionType(const QString &name);

// a op b for the additive operators (+, -, ||) and the multiplicative ones (*, /).
ExprType additiveType(const ExprType &left, const QString &op, const ExprType &right);
ExprType multiplicativeType(const ExprType &left, const ExprType &right);

} // namespace veld::engine
