/*
 * Keeps a spin position inside two bounds given in either order, steps it by one with wrap-around,
 * and converts the position to and from comma-grouped text.
 */
#include "controls/SpinRange.h"

#include <algorithm>

namespace veld
{

SpinRange::SpinRange(int upper, int lower, int position) : m_upper(upper), m_lower(lower), m_position(lower)
{
    setPosition(position);
}

void SpinRange::setPosition(int position)
{
    m_position = std::clamp(position, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

void SpinRange::stepUp()
{
    step(true);
}

void SpinRange::stepDown()
{
    step(false);
}

// At the chosen bound the position wraps to the other bound; otherwise it moves one toward the
// chosen bound. With upper 10 and lower 0, up from 10 gives 0 and up from 4 gives 5.
void SpinRange::step(bool towardUpper)
{
    const int target = towardUpper ? m_upper : m_lower;
    const int other = towardUpper ? m_lower : m_upper;
    if (m_position == target)
        m_position = other;
    else
        m_position += target > m_position ? 1 : -1;
}

QString SpinRange::text() const
{
    return formatNumber(m_position);
}

QString SpinRange::formatNumber(int value)
{
    // Widening to qint64 before qAbs keeps the smallest int from overflowing.
    const QString digits = QString::number(qAbs(qint64(value)));
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(u',');
        out.append(digits[i]);
    }
    return value < 0 ? u'-' + out : out;
}

std::optional<int> SpinRange::readText(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(u',');
    bool ok = false;
    const int value = plain.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace veld
