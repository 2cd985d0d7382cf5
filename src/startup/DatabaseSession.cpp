#include "startup/DatabaseSession.h"

#include "util/NumberText.h"

#include <cmath>

namespace veld
{

DbError::DbError(int number, QString text) : m_number(number), m_text(std::move(text)), m_what(m_text.toUtf8()) {}

Value Value::fromText(const QString &text)
{
    Value v;
    v.m_kind = Kind::Text;
    v.m_text = text;
    return v;
}

Value Value::fromNumber(const QString &decimalText)
{
    QString plain = numtext::normalize(decimalText);
    if (plain.isEmpty())
        return {};
    Value v;
    v.m_kind = Kind::Number;
    v.m_text = plain;
    return v;
}

Value Value::fromPlainNumber(const QString &plainText)
{
    Value v;
    v.m_kind = Kind::Number;
    v.m_text = plainText;
    return v;
}

Value Value::fromInteger(qint64 number)
{
    Value v;
    v.m_kind = Kind::Number;
    v.m_text = QString::number(number);
    return v;
}

Value Value::fromDouble(double number)
{
    if (!std::isfinite(number))
        return {};
    // 15 significant digits: what a double holds faithfully.
    return fromNumber(QString::number(number, 'g', 15));
}

Value Value::fromDate(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    Value v;
    v.m_kind = Kind::Date;
    QTime t = dateTime.time();
    v.m_date = QDateTime(dateTime.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC);
    return v;
}

QString Value::toText() const
{
    switch (m_kind) {
    case Kind::Null: return {};
    case Kind::Text:
    case Kind::Number: return m_text;
    case Kind::Date:
        if (m_date.time() == QTime(0, 0))
            return m_date.toString(QStringLiteral("yyyy/MM/dd"));
        return m_date.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    return {};
}

double Value::toDouble(bool *ok) const
{
    if (m_kind == Kind::Number || m_kind == Kind::Text)
        return m_text.trimmed().toDouble(ok);
    if (ok)
        *ok = false;
    return 0;
}

qint64 Value::toInteger(bool *ok) const
{
    if (m_kind == Kind::Number || m_kind == Kind::Text)
        return m_text.trimmed().toLongLong(ok);
    if (ok)
        *ok = false;
    return 0;
}

bool Value::operator==(const Value &other) const
{
    return m_kind == other.m_kind && m_text == other.m_text && m_date == other.m_date;
}

Dynaset &DatabaseSession::openResultSet(const QString &sql)
{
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
    releaseResultSet();
    database.reset();
    session.reset();
}

} // namespace veld
