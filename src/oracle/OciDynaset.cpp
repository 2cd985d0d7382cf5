/*
 * Implements the Dynaset interface over an OCI query: a forward-only cursor with array fetches
 * that still offers MoveFirst, MoveLast, RecordCount and an AddNew/Update pair that inserts one
 * row. Opening prepares the statement, checks that it is a SELECT, executes it, describes each
 * column, picks its define in chooseDefine and allocates per-row arrays for a batch whose size
 * define() works out. fetchBatch fills those arrays, and read() decodes the current row each time
 * a field is asked for. Moving back re-executes the query and fetches forward to the wanted row.
 * Public failures pass through guard() or fail(), which give the DbError to the record callback
 * before it propagates.
 */
#include "oracle/OciDynaset.h"

#include "oracle/OciStatements.h"
#include "oracle/OciValues.h"

#include <QMap>

#include <algorithm>
#include <cstring>
#include <vector>

namespace veld::oracle
{
namespace
{

// Rows fetched per round trip: as many as fit in this many bytes of buffers,
// within the bounds below.
constexpr int kFetchBufferBytes = 512 * 1024;
constexpr int kMaxArrayRows = 200;
// LONG and LONG RAW values are read up to this size (one row per fetch).
constexpr int kLongBytes = 4 * 1024 * 1024;
// LOB values are read in pieces of this size.
constexpr int kLobPiece = 64 * 1024;
// Values of dynamic defines (JSON, XMLType) arrive in pieces of this size.
constexpr ub4 kDynamicPiece = 8 * 1024;
// The size given for a dynamic define: no limit of its own.
constexpr sb4 kUnlimited = 0x7FFFFFFF;

// How a column is read. Unsupported: not defined at all (an object, a REF, a
// cursor expression, a VECTOR): the rows still fetch, and its value is Null.
enum class Read {
    Text,
    Number,
    Date,
    Double,
    Bytes,
    LongText,
    LongBytes,
    Clob,
    Blob,
    // Defined with a LOB locator that read() does not fetch through, so the value is Null.
    Locator,
    // Defined with OCI_DYNAMIC_FETCH; nextPiece hands the client a buffer for each piece.
    Dynamic,
    Boolean,
    Unsupported
};

// One piece of a dynamically fetched value, and the bytes the client put in it.
struct Piece {
    std::vector<char> data;
    // Holds the piece's capacity before the client fills it; the client writes back how many bytes
    // it stored.
    ub4 length = 0;
};

// Holds one select-list column's describe data, the define chosen for it and the arrays for one
// fetch batch. ind, rlen and rcode have one entry per batch row, and a fixed buffer holds width
// bytes per row.
struct Column {
    QString name;
    ub2 type = 0;
    ub2 size = 0;
    sb2 precision = 0;
    sb1 scale = 0;
    bool nullOk = true;
    ub1 charsetForm = SQLCS_IMPLICIT;
    QString typeName; // of a named type (SQLT_NTY): "XMLTYPE", "SDO_GEOMETRY", ...
    Read read = Read::Text;
    ub2 defineType = SQLT_CHR;
    // The bytes per row given to the define; for locator columns this is the size of one pointer.
    sb4 width = 0;
    std::vector<char> buffer;
    std::vector<sb2> ind;
    std::vector<ub2> rlen;
    std::vector<ub4> rlen4; // LONG and LONG RAW: 32-bit lengths
    std::vector<ub2> rcode;
    std::vector<OCILobLocator *> locators;
    std::vector<std::vector<Piece>> pieces; // per row of a dynamic define
    std::vector<std::size_t> piecesUsed;
};

// Hands the client the next piece of row `iter` of a dynamic define.
sb4 nextPiece(void *context, OCIDefine *, ub4 iter, void **buffer, ub4 **length, ub1 *, void **indicator,
              ub2 **returnCode)
{
    Column &c = *static_cast<Column *>(context);
    std::vector<Piece> &row = c.pieces[iter];
    std::size_t &used = c.piecesUsed[iter];
    // A row's pieces are kept across batches and reused; a new one is added only when this fetch
    // needs more pieces than earlier fetches did. fetchBatch sets piecesUsed back to 0 before each
    // fetch.
    if (used == row.size())
        row.emplace_back();
    Piece &p = row[used++];
    p.data.resize(kDynamicPiece);
    p.length = kDynamicPiece;
    *buffer = p.data.data();
    *length = &p.length;
    *indicator = &c.ind[iter];
    *returnCode = &c.rcode[iter];
    // OCI_CONTINUE lets the client go on filling the piece.
    return OCI_CONTINUE;
}

// Maps a described type to how it is read, the external type it is defined as and its per-row
// width. Dynamic and Unsupported columns keep width 0, because they get no fixed buffer.
void chooseDefine(Column &c)
{
    switch (c.type) {
    case SQLT_NUM:
    case SQLT_INT:
    case SQLT_FLT:
    case SQLT_VNU:
        c.read = Read::Number;
        c.defineType = SQLT_VNU;
        c.width = kVarNumSize;
        break;
    case SQLT_IBFLOAT:
    case SQLT_IBDOUBLE:
    case 21:
    case SQLT_BDOUBLE:
        c.read = Read::Double;
        c.defineType = SQLT_BDOUBLE;
        c.width = sizeof(double);
        break;
    case SQLT_DAT:
    case 184:
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_TZ:
    case SQLT_TIMESTAMP_LTZ:
        // The program's dates hold seconds; fractions and zones are left out.
        c.read = Read::Date;
        c.defineType = SQLT_DAT;
        // SQLT_DAT is the fixed seven-byte Oracle date.
        c.width = 7;
        break;
    case SQLT_BIN:
        c.read = Read::Bytes;
        c.defineType = SQLT_BIN;
        // The buffer is at least one byte, so a column described with size 0 still gets one.
        c.width = qMax<int>(c.size, 1);
        break;
    case SQLT_LNG:
        c.read = Read::LongText;
        c.defineType = SQLT_CHR;
        // Each row gets a fixed 4 MB; because of this, define() fetches LONG columns one row at a
        // time.
        c.width = kLongBytes;
        break;
    case SQLT_LBI:
        c.read = Read::LongBytes;
        c.defineType = SQLT_BIN;
        c.width = kLongBytes;
        break;
    case SQLT_NTY:
        // XMLType reads as its text; other named types are not read.
        if (c.typeName == QLatin1String("XMLTYPE")) {
            c.read = Read::Dynamic;
            c.defineType = SQLT_CHR;
        } else {
            c.read = Read::Unsupported;
        }
        break;
    case SQLT_JSON:
        c.read = Read::Dynamic;
        c.defineType = SQLT_CHR;
        break;
    case SQLT_BOL:
        c.read = Read::Boolean;
        c.defineType = SQLT_BOL;
        c.width = sizeof(int);
        break;
    case SQLT_REF:
    case SQLT_RSET:
    case SQLT_VEC: c.read = Read::Unsupported; break;
    case SQLT_CLOB:
        c.read = Read::Clob;
        c.defineType = SQLT_CLOB;
        c.width = sizeof(OCILobLocator *);
        break;
    case SQLT_BLOB:
        c.read = Read::Blob;
        c.defineType = SQLT_BLOB;
        c.width = sizeof(OCILobLocator *);
        break;
    case SQLT_BFILEE:
    case 115:
        c.read = Read::Locator;
        c.defineType = c.type;
        c.width = sizeof(OCILobLocator *);
        break;
    default:
        // Character types, ROWID, intervals: as text. A byte of the
        // database's character set may become up to four in UTF-8.
        c.read = Read::Text;
        c.defineType = SQLT_CHR;
        // For example, VARCHAR2(100) gets 400 bytes, a 10-byte column gets the minimum of 64, and
        // 20000 bytes is capped at 65535.
        c.width = qBound(64, int(c.size) * 4, 65535);
        break;
    }
}

class OciDynaset;

// Presents one column through the Field interface. It keeps only the owner and the index, and
// every call goes back to the dynaset, so it always shows the owner's current row.
class OciField final : public Field
{
public:
    OciField(OciDynaset *owner, int index) : m_owner(owner), m_index(index) {}
    QString Name() const override;
    Value value() const override;
    void setValue(const Value &value) override;
    int OraIDataType() const override;
    int OraMaxSize() const override;
    int OraPrecision() const override;
    int OraScale() const override;
    bool OraNullOK() const override;

private:
    const Column &column() const;
    OciDynaset *m_owner;
    int m_index;
};

// names matches fields index for index, for lookup by name. record is the owner's callback, so
// errors here are reported the same way as the dynaset's.
class OciFields final : public FieldCollection
{
public:
    std::vector<std::unique_ptr<OciField>> fields;
    std::function<void(const DbError &)> record;
    QStringList names;
    int Count() const override { return int(fields.size()); }
    Field &Item(int index) override
    {
        if (index < 0 || index >= Count())
            fail(DbError(4109, QStringLiteral("OIP-04109: Invalid field index %1").arg(index)));
        return *fields[size_t(index)];
    }
    Field &Item(const QString &name) override
    {
        // The search ignores case and goes in order, so the first of two columns with the same
        // name wins.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return *fields[size_t(i)];
        fail(DbError(4110, QStringLiteral("OIP-04110: Field %1 not found").arg(name)));
    }

private:
    [[noreturn]] void fail(const DbError &e)
    {
        record(e);
        throw e;
    }
};

struct BoundValue {
    QByteArray data;
    sb2 indicator = 0;
    ub2 type = SQLT_CHR;
    ub1 form = SQLCS_IMPLICIT; // SQLCS_NCHAR for an NCHAR, NVARCHAR2 or NCLOB column
};

// Turns a Value into bytes, an indicator and an external type for BindByPos. Empty text and empty
// bytes bind as null. Text over 4000 bytes binds as LONG, and bytes over 2000 bytes bind as LONG
// RAW.
BoundValue boundValue(const Value &v)
{
    BoundValue b;
    switch (v.kind()) {
    case Value::Kind::Null: b.indicator = -1; break;
    case Value::Kind::Text:
        b.data = v.toText().toUtf8();
        // Longer than a VARCHAR2 bind: LONG, which a CLOB or LONG column takes.
        b.type = b.data.size() > 4000 ? SQLT_LNG : SQLT_CHR;
        if (b.data.isEmpty())
            b.indicator = -1;
        break;
    case Value::Kind::Number: {
        bool overflow = false;
        // A number is encoded from its text form. Overflow, or an empty encoding, is reported with
        // the numbers of the matching Oracle errors.
        b.data = encodeNumber(v.toText(), &overflow);
        if (overflow)
            throw DbError(1426, QStringLiteral("ORA-01426: numeric overflow"));
        if (b.data.isEmpty())
            throw DbError(1722, QStringLiteral("ORA-01722: invalid number"));
        // The value is padded to the full VARNUM size, which the bind length then covers.
        b.data.resize(kVarNumSize, '\0');
        b.type = SQLT_VNU;
        break;
    }
    case Value::Kind::Date:
        b.data = encodeDate(v.toDateTime());
        b.type = SQLT_DAT;
        break;
    case Value::Kind::Bytes:
        b.data = v.toBytes();
        b.type = b.data.size() > 2000 ? SQLT_LBI : SQLT_BIN;
        if (b.data.isEmpty())
            b.indicator = -1;
        break;
    }
    return b;
}

class OciDynaset final : public Dynaset
{
public:
    OciDynaset(std::shared_ptr<OciConnection> connection, const QString &sql,
               std::function<void(const DbError &)> record)
        : m_record(std::move(record))
    {
        // The fields report their errors through the same callback.
        m_fields.record = m_record;
        guard([&] {
            try {
                open(connection, sql);
            } catch (const DbError &e) {
                // A statement the cache kept from before its table changed
                // (a column added, dropped or retyped) fails with ORA-01007 or
                // ORA-00932; it has left the cache, and a new parse describes
                // the table as it is now.
                if (e.number() != 1007 && e.number() != 932)
                    throw;
                // reset() drops the columns and fields of the first attempt, so the second
                // describe does not append to them.
                reset();
                open(connection, sql);
            }
        });
    }
    ~OciDynaset() override { freeLocators(); }

