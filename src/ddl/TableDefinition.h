#pragma once
// One table's (or view's) full definition as the catalogue describes it, the
// loader that fills the process-wide current definition, and the mapping from
// the client's data type codes to Oracle type names and input guidance.

#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace veld
{

// A column's type as the catalogue (ALL_TAB_COLUMNS, ALL_TAB_IDENTITY_COLS)
// describes it: what a script needs to create the same column again, where
// the result set's type code cannot tell types apart (NVARCHAR2 from
// VARCHAR2, a TIMESTAMP's precision, character semantics, identities).
struct CatalogColumnType {
    QString DataType;      // DATA_TYPE as stored: "VARCHAR2", "TIMESTAMP(6) WITH TIME ZONE", ...; "" when not read
    qint32 DataLength = 0; // bytes
    std::optional<qint32> Precision; // DATA_PRECISION; none for NUMBER without precision
    std::optional<qint32> Scale;     // DATA_SCALE
    qint32 CharLength = 0;           // characters, for character types
    QString CharUsed;                // "B" byte or "C" character semantics; "" for other types
    bool IsIdentity = false;
    bool DefaultOnNull = false;
    QString IdentityGeneration; // "ALWAYS" or "BY DEFAULT"; "" when the identity's row was not found
    QString IdentityOptions;    // IDENTITY_OPTIONS: "START WITH: 1, INCREMENT BY: 1, ..."
};

struct ColumnDefinition {
    QString Name; // as the result set reports it
    bool IsPrimaryKey = false;
    bool IsNullable = true;
    qint16 DataTypeCode = 0;
    qint32 Size = 0;  // bytes for character and raw types, digits for numbers
    qint16 Scale = 0; // NUMBER only
    qint16 DataClass = 0;
    QString DefaultText; // the catalogue's expression untouched, line breaks included
    QString ReferencedTable;
    QString UniqueGroup; // "1", "2", ... in constraint name order
    qint16 InputWidth = 0;
    QString TypeGuide;
    QString Comment;
    // NUMBER reported with the scale -127, Oracle's mark of a number declared
    // without precision and scale (or a FLOAT): it holds any value, so scripts
    // write it without a size. Scale is 0 then.
    bool IsFloatingNumber = false;
    // Filled by LoadColumnTypes only.
    CatalogColumnType Catalog;
};

struct ConstraintEntry {
    QString Name;
    QString Type;              // "P", "R", "U" (never "C")
    QString Columns;           // exact names, key position order, joined by ", "
    QString ReferencedKeyText; // "R" only: TABLE(COL1, COL2)
    QString DeleteRule;        // "R" only: CASCADE, SET NULL, NO ACTION
    QString ReferencedOwner;   // "R" only: the owner of the referenced table ("" when not found)
};

// DataClass values.
enum : qint16 { kClassOther = 0, kClassCharacter = 1, kClassDate = 2, kClassNumeric = 3 };

struct TableDefinition {
    std::vector<ColumnDefinition> Columns;
    std::vector<ConstraintEntry> Constraints;
    QString PrimaryKeyMarker;     // "...A...B..." or "......"
    QString PrimaryKeyColumnList; // "\"A\", \"B\"" in column order
    QString TableComment;
    QString ViewText;
    // Set by the screen that starts a load; loads never change it.
    bool IsTable = true;
};

// The current definition of the application, made on first use.
TableDefinition &CurrentTableDefinition(AppState &state);

// The Oracle type name of a field's data type code; lower case when
// `lowerCase` is 1.
QString OracleTypeName(int dataTypeCode, int lowerCase);

// LONG, LONG RAW, CLOB, BLOB and BFILE: values that may be large, which no
// list shows (they read "未対応") and which are read only where a screen needs
// them.
bool IsLargeObjectColumn(const ColumnDefinition &column);
// Every column by its exact name, in order, with "NULL AS" and the name in
// place of each large object, so that field k is still column k; "" when no
// column is a large object (then "*" reads the same).
QString SelectListWithoutLargeObjects(const std::vector<ColumnDefinition> &columns);

// Fills DataTypeCode, DataClass, Size, Scale, InputWidth and TypeGuide (the
// column's Name must be set) from the field's attributes; sets
// `hasUnsupportedColumn` for types that cannot be edited as text and leaves
// it alone otherwise.
void DescribeColumnType(ColumnDefinition &column, int dataTypeCode, int maxSize, int precision, int scale,
                        bool &hasUnsupportedColumn);

// The loads below read the catalogue for the object exactly as named (owner
// and name as the catalogue holds them). Each overload taking OWNER.NAME text
// splits it as typed names are split (quotes removed, both parts upper-cased)
// and runs the same load.

// The full load (steps 1 to 10); each step reports its own failure and the
// load goes on. Returns the HasUnsupportedColumn flag of the column step.
bool LoadTableDefinition(AppState &state, const ObjectId &table);

// The load of the table alteration screen: steps 1 to 8, without comments.
bool LoadTableDefinitionWithoutComments(AppState &state, const ObjectId &table);

// The load of the data browser: steps 1 to 5; when columns were found, steps
// 6, 7, 9 and 10 and, for a view (IsTable false), its query text. Defaults are
// not read.
struct BrowserLoadResult {
    bool openable = false; // the table has columns
    bool hasUnsupportedColumn = false;
};
BrowserLoadResult LoadTableDefinitionForBrowser(AppState &state, const ObjectId &table);

// OWNER.NAME text as the loads above split it.

// The steps, for screens that run a part of the load. Each reads and writes
// the current definition; database failures are shown and end only the step.
void ResetTableDefinition(AppState &state);
void LoadConstraints(AppState &state, const ObjectId &table);
void LoadReferencedKeys(AppState &state, const ObjectId &table);
void BuildPrimaryKeyMarker(AppState &state);
bool LoadColumns(AppState &state, const ObjectId &table);
void BuildPrimaryKeyColumnList(AppState &state);
void MarkConstraintColumns(AppState &state);
void LoadColumnDefaults(AppState &state, const ObjectId &table);
void LoadColumnComments(AppState &state, const ObjectId &table);
void LoadTableComment(AppState &state, const ObjectId &table);
// The catalogue's type description of every column (CatalogColumnType); a
// server without identity columns in its dictionary is read without them.
void LoadColumnTypes(AppState &state, const ObjectId &table);

// The columns of one constraint of `table` (its owner's constraint of that
// exact name) in key order joined by ", "; "" on failure.
QString GetConstraintColumns(AppState &state, const ObjectId &table, const QString &constraintName);
// The same columns as a list, each name exact.
QStringList ConstraintColumnNames(AppState &state, const ObjectId &table, const QString &constraintName);

// Every column name of a table or view in column order (the items a list or
// combo control gets); what was read before a failure.
QStringList ListColumnNames(AppState &state, const ObjectId &object);

// The items for a SELECT list: the table (with its alias), then each column
// qualified by the alias, or by the table when the alias is empty.
QStringList ListQualifiedColumnNames(AppState &state, const QString &tableName, const QString &alias);

} // namespace veld
