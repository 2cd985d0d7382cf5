/*
 * Converts between dates and Oracle-style datetime format models, reporting failures as ORA-
 * messages through an error string. tokenize splits a format into a list of Element values, each
 * holding a kind plus the text as written. formatElements walks that list to render a QDateTime.
 * parseOracleDate walks the same list to read text, collecting fields and building a UTC QDateTime
 * at the end. DateFormatModel keeps one tokenized list so a format can be applied many times
 * without tokenizing again, while the Julian helpers convert between QDateTime and a fractional
 * Julian day whose whole numbers fall at noon.
 */
#include "engine/functions/DateFormat.h"

#include <QList>

#include <cmath>

namespace veld::engine
{
namespace
{

// Shared by formatOracleDate, DateFormatModel::compile and parseOracleDate whenever tokenize
// rejects the format.
const QString kErrFormat = QStringLiteral("ORA-01821: date format not recognized");

// Indexed by month - 1 and kept in upper case; styled() adjusts the case, and left(3) gives the
// abbreviation.
const char *const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                               "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Index 0 is Sunday, matching the dow value that formatElements computes as dayOfWeek() % 7.
const char *const kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
// Roman numerals for the RM element and for parsing, indexed by month - 1.
const char *const kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
// One character per weekday, Sunday first, indexed the same way as kDays.
const char16_t kJapaneseDays[] = u"日月火水木金土";

// Element kinds. Several spellings share one kind: HH and HH12, AM and PM, A.M. and P.M., AD and
// BC, A.D. and B.C.
enum class E {
    Literal,
    SYear,
    YearComma,
    Year4,
    Year3,
    Year2,
    Year1,
    RRRR,
    RR,
    IYYY,
    Month,
    Mon,
    MM,
    RM,
    DDD,
    DD,
    D,
    DY,
    Day,
    HH24,
    HH12,
    MI,
    SSSSS,
    SS,
    AmDots,
    Am,
    AdDots,
    Ad,
    J,
    Q,
    WW,
    W,
    IW,
    SCC,
    CC,
    FF,
    FM,
    FX,
    X
};

// One token of a format. For FF, digits holds the precision 1..9, and 0 means the default of 9.
// For Literal, digits is 1 for quoted text and 0 for a run of punctuation.
struct Element {
    E kind = E::Literal;
    QString text;   // literal text; the element as written otherwise
    int digits = 0; // FFn
};

// Maps the name of a format element to its kind. tokenize matches names case-insensitively, in
// table order.
struct Pattern {
    const char *name;
    E kind;
};

// Longest first where one name begins another.
const Pattern kPatterns[] = {
    {"SYYYY", E::SYear}, {"Y,YYY", E::YearComma},
    {"YYYY", E::Year4},  {"YYY", E::Year3},
    {"YY", E::Year2},    {"Y", E::Year1},
    {"RRRR", E::RRRR},   {"RR", E::RR},
    {"IYYY", E::IYYY},   {"IW", E::IW},
    {"MONTH", E::Month}, {"MON", E::Mon},
    {"MM", E::MM},       {"MI", E::MI},
    {"RM", E::RM},       {"DDD", E::DDD},
    {"DD", E::DD},       {"DAY", E::Day},
    {"DY", E::DY},       {"D", E::D},
    {"HH24", E::HH24},   {"HH12", E::HH12},
    {"HH", E::HH12},     {"SSSSS", E::SSSSS},
    {"SS", E::SS},       {"A.M.", E::AmDots},
    {"P.M.", E::AmDots}, {"AM", E::Am},
    {"PM", E::Am},       {"A.D.", E::AdDots},
    {"B.C.", E::AdDots}, {"AD", E::Ad},
    {"BC", E::Ad},       {"J", E::J},
    {"Q", E::Q},         {"WW", E::WW},
    {"W", E::W},         {"SCC", E::SCC},
    {"CC", E::CC},       {"FF", E::FF},
    {"FM", E::FM},       {"FX", E::FX},
    {"X", E::X},
};

// Appends tokens to out without clearing it. Returns false on an unterminated quote or on a letter
// that starts no pattern. For example, "DD-Mon-YYYY" gives DD, Literal "-", Mon, Literal "-",
// Year4, with "Mon" kept as text so styled() can copy its case.
bool tokenize(const QString &format, QList<Element> &out)
{
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(QLatin1Char('"'), i + 1);
            // A quote with no closing quote rejects the whole format.
            if (end < 0)
                return false;
            // digits = 1 marks quoted text, which input must match exactly.
            out.append({E::Literal, format.mid(i + 1, end - i - 1), 1});
            i = end + 1;
            continue;
        }
        if (!c.isLetter()) {
            // Adjacent punctuation joins one unquoted literal, so ", " becomes a single element. A
            // quoted literal is never extended.
            if (!out.isEmpty() && out.back().kind == E::Literal && out.back().digits == 0)
                out.back().text += c;
            else
                out.append({E::Literal, QString(c), 0});
            ++i;
            continue;
        }
        bool matched = false;
        for (const Pattern &p : kPatterns) {
            const QLatin1String name(p.name);
            // The first match in kPatterns wins, which is why longer names must come first:
            // "MONTH" must be tried before "MON", and "HH24" before "HH".
            if (QStringView(format).mid(i).startsWith(name, Qt::CaseInsensitive)) {
                Element e{p.kind, format.mid(i, name.size()), 0};
                i += name.size();
                // Only one digit after FF is read as the precision. "FF3" sets digits to 3, while
                // in "FF0" the 0 is not a precision and becomes a literal.
                if (p.kind == E::FF && i < format.size() && format[i] >= QLatin1Char('1') &&
                    format[i] <= QLatin1Char('9')) {
                    e.digits = format[i].digitValue();
                    ++i;
                }
                out.append(e);
                matched = true;
                break;
            }
        }
        // A letter that starts no known element, such as "Z", fails the whole format.
        if (!matched)
            return false;
    }
    // Quoted literals are kept apart from punctuation so that parsing can tell them apart.
    return true;
}