    bool Eof() const override { return m_eof; }
    void MoveFirst() override
    {
        guard([&] {
            requireOpen();
            // The cursor cannot move backwards, so the query runs again and the first batch is
            // fetched anew.
            reexecute();
            fetchFirst();
        });
    }
    void MoveNext() override
    {
        guard([&] {
            // At the end this does nothing, including after Close(), which sets m_eof.
            if (m_eof)
                return;
            requireOpen();
            advance();
        });
    }
    void MoveLast() override
    {
        guard([&] {
            requireOpen();
            // Counting runs to the end; reposition then re-executes and walks to the last row. An
            // empty result leaves the cursor where it is.
            const qint64 count = RecordCount();
            if (count > 0)
                reposition(count - 1);
        });
    }
    qint64 RecordCount() override
    {
        // Once the count is known it is kept; finding it means fetching the remaining batches and
        // then going back to the row that was current.
        if (m_count >= 0)
            return m_count;
        guard([&] {
            requireOpen();
            const qint64 at = m_pos;
            if (m_eof) {
                // Past the last row, m_pos already equals the number of rows.
                m_count = m_pos;
                return;
            }
            // Unread rows of the current batch are counted without fetching. For example, at row 5
            // with index 5 in a 50-row batch, n = 5 + 45 = 50 rows so far.
            qint64 n = m_pos + (m_batchRows - m_batchIndex);
            while (!m_exhausted) {
                fetchBatch();
                n += m_batchRows;
            }
            m_count = n;
            // The cursor has been run to its end, so this re-executes the query to return to the
            // saved row.
            reposition(at);
        });
        return m_count;
    }
    void Close() override
    {
        // Locators are freed while m_stmt still reaches the function table. The columns stay, so
        // field names and types still answer, while current() returns Null.
        freeLocators();
        m_stmt.reset();
        m_eof = true;
    }
    void AddNew() override
    {
        // An insert is only possible when singleTableOf finds a single table in the query text.
        if (!m_stmt || singleTableOf(m_stmt->sql()).isEmpty())
            fail(DbError(4108,
                         QStringLiteral("OIP-04108: the result set cannot be updated (it does not read one table)")));
        m_adding = true;
        m_newValues.clear();
    }
    void Update() override
    {
        if (!m_adding)
            fail(DbError(4119, QStringLiteral("OIP-04119: AddNew must be called before Update")));
        // The flag and the values are taken before the insert runs, so even a failed insert ends
        // the add.
        m_adding = false;
        const QMap<int, Value> values = std::exchange(m_newValues, {});
        guard([&] {
            QStringList names;
            std::vector<BoundValue> bound;
            // QMap iterates in column order, so names and binds line up with positions 1..n. For
            // example, assigning column 3 and then column 0 gives the names of column 0 and then
            // column 3.
            for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
                const Column &c = m_columns[size_t(it.key())];
                names << c.name;
                bound.push_back(boundValue(it.value()));
                // Text bound to an NCHAR, NVARCHAR2 or NCLOB column is marked as national
                // characters.
                if (c.charsetForm == SQLCS_NCHAR && (bound.back().type == SQLT_CHR || bound.back().type == SQLT_LNG))
                    bound.back().form = SQLCS_NCHAR;
            }
            // This is a separate statement on the same connection, so the query's own cursor stays
            // where it is.
            OciStatement insert(m_stmt->sharedConnection(), insertStatement(singleTableOf(m_stmt->sql()), names));
            const OciFunctions &f = insert.connection().fn();
            for (size_t i = 0; i < bound.size(); ++i) {
                OCIBind *bind = nullptr;
                BoundValue &b = bound[i];
                // The binds point into b.data and b.indicator, which stay alive in bound until
                // execute has run.
                insert.check(f.BindByPos(insert.handle(), &bind, insert.connection().err(), ub4(i + 1), b.data.data(),
                                         sb4(b.data.size()), b.type, &b.indicator, nullptr, nullptr, 0, nullptr,
                                         OCI_DEFAULT));
                if (b.form == SQLCS_NCHAR)
                    insert.check(
                        f.AttrSet(bind, OCI_HTYPE_BIND, &b.form, 0, OCI_ATTR_CHARSET_FORM, insert.connection().err()));
            }
            // Outside a transaction executeMode commits at once; inside one it leaves the work
            // open.
            insert.execute(1, insert.connection().executeMode());
        });
    }
    FieldCollection &Fields() override { return m_fields; }

