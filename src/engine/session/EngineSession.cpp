/*
 * Adapts the Engine to the Session, Database, Dynaset and Field interfaces. EngineSession turns a
 * host name into a database file, building the sample database on first use, and wraps the opened
 * Engine in an EngineDatabase. That database runs statements and builds EngineDynasets, recording
 * each failure in one ErrorSlot that its dynasets reach by reference, so a dynaset must not
 * outlive the database that made it. A dynaset steps its prepared query forward only, reads a
 * column's value only when a field asks for it, and moves backwards by resetting the statement and
 * stepping again. AddNew, field assignments and Update add a row through a prepared INSERT into
 * the query's one table.
 */
#include "engine/session/EngineSession.h"

#include "engine/session/Engine.h"
#include "engine/functions/StoreFunctions.h"
#include "engine/translate/Lexer.h"
#include "util/NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

#include <cmath>
#include <utility>

namespace veld::engine
{
namespace
{

// Where a failure is recorded (LastServerErr / LastServerErrText).
struct ErrorSlot {
    int number = 0;
    QString text;
    int position = -1;
    // Overwrites whatever failure was recorded before; a number of 0 and a position of -1 mean
    // nothing has been recorded.
    void record(const DbError &e)
    {
        number = e.number();
        text = e.text();
        position = e.position();
    }
};

// The error as the user's statement shows it: a name the database could not
// resolve while running the translation gets the place where the statement
// names it; a position beyond the statement (from a text the user did not
// write) is dropped.
DbError located(const DbError &e, const QString &sql)
{
    // ORA-00904 without a position is given the place where the statement names the unresolved
    // identifier.
    int position = e.position();
    if (position < 0 && e.number() == 904)
        position = invalidIdentifierPosition(sql, e.text());
    // Positions from 0 up to the statement's length are kept: a 10-character statement keeps
    // position 10 and drops 11.
    if (position >= int(sql.size()) + 1)
        position = -1;
    return DbError(e.number(), e.text(), position);
}

// What a Field reports through OraIDataType, OraMaxSize, OraPrecision, OraScale and OraNullOK,
// plus the Kind that readValue converts by. Dynamic stays Varchar2/4000 until the dynaset's
// constructor refines it from the first row.
struct FieldType {
    int code = OraType::Varchar2;
    int maxSize = 4000;
    int precision = 0;
    int scale = 0;
    bool nullOk = true;
    enum Kind { Text, Number, Date, Binary, Dynamic } kind = Dynamic;
};

// Maps a column's catalogue type to what a field reports. An empty dataType (an expression) and
// any name matched by no branch keep the defaults, with kind Dynamic.
FieldType typeOf(const ColumnInfo &c)
{
    FieldType f;
    f.nullOk = c.nullable;
    const QString &t = c.dataType;
    if (t.isEmpty()) {
        f.kind = FieldType::Dynamic;
        return f;
    }
    if (t == QLatin1String("VARCHAR2") || t == QLatin1String("NVARCHAR2") || t == QLatin1String("CHAR") ||
        t == QLatin1String("NCHAR")) {
        // CHAR and NCHAR give Char; VARCHAR2 and NVARCHAR2 do not end in CHAR, so they give
        // Varchar2.
        f.code = t.endsWith(QLatin1String("CHAR")) && !t.startsWith(QLatin1String("VAR")) &&
                         !t.startsWith(QLatin1String("NVAR"))
                     ? OraType::Char
                     : OraType::Varchar2;
        f.maxSize = c.length;
        f.kind = FieldType::Text;
    } else if (t == QLatin1String("NUMBER")) {
        f.code = OraType::Number;
        f.maxSize = 22;
        f.kind = FieldType::Number;
        // NUMBER with neither precision nor scale reports precision 0 and scale -127. NUMBER(5)
        // reports 5 and 0; a scale without a precision reports precision 0.
        if (c.precision < 0 && c.scale == kNoScale) {
            f.precision = 0;
            f.scale = -127;
        } else {
            f.precision = c.precision < 0 ? 0 : c.precision;
            f.scale = c.scale == kNoScale ? 0 : c.scale;
        }
    } else if (t == QLatin1String("FLOAT")) {
        f.code = OraType::Number;
        f.maxSize = 22;
        f.precision = c.precision;
        f.scale = -127;
        f.kind = FieldType::Number;
    } else if (t == QLatin1String("BINARY_FLOAT") || t == QLatin1String("BINARY_DOUBLE")) {
        // BINARY_FLOAT reports code 100 and BINARY_DOUBLE reports 101; both are read as numbers.
        f.code = t == QLatin1String("BINARY_FLOAT") ? 100 : 101;
        f.maxSize = c.length;
        f.kind = FieldType::Number;
    } else if (t == QLatin1String("DATE")) {
        f.code = OraType::Date;
        f.maxSize = 7;
        f.kind = FieldType::Date;
    } else if (t.startsWith(QLatin1String("TIMESTAMP"))) {
        // LOCAL is tested first because "TIMESTAMP WITH LOCAL TIME ZONE" also contains ZONE.
        f.code =
            t.contains(QLatin1String("LOCAL")) ? 232 : (t.contains(QLatin1String("ZONE")) ? 188 : OraType::Timestamp);
        f.maxSize = c.length;
        // A timestamp column with no scale reports scale 6.
        f.scale = c.scale == kNoScale ? 6 : c.scale;
        f.kind = FieldType::Date;
    } else if (t == QLatin1String("LONG")) {
        f.code = OraType::Long;
        f.maxSize = 0;
        f.kind = FieldType::Text;
    } else if (t == QLatin1String("RAW")) {
        f.code = OraType::Raw;
        f.maxSize = c.length;
        f.kind = FieldType::Binary;
    } else if (t == QLatin1String("LONG RAW")) {
        f.code = OraType::LongRaw;
        f.maxSize = 0;
        f.kind = FieldType::Binary;
    } else if (t == QLatin1String("CLOB") || t == QLatin1String("NCLOB")) {
        f.code = OraType::Clob;
        f.maxSize = 4000;
        f.kind = FieldType::Text;
    } else if (t == QLatin1String("BLOB")) {
        f.code = OraType::Blob;
        f.maxSize = 4000;
        f.kind = FieldType::Binary;
    } else if (t == QLatin1String("BFILE")) {
        f.code = OraType::Bfile;
        f.maxSize = 530;
        f.kind = FieldType::Binary;
    } else if (t == QLatin1String("ROWID") || t == QLatin1String("UROWID")) {
        f.code = OraType::RowId;
        f.maxSize = c.length;
        f.kind = FieldType::Text;
    } else if (t.startsWith(QLatin1String("INTERVAL"))) {
        // INTERVAL types naming YEAR report 189, all others 190.
        f.code = t.contains(QLatin1String("YEAR")) ? 189 : 190;
        f.maxSize = c.length;
        f.precision = c.precision;
        f.scale = c.scale == kNoScale ? 0 : c.scale;
        f.kind = FieldType::Text;
    } else if (t.startsWith(QLatin1String("VARCHAR2"))) {
        f.code = OraType::Varchar2;
        f.maxSize = t.mid(9).chopped(1).toInt();
        f.kind = FieldType::Text;
    } else if (t.startsWith(QLatin1String("CHAR("))) {
        f.code = OraType::Char;
        f.maxSize = t.mid(5).chopped(1).toInt();
        f.kind = FieldType::Text;
    }
    return f;
}

QString valueText(sqlite3_value *v)
{
    // The text first, then its length: the length of the UTF-8 form.
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

// 3.0 becomes the integer 3 and 2.5 stays a double. Whole values of 1e15 or more also stay
// doubles.
Value numberValue(double d)
{
    // Integral values are kept as integers; others keep their double until
    // their text is asked for (Oracle's 15-digit view of a binary fraction).
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return Value::fromInteger(qint64(d));
    return Value::fromDouble(d);
}

// One column of the current row. The column's value is read through one
// handle (sqlite3_column_value) rather than a column call per look, since
// every value of a fetch passes here; the connection is used by one thread.
Value readValue(sqlite3_stmt *stmt, int c, FieldType::Kind kind)
{
    // A SQL NULL is a null Value whatever the column's kind.
    sqlite3_value *v = sqlite3_column_value(stmt, c);
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return {};
    switch (kind) {
    case FieldType::Date:
        // A date column stores a Julian day. A text value there falls through to the generic
        // handling below and comes back as text.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return Value::fromDate(dateOfJulian(sqlite3_value_double(v)));
        break;
    case FieldType::Number:
        if (type == SQLITE_INTEGER)
            return Value::fromInteger(sqlite3_value_int64(v));
        if (type == SQLITE_FLOAT)
            return numberValue(sqlite3_value_double(v));
        // Text in a number column is parsed as a number; when it does not parse, the text itself
        // is returned rather than a null.
        if (type == SQLITE_TEXT) {
            QString text = valueText(v);
            Value number = Value::fromNumber(text);
            return number.isNull() ? Value::fromText(std::move(text)) : number;
        }
        break;
    default: break;
    }
    if (type == SQLITE_INTEGER)
        return Value::fromInteger(sqlite3_value_int64(v));
    if (type == SQLITE_FLOAT)
        return numberValue(sqlite3_value_double(v));
    // Blobs are shown as uppercase hex: the bytes 0x0A 0xFF read as "0AFF".
    if (type == SQLITE_BLOB) {
        QByteArray bytes(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        return Value::fromText(QString::fromLatin1(bytes.toHex().toUpper()));
    }
    QString text = valueText(v);
    // The empty string is NULL.
    if (text.isEmpty())
        return {};
    return Value::fromText(std::move(text));
}

class EngineDynaset;

// Holds only its column index and reported type. value and setValue go to the owning dynaset, so
// the value seen always depends on the dynaset's current row or the row being added.
class EngineField final : public Field
{
public:
    EngineField(EngineDynaset *owner, int index, QString name, FieldType type)
        : m_owner(owner), m_index(index), m_name(std::move(name)), m_type(type)
    {
    }
    QString Name() const override { return m_name; }
    Value value() const override;
    void setValue(const Value &value) override;
    int OraIDataType() const override { return m_type.code; }
    int OraMaxSize() const override { return m_type.maxSize; }
    int OraPrecision() const override { return m_type.precision; }
    int OraScale() const override { return m_type.scale; }
    bool OraNullOK() const override { return m_type.nullOk; }

    // Writable so that the dynaset's constructor can refine Dynamic types after the first fetch.
    FieldType &type() { return m_type; }

private:
    EngineDynaset *m_owner;
    int m_index;
    QString m_name;
    FieldType m_type;
};

class EngineFields final : public FieldCollection
{
public:
    std::vector<std::unique_ptr<EngineField>> fields;
    int Count() const override { return int(fields.size()); }
    Field &Item(int index) override
    {
        if (index < 0 || index >= Count())
            throw DbError(4109, QStringLiteral("OIP-04109: Invalid field index %1").arg(index));
        return *fields[size_t(index)];
    }
    // Matches names case-insensitively and returns the first match, so of two columns with the
    // same name only the first can be reached by name.
    Field &Item(const QString &name) override
    {
        for (auto &f : fields)
            if (f->Name().compare(name, Qt::CaseInsensitive) == 0)
                return *f;
        throw DbError(4110, QStringLiteral("OIP-04110: Field %1 not found").arg(name));
    }
};

class EngineDynaset final : public Dynaset
{
public:
    // Builds one field per result column, then steps to the first row so that expression types can
    // be taken from it. The dynaset therefore starts on row 0, or at Eof for an empty result.
    EngineDynaset(Engine &engine, ErrorSlot &errors, Engine::Query query)
        : m_engine(engine), m_errors(errors), m_query(std::move(query))
    {
        for (int c = 0; c < m_query.columns.size(); ++c)
            m_fields.fields.push_back(
                std::make_unique<EngineField>(this, c, m_query.names[c], typeOf(m_query.columns[c])));
        // A constructor that throws runs no destructor, so the statement is finalized here.
        try {
            fetch();
        } catch (...) {
            // The first row failed (ORA-01722 and the like): the statement goes with it.
            sqlite3_finalize(m_query.stmt);
            m_query.stmt = nullptr;
            throw;
        }
        // Expressions take their type from the first row.
        for (int c = 0; c < m_query.columns.size(); ++c) {
            FieldType &t = m_fields.fields[size_t(c)]->type();
            if (t.kind != FieldType::Dynamic)
                continue;
            t.nullOk = true;
            // For an empty result every Dynamic column reports Varchar2 of 4000. A blob column's
            // size is the length of its first-row value.
            int type = m_eof ? SQLITE_NULL : sqlite3_column_type(m_query.stmt, c);
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                t.code = OraType::Number;
                t.maxSize = 22;
                t.precision = 0;
                t.scale = -127;
            } else if (type == SQLITE_BLOB) {
                t.code = OraType::Raw;
                t.maxSize = sqlite3_column_bytes(m_query.stmt, c);
            } else {
                t.code = OraType::Varchar2;
                t.maxSize = 4000;
            }
        }
        // m_kinds holds the Kind that current() passes to readValue for each column.
        for (const auto &field : m_fields.fields) {
            const FieldType &t = field->type();
            m_kinds.push_back(t.kind == FieldType::Dynamic && t.code == OraType::Date ? FieldType::Date : t.kind);
        }
    }
    ~EngineDynaset() override
    {
        if (m_insert)
            sqlite3_finalize(m_insert);
        if (m_query.stmt)
            sqlite3_finalize(m_query.stmt);
    }

    bool Eof() const override { return m_eof; }
    // Resetting and stepping once puts m_pos at 0 on the first row, or sets Eof when there is
    // none.
    void MoveFirst() override
    {
        guard([&] {
            sqlite3_reset(m_query.stmt);
            m_pos = -1;
            fetch();
        });
    }
    void MoveNext() override
    {
        guard([&] {
            if (m_eof)
                return;
            fetch();
        });
    }
    // Counts the rows first when needed, then reaches the last row by running the query again from
    // the start. Each call costs a full pass.
    void MoveLast() override
    {
        guard([&] {
            if (m_count < 0)
                RecordCount();
            if (m_count <= 0)
                return;
            reposition(m_count - 1);
        });
    }
    // The count is kept once known, so rows added later through Update are not included.
    qint64 RecordCount() override
    {
        if (m_count >= 0)
            return m_count;
        guard([&] {
            const qint64 at = m_pos;
            const bool wasEof = m_eof;
            // Positioned on row index 2 of 5 rows, n starts at 3 and two more steps make 5.
            // reposition(2) then runs the query again from the start to return to that row.
            qint64 n = m_eof ? m_pos : m_pos + 1;
            if (!m_eof)
                while (m_engine.step(m_query.stmt))
                    ++n;
            m_count = n;
            if (wasEof) {
                sqlite3_reset(m_query.stmt);
                m_eof = true;
                m_pos = at;
            } else {
                reposition(at);
            }
        });
        return m_count;
    }
    // After Close, Eof is true and every field reads as null.
    void Close() override
    {
        if (m_query.stmt) {
            sqlite3_finalize(m_query.stmt);
            m_query.stmt = nullptr;
        }
        m_eof = true;
    }
    // Only a query of one table can add rows. Calling AddNew again discards the values of a row
    // not yet added.
    void AddNew() override
    {
        if (!m_query.baseTable)
            fail(DbError(4108,
                         QStringLiteral("OIP-04108: the result set cannot be updated (it does not read one table)")));
        m_adding = true;
        const std::size_t columns = std::size_t(m_query.columns.size());
        m_newValues.assign(columns, Value());
        m_assigned.assign(columns, false);
    }
    void Update() override
    {
        if (!m_adding)
            fail(DbError(4119, QStringLiteral("OIP-04119: AddNew must be called before Update")));
        guard([&] {
            // The INSERT names the assigned columns in column order; rows
            // that assign the same columns share one prepared statement.
            if (!m_insert || m_assigned != m_insertColumns) {
                QStringList names;
                for (std::size_t k = 0; k < m_assigned.size(); ++k)
                    if (m_assigned[k])
                        names << m_query.columns[qsizetype(k)].name;
                if (m_insert)
                    sqlite3_finalize(m_insert);
                m_insert = nullptr;
                m_insert = m_engine.prepareInsert(m_query.baseTable, names);
                m_insertColumns = m_assigned;
            }
            // Parameters are numbered in column order, as the INSERT names them. With columns A,
            // B, C and only A and C assigned, :1 is A and :2 is C, and B takes its default.
            int parameter = 0;
            for (std::size_t k = 0; k < m_assigned.size(); ++k)
                if (m_assigned[k])
                    bind(++parameter, m_newValues[k]);
            // Adding ends before the insert runs, so after a failed insert the row is gone and
            // AddNew must be called again.
            m_adding = false;
            m_newValues.clear();
            m_engine.runPrepared(m_insert);
            sqlite3_clear_bindings(m_insert);
        });
    }
    FieldCollection &Fields() override { return m_fields; }

    // Values are read from the current row when they are asked for, so that
    // columns nobody reads cost nothing.
    Value current(int index) const
    {
        if (m_adding)
            return m_assigned[std::size_t(index)] ? m_newValues[std::size_t(index)] : Value();
        if (m_eof || !m_query.stmt)
            return {};
        return readValue(m_query.stmt, index, m_kinds[size_t(index)]);
    }
    // Valid only between AddNew and Update; otherwise OIP-04119 is recorded and thrown.
    void assign(int index, const Value &value)
    {
        if (!m_adding)
            fail(DbError(4119, QStringLiteral("OIP-04119: AddNew must be called before a field is assigned")));
        m_newValues[std::size_t(index)] = value;
        m_assigned[std::size_t(index)] = true;
    }

private:
    // Only DbError is recorded in the database's slot before it is rethrown; other exceptions pass
    // through unrecorded.
    template <typename F>
    void guard(F &&body)
    {
        try {
            body();
        } catch (const DbError &e) {
            m_errors.record(e);
            throw;
        }
    }
    [[noreturn]] void fail(const DbError &e) const
    {
        m_errors.record(e);
        throw e;
    }
    // At the end of the rows m_pos stays on the last row read. With 3 rows it is 2, so the count
    // becomes 3. The statement is reset so that it can be stepped again.
    void fetch()
    {
        if (m_engine.step(m_query.stmt)) {
            ++m_pos;
            m_eof = false;
        } else {
            m_eof = true;
            if (m_count < 0)
                m_count = m_pos + 1;
            sqlite3_reset(m_query.stmt);
        }
    }
    // Runs the query again from its start up to row index `target`; a target beyond the last row
    // ends at Eof.
    void reposition(qint64 target)
    {
        sqlite3_reset(m_query.stmt);
        m_pos = -1;
        m_eof = false;
        while (m_pos < target) {
            fetch();
            if (m_eof)
                break;
        }
    }
    // Dates are bound as Julian days, as readValue expects them. SQLITE_TRANSIENT makes SQLite
    // copy the bytes before the local array goes away.
    void bind(int index, const Value &v)
    {
        switch (v.kind()) {
        case Value::Kind::Null: sqlite3_bind_null(m_insert, index); break;
        case Value::Kind::Date: sqlite3_bind_double(m_insert, index, julianOf(v.toDateTime())); break;
        case Value::Kind::Bytes: {
            const QByteArray bytes = v.toBytes();
            sqlite3_bind_blob(m_insert, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case Value::Kind::Number: {
            // A number bound as an integer only when its text is a whole number. "12.5" fails
            // toLongLong and falls through to be bound as the text "12.5".
            bool ok = false;
            qint64 n = v.toText().toLongLong(&ok);
            if (ok) {
                sqlite3_bind_int64(m_insert, index, n);
                break;
            }
            [[fallthrough]];
        }
        case Value::Kind::Text: {
            QByteArray utf8 = v.toText().toUtf8();
            sqlite3_bind_text(m_insert, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }

    Engine &m_engine;
    ErrorSlot &m_errors;
    Engine::Query m_query;
    EngineFields m_fields;
    std::vector<FieldType::Kind> m_kinds; // how each column is read
    // Index of the current row, -1 before the first fetch. m_count is -1 while the row count is
    // unknown.
    qint64 m_pos = -1;
    qint64 m_count = -1;
    bool m_eof = true;
    bool m_adding = false;
    // The row being added: a value per column, and which were assigned.
    std::vector<Value> m_newValues;
    std::vector<bool> m_assigned;
    sqlite3_stmt *m_insert = nullptr;
    std::vector<bool> m_insertColumns; // the assigned columns m_insert names
};

Value EngineField::value() const
{
    return m_owner->current(m_index);
}

void EngineField::setValue(const Value &value)
{
    m_owner->assign(m_index, value);
}

class EngineDatabase final : public Database
{
public:
    // Owns the engine. m_errors is shared by reference with every dynaset this database creates.
    explicit EngineDatabase(std::unique_ptr<Engine> engine) : m_engine(std::move(engine)) {}

    // Clears the last statement's warning first. A failure is located against this statement's
    // text, recorded, and the located copy is thrown.
    std::unique_ptr<Dynaset> DbCreateDynaset(const QString &sql, int) override
    {
        m_engine->clearWarning();
        try {
            Engine::Query q = m_engine->prepareQuery(sql);
            try {
                return std::make_unique<EngineDynaset>(*m_engine, m_errors, std::move(q));
            } catch (...) {
                throw;
            }
        } catch (const DbError &e) {
            const DbError shown = located(e, sql);
            m_errors.record(shown);
            throw shown;
        }
    }
    qint64 DbExecuteSQL(const QString &sql) override
    {
        try {
            return m_engine->execute(sql);
        } catch (const DbError &e) {
            const DbError shown = located(e, sql);
            m_errors.record(shown);
            throw shown;
        }
    }
    // The last recorded failure stays until LastServerErrReset; a later success does not clear it.
    int LastServerErr() const override { return m_errors.number; }
    int LastServerErrPos() const override { return m_errors.position; }
    QString LastServerErrText() const override { return m_errors.text; }
    void LastServerErrReset() override { m_errors = ErrorSlot(); }
    int LastServerWarning() const override { return m_engine->warning().number(); }
    QString LastServerWarningText() const override { return m_engine->warning().text(); }
    // Transaction calls record failures as the engine reports them, without locating them in any
    // statement text.
    void BeginTrans() override
    {
        guarded([&] { m_engine->beginTransaction(); });
    }
    void CommitTrans() override
    {
        guarded([&] { m_engine->commitTransaction(); });
    }
    void Rollback() override
    {
        guarded([&] { m_engine->rollbackTransaction(); });
    }
    void setCommitMode(CommitMode mode) override { m_engine->setCommitMode(mode); }
    CommitMode commitMode() const override { return m_engine->commitMode(); }

private:
    template <typename F>
    void guarded(F f)
    {
        try {
            f();
        } catch (const DbError &e) {
            m_errors.record(e);
            throw;
        }
    }
    std::unique_ptr<Engine> m_engine;
    ErrorSlot m_errors;
};

class EngineSession final : public Session
{
public:
    EngineSession(QString programFolder, int passwordIterations, const Clock *clock)
        : m_folder(std::move(programFolder)), m_passwordIterations(passwordIterations), m_clock(clock)
    {
    }

    // "embedded" (trimmed, any case) means the sample database in the program folder, built on
    // first use. "embedded:" followed by a path opens that path. Every other host fails with
    // ORA-12154.
    std::unique_ptr<Database> DbOpenDatabase(const QString &host, const QString &userSlashPassword, int) override
    {
        try {
            QString path;
            const QString h = host.trimmed();
            if (h.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0) {
                path = sampleDatabasePath(m_folder);
                if (!QFileInfo::exists(path))
                    createSample();
            } else if (h.startsWith(QLatin1String("embedded:"), Qt::CaseInsensitive)) {
                path = h.mid(9);
            } else {
                throw DbError(12154,
                              QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
            }
            // Splits at the first slash: "app/pw/x" gives user "app" and password "pw/x". With no
            // slash the password is empty.
            const int slash = int(userSlashPassword.indexOf(u'/'));
            const QString user = slash < 0 ? userSlashPassword : userSlashPassword.left(slash);
            const QString password = slash < 0 ? QString() : userSlashPassword.mid(slash + 1);
            return std::make_unique<EngineDatabase>(Engine::open(path, user, password, m_clock));
        } catch (const DbError &e) {
            m_errors.record(e);
            throw;
        }
    }
    QString OipVersionNumber() const override { return QStringLiteral("VELD embedded engine 1.0"); }
    int LastServerErr() const override { return m_errors.number; }
    QString LastServerErrText() const override { return m_errors.text; }
    void LastServerErrReset() override { m_errors = ErrorSlot(); }

private:
    // Builds the sample database under a ".new" name and moves it into place only when complete.
    // Leftovers of an earlier attempt, including its -wal and -shm files, are removed first.
    void createSample()
    {
        QFile script(sampleScriptPath(m_folder));
        if (!script.open(QIODevice::ReadOnly))
            throw DbError(1119,
                          QStringLiteral("ORA-01119: error in creating database file: the sample script %1 cannot "
                                         "be read")
                              .arg(script.fileName()));
        const QString text = QString::fromUtf8(script.readAll());
        const QString target = sampleDatabasePath(m_folder);
        const QString temp = target + QStringLiteral(".new");
        for (const QString &f : {temp, temp + QStringLiteral("-wal"), temp + QStringLiteral("-shm")})
            QFile::remove(f);
        try {
            Engine::create(temp, QString(), QString(), m_passwordIterations, m_clock);
            {
                // The SYS engine lives only in this block, so its connection is closed before the
                // files are removed or renamed.
                std::unique_ptr<Engine> sys = Engine::openAsSys(temp, m_clock);
                // One commit at the end: the file is renamed into place only when whole.
                sys->setCommitMode(CommitMode::OnRequest);
                sys->runScript(text);
                sys->execute(QStringLiteral("COMMIT"));
                // The truncating checkpoint moves the write-ahead log's content into the main
                // file, so the file renamed below holds every committed row.
                sqlite3_exec(sys->handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            }
        } catch (...) {
            // On any failure all temporary files are removed, so the next attempt starts afresh.
            for (const QString &f : {temp, temp + QStringLiteral("-wal"), temp + QStringLiteral("-shm")})
                QFile::remove(f);
            throw;
        }
        QFile::remove(temp + QStringLiteral("-wal"));
        QFile::remove(temp + QStringLiteral("-shm"));
        // A failed rename is accepted when the target already exists; the existing file is then
        // used and the temporary one removed.
        if (!QFile::rename(temp, target) && !QFileInfo::exists(target))
            throw DbError(1119, QStringLiteral("ORA-01119: error in creating database file '%1'").arg(target));
        QFile::remove(temp);
    }

    QString m_folder;
    int m_passwordIterations;
    const Clock *m_clock;
    ErrorSlot m_errors;
};

} // namespace

// The sample database's file in the program folder.
QString sampleDatabasePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("veld_sample.db"));
}

// The script that createSample runs to fill a new sample database.
QString sampleScriptPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("veld_sample.sql"));
}

// The only public way to get the embedded engine's Session; `clock` is passed to every engine it
// opens or creates.
std::unique_ptr<Session> makeEngineSession(const QString &programFolder, int passwordIterations, const Clock *clock)
{
    return std::make_unique<EngineSession>(programFolder, passwordIterations, clock);
}

} // namespace veld::engine
