#pragma once
// INTERVAL YEAR TO MONTH values. The engine keeps them as Oracle prints them:
// TEXT of a sign, the years padded to the type's leading precision, "-" and
// two-digit months ("+01-02" for INTERVAL YEAR(2) TO MONTH, "+000000001-02"
// for a computed one, YEAR(9)). The translator knows their type, so the
// operators on them go to the functions of IntervalFunctions.cpp, which read
// the text back as a signed number of months.

#include <QString>

namespace veld::engine::ym
{

constexpr int kDefaultPrecision = 2; // INTERVAL YEAR TO MONTH
constexpr int kResultPrecision = 9;  // NUMTOYMINTERVAL, TO_YMINTERVAL, arithmetic

enum class Read {
    Ok,
    Invalid,  // ORA-01867
    BadMonth, // ORA-01843: the months field of "y-m" is beyond 11
};

// Reads Oracle's text form "[+|-]y-m" (blanks around it allowed) into months.
Read parse(const QString &text, qint64 *months);
// Reads TO_YMINTERVAL's forms: "[+|-]y-m" and the ISO duration "[-]PnYnM".
Read parseAny(const QString &text, qint64 *months);
// Whether the years of `months` have at most `precision` digits.
bool fits(qint64 months, int precision);
QString format(qint64 months, int precision);

QString invalidText();     // ORA-01867
QString badMonthText();    // ORA-01843
QString precisionText();   // ORA-01873
QString readError(Read r); // the text for a failed read

} // namespace veld::engine::ym