    const Column &column(int index) const { return m_columns[size_t(index)]; }
    Value current(int index)
    {
        // While adding, a field gives its assigned value, or Null if it has not been assigned.
        if (m_adding)
            return m_newValues.value(index);
        if (m_eof || !m_stmt)
            return {};
        Value v;
        // The value is decoded from the batch arrays each time it is read; LOBs are read from the
        // server at this point.
        guard([&] { v = read(m_columns[size_t(index)], m_batchIndex); });
        return v;
    }
    void assign(int index, const Value &value)
    {
        if (!m_adding)
            fail(DbError(4119, QStringLiteral("OIP-04119: AddNew must be called before a field is assigned")));
        m_newValues.insert(index, value);
    }

private:
    template <typename F>
    void guard(F &&body)
    {
        // Each DbError from body reaches the record callback once, then goes on unchanged.
        try {
            body();
        } catch (const DbError &e) {
            m_record(e);
            throw;
        }
    }
    [[noreturn]] void fail(const DbError &e)
    {
        m_record(e);
        throw e;
    }
    void requireOpen() const
    {
        if (!m_stmt)
            throw DbError(4100, QStringLiteral("OIP-04100: the result set is closed"));
    }
    void open(const std::shared_ptr<OciConnection> &connection, const QString &sql)
    {
        // The order matters. A non-SELECT is refused before it runs, the query is executed with 0
        // iterations so that the select list can be described, and define() sizes its arrays from
        // the described columns.
        m_stmt = std::make_unique<OciStatement>(connection, sql);
        if (m_stmt->type() != OCI_STMT_SELECT)
            throw DbError(4111, QStringLiteral("OIP-04111: the statement is not a query"));
        m_stmt->execute(0, OCI_DEFAULT);
        describe();
        define();
        fetchFirst();
    }
    void reset()
    {
        freeLocators();
        m_stmt.reset();
        m_columns.clear();
        m_fields.fields.clear();
        m_fields.names.clear();
        m_count = -1;
    }
    const OciFunctions &fn() const { return m_stmt->connection().fn(); }
    OCIError *err() const { return m_stmt->connection().err(); }