// "MONTH" -> upper, "Month" -> capitalised, "month" -> lower.
QString styled(const QString &word, const QString &written)
{
    // An empty or lower-case first character gives all lower case, so "mon" renders January as
    // "jan".
    if (written.isEmpty() || written[0].isLower())
        return word.toLower();
    // An upper-case first letter followed by a lower-case one gives "Jan". Every other case, such
    // as "MON" or "MOn", gives "JAN".
    if (written.size() > 1 && written[1].isLower())
        return word.left(1).toUpper() + word.mid(1).toLower();
    return word.toUpper();
}

// Left-pads with zeros to width unless fm is set, and never truncates. For example, 7 with width 2
// gives "07", or "7" under FM, and 12345 with width 4 stays "12345".
QString padNumber(qint64 n, int width, bool fm)
{
    const QString s = QString::number(n);
    return fm ? s : s.rightJustified(width, QLatin1Char('0'));
}

// Right-pads with spaces to width unless fm is set, so names line up in columns.
QString padName(const QString &name, int width, bool fm)
{
    return fm ? name : name.leftJustified(width, QLatin1Char(' '));
}

// ISO 8601 week number from QDate::weekNumber. When isoYear is given it receives the week-based
// year, which can differ from the calendar year near 1 January.
int isoWeek(const QDate &d, int *isoYear)
{
    return d.weekNumber(isoYear);
}

// month must be 1..12. The Japanese form is the number followed by 月, whether abbreviated or not.
QString monthName(int month, bool japanese, bool abbreviated)
{
    if (japanese)
        return QString::number(month) + QStringLiteral("月");
    const QString full = QLatin1String(kMonths[month - 1]);
    return abbreviated ? full.left(3) : full;
}

// dow is 0..6 with Sunday as 0. Japanese gives one character when abbreviated, or that character
// plus 曜日 in full.
QString dayName(int dow, bool japanese, bool abbreviated)
{
    if (japanese)
        return abbreviated ? QString(QChar(kJapaneseDays[dow]))
                           : QString(QChar(kJapaneseDays[dow])) + QStringLiteral("曜日");
    const QString full = QLatin1String(kDays[dow]);
    return abbreviated ? full.left(3) : full;
}

// Calendar and clock values that parseOracleDate collects before it builds the final QDate and
// QTime.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

} // namespace

// Chooses Japanese names by the prefix of the language name, ignoring case.
bool DateLanguage::japanese() const
{
    return language.startsWith(QLatin1String("JAPAN"), Qt::CaseInsensitive);
}

