/*
 * Holds the error type, the tagged Value and the session's single result set. A Value carries a
 * cell or parameter as text, decimal-text number, binary integer or double, date or bytes. Decimal
 * text is normalized when it is stored, and binary numbers become text only when asked, so two
 * numbers compare by their text forms. The base Database throws ORA-03001 for explicit
 * transactions and for any commit mode but one commit per statement. DatabaseSession keeps at most
 * one dynaset, and opening a new one closes the previous one first.
 */
#include "startup/DatabaseSession.h"

#include "util/NumberText.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace veld
{

DbError::DbError(int number, QString text, int position)
    : m_number(number), m_position(position), m_text(std::move(text)), m_what(m_text.toUtf8())
{
}

void Database::BeginTrans()
{
    throw DbError(3001, QStringLiteral("ORA-03001: unimplemented feature (transactions)"));
}

void Database::CommitTrans()
{
    throw DbError(3001, QStringLiteral("ORA-03001: unimplemented feature (transactions)"));
}

void Database::Rollback()
{
    throw DbError(3001, QStringLiteral("ORA-03001: unimplemented feature (transactions)"));
}

void Database::setCommitMode(CommitMode mode)
{
    // EachStatement is the only mode accepted, and asking for it does nothing.
    if (mode != CommitMode::EachStatement)
        throw DbError(3001, QStringLiteral("ORA-03001: unimplemented feature (commit on request)"));
}

Value Value::fromText(QString text)
{
    Value v;
    v.m_kind = Kind::Text;
    v.m_text = std::move(text);
    return v;
}

Value Value::fromNumber(const QString &decimalText)
{
    QString plain = numtext::normalize(decimalText);
    // Text that numtext::normalize rejects gives a null Value rather than a Number.
    if (plain.isEmpty())
        return {};
    Value v;
    v.m_kind = Kind::Number;
    v.m_text = plain;
    return v;
}

Value Value::fromInteger(qint64 number)
{
    Value v;
    v.m_kind = Kind::Number;
    v.m_binary = Binary::Integer;
    v.m_integer = number;
    return v;
}

Value Value::fromDouble(double number)
{
    // NaN and infinities give a null Value.
    if (!std::isfinite(number))
        return {};
    Value v;
    v.m_kind = Kind::Number;
    v.m_binary = Binary::Double;
    v.m_double = number;
    return v;
}

namespace
{

QString doubleText(double d)
{
    // Whole doubles below 1e15 in magnitude print as integers, so 3.0 gives "3".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    char buf[32];
    // A value too long for the buffer, such as 1e300, fails here and takes the fallback below.
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    if (res.ec == std::errc()) {
        int digits = 0;
        bool leading = true;
        for (const char *c = buf; c != res.ptr; ++c) {
            if (*c >= '1' && *c <= '9')
                leading = false;
            if (*c >= '0' && *c <= '9' && !leading)
                ++digits;
        }
        // Digits count from the first non-zero one: 0.25 keeps its fixed form "0.25", while 0.1 +
        // 0.2 prints as 0.30000000000000004, which has 17 digits, so it falls to the 'g' form
        // "0.3".
        if (digits <= 15)
            return QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    }
    // 15 significant digits: what a double holds faithfully.
    return numtext::normalize(QString::number(d, 'g', 15));
}

} // namespace

Value Value::fromDate(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    Value v;
    v.m_kind = Kind::Date;
    QTime t = dateTime.time();
    v.m_day = dateTime.date();
    // Milliseconds are dropped, so a date value holds whole seconds.
    v.m_time = QTime(t.hour(), t.minute(), t.second());
    return v;
}

Value Value::fromBytes(const QByteArray &bytes)
{
    Value v;
    v.m_kind = Kind::Bytes;
    v.m_bytes = bytes;
    return v;
}

QString Value::toText() const
{
    switch (m_kind) {
    case Kind::Null: return {};
    case Kind::Text:
    case Kind::Number:
        switch (m_binary) {
        case Binary::Integer: return QString::number(m_integer);
        case Binary::Double: return doubleText(m_double);
        case Binary::None: return m_text;
        }
        return m_text;
    case Kind::Date:
        // A midnight value prints as yyyy/MM/dd alone; any other time adds " HH:mm:ss".
        if (m_time == QTime(0, 0))
            return m_day.toString(u"yyyy/MM/dd");
        return m_day.toString(u"yyyy/MM/dd") + m_time.toString(u" HH:mm:ss");
    // Bytes print as upper-case hex, two characters per byte.
    case Kind::Bytes: return QString::fromLatin1(m_bytes.toHex().toUpper());
    }
    return {};
}

double Value::toDouble(bool *ok) const
{
    if (m_binary != Binary::None) {
        if (ok)
            *ok = true;
        return m_binary == Binary::Integer ? double(m_integer) : m_double;
    }
    if (m_kind == Kind::Number || m_kind == Kind::Text)
        return m_text.trimmed().toDouble(ok);
    if (ok)
        *ok = false;
    return 0;
}

qint64 Value::toInteger(bool *ok) const
{
    if (m_binary == Binary::Integer) {
        if (ok)
            *ok = true;
        return m_integer;
    }
    if (m_binary == Binary::Double) {
        // A double converts only when it is whole and below 9.2e18 in magnitude, which keeps it
        // inside qint64; 2.5 gives 0 with ok set to false.
        const bool whole = m_double == std::floor(m_double) && std::fabs(m_double) < 9.2e18;
        if (ok)
            *ok = whole;
        return whole ? qint64(m_double) : 0;
    }
    if (m_kind == Kind::Number || m_kind == Kind::Text)
        return m_text.trimmed().toLongLong(ok);
    if (ok)
        *ok = false;
    return 0;
}

bool Value::operator==(const Value &other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == Kind::Number)
        return toText() == other.toText();
    return m_text == other.m_text && m_day == other.m_day && m_time == other.m_time && m_bytes == other.m_bytes;
}

Dynaset &DatabaseSession::openResultSet(const QString &sql)
{
    // The previous result set is released before the connection check, so even a failing call
    // leaves none open.
    releaseResultSet();
    if (!database)
        throw DbError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
    dynaset = database->DbCreateDynaset(sql, 0);
    return *dynaset;
}

void DatabaseSession::releaseResultSet()
{
    if (dynaset) {
        try {
            dynaset->Close();
        } catch (const DbError &) {
            // Closing a broken result set has nothing left to report.
        }
        dynaset.reset();
    }
}

void DatabaseSession::releaseAll()
{
    // The result set is released before the database and the session it was opened on.
    releaseResultSet();
    database.reset();
    session.reset();
}

} // namespace veld