    // A parameter descriptor owns the name that OCI_ATTR_NAME points into:
    // everything read from it is copied before the descriptor is freed.
    Column describeColumn(ub4 position)
    {
        void *param = nullptr;
        m_stmt->check(fn().ParamGet(m_stmt->handle(), OCI_HTYPE_STMT, err(), &param, position));
        // Frees the parameter descriptor on every way out, including a throwing check.
        struct Release {
            const OciFunctions &f;
            void *p;
            ~Release() { f.DescriptorFree(p, OCI_DTYPE_PARAM); }
        } release{fn(), param};
        Column c;
        OraText *name = nullptr;
        ub4 nameSize = 0;
        ub1 isNull = 1;
        m_stmt->check(fn().AttrGet(param, OCI_DTYPE_PARAM, &c.type, nullptr, OCI_ATTR_DATA_TYPE, err()));
        m_stmt->check(fn().AttrGet(param, OCI_DTYPE_PARAM, &c.size, nullptr, OCI_ATTR_DATA_SIZE, err()));
        m_stmt->check(fn().AttrGet(param, OCI_DTYPE_PARAM, &c.precision, nullptr, OCI_ATTR_PRECISION, err()));
        m_stmt->check(fn().AttrGet(param, OCI_DTYPE_PARAM, &c.scale, nullptr, OCI_ATTR_SCALE, err()));
        m_stmt->check(fn().AttrGet(param, OCI_DTYPE_PARAM, &isNull, nullptr, OCI_ATTR_IS_NULL, err()));
        m_stmt->check(fn().AttrGet(param, OCI_DTYPE_PARAM, &name, &nameSize, OCI_ATTR_NAME, err()));
        c.name = QString::fromUtf8(reinterpret_cast<const char *>(name), qsizetype(nameSize));
        // Only character and CLOB columns are asked for their charset form. If that call fails, it
        // is ignored and the form stays implicit.
        if (c.type == SQLT_CHR || c.type == SQLT_AFC || c.type == SQLT_CLOB)
            fn().AttrGet(param, OCI_DTYPE_PARAM, &c.charsetForm, nullptr, OCI_ATTR_CHARSET_FORM, err());
        if (c.type == SQLT_NTY) {
            OraText *typeName = nullptr;
            ub4 typeNameSize = 0;
            if (fn().AttrGet(param, OCI_DTYPE_PARAM, &typeName, &typeNameSize, OCI_ATTR_TYPE_NAME, err()) ==
                    OCI_SUCCESS &&
                typeName)
                c.typeName = QString::fromUtf8(reinterpret_cast<const char *>(typeName), qsizetype(typeNameSize));
        }
        // OCI_ATTR_IS_NULL is read into isNull, which starts at 1.
        c.nullOk = isNull != 0;
        return c;
    }

