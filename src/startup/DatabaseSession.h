#pragma once
// The database client interface: session, database (one connection), result
// set (dynaset) and its fields, with the members the screens call. Drivers
// implement it: the embedded engine, and a client for real Oracle servers.
//
// Errors: every failing call throws DbError carrying Oracle's error number and
// its message ("ORA-01017: invalid username/password; logon denied"), and the
// database records the same pair as LastServerErr / LastServerErrText until
// LastServerErrReset is called.

#include <QDateTime>
#include <QString>

#include <exception>
#include <memory>

namespace veld
{

class DbError : public std::exception
{
public:
    // `position` is the 0-based character offset in the statement where the
    // database found the fault (Oracle's parse error offset), -1 when unknown.
    DbError(int number, QString text, int position = -1);
    int number() const { return m_number; }
    int position() const { return m_position; }
    // Oracle's message with its prefix, e.g. "ORA-00942: table or view does not exist".
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    int m_position = -1;
    QString m_text;
    QByteArray m_what;
};

// A field value: Null, text, an exact decimal number, a date (date and time
// to the second, no time zone) or bytes (RAW, LONG RAW, BLOB). Numbers travel
// as plain decimal text because Oracle numbers carry up to 38 significant digits.
class Value
{
public:
    enum class Kind { Null, Text, Number, Date, Bytes };

    Value() = default;
    static Value fromText(QString text);
    // `decimalText` is normalized to the plain form ("1.50" -> "1.5"); text that
    // is not a number gives Null.
    static Value fromNumber(const QString &decimalText);
    static Value fromInteger(qint64 number);
    // A double as Oracle's 15-digit view shows it: its shortest form when that
    // has at most 15 significant digits, else rounded to 15.
    static Value fromDouble(double number);
    // The date's time zone setting is ignored: a DATE has no time zone.
    static Value fromDate(const QDateTime &dateTime);
    static Value fromBytes(const QByteArray &bytes);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isDate() const { return m_kind == Kind::Date; }
    bool isBytes() const { return m_kind == Kind::Bytes; }

    // The default text form as the client delivers it: text as stored; numbers
    // in plain decimal without separators ("-12.5", "0.25"); dates in the
    // Japanese regional form "yyyy/MM/dd HH:mm:ss", the time left out at
    // midnight; bytes as upper-case hexadecimal, as Oracle shows RAW; "" for Null.
    QString toText() const;
    // Numeric view for arithmetic; exactness beyond 15 digits is lost.
    double toDouble(bool *ok = nullptr) const;
    qint64 toInteger(bool *ok = nullptr) const;
    // Date and time (Qt::UTC, used as a zone-less clock reading).
    QDateTime toDateTime() const { return m_kind == Kind::Date ? QDateTime(m_day, m_time, Qt::UTC) : QDateTime(); }
    // The bytes of a Bytes value; empty for every other kind.
    QByteArray toBytes() const { return m_bytes; }

    bool operator==(const Value &other) const;

private:
    // Numbers that come from a binary form keep it until their text is asked
    // for, so that fetching many rows does not format every number.
    enum class Binary : quint8 { None, Integer, Double };

    Kind m_kind = Kind::Null;
    Binary m_binary = Binary::None;
    qint64 m_integer = 0;
    double m_double = 0;
    QString m_text;
    // A date as its day and clock time: plain values, so that the many
    // values of a fetch that are no dates cost nothing to make and drop.
    QDate m_day;
    QTime m_time;
    QByteArray m_bytes;
};

// Data type codes of a field (OraIDataType), as Oracle's client reports them.
namespace OraType
{
enum : int {
    Varchar2 = 1,
    Number = 2,
    Integer = 3,
    Float = 4,
    Long = 8,
    Date = 12,
    Raw = 23,
    LongRaw = 24,
    RowIdInternal = 69,
    Char = 96,
    RowId = 104,
    MlsLabel = 106,
    Clob = 112,
    Blob = 113,
    Bfile = 114,
    Timestamp = 187,
};
}

class Field
{
public:
    virtual ~Field() = default;
    // The column name as spelled in the SELECT list or its alias.
    virtual QString Name() const = 0;
    virtual Value value() const = 0;
    // Assigns a value for the row being added (between AddNew and Update);
    // throws DbError when the result set is not adding a row.
    virtual void setValue(const Value &value) = 0;

