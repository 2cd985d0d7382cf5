/*
 * Converts exact decimal text to Oracle-style number text and back, driven by a format model.
 * parseModel reads the model string into a Model, and both formatOracleNumber and
 * parseOracleNumber work from that Model. formatOracleNumber takes one of three paths:
 * hexadecimal, scientific (EEEE), or positional. The positional path rounds the numtext::Decimal
 * to the model's fraction length, lays its digits into the model's positions and adds a sign slot.
 * A value too wide for its model prints as a run of '#' and still counts as success; only a bad
 * model or bad number text returns false.
 */
#include "engine/functions/NumberFormat.h"

#include "util/NumberText.h"

namespace veld::engine
{
namespace
{

const QString kBadFormat = QStringLiteral("ORA-01481: invalid number format model");
const QString kInvalidNumber = QStringLiteral("ORA-01722: invalid number");

// One parsed format model. At most one of leadingSign, trailingSign, mi and pr is set.
struct Model {
    bool fm = false;
    bool leadingSign = false;  // S first
    bool trailingSign = false; // S last
    bool mi = false;
    bool pr = false;
    bool blankZero = false; // B
    bool eeee = false;
    bool hex = false;
    QString currency;    // "$" or the yen sign, printed before the digits
    QString integerPart; // '9', '0' and ',' in order
    QString fraction;    // '9' and '0' after the point
    bool point = false;
    // For example, "FM$9,990.99MI" gives an integerPart of "9,990" (5), a point (1), a fraction of
    // "99" (2) and "$" (1), so width is 9.
    int width = 0; // characters the model prints, sign slot excluded
};

// Parses in a fixed order: the FM prefix, then one sign marker (leading S, trailing S, MI, PR,
// tried in that order), then a trailing EEEE, then each remaining character as an element. The
// text is upper-cased first, so a lowercase 'x' counts as X here.
bool parseModel(const QString &raw, Model &m)
{
    QString f = raw.toUpper();
    if (f.startsWith(QLatin1String("FM"))) {
        m.fm = true;
        f = f.mid(2);
    }
    if (f.startsWith(QLatin1Char('S'))) {
        m.leadingSign = true;
        f = f.mid(1);
    } else if (f.endsWith(QLatin1Char('S'))) {
        m.trailingSign = true;
        f.chop(1);
    } else if (f.endsWith(QLatin1String("MI"))) {
        m.mi = true;
        f.chop(2);
    } else if (f.endsWith(QLatin1String("PR"))) {
        m.pr = true;
        f.chop(2);
    }
    if (f.endsWith(QLatin1String("EEEE"))) {
        m.eeee = true;
        f.chop(4);
    }
    for (const QChar c : f) {
        switch (c.unicode()) {
        case '9':
        // Digit positions go to the fraction once a point has been seen.
        case '0': (m.point ? m.fraction : m.integerPart) += c; break;
        case ',':
        case 'G':
            // A group separator after the decimal point makes the model invalid.
            if (m.point)
                return false;
            m.integerPart += QLatin1Char(',');
            break;
        case '.':
        case 'D':
            // A second decimal point also makes the model invalid.
            if (m.point)
                return false;
            m.point = true;
            break;
        case '$': m.currency = QStringLiteral("$"); break;
        case 'L': m.currency = QStringLiteral("￥"); break;
        case 'B': m.blankZero = true; break;
        case 'X':
            m.hex = true;
            m.integerPart += QLatin1Char('X');
            break;
        default: return false;
        }
    }
    // A hex model allows only X and 0 positions, plus FM and B.
    if (m.hex && (m.integerPart.contains(QLatin1Char('9')) || m.integerPart.contains(QLatin1Char(',')) || m.point ||
                  !m.currency.isEmpty() || m.eeee || m.leadingSign || m.trailingSign || m.mi || m.pr))
        return false;
    m.width = int(m.integerPart.size() + (m.point ? 1 + m.fraction.size() : 0) + m.currency.size());
    return true;
}

QString overflow(const Model &m)
{
    // One character longer than the model, covering the sign slot. A width of 9 gives ten '#'.
    return QString(m.width + 1, QLatin1Char('#'));
}

} // namespace

QString oracleNumberText(const QString &decimalText)
{
    numtext::Decimal d;
    // Text that is not a decimal comes back unchanged.
    if (!numtext::parse(decimalText, d))
        return decimalText;
    return numtext::format(d, true);
}

bool formatOracleNumber(const QString &decimalText, const QString &format, QString *out, QString *error)
{
    Model m;
    if (!parseModel(format, m)) {
        *error = kBadFormat;
        return false;
    }
    numtext::Decimal d;
    if (!numtext::parse(decimalText, d)) {
        *error = kInvalidNumber;
        return false;
    }
    // Hex rounds to an integer first. A negative value, or one beyond the range of toULongLong,
    // gives the overflow text.
    if (m.hex) {
        d = numtext::roundToScale(d, 0);
        if (d.negative) {
            *out = overflow(m);
            return true;
        }
        bool ok = false;
        const qulonglong v = numtext::format(d).toULongLong(&ok);
        QString h = QString::number(v, 16).toUpper();
        // The case of the output follows the raw format, so any lowercase 'x' gives lowercase
        // digits.
        if (format.contains(QLatin1Char('x')))
            h = h.toLower();
        const int positions = int(m.integerPart.size());
        if (!ok || h.size() > positions) {
            *out = overflow(m);
            return true;
        }
        // Outside fill mode a blank leads, and any 0 in the model pads with zeros. For example,
        // 255 with "XXXX" gives "   FF", and with "0XXX" gives " 00FF".
        const bool zeros = m.integerPart.contains(QLatin1Char('0'));
        *out = m.fm ? h
                    : QString(1, QLatin1Char(' ')) +
                          h.rightJustified(positions, zeros ? QLatin1Char('0') : QLatin1Char(' '));
        return true;
    }
    if (m.eeee) {
        // One digit before the point, as many after as the model has.
        int exponent = d.isZero() ? 0 : d.magnitude();
        numtext::Decimal mant = d;
        mant.exponent -= exponent;
        mant = numtext::roundToScale(mant, int(m.fraction.size()));
        // After rounding, a mantissa carried to 10 (such as 9.96 with "9.9EEEE") is shifted back
        // one place and the exponent is raised, giving " 1.0E+01".
        if (!mant.isZero() && mant.magnitude() > 0) {
            mant.exponent -= 1;
            ++exponent;
        }
        QString text = numtext::format(mant);
        if (text.startsWith(QLatin1Char('-')))
            text = text.mid(1);
        if (!m.fraction.isEmpty()) {
            if (!text.contains(QLatin1Char('.')))
                text += QLatin1Char('.');
            text = text.leftJustified(text.indexOf(QLatin1Char('.')) + 1 + m.fraction.size(), QLatin1Char('0'));
        }
        text += (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
                QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
        const QString sign = d.negative ? QStringLiteral("-") : (m.fm ? QString() : QStringLiteral(" "));
        *out = sign + text;
        return true;
    }

    // Positional path: round to the fraction length, then split the unsigned text at the point. A
    // lone "0" integer part is cleared so it fills no position.
    d = numtext::roundToScale(d, int(m.fraction.size()));
    QString plain = numtext::format(d);
    if (plain.startsWith(QLatin1Char('-')))
        plain = plain.mid(1);
    QString intDigits = plain.section(QLatin1Char('.'), 0, 0);
    QString fracDigits = plain.contains(QLatin1Char('.')) ? plain.section(QLatin1Char('.'), 1) : QString();
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    fracDigits = fracDigits.leftJustified(m.fraction.size(), QLatin1Char('0'));

    // Counts only digit positions; separators do not hold digits.
    const int positions = int(m.integerPart.count(QLatin1Char('9')) + m.integerPart.count(QLatin1Char('0')));
    if (intDigits.size() > positions) {
        *out = overflow(m);
        return true;
    }
    // With B, a zero prints width+1 blanks, or nothing in fill mode.
    if (m.blankZero && d.isZero()) {
        *out = m.fm ? QString() : QString(m.width + 1, QLatin1Char(' '));
        return true;
    }
    // A zero integer part prints one 0 when the model has no fraction.
    if (intDigits.isEmpty() && (m.fraction.isEmpty() || !m.point) && positions > 0)
        intDigits = QStringLiteral("0");
    // From the first 0 in the model rightward, empty positions print 0 instead of a blank.
    const int firstZero = int(m.integerPart.indexOf(QLatin1Char('0')));

    // Fill the integer positions from the right.
    QString integer;
    int digitIndex = int(intDigits.size()) - 1;
    // For example, 5 with "9,990" fills only the last position. Every slot to its left, the comma
    // included, becomes a blank, so integer is "    5". The value 1234 gives "1,234".
    for (int i = int(m.integerPart.size()) - 1; i >= 0; --i) {
        const QChar c = m.integerPart[i];
        if (c == QLatin1Char(',')) {
            // A separator prints only with a digit to its left.
            const bool digitLeft = digitIndex >= 0 || (firstZero >= 0 && firstZero < i);
            integer.prepend(digitLeft ? QLatin1Char(',') : QLatin1Char(' '));
            continue;
        }
        if (digitIndex >= 0) {
            integer.prepend(intDigits[digitIndex--]);
        } else if (firstZero >= 0 && i >= firstZero) {
            integer.prepend(QLatin1Char('0'));
        } else {
            integer.prepend(QLatin1Char(' '));
        }
    }
    QString fraction = fracDigits;
    if (m.fm) {
        // Fill mode drops trailing zeros that stand in 9 positions.
        int keep = int(fraction.size());
        while (keep > 0 && m.fraction[keep - 1] == QLatin1Char('9') && fraction[keep - 1] == QLatin1Char('0'))
            --keep;
        fraction.truncate(keep);
    }
    // The leading blanks are counted so that non-fill output can restore them before the sign.
    // This keeps the sign next to the digits and the total at width+1.
    QString body = integer.trimmed();
    qsizetype blanks = integer.size() - body.size();
    // Nothing left to show a zero: it keeps one digit ("0." in fill mode).
    if (body.isEmpty() && fraction.isEmpty() && positions > 0) {
        body = QStringLiteral("0");
        blanks = std::max<qsizetype>(0, blanks - 1);
    }
    body = m.currency + body;
    if (m.point)
        body += QLatin1Char('.') + fraction;

    // Negative zero prints without a minus sign.
    const bool negative = d.negative && !d.isZero();
    QString sign;
    QString tail;
    // Sign slot: S prints '+' or '-' at its end of the number. MI prints a trailing '-' or blank.
    // PR wraps a negative in angle brackets and a positive in blanks. With no marker, a leading
    // '-' or blank is used. Fill mode drops the blank forms.
    if (m.leadingSign) {
        sign = negative ? QStringLiteral("-") : QStringLiteral("+");
    } else if (m.trailingSign) {
        tail = negative ? QStringLiteral("-") : QStringLiteral("+");
    } else if (m.mi) {
        tail = negative ? QStringLiteral("-") : (m.fm ? QString() : QStringLiteral(" "));
    } else if (m.pr) {
        if (negative) {
            sign = QStringLiteral("<");
            tail = QStringLiteral(">");
        } else if (!m.fm) {
            sign = QStringLiteral(" ");
            tail = QStringLiteral(" ");
        }
    } else {
        sign = negative ? QStringLiteral("-") : (m.fm ? QString() : QStringLiteral(" "));
    }
    // For example, 5 with "9,990" ends as four blanks, a blank sign and "5", which is six
    // characters.
    QString result = sign + body + tail;
    if (!m.fm)
        result.prepend(QString(blanks, QLatin1Char(' ')));
    *out = result;
    return true;
}

// With no format, the trimmed text only goes through numtext::normalize. With a format, the
// model's sign markers, currency and every comma are stripped before normalizing.
bool parseOracleNumber(const QString &text, const QString &format, QString *out, QString *error)
{
    QString t = text.trimmed();
    if (!format.isEmpty()) {
        Model m;
        if (!parseModel(format, m)) {
            *error = kBadFormat;
            return false;
        }
        bool negative = false;
        // PR marks a negative by enclosing angle brackets. MI or trailing S marks it by a final
        // '-' ('+' is just removed).
        if (m.pr && t.startsWith(QLatin1Char('<')) && t.endsWith(QLatin1Char('>'))) {
            negative = true;
            t = t.mid(1, t.size() - 2);
        } else if ((m.mi || m.trailingSign) && (t.endsWith(QLatin1Char('-')) || t.endsWith(QLatin1Char('+')))) {
            negative = t.endsWith(QLatin1Char('-'));
            t.chop(1);
        }
        if (m.hex) {
            // A hex model reads base-16 text and returns its decimal digits.
            bool ok = false;
            const qulonglong v = t.toULongLong(&ok, 16);
            if (!ok) {
                *error = kInvalidNumber;
                return false;
            }
            *out = QString::number(v);
            return true;
        }
        if (!m.currency.isEmpty())
            t.remove(m.currency);
        t.remove(QLatin1Char(','));
        t = t.trimmed();
        if (negative)
            t.prepend(QLatin1Char('-'));
    }
    const QString normal = numtext::normalize(t);
    // A space left inside the text, as in "1 234", is rejected, as is text that does not
    // normalize.
    if (normal.isEmpty() || t.contains(QLatin1Char(' '))) {
        *error = kInvalidNumber;
        return false;
    }
    *out = normal;
    return true;
}

} // namespace veld::engine
