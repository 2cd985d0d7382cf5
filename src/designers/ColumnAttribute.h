#pragma once
// One column's attributes as they travel between the designer screens, their
// list rows and the column dictionary: six fields joined by TAB (name, type,
// size, not-null mark, default, unique mark), and the rules of the column
// definition dialog that produce them.

#include "util/Prompts.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace veld
{

inline const QString kNotNullMark = QStringLiteral("×");
inline const QString kUniqueMark = QStringLiteral("○");

// One entry of the dialog's type list.
struct ColumnTypeInfo {
    QString name;
    bool hasLength; // the length box is enabled
    int lower;      // the length spin's range (0-0 without a length)
    int upper;
    bool hasScale; // NUMBER: precision and scale
    bool lengthRequired;
    bool quoteDefault; // a default is a literal and goes in single quotes
};

// The nineteen types in list order.
const std::vector<ColumnTypeInfo> &ColumnTypeList();
// The position of `name` (compared in upper case) in the list; -1 when absent.
int ColumnTypeIndex(const QString &name);
// Types whose size field holds a length or precision ("0" for all others).
bool TypeHasSize(const QString &typeName);

// selector 0: "NOT NULL" or "×" give "×"; selector 1: "UNIQUE" or "○" give
// "○"; everything else gives "". The field is trimmed first.
QString NormalizeColumnMark(const QString &field, int selector);

// TAB, CR and LF removed: they would split the six-field text or a list row.
QString RemoveLineControls(const QString &text);

// A default as one line: blanks and line breaks at the end removed, every
// inner line break (CR LF counted once) and TAB turned into a blank. Oracle
// keeps a default's text as typed, line breaks included.
QString SingleLineDefault(const QString &text);

// True for a DATE default that is an expression (SYSDATE, SYSTIMESTAMP,
// CURRENT_DATE, CURRENT_TIMESTAMP, LOCALTIMESTAMP, a function call such as
// TO_DATE(...), or a DATE '...' literal): it is written without quotes.
bool IsDateExpression(const QString &text);

// The default as written after DEFAULT for a column of `typeName`. For the
// types that quote their default: empty stays empty; a text already in single
// quotes stays as typed; otherwise a quote missing at either end is supplied
// and every inner quote doubled ('ABC -> 'ABC', O'Neil -> 'O''Neil'). Other
// types, and date expressions, keep the text as typed.
QString QuoteColumnDefault(const QString &typeName, const QString &text);

// The six fields of a ColumnAttributeText.
struct ColumnAttributes {
    QString name;
    QString type;
    QString size;
    QString notNull; // "×" or ""
    QString defaultText;
    QString unique; // "○" or ""

    QString text() const; // the six fields joined by TAB
    QStringList cells() const;
    static ColumnAttributes fromCells(const QStringList &cells); // missing cells are empty
};

// The fields of a text split at TAB, each trimmed; nullopt unless there are
// exactly six.
std::optional<ColumnAttributes> ParseColumnAttributeText(const QString &text);

// The dialog's values, as the screen holds them.
struct ColumnDialogValues {
    QString name;
    int typeIndex = 0;
    QString lengthText; // as shown, "4,000" for instance
    QString scaleText;
    bool notNull = false;
    QString defaultText;
    bool unique = false;
};

// The values a dialog opened with `text` starts from ("" for a new column):
// the type falls back to VARCHAR2, a size that is not a number reads as 0, and
// a type without a length shows the length 0. `lengthText` and `scaleText`
// are empty when the text gave none (the spins keep their own start value).
ColumnDialogValues ColumnDialogStart(const QString &text);

// The length box's text read as registering reads it: "," removed, the
// leading numeric part (0 when none); nullopt when it does not fit 16 bits.
std::optional<int> ReadColumnLength(const QString &text);

// Registering: checks the values in order, showing the first refusal as a
// warning (nullopt), else returns the new ColumnAttributeText (the name
// upper-cased, as leaving the name box does).
std::optional<QString> RegisterColumn(Prompts &prompts, const ColumnDialogValues &values);

inline constexpr int kColumnNameMaxBytes = 30;

} // namespace veld