    virtual int OraIDataType() const = 0;
    virtual int OraMaxSize() const = 0;
    virtual int OraPrecision() const = 0;
    virtual int OraScale() const = 0;
    virtual bool OraNullOK() const = 0;
};

class FieldCollection
{
public:
    virtual ~FieldCollection() = default;
    virtual int Count() const = 0;
    // By position, 0 to Count() - 1; throws DbError when out of range.
    virtual Field &Item(int index) = 0;
    // By name, matched without regard to case; throws DbError when absent.
    virtual Field &Item(const QString &name) = 0;
};

// A result set standing on its first row when opened.
class Dynaset
{
public:
    virtual ~Dynaset() = default;
    // True when the position is past the last row (at once when no row matched).
    virtual bool Eof() const = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveNext() = 0;
    virtual void MoveLast() = 0;
    // The number of rows, valid after MoveFirst, or after MoveLast and MoveFirst.
    virtual qint64 RecordCount() = 0;
    virtual void Close() = 0;
    // Begins a new row; assign field values, then Update inserts it.
    virtual void AddNew() = 0;
    virtual void Update() = 0;
    virtual FieldCollection &Fields() = 0;
};

// When the work of statements becomes permanent.
enum class CommitMode {
    // Each statement is committed as it completes, unless the caller has
    // begun a transaction with BeginTrans: the client library's behaviour,
    // which the program's screens rely on.
    EachStatement,
    // Work stays uncommitted until a COMMIT statement or CommitTrans, and a
    // ROLLBACK statement or Rollback undoes it; DDL commits as the server's
    // does. SQL*Plus with AUTOCOMMIT OFF.
    OnRequest,
};

class Database
{
public:
    virtual ~Database() = default;
    // `options` is 0; kept for the client's calling form.
    virtual std::unique_ptr<Dynaset> DbCreateDynaset(const QString &sql, int options) = 0;
    // Runs one statement; returns the number of rows processed.
    virtual qint64 DbExecuteSQL(const QString &sql) = 0;
    virtual int LastServerErr() const = 0;
    virtual QString LastServerErrText() const = 0;
    virtual void LastServerErrReset() = 0;
    // Where the last failing statement went wrong: 0-based character offset,
    // -1 when unknown or after LastServerErrReset.
    virtual int LastServerErrPos() const { return -1; }
    // The warning the last statement (or the logon) succeeded with, as Oracle
    // numbers it: 24344 for a stored unit or view compiled with errors, 28002
    // for a password about to expire; 0 and empty when it had none. Each
    // statement clears it as it starts.
    virtual int LastServerWarning() const { return 0; }
    virtual QString LastServerWarningText() const { return {}; }

    // Outside a transaction every statement is committed as it completes.
    // BeginTrans starts one: later statements stay uncommitted until
    // CommitTrans, and Rollback undoes them all. Drivers that cannot offer
    // this throw DbError.
    virtual void BeginTrans();
    virtual void CommitTrans();
    virtual void Rollback();

    // EachStatement until changed. With OnRequest, CommitTrans and Rollback
    // end whatever work is open, as COMMIT and ROLLBACK do. Switching to
    // EachStatement leaves open work to the next statement's commit. Drivers
    // that offer only EachStatement throw DbError for OnRequest.
    virtual void setCommitMode(CommitMode mode);
    virtual CommitMode commitMode() const { return CommitMode::EachStatement; }
};

class Session
{
public:
    virtual ~Session() = default;
    // `userSlashPassword` is the user name, "/" and the password joined.
    // Returns the database; throws DbError (and records it) on failure.
    virtual std::unique_ptr<Database> DbOpenDatabase(const QString &host, const QString &userSlashPassword,
                                                     int options) = 0;
    virtual QString OipVersionNumber() const = 0;
    virtual int LastServerErr() const = 0;
    virtual QString LastServerErrText() const = 0;
    virtual void LastServerErrReset() = 0;
};

// Makes the session object for a host string: the embedded engine for
// "embedded" and "embedded:PATH", the Oracle client for any other host.
// Returns null when no client serves the host; a session whose client library
// cannot be loaded carries the reason as its LastServerErr from the start.
class SessionFactory
{
public:
    virtual ~SessionFactory() = default;
    virtual std::unique_ptr<Session> CreateSession(const QString &host) = 0;
};

// The four process-wide references: the session, the database, the current
// result set and (through it) its fields. At most one result set is open.
struct DatabaseSession {
    std::unique_ptr<Session> session;
    std::unique_ptr<Database> database;
    std::unique_ptr<Dynaset> dynaset;

    // Opens `sql` as the current result set, closing any earlier one first.
    Dynaset &openResultSet(const QString &sql);
    void releaseResultSet();
    void releaseAll();
};

} // namespace veld
