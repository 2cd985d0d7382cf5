#pragma once
// The value rules of a numeric spin control: step 1 toward either bound,
// wrapping from one bound to the other, positions kept inside the range, and
// the value written as a decimal number with "," thousands separators.

#include <QString>

#include <optional>

namespace veld
{

class SpinRange
{
public:
    // The bounds may come in either order: "up" always moves toward `upper`.
    SpinRange(int upper, int lower, int position);

    int upper() const { return m_upper; }
    int lower() const { return m_lower; }
    int position() const { return m_position; }
    // Brought into the range.
    void setPosition(int position);
    void stepUp();
    void stepDown();
    // "4,000", "-1,250", "0".
    QString text() const;

    // A position typed in the text box: blanks and "," allowed; nullopt when
    // the text is no whole number that an int holds.
    static std::optional<int> readText(const QString &text);
    static QString formatNumber(int value);

private:
    void step(bool towardUpper);
    int m_upper;
    int m_lower;
    int m_position;
};

} // namespace veld