    void describe()
    {
        ub4 count = 0;
        // Columns are 1-based in OCI; each OciField refers back to its column by 0-based index.
        m_stmt->check(fn().AttrGet(m_stmt->handle(), OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err()));
        for (ub4 i = 1; i <= count; ++i) {
            Column c = describeColumn(i);
            chooseDefine(c);
            m_columns.push_back(std::move(c));
        }
        for (int i = 0; i < int(m_columns.size()); ++i) {
            m_fields.fields.push_back(std::make_unique<OciField>(this, i));
            m_fields.names << m_columns[size_t(i)].name;
        }
    }

    void define()
    {
        qint64 rowBytes = 0;
        bool hasLong = false;
        for (const Column &c : m_columns) {
            // Each column counts its width plus 8 bytes for indicator, length and return code; a
            // dynamic column counts one piece.
            rowBytes += (c.read == Read::Dynamic ? qint64(kDynamicPiece) : qint64(c.width)) + 8;
            hasLong = hasLong || c.read == Read::LongText || c.read == Read::LongBytes;
        }
        // For example, two text columns of 65535 bytes cost 131086 bytes per row, and 524288 /
        // 131086 gives 3 rows. Narrow columns are capped at 200 rows, and any LONG column forces a
        // single row.
        m_arraySize =
            hasLong ? 1 : int(qBound<qint64>(1, kFetchBufferBytes / qMax<qint64>(rowBytes, 1), qint64(kMaxArrayRows)));
        ub4 prefetch = ub4(m_arraySize);
        // Rows are prefetched in batches the same size as the fetch array.
        m_stmt->check(fn().AttrSet(m_stmt->handle(), OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, err()));
        for (size_t i = 0; i < m_columns.size(); ++i) {
            Column &c = m_columns[i];
            // These arrays are sized even for undefined columns, because fetchBatch's truncation
            // check reads ind and rcode of every column.
            c.ind.assign(size_t(m_arraySize), 0);
            c.rlen.assign(size_t(m_arraySize), 0);
            c.rcode.assign(size_t(m_arraySize), 0);
            if (c.read == Read::Unsupported)
                continue;
            OCIDefine *def = nullptr;
            const ub4 position = ub4(i + 1);
            if (c.read == Read::Dynamic) {
                c.pieces.assign(size_t(m_arraySize), {});
                c.piecesUsed.assign(size_t(m_arraySize), 0);
                // The define has no buffer and the largest size; nextPiece supplies each piece as
                // the client asks for it.
                m_stmt->check(fn().DefineByPos(m_stmt->handle(), &def, err(), position, nullptr, kUnlimited,
                                               c.defineType, nullptr, nullptr, nullptr, OCI_DYNAMIC_FETCH));
                m_stmt->check(fn().DefineDynamic(def, err(), &c, &nextPiece));
            } else if (c.read == Read::LongText || c.read == Read::LongBytes) {
                c.rlen4.assign(size_t(m_arraySize), 0);
                c.buffer.assign(size_t(c.width) * size_t(m_arraySize), 0);
                // DefineByPos2 takes 32-bit lengths in rlen4, which values up to kLongBytes need.
                m_stmt->check(fn().DefineByPos2(m_stmt->handle(), &def, err(), position, c.buffer.data(), c.width,
                                                c.defineType, c.ind.data(), c.rlen4.data(), c.rcode.data(),
                                                OCI_DEFAULT));
            } else {
                void *target = nullptr;
                if (c.read == Read::Clob || c.read == Read::Blob || c.read == Read::Locator) {
                    c.locators.assign(size_t(m_arraySize), nullptr);
                    for (auto &loc : c.locators)
                        m_stmt->check(fn().DescriptorAlloc(m_stmt->connection().env(), reinterpret_cast<void **>(&loc),
                                                           OCI_DTYPE_LOB, 0, nullptr));
                    target = c.locators.data();
                } else {
                    c.buffer.assign(size_t(c.width) * size_t(m_arraySize), 0);
                    target = c.buffer.data();
                }
                m_stmt->check(fn().DefineByPos(m_stmt->handle(), &def, err(), position, target, c.width, c.defineType,
                                               c.ind.data(), c.rlen.data(), c.rcode.data(), OCI_DEFAULT));
            }
            // NCHAR, NVARCHAR2 and NCLOB come in the national character set.
            if (c.charsetForm == SQLCS_NCHAR) {
                ub1 form = SQLCS_NCHAR;
                m_stmt->check(fn().AttrSet(def, OCI_HTYPE_DEFINE, &form, 0, OCI_ATTR_CHARSET_FORM, err()));
            }
        }
    }

