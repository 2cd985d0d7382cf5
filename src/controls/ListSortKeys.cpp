/*
 * Reads list cells as numbers or dates for sorting and computes the row order for one column.
 * readSortNumber drops commas and hands the rest to numtext::parse. readSortDate parses an
 * optional date with readDate, then an optional time with readTime, and needs the whole trimmed
 * text to be used. sortedRowOrder builds one key per cell up front, then stable-sorts an index
 * permutation through orderBy, placing unreadable cells after readable ones.
 */
#include "controls/ListSortKeys.h"

#include <QDate>

#include <algorithm>

namespace veld
{
namespace
{

constexpr qint64 msPerDay = 86400000;

// Reads an unsigned decimal integer of at most `maxDigits` digits at `pos`.
bool readInt(QStringView s, qsizetype &pos, int maxDigits, int &value, int *digitCount = nullptr)
{
    qsizetype start = pos;
    int v = 0;
    // The loop stops at maxDigits, and the check after it rejects a longer run instead of
    // splitting it: "12345" with maxDigits 4 fails rather than reading 1234.
    while (pos < s.size() && pos - start < maxDigits && s[pos] >= u'0' && s[pos] <= u'9')
        v = v * 10 + (s[pos++].unicode() - u'0');
    if (pos == start)
        return false;
    if (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9')
        return false; // more digits than allowed
    value = v;
    if (digitCount)
        *digitCount = int(pos - start);
    return true;
}

void skipBlanks(QStringView s, qsizetype &pos)
{
    while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'\t' || s[pos] == u'\u3000'))
        ++pos;
}

// 0 none, 1 morning, 2 afternoon.
int readMeridiem(QStringView s, qsizetype &pos)
{
    QStringView rest = s.mid(pos);
    if (rest.startsWith(u"午前")) {
        pos += 2;
        return 1;
    }
    if (rest.startsWith(u"午後")) {
        pos += 2;
        return 2;
    }
    // Two letters with M or m second, in any case: AM, am, Pm and so on.
    if (rest.size() >= 2 && (rest[1] == u'M' || rest[1] == u'm')) {
        if (rest[0] == u'A' || rest[0] == u'a') {
            pos += 2;
            return 1;
        }
        if (rest[0] == u'P' || rest[0] == u'p') {
            pos += 2;
            return 2;
        }
    }
    return 0;
}

bool readDate(QStringView s, qsizetype &pos, QDate &date)
{
    int y = 0, m = 0, d = 0, yearDigits = 0;
    qsizetype p = pos;
    if (!readInt(s, p, 4, y, &yearDigits) || p >= s.size())
        return false;
    const QChar sep = s[p];
    const bool kanji = sep == u'年';
    if (!kanji && sep != u'/' && sep != u'-' && sep != u'.')
        return false;
    ++p;
    if (!readInt(s, p, 2, m) || p >= s.size())
        return false;
    // The month-day separator must match the year-month one, so "2024/01-02" is rejected; with 年
    // the next mark must be 月, and the day must end in 日.
    if (s[p] != (kanji ? QChar(u'月') : sep))
        return false;
    ++p;
    if (!readInt(s, p, 2, d))
        return false;
    if (kanji) {
        if (p >= s.size() || s[p] != u'日')
            return false;
        ++p;
    }
    if (yearDigits <= 2)
        y += y < 30 ? 2000 : 1900;
    if (y < 1 || !QDate::isValid(y, m, d))
        return false;
    date = QDate(y, m, d);
    pos = p;
    return true;
}

bool readTime(QStringView s, qsizetype &pos, qint64 &ms)
{
    qsizetype p = pos;
    int meridiem = readMeridiem(s, p);
    if (meridiem)
        skipBlanks(s, p);
    int h = 0, mi = 0, sec = 0, frac = 0, fracDigits = 0;
    if (!readInt(s, p, 2, h) || p >= s.size() || s[p] != u':')
        return false;
    ++p;
    if (!readInt(s, p, 2, mi))
        return false;
    if (p < s.size() && s[p] == u':') {
        ++p;
        if (!readInt(s, p, 2, sec))
            return false;
        if (p < s.size() && s[p] == u'.') {
            ++p;
            if (!readInt(s, p, 9, frac, &fracDigits))
                return false;
        }
    }
    // With no leading marker, one may trail after blanks. p moves past the marker only when one is
    // found, so trailing blanks alone are left for the caller's end check to reject.
    if (!meridiem) {
        qsizetype q = p;
        skipBlanks(s, q);
        meridiem = readMeridiem(s, q);
        if (meridiem)
            p = q;
    }
    if (meridiem) {
        if (h > 12)
            return false;
        // 12 AM becomes hour 0 and 12 PM stays 12: "12:30 AM" gives hour 0, and "1:05 PM" gives
        // 13. With a marker, an hour above 12 is refused.
        if (h == 12)
            h = 0;
        if (meridiem == 2)
            h += 12;
    }
    if (h > 23 || mi > 59 || sec > 59)
        return false;
    // The fraction is scaled to exactly three digits: ".5" gives 500 ms, and ".123456" gives 123.
    while (fracDigits > 3) {
        frac /= 10;
        --fracDigits;
    }
    while (fracDigits < 3) {
        frac *= 10;
        ++fracDigits;
    }
    ms = ((qint64(h) * 60 + mi) * 60 + sec) * 1000 + frac;
    pos = p;
    return true;
}

struct NumberKey {
    bool valid = false;
    numtext::Decimal value;
};

struct DateKey {
    bool valid = false;
    qint64 value = 0;
};

// Orders an index permutation by `less`, reversed when descending; equal rows
// keep their order in both directions.
template <typename Less>
std::vector<int> orderBy(std::size_t n, bool descending, Less less)
{
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = int(i);
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
    return order;
}

} // namespace