// Territories where D numbers Sunday as 1. The territory is upper-cased before the lookup.
bool DateLanguage::sundayFirst() const
{
    static const QStringList sunday = {QStringLiteral("JAPAN"), QStringLiteral("AMERICA"), QStringLiteral("CANADA"),
                                       QStringLiteral("KOREA"), QStringLiteral("CHINA"),   QStringLiteral("TAIWAN")};
    return sunday.contains(territory.toUpper());
}

// Fractional Julian day, keeping milliseconds. Midnight gives the day's JDN - 0.5 and noon gives
// exactly JDN. The date and time are used as stored, without converting the time zone.
double julianFromDateTime(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return double(d.toJulianDay()) - 0.5 + (t.msecsSinceStartOfDay() / 1000.0) / 86400.0;
}

double roundJulianToSecond(double julian)
{
    // Shifts by 0.5 so the day starts at a whole number, rounds to whole seconds, then shifts
    // back.
    const double seconds = std::round((julian + 0.5) * 86400.0);
    return seconds / 86400.0 - 0.5;
}

QDateTime dateTimeFromJulian(double julian)
{
    // Rounds to the nearest second. For example, JDN - 0.5 + 0.25 becomes JDN * 86400 + 21600
    // seconds, which is 06:00 on that day.
    const qint64 seconds = qint64(std::llround((julian + 0.5) * 86400.0));
    qint64 day = seconds / 86400;
    qint64 rest = seconds % 86400;
    // C++ division truncates toward zero, so a negative remainder is moved into the previous day
    // to keep rest in 0..86399.
    if (rest < 0) {
        rest += 86400;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime(0, 0).addSecs(int(rest)), Qt::UTC);
}

// Millisecond variant. nanoseconds receives the millisecond part times 1000000, and the whole
// seconds go through the seconds overload, so they are not rounded a second time.
QDateTime dateTimeFromJulian(double julian, int *nanoseconds)
{
    const qint64 ms = qint64(std::llround((julian + 0.5) * 86400000.0));
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    // Same floor correction as above, applied to milliseconds within a second.
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    *nanoseconds = int(rest) * 1000000;
    return dateTimeFromJulian(double(seconds) / 86400.0 - 0.5);
}

// Accepts the full or three-letter English name and the full or one-character Japanese name, after
// trimming and ignoring case. Returns 0..6 with Sunday as 0, or -1.
int dayOfWeekFromName(const QString &rawName)
{
    const QString name = rawName.trimmed().toUpper();
    for (int i = 0; i < 7; ++i) {
        const QString full = QLatin1String(kDays[i]);
        if (name == full || name == full.left(3) || name == dayName(i, true, false) || name == dayName(i, true, true))
            return i;
    }
    return -1;
}

