/*
 * Decides how the record editor behaves in each mode and turns its field inputs into values and
 * statements. Mode-keyed helpers give captions, questions and the flags for lines and buttons;
 * CheckFieldText and CheckBeforeExecute validate the inputs, FieldValue converts each to a Value,
 * and BuildEditorStatement and EditedRow use those values for the SQL and for the row shown
 * afterwards. ApplyRowChange runs one statement in its own transaction and keeps it only when
 * exactly one row changed.
 */
#include "data/RecordEditorRules.h"

#include "data/DateTimeText.h"
#include "startup/StatementExecution.h"
#include "util/Cp932.h"
#include "util/NumberText.h"
#include "util/Prompts.h"
#include "util/StringHelpers.h"

namespace veld
{
namespace
{

QString withThousandsSeparators(const QString &plainInteger)
{
    const bool negative = plainInteger.startsWith(u'-');
    QString digits = negative ? plainInteger.mid(1) : plainInteger;
    // Commas go in every three digits counted from the right, e.g. "1234567" becomes "1,234,567";
    // the loop stops before position 0, so no comma leads.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? u'-' + digits : digits;
}

bool readNumber(const QString &text, numtext::Decimal &out)
{
    QString plain = text.trimmed();
    // Every comma is removed, not only separators between groups, so "1,2,3" reads as 123.
    plain.remove(u',');
    return numtext::parse(plain, out);
}

} // namespace

QString EditModeName(int mode)
{
    static const QString names[5] = {QStringLiteral("新規登録"), QStringLiteral("新規(再利用)"),
                                     QStringLiteral("修正登録"), QStringLiteral("削除"), QStringLiteral("参照表示")};
    // Modes outside 0 to 4 give an empty name.
    return mode >= 0 && mode < 5 ? names[mode] : QString();
}

QString ExecuteCaption(int mode)
{
    if (mode == kModeUpdate)
        return QStringLiteral("修正実行(&E)");
    if (mode == kModeDelete)
        return QStringLiteral("削除実行(&E)");
    // Every mode other than update and delete, view included, gets the registration caption.
    return QStringLiteral("登録実行(&E)");
}

QString ExecuteQuestion(int mode)
{
    switch (mode) {
    case kModeInsert:
    case kModeInsertCopy: return QStringLiteral("このデータを新規登録しても良いですか？");
    case kModeUpdate: return QStringLiteral("このデータを修正登録しても良いですか？");
    case kModeDelete: return QStringLiteral("このデータを削除しても良いですか？");
    default: return {};
    }
}

QString ExecuteDoneMessage(int mode)
{
    switch (mode) {
    case kModeInsert:
    case kModeInsertCopy: return QStringLiteral("新規登録完了");
    case kModeUpdate: return QStringLiteral("修正登録完了");
    case kModeDelete: return QStringLiteral("削除完了");
    default: return {};
    }
}

bool HasNullBox(const ColumnDefinition &column)
{
    return column.IsNullable && column.DataClass != kClassOther;
}

LineState EditorLineState(int mode, const ColumnDefinition &column)
{
    const bool editable = column.DataClass != kClassOther;
    switch (mode) {
    case kModeInsert:
    case kModeInsertCopy: return {true, HasNullBox(column), editable};
    case kModeUpdate:
        // In update a primary-key column keeps only the first flag: no null box and no editing.
        if (column.IsPrimaryKey)
            return {true, false, false};
        return {true, HasNullBox(column), editable};
    // Delete, view and any unknown mode turn all three flags off.
    default: return {false, false, false};
    }
}

EditorButtons EditorButtonState(int mode, bool hasUnsupportedColumn)
{
    // One unsupported column turns both buttons off in every mode; otherwise delete keeps only the
    // first.
    if (hasUnsupportedColumn || mode == kModeView)
        return {false, false};
    return {true, mode != kModeDelete};
}

InputScroll InputLineScroll(int columnCount)
{
    if (columnCount <= kVisibleInputLines)
        return {};
    const int maximum = columnCount - kVisibleInputLines;
    // The step is a fifth of the range, at least 1: a range of 12 gives 2, a range below 10 gives
    // 1.
    return {true, maximum, qMax(1, maximum / 5)};
}

bool FieldAcceptsCharacter(const ColumnDefinition &column, QChar c)
{
    if (column.DataClass == kClassDate)
        return c.isDigit() && c.unicode() < 128 ? true : QStringLiteral("/:- ").contains(c);
    if (column.DataClass == kClassNumeric)
        return c.isDigit() && c.unicode() < 128 ? true : QStringLiteral(",-.").contains(c);
    return true;
}

FieldCheck CheckFieldText(const ColumnDefinition &column, const QString &text)
{
    if (text.isEmpty())
        return {};
    // Width is counted in CP932 bytes, so a double-byte character counts two against InputWidth.
    if (cp932::byteLength(text) > column.InputWidth)
        return {false, QStringLiteral("文字数を越えています。")};
    if (column.DataClass == kClassDate && !ReadDateTimeText(text))
        return {false, {}};
    if (column.DataClass == kClassNumeric) {
        numtext::Decimal d;
        if (!readNumber(text, d))
            return {false, {}};
        const int allowed = column.Size - column.Scale;
        // Integer digits come from the magnitude: 123.4 has magnitude 2, so 3 digits; zero and
        // values below 1 count none. With Size 5 and Scale 2, three are allowed, so 1234 is
        // refused.
        const int integerDigits = d.isZero() || d.magnitude() < 0 ? 0 : d.magnitude() + 1;
        if (integerDigits > allowed)
            return {false,
                    QStringLiteral("このカラムの最大桁数は ") + QString::number(allowed) + QStringLiteral(" です！")};
    }
    return {};
}

QString EditorFieldText(const ColumnDefinition &column, const Value &value, bool commaNumbers)
{
    if (value.isNull() || column.DataClass == kClassOther)
        return {};
    if (column.DataClass == kClassNumeric && commaNumbers) {
        numtext::Decimal d;
        if (numtext::parse(value.toText(), d))
            return withThousandsSeparators(numtext::format(numtext::roundToScale(d, 0)));
    }
    QString text = ListCellText(column, value);
    // CR and LF are removed, so a multi-line value shows joined on one line.
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

Value FieldValue(const ColumnDefinition &column, const FieldInput &input)
{
    if (input.isNull || column.DataClass == kClassOther)
        return {};
    switch (column.DataClass) {
    case kClassDate: {
        const std::optional<QDateTime> d = ReadDateTimeText(input.text);
        // Text that is not a date is still passed on as text; CheckFieldText is what refuses it
        // before execution.
        return d ? Value::fromDate(*d) : Value::fromText(input.text);
    }
    case kClassNumeric: {
        const NumberOrText n = F_StrToNumber(input.text);
        return n.isNumber ? Value::fromNumber(n.text) : Value::fromText(input.text);
    }
    default: return Value::fromText(input.text);
    }
}

ExecuteCheck CheckBeforeExecute(const TableDefinition &definition, std::vector<FieldInput> &inputs)
{
    // Stops at the shorter of the column and input lists, so columns without an input are not
    // checked.
    for (int i = 0; i < int(definition.Columns.size()) && i < int(inputs.size()); ++i) {
        const ColumnDefinition &c = definition.Columns[std::size_t(i)];
        FieldInput &in = inputs[std::size_t(i)];
        // A column the editor cannot hold as text stays null when it may.
        if (c.DataClass == kClassOther && c.IsNullable)
            continue;
        // A required column, or a nullable one not marked null, needs text; an empty VARCHAR2 gets
        // a single blank instead of a refusal, written back into the input.
        if (!c.IsNullable || !in.isNull) {
            if (in.text.isEmpty()) {
                if (c.DataTypeCode != OraType::Varchar2)
                    return {i, c.Name + QStringLiteral(" の値を正しく入力して下さい！")};
                in.text = QStringLiteral(" ");
            }
        }
        if (!in.isNull) {
            const FieldCheck check = CheckFieldText(c, in.text);
            if (!check.ok)
                return {i, check.message.isEmpty() ? QString() : c.Name + QStringLiteral(" ") + check.message};
        }
        if (c.IsPrimaryKey) {
            if (in.text.isEmpty() && !in.isNull)
                return {i, c.Name + QStringLiteral(" はプライマリーキーなので正しく入力して下さい。")};
            // A key column marked null is refused even when its column is nullable.
            if (in.isNull)
                return {i, c.Name + QStringLiteral(" はプライマリーキーなので NULL にはできません。")};
        }
    }
    return {};
}

bool HasChangeOutsideKey(const TableDefinition &definition, const std::vector<FieldInput> &inputs)
{
    // Key columns do not count, since an update never writes them.
    for (std::size_t i = 0; i < definition.Columns.size() && i < inputs.size(); ++i)
        if (inputs[i].changed && !definition.Columns[i].IsPrimaryKey)
            return true;
    return false;
}

QString BuildEditorStatement(int mode, const ObjectId &table, const TableDefinition &definition,
                             const std::vector<FieldInput> &inputs, const QString &rowCondition)
{
    QStringList parts;
    for (std::size_t i = 0; i < definition.Columns.size() && i < inputs.size(); ++i) {
        const ColumnDefinition &c = definition.Columns[i];
        const QString literal = ValueLiteral(c, FieldValue(c, inputs[i]));
        if (mode == kModeInsert || mode == kModeInsertCopy)
            parts << literal;
        else if (mode == kModeUpdate && inputs[i].changed && !c.IsPrimaryKey)
            parts << QuoteExactIdentifier(c.Name) + QStringLiteral(" = ") + literal;
    }
    switch (mode) {
    case kModeInsert:
    case kModeInsertCopy: return BuildInsertStatement(table, parts);
    case kModeUpdate: return BuildUpdateStatement(table, parts, rowCondition);
    case kModeDelete: return BuildDeleteStatement(table, rowCondition);
    default: return {};
    }
}

DataRow EditedRow(int mode, const TableDefinition &definition, const std::vector<FieldInput> &inputs,
                  const DataRow &fetched)
{
    DataRow row;
    if (mode == kModeUpdate)
        row.rowId = fetched.rowId;
    for (std::size_t i = 0; i < definition.Columns.size(); ++i) {
        const ColumnDefinition &c = definition.Columns[i];
        // In update an unchanged column keeps the fetched value; a missing value on either side
        // becomes null.
        const bool keep = mode == kModeUpdate && (i >= inputs.size() || !inputs[i].changed);
        if (keep)
            row.values.push_back(i < fetched.values.size() ? fetched.values[i] : Value());
        else
            row.values.push_back(i < inputs.size() ? FieldValue(c, inputs[i]) : Value());
    }
    return row;
}

bool ApplyRowChange(AppState &state, const QString &statement)
{
    Database &db = *state.db.database;
    try {
        db.BeginTrans();
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
        return false;
    }
    QString error;
    qint64 rows = 0;
    const bool ran = ExecuteStatement(state, statement, error, false, rows);
    try {
        // Kept only when exactly one row was affected: zero or several rows are rolled back, so a
        // condition matching duplicates changes nothing.
        if (ran && rows == 1) {
            db.CommitTrans();
            return true;
        }
        db.Rollback();
    } catch (const DbError &e) {
        ShowDatabaseError(state, e);
        try {
            db.Rollback();
        } catch (const DbError &) {
            // The transaction has already ended with the failure shown above.
        }
        return false;
    }
    // The row-count warning is shown only when the statement ran; a failed run adds no message
    // here.
    if (ran)
        state.services.prompts->warning(rows == 0 ? kNoRowChangedMessage : kManyRowsChangedMessage);
    return false;
}

} // namespace veld