std::optional<numtext::Decimal> readSortNumber(QStringView text)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    numtext::Decimal d;
    if (t.contains(u',')) {
        QString plain = t.toString();
        plain.remove(u',');
        if (!numtext::parse(plain, d))
            return std::nullopt;
        return d;
    }
    if (!numtext::parse(t, d))
        return std::nullopt;
    return d;
}

std::optional<qint64> readSortDate(QStringView text)
{
    QStringView s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    qsizetype pos = 0;
    // The day used for a time with no date. ms stays 0, which is midnight, for a date with no
    // time.
    QDate date(1899, 12, 30);
    qint64 ms = 0;
    if (readDate(s, pos, date)) {
        qsizetype p = pos;
        // A T directly after the date separates it from the time, as in ISO 8601; otherwise blanks
        // do.
        if (p < s.size() && s[p] == u'T')
            ++p;
        else
            skipBlanks(s, p);
        // Anything after the date must parse as a time, or the whole cell is not a date.
        if (p < s.size()) {
            if (!readTime(s, p, ms))
                return std::nullopt;
            pos = p;
        }
    } else if (!readTime(s, pos, ms)) {
        return std::nullopt;
    }
    if (pos != s.size())
        return std::nullopt;
    // Days since 0001-01-01 times the milliseconds in a day, plus the time: "0001/01/02 00:00:01"
    // gives 86400000 + 1000 = 86401000.
    return (date.toJulianDay() - QDate(1, 1, 1).toJulianDay()) * msPerDay + ms;
}

std::vector<int> sortedRowOrder(const std::vector<QStringView> &cells, ListSortType type, bool descending)
{
    const std::size_t n = cells.size();
    switch (type) {
    case ListSortType::Number: {
        std::vector<NumberKey> keys(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (auto v = readSortNumber(cells[i])) {
                keys[i].valid = true;
                keys[i].value = std::move(*v);
            }
        }
        return orderBy(n, descending, [&](int a, int b) {
            const NumberKey &x = keys[a], &y = keys[b];
            // Readable values sort before unreadable ones: when exactly one key is valid, a is
            // less than b just when a is the valid one.
            if (x.valid != y.valid)
                return x.valid;
            if (!x.valid)
                return cells[a] < cells[b];
            return numtext::compare(x.value, y.value) < 0;
        });
    }
    case ListSortType::Date: {
        std::vector<DateKey> keys(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (auto v = readSortDate(cells[i])) {
                keys[i].valid = true;
                keys[i].value = *v;
            }
        }
        return orderBy(n, descending, [&](int a, int b) {
            const DateKey &x = keys[a], &y = keys[b];
            if (x.valid != y.valid)
                return x.valid;
            if (!x.valid)
                return cells[a] < cells[b];
            return x.value < y.value;
        });
    }
    case ListSortType::Text: break;
    }
    // Text sort, and any type not handled above, orders cells by plain string comparison.
    return orderBy(n, descending, [&](int a, int b) { return cells[a] < cells[b]; });
}

} // namespace veld
