/*
 * Loads a table's or view's definition from the catalogue into the state's shared TableDefinition.
 * It reads the constraints and their referenced keys, builds a primary-key marker, and describes
 * the columns from an empty result set's field metadata. It then marks unique groups and foreign
 * tables on the columns and reads defaults and comments; LoadColumnTypes can add catalogue types
 * and identity details on request. The steps must run in the order
 * LoadTableDefinitionWithoutComments uses, because each step reads what the earlier ones filled.
 * Each loading step catches and shows its own database errors, leaving its data empty or partial
 * while the later steps still run.
 */
#include "ddl/TableDefinition.h"

#include "ddl/CatalogQuery.h"
#include "ddl/CreateScripts.h"
#include "startup/ObjectNames.h"
#include "startup/StatementExecution.h"
#include "util/Prompts.h"

#include <QHash>

#include <algorithm>

namespace veld
{
using namespace ddl;

namespace
{

// Separates the column name from its guidance text in TypeGuide.
const QString kTwoWideSpaces = QStringLiteral("\u3000\u3000");

// Codes of the client beyond those the type guidance knows.
enum : int {
    kBinaryFloat = 100,
    kBinaryDouble = 101,
    kTimestampTz = 188,
    kIntervalYm = 189,
    kIntervalDs = 190,
    kTimestampLtz = 232,
};

// One row per known type code: its name, the data class it is grouped in, and whether a column of
// that type counts as unsupported.
struct TypeRow {
    int code;
    const char *name;
    qint16 dataClass;
    bool unsupported;
};

// Type names, data classes and editability by code; unknown codes are
// "?????", class 0 and not editable.
constexpr TypeRow kTypes[] = {
    {OraType::Varchar2, "VARCHAR2", kClassCharacter, false},
    {OraType::Number, "NUMBER", kClassNumeric, false},
    {OraType::Integer, "?????", kClassNumeric, false},
    {OraType::Float, "?????", kClassNumeric, false},
    {OraType::Long, "LONG", kClassOther, false},
    {OraType::Date, "DATE", kClassDate, false},
    {OraType::Raw, "RAW", kClassOther, true},
    {OraType::LongRaw, "LONG RAW", kClassOther, true},
    {OraType::RowIdInternal, "ROWID", kClassOther, true},
    {OraType::Char, "CHAR", kClassCharacter, false},
    {OraType::RowId, "ROWID", kClassOther, true},
    {OraType::MlsLabel, "MLSLABEL", kClassOther, true},
    {OraType::Clob, "CLOB", kClassOther, true},
    {OraType::Blob, "BLOB", kClassOther, true},
    {OraType::Bfile, "BFILE", kClassOther, true},
    // Types the client reports with codes of their own; they are not edited
    // as text, and their guidance is the one for unknown types.
    {kBinaryFloat, "BINARY_FLOAT", kClassOther, true},
    {kBinaryDouble, "BINARY_DOUBLE", kClassOther, true},
    {OraType::Timestamp, "TIMESTAMP", kClassOther, true},
    {kTimestampTz, "TIMESTAMP WITH TIME ZONE", kClassOther, true},
    {kTimestampLtz, "TIMESTAMP WITH LOCAL TIME ZONE", kClassOther, true},
    {kIntervalYm, "INTERVAL YEAR TO MONTH", kClassOther, true},
    {kIntervalDs, "INTERVAL DAY TO SECOND", kClassOther, true},
};

// A linear scan; a code missing from kTypes gives null, and callers treat that as an unknown type.
const TypeRow *findType(int code)
{
    for (const TypeRow &row : kTypes)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Builds the guidance shown for a column; maxSize is used by VARCHAR2 and CHAR, precision and
// scale by NUMBER. Precision 10 with scale 2 gives 数字列-NUMBER-(10桁[小数2桁]); with scale 0 the
// bracketed part is left out.
QString guidanceText(int code, int maxSize, int precision, int scale)
{
    const QString m = QString::number(maxSize);
    switch (code) {
    case OraType::Varchar2: return QStringLiteral("可変長文字列-VARCHAR2,NVARCHAR2-(") + m + QStringLiteral("バイト)");
    case OraType::Number:
        if (scale == 0)
            return QStringLiteral("数字列-NUMBER-(") + QString::number(precision) + QStringLiteral("桁)");
        return QStringLiteral("数字列-NUMBER-(") + QString::number(precision) + QStringLiteral("桁[小数") +
               QString::number(scale) + QStringLiteral("桁])");
    case OraType::Integer: return QStringLiteral("数字列-SMALLINT-(38桁)");
    case OraType::Float: return QStringLiteral("数字列-FLOAT-(126桁)");
    case OraType::Long: return QStringLiteral("可変長文字列-LONG-(最大2,147,483,647バイト)");
    case OraType::Date:
        return QStringLiteral("日付型-DATE-(日付と時刻(秒まで))\u3000\u3000F6キーで日時入力補助画面表示");
    case OraType::Raw: return QStringLiteral("バイナリデータ型-RAW-(最大2,000バイト)");
    case OraType::LongRaw: return QStringLiteral("バイナリデータ型-LONG RAW-(最大2Gバイト)");
    case OraType::RowIdInternal: return QStringLiteral("行アドレスを示す 16 進数文字列型-ROWID-");
    case OraType::Char: return QStringLiteral("固定長文字列-CHAR,NCHAR-(") + m + QStringLiteral("バイト)");
    case OraType::RowId: return QStringLiteral("行アドレスを示す 16 進数文字列-ROWID-");
    case OraType::MlsLabel: return QStringLiteral("バイナリ形式の OS ラベル-MLSLABEL-");
    case OraType::Clob: return QStringLiteral("文字ラージオブジェクト-CLOB,NCLOB-(最大4Gバイト)");
    case OraType::Blob: return QStringLiteral("バイナリラージオブジェクト-BLOB-(最大4Gバイト)");
    case OraType::Bfile: return QStringLiteral("バイナリファイルへのロケータ-BFILE-(最大4Gバイト)");
    default: return QStringLiteral("データ型不明");
    }
}

// The scale the client reports for a NUMBER without precision and scale.
constexpr int kFloatingScale = -127;

// The width is the precision plus one, plus one more when there is a positive scale, and from 4 up
// a third of that is added. Precision 10 with scale 2 gives 12, then 12 + 4 = 16; precision 2 with
// scale 0 gives 3, which stays 3.
int numberInputWidth(int precision, int scale)
{
    int w = precision + 1 + (scale > 0 ? 1 : 0);
    return w < 4 ? w : w + w / 3;
}

// Splits a comma-joined column list back into names and trims each one, so "ID, SEQ" gives ID and
// SEQ.
QStringList splitItems(const QString &columns)
{
    QStringList items = columns.split(u',');
    for (QString &item : items)
        item = trimBlanks(item);
    return items;
}

// Runs a query with a COLUMN_NAME field and hands each row to the column of
// exactly that name ("Qty" and QTY are two columns). The names are indexed
// once, so that wide tables do not cost columns times rows comparisons.
void assignByColumnName(AppState &state, const QString &sql,
                        const std::function<void(ColumnDefinition &, FieldCollection &)> &assign)
{
    TableDefinition &def = CurrentTableDefinition(state);
    QHash<QString, std::size_t> byName;
    for (std::size_t i = 0; i < def.Columns.size(); ++i)
        byName.insert(def.Columns[i].Name, i);
    forEachRow(state, sql, [&](FieldCollection &f) {
        // Rows whose COLUMN_NAME matches no loaded column are skipped; a column with no row keeps
        // its earlier value.
        const auto it = byName.constFind(fieldText(f, "COLUMN_NAME"));
        if (it != byName.cend())
            assign(def.Columns[it.value()], f);
    });
}

// A null or non-integer value gives nullopt, so callers can tell a missing precision or scale from
// a 0.
std::optional<qint32> optionalNumber(FieldCollection &f, const char *name)
{
    const Value v = f.Item(QLatin1String(name)).value();
    bool ok = false;
    const qint64 n = v.toInteger(&ok);
    if (v.isNull() || !ok)
        return std::nullopt;
    return qint32(n);
}

// withIdentity adds IDENTITY_COLUMN and DEFAULT_ON_NULL, the fields a server without identity
// columns rejects with ORA-00904.
QStringList columnTypeLines(const ObjectId &table, bool withIdentity)
{
    return {QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE,"),
            withIdentity ? QStringLiteral("       CHAR_LENGTH, CHAR_USED, IDENTITY_COLUMN, DEFAULT_ON_NULL")
                         : QStringLiteral("       CHAR_LENGTH, CHAR_USED"),
            QStringLiteral("  FROM ALL_TAB_COLUMNS"), QStringLiteral(" WHERE OWNER = ") + catalogLiteral(table.owner),
            QStringLiteral("   AND TABLE_NAME = ") + catalogLiteral(table.name)};
}

// ORA-00904: the dictionary of a server before identity columns.
constexpr int kInvalidIdentifier = 904;

} // namespace

// Created on first use and kept in the state, so every caller reads and writes the same definition
// until it is reset.
TableDefinition &CurrentTableDefinition(AppState &state)
{
    if (!state.tableDefinition)
        state.tableDefinition = std::make_shared<TableDefinition>();
    return *state.tableDefinition;
}

// LONG, LONG RAW, CLOB, BLOB and BFILE count as large; every other code, known or not, does not.
bool IsLargeObjectColumn(const ColumnDefinition &column)
{
    switch (column.DataTypeCode) {
    case OraType::Long:
    case OraType::LongRaw:
    case OraType::Clob:
    case OraType::Blob:
    case OraType::Bfile: return true;
    default: return false;
    }
}

QString SelectListWithoutLargeObjects(const std::vector<ColumnDefinition> &columns)
{
    // Empty when no column is large. Otherwise each column is listed in order, with the large ones
    // written as NULL AS their name, so the query keeps every column without fetching their
    // contents.
    if (std::none_of(columns.begin(), columns.end(), IsLargeObjectColumn))
        return {};
    QStringList list;
    for (const ColumnDefinition &c : columns)
        list << (IsLargeObjectColumn(c) ? QStringLiteral("NULL AS ") : QString()) + QuoteExactIdentifier(c.Name);
    return list.join(QStringLiteral(", "));
}

QString OracleTypeName(int dataTypeCode, int lowerCase)
{
    const TypeRow *row = findType(dataTypeCode);
    QString name = QLatin1String(row ? row->name : "?????");
    // Only 1 gives lower case; any other value keeps the upper-case name from kTypes, and an
    // unknown code gives the placeholder.
    return lowerCase == 1 ? name.toLower() : name;
}

void DescribeColumnType(ColumnDefinition &column, int dataTypeCode, int maxSize, int precision, int scale,
                        bool &hasUnsupportedColumn)
{
    const TypeRow *row = findType(dataTypeCode);
    // A precision of 0 is taken as 38 for the size, the width and the guidance.
    const int p = precision == 0 ? 38 : precision;
    column.DataTypeCode = qint16(dataTypeCode);
    column.DataClass = row ? row->dataClass : qint16(kClassOther);
    column.Scale = 0;
    column.IsFloatingNumber = false;
    column.Size = maxSize;
    int inputWidth = 10;
    switch (dataTypeCode) {
    case OraType::Varchar2:
    // Character columns are edited up to their maximum size.
    case OraType::Char: inputWidth = maxSize; break;
    case OraType::Number:
        column.Size = p;
        // A reported scale of -127 marks a floating NUMBER and is stored as scale 0. A bare NUMBER
        // (precision 0, scale -127) gets Size 38, Scale 0 and width 39 + 13 = 52.
        column.IsFloatingNumber = scale == kFloatingScale;
        if (column.IsFloatingNumber)
            scale = 0;
        column.Scale = qint16(scale);
        inputWidth = numberInputWidth(p, scale);
        break;
    case OraType::Integer:
        column.Size = p;
        inputWidth = 39;
        break;
    case OraType::Float:
        column.Size = p;
        inputWidth = 126;
        break;
    case OraType::Date:
        // DATE is stored as size 7 with input width 19; codes without a case keep maxSize as the
        // size and get width 10.
        column.Size = 7;
        inputWidth = 19;
        break;
    default: break;
    }
    column.InputWidth = qint16(inputWidth);
    column.TypeGuide = column.Name + kTwoWideSpaces + guidanceText(dataTypeCode, maxSize, p, scale);
    // Codes missing from kTypes or marked unsupported set the flag, and nothing here clears it, so
    // it collects over all the columns.
    if (!row || row->unsupported)
        hasUnsupportedColumn = true;
}

// IsTable is not touched, so a flag set before loading survives the reset.
void ResetTableDefinition(AppState &state)
{
    TableDefinition &def = CurrentTableDefinition(state);
    def.Columns.clear();
    def.Constraints.clear();
    def.PrimaryKeyMarker.clear();
    def.ViewText.clear();
    def.PrimaryKeyColumnList.clear();
    def.TableComment.clear();
}

void LoadConstraints(AppState &state, const ObjectId &n)
{
    TableDefinition &def = CurrentTableDefinition(state);
    const QString sql = joinStatementLines(
        {QStringLiteral("SELECT B.CONSTRAINT_NAME AS CON_NAME,"), QStringLiteral("       B.COLUMN_NAME AS COL_NAME,"),
         QStringLiteral("       A.CONSTRAINT_TYPE AS C_TYPE,"), QStringLiteral("       A.SEARCH_CONDITION AS C_TEXT,"),
         QStringLiteral("       A.DELETE_RULE AS DEL_RULE"),
         QStringLiteral("FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B"),
         QStringLiteral("WHERE A.CONSTRAINT_NAME = B.CONSTRAINT_NAME"),
         QStringLiteral("  AND A.TABLE_NAME = ") + catalogLiteral(n.name),
         QStringLiteral("  AND B.TABLE_NAME = ") + catalogLiteral(n.name),
         QStringLiteral("  AND A.OWNER = ") + catalogLiteral(n.owner),
         QStringLiteral("  AND B.OWNER = ") + catalogLiteral(n.owner), QStringLiteral("  AND A.CONSTRAINT_TYPE <> 'C'"),
         QStringLiteral("ORDER BY C_TYPE, CON_NAME, B.POSITION")},
        true);
    // Constraint and column names stay as the catalogue holds them: a key on
    // the column "Qty" must name "Qty", not its namesake QTY.
    try {
        QString current;
        forEachRow(state, sql, [&](FieldCollection &f) {
            const QString name = fieldText(f, "CON_NAME");
            const QString column = fieldText(f, "COL_NAME");
            // Rows come ordered by type, name and position, so a constraint's columns arrive
            // together; the empty check opens the first entry even when its name equals the
            // initial empty current.
            if (name != current || def.Constraints.empty()) {
                ConstraintEntry e;
                e.Type = fieldText(f, "C_TYPE").toUpper();
                e.Name = name;
                e.Columns = column;
                if (e.Type == QLatin1String("R"))
                    e.DeleteRule = fieldText(f, "DEL_RULE").toUpper();
                def.Constraints.push_back(e);
                current = name;
            } else {
                // A further column of the same constraint is appended, so "ID" then "SEQ" gives
                // "ID, SEQ".
                def.Constraints.back().Columns += QStringLiteral(", ") + column;
            }
        });
    } catch (const DbError &e) {
        state.services.prompts->warning(QStringLiteral("制約の取得に失敗！\n\n") + QString::number(e.number()) + u'\n' +
                                        e.text());
        // The server error is reset and the result set released so the next statement starts
        // clean; entries read before the failure stay.
        if (state.db.database)
            state.db.database->LastServerErrReset();
        state.db.releaseResultSet();
    }
}

void LoadReferencedKeys(AppState &state, const ObjectId &n)
{
    TableDefinition &def = CurrentTableDefinition(state);
    // Cleared first, so entries not reached after a failure hold no text from an earlier table.
    for (ConstraintEntry &entry : def.Constraints) {
        entry.ReferencedKeyText.clear();
        entry.ReferencedOwner.clear();
    }
    try {
        for (ConstraintEntry &entry : def.Constraints) {
            if (entry.Type != QLatin1String("R"))
                continue;
            const QString sql =
                joinStatementLines({QStringLiteral("SELECT B.TABLE_NAME AS TBL_NM, B.COLUMN_NAME AS COL_NM,"),
                                    QStringLiteral("       B.OWNER AS TBL_OWNER"),
                                    QStringLiteral("  FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B"),
                                    QStringLiteral(" WHERE A.OWNER = ") + catalogLiteral(n.owner),
                                    QStringLiteral("   AND A.R_OWNER = B.OWNER"),
                                    QStringLiteral("   AND A.CONSTRAINT_NAME = ") + catalogLiteral(entry.Name),
                                    QStringLiteral("   AND A.R_CONSTRAINT_NAME = B.CONSTRAINT_NAME"),
                                    QStringLiteral(" ORDER BY B.POSITION")},
                                   false);
            QString text;
            forEachRow(state, sql, [&](FieldCollection &f) {
                // The first row opens "TABLE(COL" and later rows append ", COL", so two columns
                // give "DEPT(ID, CODE)"; the owner is taken from the first row only.
                if (text.isEmpty()) {
                    text = fieldText(f, "TBL_NM") + u'(' + fieldText(f, "COL_NM");
                    entry.ReferencedOwner = fieldText(f, "TBL_OWNER");
                } else
                    text += QStringLiteral(", ") + fieldText(f, "COL_NM");
            });
            // With no matching row the text stays empty instead of becoming a lone ")".
            if (!text.isEmpty())
                text += u')';
            entry.ReferencedKeyText = text;
        }
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
    }
}

void BuildPrimaryKeyMarker(AppState &state)
{
    TableDefinition &def = CurrentTableDefinition(state);
    QString columns;
    for (const ConstraintEntry &e : def.Constraints)
        if (e.Type == QLatin1String("P")) {
            columns = e.Columns;
            break;
        }
    // The first P constraint's list loses its blanks and gets ... between the names: "ID, SEQ"
    // gives "...ID...SEQ...", and with no key the marker is "......".
    columns.remove(u' ');
    columns.replace(u',', QStringLiteral("..."));
    def.PrimaryKeyMarker = QStringLiteral("...") + columns + QStringLiteral("...");
}

bool LoadColumns(AppState &state, const ObjectId &table)
{
    TableDefinition &def = CurrentTableDefinition(state);
    bool hasUnsupportedColumn = false;
    def.Columns.clear();
    try {
        // WHERE 1 = 0 returns no rows, only the field metadata that describes each column.
        Dynaset &rs = state.db.openResultSet(QStringLiteral("SELECT * FROM ") + QuoteObjectId(table) +
                                             QStringLiteral(" WHERE 1 = 0"));
        FieldCollection &fields = rs.Fields();
        const int count = fields.Count();
        // With no fields the result set is released, a warning shown and false returned, leaving
        // Columns empty.
        if (count == 0) {
            state.db.releaseResultSet();
            state.services.prompts->warning(QStringLiteral("カラムがない、もしくはカラム情報の取得に失敗しました！"));
            return false;
        }
        // The key's own column names, compared exactly: the marker has lost
        // the blanks a quoted name may hold.
        QStringList keyColumns;
        for (const ConstraintEntry &e : def.Constraints)
            if (e.Type == QLatin1String("P")) {
                keyColumns = splitItems(e.Columns);
                break;
            }
        std::vector<ColumnDefinition> columns;
        columns.reserve(count);
        for (int i = 0; i < count; ++i) {
            Field &field = fields.Item(i);
            ColumnDefinition c;
            c.Name = field.Name();
            c.IsPrimaryKey = keyColumns.contains(c.Name);
            c.IsNullable = field.OraNullOK();
            DescribeColumnType(c, field.OraIDataType(), field.OraMaxSize(), field.OraPrecision(), field.OraScale(),
                               hasUnsupportedColumn);
            columns.push_back(std::move(c));
        }
        state.db.releaseResultSet();
        // Columns is replaced only after every field was described, so a failure partway leaves it
        // empty instead of half filled.
        def.Columns = std::move(columns);
    } catch (const DbError &e) {
        def.Columns.clear();
        ShowDatabaseError(state, e);
    }
    // The flag is returned even after an error; it only reflects the columns described before the
    // failure.
    return hasUnsupportedColumn;
}

void BuildPrimaryKeyColumnList(AppState &state)
{
    TableDefinition &def = CurrentTableDefinition(state);
    QStringList items;
    for (const ColumnDefinition &c : def.Columns)
        if (c.IsPrimaryKey)
            items << u'"' + c.Name + u'"';
    // Key columns in table order, each in double quotes and joined by ", ": ID and SEQ give "ID",
    // "SEQ".
    def.PrimaryKeyColumnList = items.join(QStringLiteral(", "));
}

void MarkConstraintColumns(AppState &state)
{
    TableDefinition &def = CurrentTableDefinition(state);
    int uniqueGroup = 1;
    for (const ConstraintEntry &e : def.Constraints) {
        // Entries whose column text is blank are skipped and use no group number.
        if (trimBlanks(e.Columns).isEmpty())
            continue;
        if (e.Type == QLatin1String("R")) {
            const qsizetype paren = e.ReferencedKeyText.indexOf(u'(');
            // The referenced table is the key text before its parenthesis, so DEPT(ID) gives DEPT.
            const QString table = paren < 0 ? QString() : e.ReferencedKeyText.left(paren);
            for (const QString &item : splitItems(e.Columns))
                for (ColumnDefinition &c : def.Columns)
                    if (c.Name == item) {
                        c.ReferencedTable = table;
                        break;
                    }
        } else if (e.Type == QLatin1String("U")) {
            bool matched = false;
            for (const QString &item : splitItems(e.Columns))
                for (ColumnDefinition &c : def.Columns)
                    if (c.Name == item) {
                        // Each unique constraint that matched a column takes the next number, so
                        // two give groups 1 and 2; a column in both keeps the later number.
                        c.UniqueGroup = QString::number(uniqueGroup);
                        matched = true;
                    }
            if (matched)
                ++uniqueGroup;
        }
    }
}

void LoadColumnDefaults(AppState &state, const ObjectId &n)
{
    // DEFAULT_LENGTH <> 0 restricts the rows to columns that have a default; the other columns
    // keep an empty text.
    const QString sql = joinStatementLines(
        {QStringLiteral("SELECT COLUMN_NAME, DATA_DEFAULT"), QStringLiteral("  FROM ALL_TAB_COLUMNS"),
         QStringLiteral(" WHERE OWNER = ") + catalogLiteral(n.owner),
         QStringLiteral("   AND TABLE_NAME = ") + catalogLiteral(n.name), QStringLiteral("   AND DEFAULT_LENGTH <> 0")},
        true);
    try {
        assignByColumnName(
            state, sql, [](ColumnDefinition &c, FieldCollection &f) { c.DefaultText = fieldText(f, "DATA_DEFAULT"); });
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
    }
}

void LoadColumnComments(AppState &state, const ObjectId &n)
{
    const QString sql = joinStatementLines({QStringLiteral("SELECT COLUMN_NAME,"), QStringLiteral("       COMMENTS"),
                                            QStringLiteral("  FROM ALL_COL_COMMENTS"),
                                            QStringLiteral(" WHERE OWNER = ") + catalogLiteral(n.owner),
                                            QStringLiteral("   AND TABLE_NAME = ") + catalogLiteral(n.name),
                                            QStringLiteral("   AND COMMENTS IS NOT NULL")},
                                           true);
    try {
        assignByColumnName(state, sql, [](ColumnDefinition &c, FieldCollection &f) {
            // Comments are trimmed of blanks; the query already leaves out null comments.
            c.Comment = trimBlanks(fieldText(f, "COMMENTS"));
        });
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
    }
}

void LoadTableComment(AppState &state, const ObjectId &n)
{
    TableDefinition &def = CurrentTableDefinition(state);
    const QString sql =
        joinStatementLines({QStringLiteral("SELECT COMMENTS"), QStringLiteral("  FROM ALL_TAB_COMMENTS"),
                            QStringLiteral(" WHERE OWNER = ") + catalogLiteral(n.owner),
                            QStringLiteral("   AND TABLE_NAME = ") + catalogLiteral(n.name),
                            QStringLiteral("   AND COMMENTS IS NOT NULL")},
                           true);
    try {
        Dynaset &rs = state.db.openResultSet(sql);
        // Only the first row is read; an empty result leaves TableComment as the reset left it.
        if (!rs.Eof()) {
            const Value v = rs.Fields().Item(QStringLiteral("COMMENTS")).value();
            if (!v.isNull())
                def.TableComment = trimBlanks(v.toText());
        }
        state.db.releaseResultSet();
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
    }
}

void LoadColumnTypes(AppState &state, const ObjectId &table)
{
    TableDefinition &def = CurrentTableDefinition(state);
    // Catalogue types are cleared first, so a column without a row, or a read that fails, keeps
    // the default values.
    for (ColumnDefinition &c : def.Columns)
        c.Catalog = {};
    bool anyIdentity = false;
    auto read = [&](bool withIdentity) {
        assignByColumnName(state, joinStatementLines(columnTypeLines(table, withIdentity), true),
                           [&](ColumnDefinition &c, FieldCollection &f) {
                               CatalogColumnType &t = c.Catalog;
                               t.DataType = fieldText(f, "DATA_TYPE");
                               t.DataLength = optionalNumber(f, "DATA_LENGTH").value_or(0);
                               t.Precision = optionalNumber(f, "DATA_PRECISION");
                               t.Scale = optionalNumber(f, "DATA_SCALE");
                               t.CharLength = optionalNumber(f, "CHAR_LENGTH").value_or(0);
                               t.CharUsed = fieldText(f, "CHAR_USED");
                               if (withIdentity) {
                                   // Both flags are set only for the exact text YES; the fallback
                                   // read leaves them false.
                                   t.IsIdentity = fieldText(f, "IDENTITY_COLUMN") == QLatin1String("YES");
                                   t.DefaultOnNull = fieldText(f, "DEFAULT_ON_NULL") == QLatin1String("YES");
                                   // Remembers whether any identity column exists, so the identity
                                   // details are queried only when needed.
                                   anyIdentity = anyIdentity || t.IsIdentity;
                               }
                           });
    };
    try {
        try {
            read(true);
        } catch (const DbError &e) {
            // Only ORA-00904 leads to the second read without the identity fields; any other error
            // goes to the outer handler.
            if (e.number() != kInvalidIdentifier)
                throw;
            // The server error and the result set are cleared before retrying, so the retry does
            // not report the first failure again.
            if (state.db.database)
                state.db.database->LastServerErrReset();
            state.db.releaseResultSet();
            read(false);
        }
        if (!anyIdentity)
            return;
        const QString sql = joinStatementLines({QStringLiteral("SELECT COLUMN_NAME, GENERATION_TYPE, IDENTITY_OPTIONS"),
                                                QStringLiteral("  FROM ALL_TAB_IDENTITY_COLS"),
                                                QStringLiteral(" WHERE OWNER = ") + catalogLiteral(table.owner),
                                                QStringLiteral("   AND TABLE_NAME = ") + catalogLiteral(table.name)},
                                               true);
        assignByColumnName(state, sql, [](ColumnDefinition &c, FieldCollection &f) {
            c.Catalog.IdentityGeneration = fieldText(f, "GENERATION_TYPE");
            c.Catalog.IdentityOptions = fieldText(f, "IDENTITY_OPTIONS");
        });
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
    }
}

bool LoadTableDefinition(AppState &state, const ObjectId &table)
{
    // Comments come after the rest, since column comments can only find their columns once Columns
    // is filled.
    const bool hasUnsupportedColumn = LoadTableDefinitionWithoutComments(state, table);
    LoadColumnComments(state, table);
    LoadTableComment(state, table);
    return hasUnsupportedColumn;
}

bool LoadTableDefinitionWithoutComments(AppState &state, const ObjectId &table)
{
    // The order matters: the marker needs the constraints, key flags need the P constraint,
    // foreign-table marks need the referenced keys, and defaults need the loaded columns.
    ResetTableDefinition(state);
    LoadConstraints(state, table);
    LoadReferencedKeys(state, table);
    BuildPrimaryKeyMarker(state);
    const bool hasUnsupportedColumn = LoadColumns(state, table);
    BuildPrimaryKeyColumnList(state);
    MarkConstraintColumns(state);
    LoadColumnDefaults(state, table);
    return hasUnsupportedColumn;
}

BrowserLoadResult LoadTableDefinitionForBrowser(AppState &state, const ObjectId &table)
{
    BrowserLoadResult result;
    ResetTableDefinition(state);
    LoadConstraints(state, table);
    LoadReferencedKeys(state, table);
    BuildPrimaryKeyMarker(state);
    result.hasUnsupportedColumn = LoadColumns(state, table);
    // A definition without columns is not openable, and the remaining steps are skipped.
    if (CurrentTableDefinition(state).Columns.empty())
        return result;
    result.openable = true;
    BuildPrimaryKeyColumnList(state);
    MarkConstraintColumns(state);
    LoadColumnComments(state, table);
    LoadTableComment(state, table);
    // Views also load their query text; the caller must have set IsTable before this load.
    if (!CurrentTableDefinition(state).IsTable)
        LoadViewText(state, table);
    return result;
}

QStringList ConstraintColumnNames(AppState &state, const ObjectId &table, const QString &constraintName)
{
    const QString sql = joinStatementLines(
        {QStringLiteral("SELECT COLUMN_NAME"), QStringLiteral("  FROM ALL_CONS_COLUMNS"),
         QStringLiteral(" WHERE OWNER = ") + catalogLiteral(table.owner),
         QStringLiteral("   AND CONSTRAINT_NAME = ") + catalogLiteral(constraintName),
         QStringLiteral("   AND TABLE_NAME = ") + catalogLiteral(table.name), QStringLiteral(" ORDER BY POSITION")},
        false);
    QStringList columns;
    try {
        forEachRow(state, sql, [&](FieldCollection &f) { columns << fieldText(f, "COLUMN_NAME"); });
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
        // A failure gives an empty list, not the names read before it.
        return {};
    }
    return columns;
}

QString GetConstraintColumns(AppState &state, const ObjectId &table, const QString &constraintName)
{
    // The names in key order joined by ", ", or empty when the query failed.
    return ConstraintColumnNames(state, table, constraintName).join(QStringLiteral(", "));
}

QStringList ListColumnNames(AppState &state, const ObjectId &object)
{
    QStringList names;
    try {
        Dynaset &rs = state.db.openResultSet(QStringLiteral("SELECT * FROM ") + QuoteObjectId(object) +
                                             QStringLiteral(" WHERE 1 = 0"));
        FieldCollection &fields = rs.Fields();
        for (int i = 0; i < fields.Count(); ++i)
            names << fields.Item(i).Name();
        state.db.releaseResultSet();
    } catch (const DbError &) {
        // The failure has its own warning; the server error must not be left
        // for the next statement to report.
        if (state.db.database)
            state.db.database->LastServerErrReset();
        state.db.releaseResultSet();
        state.services.prompts->warning(QStringLiteral("カラム情報の取得に失敗しました！"));
    }
    // On failure the names gathered before it are returned, after the warning has been shown.
    return names;
}

QStringList ListQualifiedColumnNames(AppState &state, const QString &tableName, const QString &alias)
{
    const QString table = QuoteIdentifier(tableName);
    QStringList items;
    // The first item is the table, followed by the alias when one is given; each column follows
    // with its prefix.
    items << (alias.isEmpty() ? table : table + u' ' + QuoteIdentifier(alias));
    // With an alias the columns are prefixed by it in double quotes, as in "E"."ID"; otherwise by
    // the quoted table name.
    const QString prefix = alias.isEmpty() ? table : u'"' + alias + u'"';
    try {
        Dynaset &rs = state.db.openResultSet(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0"));
        FieldCollection &fields = rs.Fields();
        for (int i = 0; i < fields.Count(); ++i)
            items << prefix + QStringLiteral(".\"") + fields.Item(i).Name() + u'"';
        state.db.releaseResultSet();
    } catch (const DbError &e) {
        // On failure the list keeps the table item and the columns read so far.
        ShowDatabaseError(state, e);
    }
    return items;
}

} // namespace veld