namespace
{

// Renders each element in order into one string. fraction is nanoseconds 0..999999999 and is used
// only by FF. fm starts off and changes the padding of every element that follows it.
QString formatElements(const QList<Element> &elements, const QDateTime &value, const DateLanguage &nls, int fraction)
{
    const QDate d = value.date();
    const QTime t = value.time();
    const bool jp = nls.japanese();
    const int year = d.year();
    const int absYear = std::abs(year);
    // Qt numbers Monday as 1 and Sunday as 7, so % 7 makes Sunday 0.
    const int dow = d.dayOfWeek() % 7; // 0 = Sunday
    bool fm = false;
    QString s;
    for (const Element &e : elements) {
        switch (e.kind) {
        case E::Literal: s += e.text; break;
        // Each FM flips the flag, so a second FM turns padding back on.
        case E::FM: fm = !fm; break;
        case E::X: s += QLatin1Char('.'); break;
        case E::FX: break;
        // A sign, or a space for years AD, followed by the absolute year padded to four digits.
        case E::SYear: s += (year < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + padNumber(absYear, 4, fm); break;
        case E::YearComma: {
            const QString y = padNumber(absYear, 4, fm);
            // Inserts a comma before the last three digits, so 2024 gives "2,024". A year of three
            // or fewer digits under FM has no comma.
            s += y.size() > 3 ? y.left(y.size() - 3) + QLatin1Char(',') + y.right(3) : y;
            break;
        }
        case E::Year4:
        case E::RRRR: s += padNumber(absYear, 4, fm); break;
        // Year3, Year2 and Year1 keep only the last digits of the absolute year.
        case E::Year3: s += padNumber(absYear % 1000, 3, fm); break;
        case E::Year2:
        case E::RR: s += padNumber(absYear % 100, 2, fm); break;
        case E::Year1: s += QString::number(absYear % 10); break;
        case E::IYYY: {
            int iy = 0;
            // IYYY prints the ISO week-based year, not the calendar year.
            isoWeek(d, &iy);
            s += padNumber(std::abs(iy), 4, fm);
            break;
        }
        case E::IW: s += padNumber(isoWeek(d, nullptr), 2, fm); break;
        case E::Month:
            // English names pad to 9, the length of SEPTEMBER, and Japanese names pad to 3, unless
            // FM is set.
            s += padName(jp ? monthName(d.month(), true, false) : styled(monthName(d.month(), false, false), e.text),
                         jp ? 3 : 9, fm);
            break;
        case E::Mon:
            s += jp ? monthName(d.month(), true, true) : styled(monthName(d.month(), false, true), e.text);
            break;
        case E::MM: s += padNumber(d.month(), 2, fm); break;
        case E::RM: s += padName(styled(QLatin1String(kRoman[d.month() - 1]), e.text), 4, fm); break;
        case E::DDD: s += padNumber(d.dayOfYear(), 3, fm); break;
        case E::DD: s += padNumber(d.day(), 2, fm); break;
        // In a Sunday-first territory Sunday is 1. Otherwise Monday is 1, and Sunday (dow 0) gives
        // (0 + 6) % 7 + 1 = 7.
        case E::D: s += QString::number(nls.sundayFirst() ? dow + 1 : (dow + 6) % 7 + 1); break;
        case E::DY: s += jp ? dayName(dow, true, true) : styled(dayName(dow, false, true), e.text); break;
        case E::Day:
            s += jp ? dayName(dow, true, false) : padName(styled(dayName(dow, false, false), e.text), 9, fm);
            break;
        case E::HH24: s += padNumber(t.hour(), 2, fm); break;
        // Maps hour 0 to 12 and hour 13 to 1.
        case E::HH12: s += padNumber(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, fm); break;
        case E::MI: s += padNumber(t.minute(), 2, fm); break;
        case E::SS: s += padNumber(t.second(), 2, fm); break;
        // Seconds since midnight, 0..86399, padded to five digits.
        case E::SSSSS: s += padNumber(t.msecsSinceStartOfDay() / 1000, 5, fm); break;
        case E::Am:
        case E::AmDots: {
            const bool pm = t.hour() >= 12;
            if (jp)
                s += pm ? QStringLiteral("午後") : QStringLiteral("午前");
            else if (e.kind == E::Am)
                s += styled(pm ? QStringLiteral("PM") : QStringLiteral("AM"), e.text);
            else
                s += styled(pm ? QStringLiteral("P.M.") : QStringLiteral("A.M."), e.text);
            break;
        }
        case E::Ad:
        case E::AdDots: {
            const bool bc = year < 0;
            if (jp)
                s += bc ? QStringLiteral("紀元前") : QStringLiteral("西暦");
            else if (e.kind == E::Ad)
                s += styled(bc ? QStringLiteral("BC") : QStringLiteral("AD"), e.text);
            else
                s += styled(bc ? QStringLiteral("B.C.") : QStringLiteral("A.D."), e.text);
            break;
        }
        // Julian day number of the date, so the time of day is ignored.
        case E::J: s += padNumber(d.toJulianDay(), 7, fm); break;
        case E::Q: s += QString::number((d.month() + 2) / 3); break;
        // Weeks counted from 1 January in blocks of seven days, so days 1 to 7 are week 1 and day
        // 8 is week 2. W counts the same way within the month.
        case E::WW: s += padNumber((d.dayOfYear() - 1) / 7 + 1, 2, fm); break;
        case E::W: s += QString::number((d.day() - 1) / 7 + 1); break;
        case E::CC:
        case E::SCC: {
            // Century of the absolute year: 2000 gives 20 and 2001 gives 21.
            const int cc = (absYear + 99) / 100;
            if (e.kind == E::SCC)
                s += year < 0 ? QStringLiteral("-") : QStringLiteral(" ");
            s += padNumber(cc, 2, fm);
            break;
        }
        case E::FF: {
            // Zero-pads the nanoseconds to nine digits and truncates to n digits without rounding.
            // For example, 120000000 with FF3 gives "120".
            const int n = e.digits ? e.digits : 9;
            QString f = QString::number(fraction).rightJustified(9, QLatin1Char('0')).left(n);
            s += f;
            break;
        }
        }
    }
    return s;
}

} // namespace

// Tokenizes on every call. On failure only error is written, and out is left unchanged.
bool formatOracleDate(const QDateTime &value, const QString &format, const DateLanguage &nls, QString *out,
                      QString *error, int fraction)
{
    QList<Element> elements;
    if (!tokenize(format, elements)) {
        *error = kErrFormat;
        return false;
    }
    *out = formatElements(elements, value, nls, fraction);
    return true;
}

// Keeps the Element list hidden behind DateFormatModel.
struct DateFormatModel::Elements {
    QList<Element> list;
};

DateFormatModel::DateFormatModel(std::unique_ptr<Elements> elements) : m_elements(std::move(elements)) {}

DateFormatModel::~DateFormatModel() = default;

// Returns null and sets error when the format does not tokenize. Otherwise the model owns the
// parsed elements.
std::unique_ptr<DateFormatModel> DateFormatModel::compile(const QString &format, QString *error)
{
    auto elements = std::make_unique<Elements>();
    if (!tokenize(format, elements->list)) {
        *error = kErrFormat;
        return nullptr;
    }
    return std::unique_ptr<DateFormatModel>(new DateFormatModel(std::move(elements)));
}

// Gives the same result as formatOracleDate with the same format, without tokenizing again.
QString DateFormatModel::format(const QDateTime &value, const DateLanguage &nls, int fraction) const
{
    return formatElements(m_elements->list, value, nls, fraction);
}

namespace
{

// Cursor over the input text. It stores references, so the text and nls must outlive the parser.
class DateParser
{
public:
    DateParser(const QString &text, const DateLanguage &nls) : m_text(text), m_nls(nls) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipSpaces()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    void skipPunctuation()
    {
        while (!atEnd() && !m_text[m_pos].isLetterOrNumber())
            ++m_pos;
    }
    // Reads up to `maxDigits` digits (with a sign when `signedOk`).
    bool number(int maxDigits, int *value, int *count, QString *error, bool signedOk = false)
    {
        // Stopping at maxDigits lets packed input split correctly, so "20240115" read as YYYYMMDD
        // takes 4, then 2, then 2 digits.
        skipSpaces();
        if (atEnd()) {
            *error = QStringLiteral("ORA-01840: input value not long enough for date format");
            return false;
        }
        bool negative = false;
        if (signedOk && (m_text[m_pos] == QLatin1Char('-') || m_text[m_pos] == QLatin1Char('+'))) {
            negative = m_text[m_pos] == QLatin1Char('-');
            ++m_pos;
        }
        int n = 0;
        int v = 0;
        while (n < maxDigits && !atEnd() && m_text[m_pos].isDigit()) {
            v = v * 10 + m_text[m_pos].digitValue();
            ++m_pos;
            ++n;
        }
        // When no digit is read, the error depends on the next character: a letter gives
        // ORA-01858, and anything else gives ORA-01861.
        if (n == 0) {
            *error = m_text[m_pos].isLetter()
                         ? QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected")
                         : QStringLiteral("ORA-01861: literal does not match format string");
            return false;
        }
        *value = negative ? -v : v;
        if (count)
            *count = n;
        return true;
    }
    // Matches the longest of `names` at the position, case-insensitively; -1 when none.
    int name(const QStringList &names)
    {
        skipSpaces();
        int best = -1;
        qsizetype bestLen = 0;
        for (int i = 0; i < names.size(); ++i) {
            const QString &n = names[i];
            // Keeps the longest match, so "JANUARY" is preferred over "JAN". On a tie the earlier
            // index stays. With no match only spaces are consumed.
            if (n.size() > bestLen && QStringView(m_text).mid(m_pos).startsWith(n, Qt::CaseInsensitive)) {
                best = i;
                bestLen = n.size();
            }
        }
        m_pos += bestLen;
        return best;
    }
    // Does not skip spaces and ignores case. The position moves only when the literal matches.
    bool literal(const QString &lit)
    {
        if (!QStringView(m_text).mid(m_pos).startsWith(lit, Qt::CaseInsensitive))
            return false;
        m_pos += lit.size();
        return true;
    }
    QString rest() const { return m_text.mid(m_pos); }

private:
    const QString &m_text;
    const DateLanguage &m_nls;
    qsizetype m_pos = 0;
};

// Month names in every spelling the parser accepts, index % 12 = month - 1.
QStringList monthNames()
{
    // 48 entries in groups of 12: full English, abbreviated English, Japanese, then Roman.
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << monthName(m, false, false);
    for (int m = 1; m <= 12; ++m)
        names << monthName(m, false, true);
    for (int m = 1; m <= 12; ++m)
        names << monthName(m, true, false);
    for (int m = 1; m <= 12; ++m)
        names << QLatin1String(kRoman[m - 1]);
    return names;
}

} // namespace

// Elements are read in order, and a later element overrides an earlier one. Unset fields default
// to the current year and month of now, day 1, and midnight. When building the date, J wins over
// DDD, and DDD wins over year, month and day. Any fraction output is reset to 0 first.
bool parseOracleDate(const QString &text, const QString &format, const DateLanguage &nls, const QDateTime &now,
                     QDateTime *out, QString *error, int *fraction)
{
    if (fraction)
        *fraction = 0;
    QList<Element> elements;
    if (!tokenize(format, elements)) {
        *error = kErrFormat;
        return false;
    }
    Fields f;
    // For example, format "DD" with text "15" gives the 15th of the current month and year.
    f.year = now.date().year();
    f.month = now.date().month();
    f.day = 1;
    // -1 means no HH or HH12 element was read. The AM/PM flag is applied only after the loop.
    int hour12 = -1;
    std::optional<bool> pm;
    std::optional<qint64> julian;
    std::optional<int> dayOfYear;
    std::optional<int> secondsOfDay;
    bool bc = false;
    DateParser p(text, nls);
    const QString notLong = QStringLiteral("ORA-01840: input value not long enough for date format");
    // Built once and shared by every call.
    static const QStringList months = monthNames();
    for (qsizetype index = 0; index < elements.size(); ++index) {
        const Element &e = elements[index];
        // FM and FX do not change parsing.
        if (e.kind == E::FM || e.kind == E::FX)
            continue;
        if (e.kind == E::Literal) {
            // A punctuation literal skips any run of non-alphanumeric input, including an empty
            // one, so "2024/01/15" matches "YYYY-MM-DD". A quoted literal, or one containing
            // letters or digits, must match exactly, ignoring case.
            const bool punctuation = e.digits == 0 && std::none_of(e.text.begin(), e.text.end(),
                                                                   [](QChar c) { return c.isLetterOrNumber(); });
            if (punctuation) {
                p.skipPunctuation();
            } else if (!p.literal(e.text)) {
                *error = p.atEnd() ? notLong : QStringLiteral("ORA-01861: literal does not match format string");
                return false;
            }
            continue;
        }
        p.skipSpaces();
        if (p.atEnd()) {
            // A date read with a date-and-time format keeps midnight; any
            // other missing element is an error.
            const bool onlyTime = std::all_of(elements.begin() + index, elements.end(), [](const Element &r) {
                return r.kind == E::Literal || r.kind == E::HH24 || r.kind == E::HH12 || r.kind == E::MI ||
                       r.kind == E::SS || r.kind == E::SSSSS || r.kind == E::Am || r.kind == E::AmDots ||
                       r.kind == E::FF || r.kind == E::X || r.kind == E::FM || r.kind == E::FX;
            });
            if (onlyTime)
                break;
            *error = notLong;
            return false;
        }
        int v = 0;
        int n = 0;
        // Up to `digits` digits into v; Oracle's `message` when outside low..high.
        auto bounded = [&](int digits, int low, int high, const char *message) {
            if (!p.number(digits, &v, nullptr, error))
                return false;
            if (v >= low && v <= high)
                return true;
            *error = QString::fromLatin1(message);
            return false;
        };
        switch (e.kind) {
        case E::SYear:
        case E::Year4:
        case E::RRRR:
        case E::IYYY:
        case E::YearComma:
            // Reads up to four digits, and only SYYYY accepts a sign. An RRRR value of one or two
            // digits uses the RR century window.
            if (!p.number(4, &v, &n, error, e.kind == E::SYear))
                return false;
            // Y,YYY accepts "2,024" as 2 * 1000 + 24 = 2024. Without the comma the value is taken
            // as is.
            if (e.kind == E::YearComma && p.literal(QStringLiteral(","))) {
                int low = 0;
                if (!p.number(3, &low, nullptr, error))
                    return false;
                v = v * 1000 + low;
            } else if (e.kind == E::RRRR && n <= 2) {
                goto windowed;
            }
            f.year = v;
            break;
        case E::Year3:
            if (!p.number(3, &v, nullptr, error))
                return false;
            // Takes the thousands from now, so in 2024 "987" becomes 2987.
            f.year = now.date().year() / 1000 * 1000 + v;
            break;
        case E::Year2:
            if (!p.number(4, &v, &n, error))
                return false;
            // Three or four digits give the full year. One or two digits take the current century,
            // so in 2024 "99" becomes 2099.
            f.year = n > 2 ? v : now.date().year() / 100 * 100 + v;
            break;
        case E::Year1:
            if (!p.number(1, &v, nullptr, error))
                return false;
            f.year = now.date().year() / 10 * 10 + v;
            break;
        case E::RR:
            if (!p.number(4, &v, &n, error))
                return false;
            if (n > 2) {
                f.year = v;
                break;
            }
        // Two-digit window. In 2024 (low 24), 49 becomes 2049 and 50 becomes 1950. In 2060, 10
        // becomes 2110 and 70 becomes 2070.
        windowed : {
            const int current = now.date().year();
            const int century = current / 100 * 100;
            const int low = current % 100;
            if (low < 50)
                f.year = v < 50 ? century + v : century - 100 + v;
            else
                f.year = v < 50 ? century + 100 + v : century + v;
            break;
        }
        case E::MM:
        case E::Mon:
        case E::Month:
        case E::RM: {
            // Digits are read as a month number for any month element, so MON accepts "01", and
            // non-MM elements also accept a following 月. Names of any spelling are accepted for
            // any month element, including MM.
            const QString probe = p.rest().trimmed();
            if (!probe.isEmpty() && probe[0].isDigit()) {
                if (!p.number(2, &v, nullptr, error))
                    return false;
                if (e.kind != E::MM)
                    p.literal(QStringLiteral("月"));
            } else {
                const int idx = p.name(months);
                if (idx < 0) {
                    *error = QStringLiteral("ORA-01843: not a valid month");
                    return false;
                }
                // The four groups in monthNames repeat every 12 entries, so idx % 12 + 1 is the
                // month.
                v = idx % 12 + 1;
            }
            if (v < 1 || v > 12) {
                *error = QStringLiteral("ORA-01843: not a valid month");
                return false;
            }
            f.month = v;
            break;
        }
        // Only the digits are read here. The range is checked after the loop, once the year and
        // month are known.
        case E::DD:
            if (!p.number(2, &v, nullptr, error))
                return false;
            f.day = v;
            break;
        case E::DDD:
            if (!p.number(3, &v, nullptr, error))
                return false;
            dayOfYear = v;
            break;
        case E::D:
            // The value is only checked against 1..7. The date still comes from the other
            // elements.
            if (!bounded(1, 1, 7, "ORA-01846: not a valid day of the week"))
                return false;
            break;
        case E::DY:
        case E::Day: {
            QStringList names;
            for (int i = 0; i < 7; ++i)
                names << dayName(i, false, false) << dayName(i, false, true) << dayName(i, true, false)
                      << dayName(i, true, true);
            // The day name is only checked. It does not move the date.
            if (p.name(names) < 0) {
                *error = QStringLiteral("ORA-01846: not a valid day of the week");
                return false;
            }
            break;
        }
        case E::HH24:
            if (!bounded(2, 0, 23, "ORA-01850: hour must be between 0 and 23"))
                return false;
            f.hour = v;
            break;
        case E::HH12:
            if (!bounded(2, 1, 12, "ORA-01849: hour must be between 1 and 12"))
                return false;
            hour12 = v;
            break;
        case E::MI:
            if (!bounded(2, 0, 59, "ORA-01851: minutes must be between 0 and 59"))
                return false;
            f.minute = v;
            break;
        case E::SS:
            if (!bounded(2, 0, 59, "ORA-01852: seconds must be between 0 and 59"))
                return false;
            f.second = v;
            break;
        case E::SSSSS:
            if (!bounded(5, 0, 86399, "ORA-01853: seconds in day must be between 0 and 86399"))
                return false;
            secondsOfDay = v;
            break;
        case E::Am:
        case E::AmDots: {
            const int idx = p.name({QStringLiteral("AM"), QStringLiteral("PM"), QStringLiteral("A.M."),
                                    QStringLiteral("P.M."), QStringLiteral("午前"), QStringLiteral("午後")});
            if (idx < 0) {
                *error = QStringLiteral("ORA-01855: AM/A.M. or PM/P.M. required");
                return false;
            }
            // The list alternates AM and PM forms, so an odd index means PM.
            pm = idx % 2 == 1;
            break;
        }
        case E::Ad:
        case E::AdDots: {
            const int idx = p.name({QStringLiteral("AD"), QStringLiteral("BC"), QStringLiteral("A.D."),
                                    QStringLiteral("B.C."), QStringLiteral("西暦"), QStringLiteral("紀元前")});
            if (idx < 0) {
                *error = QStringLiteral("ORA-01856: BC/B.C. or AD/A.D. required");
                return false;
            }
            // The list alternates AD and BC forms, so an odd index means BC.
            bc = idx % 2 == 1;
            break;
        }
        case E::J: {
            int digits = 0;
            if (!p.number(7, &v, &digits, error))
                return false;
            // Only the lower bound is checked here. Seven digits limit the upper end.
            if (v < 1) {
                *error = QStringLiteral("ORA-01854: julian date must be between 1 and 5373484");
                return false;
            }
            julian = v;
            break;
        }
        case E::FF: {
            int digits = 0;
            if (!p.number(e.digits ? e.digits : 9, &v, &digits, error))
                return false;
            // Scales the digits read to nanoseconds: "5" gives 500000000 and "123" gives
            // 123000000.
            if (fraction) {
                *fraction = v;
                for (int k = digits; k < 9; ++k)
                    *fraction *= 10;
            }
            break;
        }
        case E::X:
            if (!p.literal(QStringLiteral("."))) {
                *error = QStringLiteral("ORA-01861: literal does not match format string");
                return false;
            }
            break;
        case E::Q:
        case E::WW:
        case E::W:
        case E::IW:
        case E::CC:
        case E::SCC:
            // Oracle refuses these in TO_DATE.
            *error = QStringLiteral("ORA-01820: format code cannot appear in date input format");
            return false;
        default: break;
        }
    }
    // Input left over after the last element, other than whitespace, is an error.
    if (!p.rest().trimmed().isEmpty()) {
        *error = QStringLiteral("ORA-01830: date format picture ends before converting entire input string");
        return false;
    }
    if (hour12 >= 0)
        f.hour = hour12 % 12 + (pm.value_or(false) ? 12 : 0);
    if (bc)
        f.year = -std::abs(f.year);
    // Checked after BC is applied, so year 0 and years beyond either end are rejected for every
    // format.
    if (f.year == 0 || f.year < -4713 || f.year > 9999) {
        *error = QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        return false;
    }
    QDate date;
    // A J value replaces every other date element. A DDD value replaces month and day, checked
    // against 365 or 366 for the parsed year.
    if (julian) {
        date = QDate::fromJulianDay(*julian);
    } else if (dayOfYear) {
        const int days = QDate(f.year, 1, 1).daysInYear();
        if (*dayOfYear < 1 || *dayOfYear > days) {
            *error = QStringLiteral("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
            return false;
        }
        date = QDate(f.year, 1, 1).addDays(*dayOfYear - 1);
    } else {
        // Checks the range before building QDate(f.year, f.month, 1), so days in 32..99 get
        // ORA-01847 rather than ORA-01839.
        if (f.day < 1 || f.day > 31) {
            *error = QStringLiteral("ORA-01847: day of month must be between 1 and last day of month");
            return false;
        }
        if (f.day > QDate(f.year, f.month, 1).daysInMonth()) {
            *error = QStringLiteral("ORA-01839: date not valid for month specified");
            return false;
        }
        date = QDate(f.year, f.month, f.day);
    }
    // SSSSS replaces any hour, minute and second. The result is always stamped UTC.
    QTime time = secondsOfDay ? QTime(0, 0).addSecs(*secondsOfDay) : QTime(f.hour, f.minute, f.second);
    *out = QDateTime(date, time, Qt::UTC);
    return true;
}

} // namespace veld::engine
