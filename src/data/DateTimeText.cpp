/*
 * Reads the date-time text a user types and writes the fixed forms shown and stored.
 * ReadDateTimeText tries the date form first and the time-only form second, and both hand their
 * capture groups to readTime to build and range-check the clock part. Each writer zero-pads its
 * fields.
 */
#include "data/DateTimeText.h"

#include <QRegularExpression>

namespace veld
{
namespace
{

QString fourDigits(int n)
{
    // Years below 1000 are padded, e.g. 45 becomes 0045.
    return QString::number(n).rightJustified(4, u'0');
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

std::optional<QTime> readTime(const QRegularExpressionMatch &m, int first)
{
    // Without a captured hour the time is midnight, so a date alone reads as 00:00:00.
    if (!m.hasCaptured(first))
        return QTime(0, 0);
    const int h = m.captured(first).toInt();
    const int mi = m.captured(first + 1).toInt();
    // Seconds default to 0, so "9:5" reads as 09:05:00.
    const int s = m.hasCaptured(first + 2) ? m.captured(first + 2).toInt() : 0;
    if (!QTime::isValid(h, mi, s))
        return std::nullopt;
    return QTime(h, mi, s);
}

} // namespace

std::optional<QDateTime> ReadDateTimeText(const QString &text)
{
    static const QRegularExpression dateForm(
        QStringLiteral(R"(^(\d{1,4})([/-])(\d{1,2})\2(\d{1,2})(?:[ \t]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    static const QRegularExpression timeForm(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$)"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = dateForm.match(t);
    if (m.hasMatch()) {
        const int y = m.captured(1).toInt();
        const QDate date(y, m.captured(3).toInt(), m.captured(4).toInt());
        // The pattern allows at most four year digits; year 0 and any date QDate calls invalid,
        // such as 2023/02/29, are refused.
        if (y < 1 || !date.isValid())
            return std::nullopt;
        const std::optional<QTime> time = readTime(m, 5);
        if (!time)
            return std::nullopt;
        return QDateTime(date, *time, Qt::UTC);
    }
    m = timeForm.match(t);
    if (m.hasMatch()) {
        const std::optional<QTime> time = readTime(m, 1);
        if (!time)
            return std::nullopt;
        return QDateTime(kTimeOnlyDate, *time, Qt::UTC);
    }
    return std::nullopt;
}

QString WriteDateText(const QDate &date)
{
    return fourDigits(date.year()) + u'/' + twoDigits(date.month()) + u'/' + twoDigits(date.day());
}

QString WriteTimeText(const QTime &time)
{
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + u':' + twoDigits(time.second());
}

QString WriteDateTimeText(const QDateTime &dateTime)
{
    return WriteDateText(dateTime.date()) + u' ' + WriteTimeText(dateTime.time());
}

} // namespace veld