    void freeLocators()
    {
        // The function table is reached through m_stmt, so Close() and reset() call this before
        // dropping the statement.
        if (!m_stmt)
            return;
        for (Column &c : m_columns) {
            for (OCILobLocator *loc : c.locators)
                if (loc)
                    fn().DescriptorFree(loc, OCI_DTYPE_LOB);
            c.locators.clear();
        }
    }

    void reexecute()
    {
        // The position and batch are forgotten, but m_count is kept.
        m_stmt->execute(0, OCI_DEFAULT);
        m_pos = -1;
        m_exhausted = false;
        m_batchRows = 0;
        m_batchIndex = 0;
    }
    void fetchBatch()
    {
        // Each row's dynamic pieces start over at the first piece.
        for (Column &c : m_columns)
            std::fill(c.piecesUsed.begin(), c.piecesUsed.end(), 0);
        const sword rc = fn().StmtFetch2(m_stmt->handle(), err(), ub4(m_arraySize), OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        // OCI_NO_DATA ends the result and is not an error; the rows fetched along with it still
        // count.
        if (rc != OCI_NO_DATA)
            m_stmt->check(rc);
        ub4 fetched = 0;
        m_stmt->check(fn().AttrGet(m_stmt->handle(), OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, err()));
        // Fewer rows than asked for also marks the end: asking 200 and getting 37 sets batchRows
        // to 37 and makes no further fetch.
        m_exhausted = rc == OCI_NO_DATA || fetched < ub4(m_arraySize);
        m_batchRows = int(fetched);
        m_batchIndex = 0;
        for (const Column &c : m_columns)
            for (int r = 0; r < m_batchRows; ++r)
                if (c.ind[size_t(r)] > 0 || c.ind[size_t(r)] == -2 || c.rcode[size_t(r)] == 1406)
                    throw DbError(1406, QStringLiteral("ORA-01406: fetched column value was truncated (%1 is longer "
                                                       "than %2 bytes)")
                                            .arg(c.name)
                                            .arg(c.width));
    }
    void fetchFirst()
    {
        m_pos = -1;
        m_eof = true;
        fetchBatch();
        // An empty result leaves Eof true, the position at 0 and the count known as 0.
        if (m_batchRows > 0) {
            m_pos = 0;
            m_eof = false;
        } else {
            m_pos = 0;
            m_count = 0;
        }
    }
    void advance()
    {
        // m_pos counts rows from 0 across batches, and m_batchIndex counts within the current
        // batch. Past the last row m_pos equals the row count, which is stored here if it was
        // still unknown.
        ++m_pos;
        if (++m_batchIndex < m_batchRows)
            return;
        if (!m_exhausted)
            fetchBatch();
        else
            m_batchRows = 0;
        if (m_batchRows == 0) {
            m_eof = true;
            if (m_count < 0)
                m_count = m_pos;
        }
    }
    void reposition(qint64 target)
    {
        reexecute();
        fetchFirst();
        while (!m_eof && m_pos < target) {
            // Whole batches are skipped without decoding a value.
            const qint64 rest = m_batchRows - m_batchIndex - 1;
            if (m_pos + rest < target && !m_exhausted) {
                m_pos += rest;
                m_batchIndex = m_batchRows - 1;
            }
            advance();
        }
    }

    Value read(const Column &c, int row)
    {
        const size_t r = size_t(row);
        // An undefined column, or a null indicator, reads as Null for every kind.
        if (c.read == Read::Unsupported || c.ind[r] == -1)
            return {};
        // cell only has meaning for kinds with a fixed buffer; the dynamic and LOB cases do not
        // use it.
        const char *cell = c.buffer.data() + size_t(c.width) * r;
        switch (c.read) {
        case Read::Text: {
            const QString text = QString::fromUtf8(cell, c.rlen[r]);
            // Empty text reads as Null.
            return text.isEmpty() ? Value() : Value::fromText(text);
        }
        case Read::Number: {
            qint64 integer = 0;
            // A number that fits in qint64 comes back as an integer; any other number comes back
            // as decimal text.
            if (decodeInteger(reinterpret_cast<const unsigned char *>(cell), kVarNumSize, &integer))
                return Value::fromInteger(integer);
            const QString text = decodeNumber(reinterpret_cast<const unsigned char *>(cell), kVarNumSize);
            // Text from decodeNumber that starts with '~' or '-~' is kept as plain text rather
            // than parsed as a number.
            return text.startsWith(u'~') || text.startsWith(QLatin1String("-~")) ? Value::fromText(text)
                                                                                 : Value::fromNumber(text);
        }
        case Read::Date: {
            const auto d = decodeDate(reinterpret_cast<const unsigned char *>(cell));
            return d ? Value::fromDate(*d) : Value();
        }
        case Read::Double: {
            double d = 0;
            std::memcpy(&d, cell, sizeof d);
            return Value::fromDouble(d);
        }
        case Read::Bytes: return Value::fromBytes(QByteArray(cell, c.rlen[r]));
        case Read::LongText:
        case Read::LongBytes: {
            // The reported length is capped at the buffer width.
            const QByteArray bytes(cell, qsizetype(qMin<ub4>(c.rlen4[r], ub4(c.width))));
            if (c.read == Read::LongBytes)
                return Value::fromBytes(bytes);
            return bytes.isEmpty() ? Value() : Value::fromText(QString::fromUtf8(bytes));
        }
        case Read::Dynamic: {
            QByteArray bytes;
            for (std::size_t k = 0; k < c.piecesUsed[r]; ++k)
                bytes.append(c.pieces[r][k].data.data(), qsizetype(qMin(c.pieces[r][k].length, kDynamicPiece)));
            return bytes.isEmpty() ? Value() : Value::fromText(QString::fromUtf8(bytes));
        }
        case Read::Boolean: {
            int flag = 0;
            std::memcpy(&flag, cell, sizeof flag);
            // Booleans read as the text TRUE or FALSE.
            return Value::fromText(flag ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        }
        case Read::Unsupported: return {};
        case Read::Clob:
        case Read::Blob: {
            // The whole LOB is read each time the field is read, with one call per piece.
            const QByteArray bytes = readLob(c.locators[r], c.read == Read::Clob, c.charsetForm);
            if (c.read == Read::Blob)
                return Value::fromBytes(bytes);
            return Value::fromText(QString::fromUtf8(bytes));
        }
        case Read::Locator: return {};
        }
        return {};
    }

    // Character LOBs are asked for in UTF-8 (AL32UTF8) whatever the
    // environment's default, so the bytes need no conversion here.
    QByteArray readLob(OCILobLocator *loc, bool characters, ub1 form)
    {
        OciConnection &conn = m_stmt->connection();
        QByteArray all;
        std::vector<char> piece(static_cast<size_t>(kLobPiece));
        // Amounts of 0 read to the end of the LOB, piece by piece.
        oraub8 bytes = 0, chars = 0;
        ub1 which = OCI_FIRST_PIECE;
        for (;;) {
            const sword rc = fn().LobRead2(conn.svc(), conn.err(), loc, &bytes, &chars, 1, piece.data(), piece.size(),
                                           which, nullptr, nullptr, characters ? OCI_AL32UTF8_CSID : ub2(0),
                                           characters ? form : SQLCS_IMPLICIT);
            // OCI_NEED_DATA means more follows: the piece is kept and the next call asks for
            // OCI_NEXT_PIECE.
            if (rc == OCI_NEED_DATA) {
                all.append(piece.data(), qsizetype(bytes));
                which = OCI_NEXT_PIECE;
                continue;
            }
            if (rc == OCI_NO_DATA)
                break;
            // Any other failure throws here; success, with or without information, adds the last
            // piece.
            conn.check(rc);
            all.append(piece.data(), qsizetype(bytes));
            break;
        }
        return all;
    }

    std::function<void(const DbError &)> m_record;
    std::unique_ptr<OciStatement> m_stmt;
    std::vector<Column> m_columns;
    OciFields m_fields;
    // The number of rows per fetch, set by define().
    int m_arraySize = 1;
    int m_batchRows = 0;
    int m_batchIndex = 0;
    bool m_exhausted = false;
    // The index of the current row; once past the end it equals the row count.
    qint64 m_pos = -1;
    // This is -1 while the row count is not known.
    qint64 m_count = -1;
    bool m_eof = true;
    bool m_adding = false;
    QMap<int, Value> m_newValues;
};

const Column &OciField::column() const
{
    return m_owner->column(m_index);
}
QString OciField::Name() const
{
    return column().name;
}
Value OciField::value() const
{
    return m_owner->current(m_index);
}
void OciField::setValue(const Value &value)
{
    m_owner->assign(m_index, value);
}
int OciField::OraIDataType() const
{
    return column().type;
}
int OciField::OraMaxSize() const
{
    return column().size;
}
int OciField::OraPrecision() const
{
    return column().precision;
}
int OciField::OraScale() const
{
    return column().scale;
}
bool OciField::OraNullOK() const
{
    return column().nullOk;
}

} // namespace

// The returned dynaset shares the connection, so its handles stay alive while the dynaset exists.
// Construction runs the query and fetches the first batch, and any error is passed to record
// before it is thrown.
std::unique_ptr<Dynaset> openOciDynaset(std::shared_ptr<OciConnection> connection, const QString &sql,
                                        std::function<void(const DbError &)> record)
{
    return std::make_unique<OciDynaset>(std::move(connection), sql, std::move(record));
}

} // namespace veld::oracle
