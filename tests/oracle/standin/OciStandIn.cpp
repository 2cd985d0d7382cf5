// The stand-in Oracle client library: exports the OCI functions the driver
// uses and answers them from the embedded engine, through its public session
// interface. Logons use the engine's accounts; statements are run by the
// engine with bound values written into the text as literals; describe data
// comes from the engine's result-set fields; errors keep Oracle's numbers.
//
// Where the engine lives: VELD_STANDIN_DB names a database file, or a folder
// holding the sample database; unset, the sample beside the running program.
// Every host string the client library would accept reaches that one
// database; an alias outside VELD_STANDIN_ALIASES (default ORCL, FREEPDB1, XE)
// fails with ORA-12154 and port 1 with ORA-12541.
//
// Handles are checked for their kind on every call, so that a driver passing
// the wrong handle fails loudly here instead of crashing a real client. A
// freed handle or descriptor is overwritten with a fixed pattern and its memory
// kept back from reuse for a while (poisoned under AddressSanitizer), so that
// a driver reading through a pointer into it (a described name) reads the
// pattern, and a driver passing it again gets OCI_INVALID_HANDLE.

#include "StandInControl.h"

#include "engine/EngineSessionFactory.h"
#include "oracle/OciApi.h"
#include "oracle/OciValues.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

// Gives each exported function C linkage and default visibility, so a loader looking the OCI
// functions up by their C names finds them even when the build hides symbols by default.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(__SANITIZE_ADDRESS__)
// Either compiler's way of reporting AddressSanitizer sets the same flag, which the poisoning code
// below tests.
#define STANDIN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STANDIN_ASAN 1
#endif
#endif
#ifdef STANDIN_ASAN
#include <sanitizer/asan_interface.h>
#endif

using namespace veld;

namespace
{

// Tag stamped into every live handle and descriptor. It is zeroed before a handle is deleted, and
// the freed memory is then overwritten, so as<T> rejects freed handles.
constexpr ub4 kMagic = 0x5645'4C44;
constexpr ub4 kDescriptorParam = OCI_DTYPE_PARAM;
constexpr ub4 kDescriptorLob = OCI_DTYPE_LOB;

// Counts and timings read by veld_standin_counters and cleared by veld_standin_reset.
VeldStandInCounters g_counters{};
// Fetch countdown. When OCIStmtFetch2 brings it from 1 to 0, that call reports ORA-03113 and the
// session is marked lost. Zero means off.
int g_loseAfterFetches = 0;
// Error number for the next OCISessionBegin, used once. 28002 is handled apart: the logon still
// succeeds, with a warning.
int g_failNextLogon = 0;
// Character position given to the next engine error that carries none of its own. It is read once
// and reset to -1, meaning none.
int g_nextErrorPosition = -1;

// Handle's own operator new and delete pair with each other; GCC's check sees
// the global allocation inside the first once inlined and reports a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

constexpr unsigned char kFreedPattern = 0xA5;
// Freed blocks held back from reuse before they are given back, oldest first.
constexpr std::size_t kFreedKept = 4096;

// Adds the time until it goes out of scope to the counters' inside time.
struct InsideTimer {
    // Set when the timer is constructed, so the time added covers everything from its declaration
    // to the end of the enclosing call, including early returns.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~InsideTimer()
    {
        g_counters.insideNanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    }
};

// Common base of every handle and descriptor. The virtual destructor lets deleting through Handle*
// run derived cleanup, such as SvcCtx deleting cached statements, and makes the sized delete below
// receive the full object's size, so the whole block gets the pattern.
struct Handle {
    explicit Handle(ub4 t) : type(t) {}
    virtual ~Handle() = default;
    // Plain global allocation, paired with the class's own delete below, which keeps the block for
    // a while instead of releasing it at once.
    static void *operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void *p, std::size_t size);
    ub4 magic = kMagic;
    ub4 type;
};

void Handle::operator delete(void *p, std::size_t size)
{
    // Reachable from a global until given back, so never reported as a leak.
    static auto *freed = new std::deque<std::pair<void *, std::size_t>>;
    // Overwrites the whole object, the tag included, so a later as<T> on this pointer fails its
    // tag check and a name pointer into a freed Param reads the pattern.
    std::memset(p, kFreedPattern, size);
#ifdef STANDIN_ASAN
    ASAN_POISON_MEMORY_REGION(p, size);
#endif
    freed->emplace_back(p, size);
    // At most kFreedKept blocks are held back. When one more arrives, the oldest is unpoisoned
    // before release, because the allocator may hand it out again.
    if (freed->size() > kFreedKept) {
        auto [oldest, oldestSize] = freed->front();
        freed->pop_front();
#ifdef STANDIN_ASAN
        ASAN_UNPOISON_MEMORY_REGION(oldest, oldestSize);
#endif
        ::operator delete(oldest);
    }
}

// The handle behind `p` when it is one of kind T, else null.
template <typename T>
T *as(const void *p)
{
    // Rejects null, a pointer without the live tag, and a live handle of another kind. For
    // example, an error handle passed where a statement is expected yields null, and callers turn
    // that into OCI_INVALID_HANDLE.
    auto *h = static_cast<Handle *>(const_cast<void *>(p));
    if (!h || h->magic != kMagic || h->type != T::kType)
        return nullptr;
    return static_cast<T *>(h);
}

struct Env : Handle {
    static constexpr ub4 kType = OCI_HTYPE_ENV;
    Env() : Handle(OCI_HTYPE_ENV) {}
};

// The last error recorded on this handle. A number of 0 means none, and OCIErrorGet then reports
// OCI_NO_DATA. `offset` counts UTF-8 bytes into the statement.
struct Err : Handle {
    static constexpr ub4 kType = OCI_HTYPE_ERROR;
    Err() : Handle(OCI_HTYPE_ERROR) {}
    int number = 0;
    QString text;
    ub2 offset = 0;
};

struct Server : Handle {
    static constexpr ub4 kType = OCI_HTYPE_SERVER;
    Server() : Handle(OCI_HTYPE_SERVER) {}
    // Set only when OCIServerAttach accepts the host. OCISessionBegin refuses with ORA-03114 until
    // it is true.
    bool attached = false;
};

struct UserSession : Handle {
    static constexpr ub4 kType = OCI_HTYPE_SESSION;
    UserSession() : Handle(OCI_HTYPE_SESSION) {}
    // Taken from OCIAttrSet and joined as "user/password" when the engine database is opened.
    QString user, password;
    // Created by OCISessionBegin and released by OCISessionEnd. Declared so that destruction
    // releases db first, then session, then factory, the same order OCISessionEnd uses.
    std::unique_ptr<SessionFactory> factory;
    std::unique_ptr<Session> session;
    std::unique_ptr<Database> db;
    // Set when the fetch countdown runs out. From then on connected() fails, so every call on this
    // session reports ORA-03114.
    bool lost = false;
    // True while an engine transaction opened implicitly by a statement without commit-on-success
    // is still pending. Commit and rollback clear it.
    bool inTransaction = false;
};

struct Stmt;

struct SvcCtx : Handle {
    static constexpr ub4 kType = OCI_HTYPE_SVCCTX;
    SvcCtx() : Handle(OCI_HTYPE_SVCCTX) {}
    ~SvcCtx() override;
    Server *server = nullptr;
    UserSession *user = nullptr;
    bool cacheEnabled = false; // the session began with OCI_STMT_CACHE
    ub4 cacheSize = 0;
    // A multimap, so the same text can be cached more than once, for example when two statements
    // with identical text are released. The context owns these statements and deletes them in its
    // destructor.
    std::multimap<QString, Stmt *> cache; // statements given back, by text
};

struct Define : Handle {
    static constexpr ub4 kType = OCI_HTYPE_DEFINE;
    Define() : Handle(OCI_HTYPE_DEFINE) {}
    // Row-major array: row r starts `size` bytes in. `ind`, `rlen`, `rlen4` and `rcode`, when set,
    // are per-row arrays indexed the same way.
    void *value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2 *ind = nullptr;
    ub2 *rlen = nullptr;
    // Only one of `rlen` and `rlen4` is set, depending on whether OCIDefineByPos or
    // OCIDefineByPos2 created the define.
    ub4 *rlen4 = nullptr; // OCIDefineByPos2
    ub2 *rcode = nullptr;
    ub1 charsetForm = SQLCS_IMPLICIT;
    bool dynamic = false; // OCI_DYNAMIC_FETCH: buffers come from the callback
    void *callbackContext = nullptr;
    OCICallbackDefine_t callback = nullptr;
};

struct Bind : Handle {
    static constexpr ub4 kType = OCI_HTYPE_BIND;
    Bind() : Handle(OCI_HTYPE_BIND) {}
    void *value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2 *ind = nullptr;
    // When set, this length is used for character and binary values instead of `size`.
    ub2 *alen = nullptr;
};

struct Stmt : Handle {
    static constexpr ub4 kType = OCI_HTYPE_STMT;
    Stmt() : Handle(OCI_HTYPE_STMT) {}
    QString text;
    SvcCtx *svc = nullptr;
    ub4 prefetch = 1;
    // The open cursor of the last SELECT executed, or null before execution or after release.
    // OCI_ATTR_PARAM_COUNT, OCIParamGet and fetching require it.
    std::unique_ptr<Dynaset> rows;
    // False until the first row is read. The first fetch reads the current row, and each later row
    // first advances the cursor.
    bool started = false;
    // Owned by the statement and keyed by 1-based position. Defining or binding a position again
    // replaces and frees the earlier handle.
    std::map<ub4, std::unique_ptr<Define>> defines;
    std::map<ub4, std::unique_ptr<Bind>> binds;
    // Running total of rows fetched since the last execute, or the rows affected by the last DML
    // statement.
    ub4 rowCount = 0;
    ub4 fetched = 0;
    ub2 parseOffset = 0;
    // The select list as first described (type codes by position). Kept while
    // the statement sits in the cache, as a client keeps it: when the table
    // changes under it, the next execution fails as a real one does.
    std::vector<int> described;
    // False until the first execution of a SELECT. After that, every execution compares the new
    // select list against `described`.
    bool wasDescribed = false;
};

SvcCtx::~SvcCtx()
{
    // Cached statements are owned by their context, so freeing the context frees them too.
    for (auto &[text, stmt] : cache)
        delete stmt;
}

struct Param : Handle {
    static constexpr ub4 kType = kDescriptorParam;
    Param() : Handle(kDescriptorParam) {}
    // Held in the descriptor itself, as a client holds it: OCI_ATTR_NAME
    // points here, and freeing the descriptor overwrites it.
    char name[512] = {};
    // The name is truncated to the 512-byte buffer and not NUL-terminated. Readers must use
    // nameSize.
    ub4 nameSize = 0;
    ub2 dataType = 0;
    ub2 dataSize = 0;
    sb2 precision = 0;
    sb1 scale = 0;
    // Nullable by default until OCIParamGet sets it from the engine field.
    ub1 isNull = 1;
    ub1 charsetForm = SQLCS_IMPLICIT;
    char typeName[128] = {};
    ub4 typeNameSize = 0;
};

// Describe data the engine cannot give (a column of an object type, BOOLEAN,
// NVARCHAR2), set by the tests per column name.
struct DescribedAs {
    int type = 0;
    int charsetForm = SQLCS_IMPLICIT;
    QByteArray typeName;
};
// Keyed by the exact column name the engine reports. An entry with type 0 keeps the engine's type
// but still sets the charset form and type name.
std::map<QString, DescribedAs> g_describedAs;

struct Lob : Handle {
    static constexpr ub4 kType = kDescriptorLob;
    Lob() : Handle(kDescriptorLob) {}
    QByteArray data;
    // Byte position of the next piecewise read. put resets it to 0 whenever a new value is stored.
    qsizetype readAt = 0;
};

sword fail(Err *err, int number, const QString &text, const QString *statement = nullptr, int position = -1)
{
    if (err) {
        err->number = number;
        err->text = text;
        err->offset = 0;
        if (statement && position >= 0)
            err->offset = ub2(statement->left(position).toUtf8().size());
    }
    return OCI_ERROR;
}

sword fail(Err *err, const DbError &e, const QString *statement = nullptr, Stmt *stmt = nullptr)
{
    // A position carried by the engine error wins. Otherwise the one-shot position set by the
    // controls is used and cleared, even if this error has no statement to measure it against.
    const int position = e.position() >= 0 ? e.position() : std::exchange(g_nextErrorPosition, -1);
    fail(err, e.number(), e.text(), statement, position);
    // Copying the offset onto the statement makes it readable later through
    // OCI_ATTR_PARSE_ERROR_OFFSET on the statement handle. Only OCIStmtExecute passes both
    // statement and handle.
    if (stmt && err)
        stmt->parseOffset = err->offset;
    return OCI_ERROR;
}

sword notConnected(Err *err)
{
    return fail(err, 3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
}

bool connected(SvcCtx *svc)
{
    // A session counts as connected only with an open engine database that has not been marked
    // lost.
    return svc && svc->user && svc->user->db && !svc->user->lost;
}

// --- the engine's database ---------------------------------------------------

QString programFolder()
{
    // Follows the Linux /proc link to the running executable and returns its folder.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

// The engine host and the folder for its factory.
std::pair<QString, QString> engineTarget()
{
    // Three cases. Unset: host "embedded" in the program's folder. A folder: host "embedded" in
    // that folder. A file: for VELD_STANDIN_DB=/data/x.db, host "embedded:/data/x.db" with folder
    // "/data".
    const QString db = qEnvironmentVariable("VELD_STANDIN_DB");
    if (db.isEmpty())
        return {QStringLiteral("embedded"), programFolder()};
    if (QFileInfo(db).isDir())
        return {QStringLiteral("embedded"), db};
    return {QStringLiteral("embedded:") + db, QFileInfo(db).absolutePath()};
}

// --- host strings ------------------------------------------------------------

sword checkHost(Err *err, const QString &host)
{
    const QString h = host.trimmed();
    // A full connect descriptor in parentheses is accepted without further checks.
    if (h.startsWith(u'('))
        return OCI_SUCCESS;
    static const QRegularExpression ez(QStringLiteral("^(//)?([^/:]+)(:(\\d+))?(/.*)?$"));
    const QRegularExpressionMatch m = ez.match(h);
    // Any slash or colon marks the host as easy-connect syntax, which bypasses the alias list.
    // "db:1/ORCL" yields ORA-12541, "//h:1521/svc" is accepted, and "a:b" fails the pattern and
    // yields ORA-12154.
    const bool easy = h.contains(u'/') || h.contains(u':');
    if (easy && m.hasMatch()) {
        if (m.captured(4) == QLatin1String("1"))
            return fail(err, 12541, QStringLiteral("ORA-12541: TNS:no listener"));
        return OCI_SUCCESS;
    }
    QString aliases = qEnvironmentVariable("VELD_STANDIN_ALIASES");
    if (aliases.isEmpty())
        aliases = QStringLiteral("ORCL,FREEPDB1,XE");
    // A bare name must equal one of the comma-separated aliases, ignoring case and surrounding
    // spaces, so "orcl" resolves as ORCL.
    for (const QString &a : aliases.split(u','))
        if (!easy && a.trimmed().compare(h, Qt::CaseInsensitive) == 0)
            return OCI_SUCCESS;
    return fail(err, 12154, QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
}

// --- statements ----------------------------------------------------------------

QString firstWord(const QString &sql)
{
    static const QRegularExpression word(QStringLiteral("^(?:\\s|\\(|--[^\\n]*\\n|/\\*.*?\\*/)*([A-Za-z]+)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return word.match(sql).captured(1).toUpper();
}

ub2 statementType(const QString &sql)
{
    // WITH gets the same code as SELECT, so a query starting with a WITH clause takes the query
    // path in OCIStmtExecute. Unknown words give 0.
    static const QMap<QString, ub2> types{{"SELECT", 1}, {"WITH", 1},    {"UPDATE", 2}, {"DELETE", 3},
                                          {"INSERT", 4}, {"CREATE", 5},  {"DROP", 6},   {"ALTER", 7},
                                          {"BEGIN", 8},  {"DECLARE", 9}, {"CALL", 10},  {"MERGE", 16}};
    return types.value(firstWord(sql), 0);
}

QString quoted(const QString &text)
{
    QString t = text;
    // Doubles each single quote so the value reads back as one literal: O'Brien becomes
    // 'O''Brien'.
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// A bound value as the literal the engine reads.
QString literalOf(const Bind &b, bool *ok)
{
    *ok = true;
    // An indicator of -1 makes the value NULL whatever its type, and the buffer is not read.
    if (b.ind && *b.ind == -1)
        return QStringLiteral("NULL");
    const auto *bytes = static_cast<const char *>(b.value);
    const int length = b.alen ? *b.alen : b.size;
    switch (b.type) {
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_LNG: return quoted(QString::fromUtf8(bytes, length));
    // Null-terminated: the text runs to the first zero byte, and `size` and `alen` are ignored.
    case SQLT_STR: return quoted(QString::fromUtf8(bytes));
    case SQLT_VNU: {
        // Decoded with `size`, not `alen`. Bytes that do not decode give an empty string, and that
        // marks the value invalid.
        const QString n = oracle::decodeNumber(reinterpret_cast<const unsigned char *>(bytes), b.size);
        *ok = !n.isEmpty();
        return n;
    }
    case SQLT_INT:
        // Eight-byte integer binds are read as 64-bit values. Every other size is read as 32-bit.
        if (b.size == 8)
            return QString::number(*static_cast<const qint64 *>(b.value));
        return QString::number(*static_cast<const qint32 *>(b.value));
    case SQLT_DAT: {
        const auto d = oracle::decodeDate(reinterpret_cast<const unsigned char *>(bytes));
        *ok = d.has_value();
        // An invalid date, such as one whose bytes name 30 February, makes the literal invalid and
        // gives an empty string.
        return d ? QStringLiteral("TO_DATE('%1', 'YYYY-MM-DD HH24:MI:SS')")
                       .arg(d->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                 : QString();
    }
    case SQLT_BIN:
    case SQLT_LBI:
        // Hexadecimal text, which a RAW or BLOB column converts as Oracle does.
        return quoted(QString::fromLatin1(QByteArray(bytes, length).toHex().toUpper()));
    default: *ok = false; return {};
    }
}

// The statement with each placeholder (":1", ":name") replaced, in order, by
// the literal of the bind at that position.
bool substitute(Stmt &s, QString *out, Err *err)
{
    // Without binds the text goes to the engine unchanged, placeholders and all.
    if (s.binds.empty()) {
        *out = s.text;
        return true;
    }
    const QString &sql = s.text;
    QString result;
    ub4 position = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        // Quoted strings and identifiers are copied verbatim, so a ":x" inside them is never taken
        // as a placeholder. In a string, a doubled '' continues the literal, as in 'it''s', and an
        // unterminated quote copies the rest of the text.
        if (c == u'\'' || c == u'"') {
            qsizetype j = sql.indexOf(c, i + 1);
            while (c == u'\'' && j >= 0 && j + 1 < sql.size() && sql[j + 1] == u'\'')
                j = sql.indexOf(c, j + 2);
            j = j < 0 ? sql.size() : j + 1;
            result += sql.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            // Placeholders are numbered by occurrence, not by name. In "… :b … :a", :b takes bind
            // 1 and :a bind 2, and a name used twice takes two positions.
            ++position;
            auto it = s.binds.find(position);
            if (it == s.binds.end()) {
                fail(err, 1008, QStringLiteral("ORA-01008: not all variables bound"));
                return false;
            }
            bool ok = true;
            result += literalOf(*it->second, &ok);
            if (!ok) {
                // Every unconvertible value is reported as ORA-01722, including invalid dates and
                // unsupported bind types.
                fail(err, 1722, QStringLiteral("ORA-01722: invalid number"));
                return false;
            }
            i = j;
        } else {
            result += c;
            ++i;
        }
    }
    *out = result;
    return true;
}

// --- fetching ----------------------------------------------------------------

ub2 describeType(int engineType)
{
    // Integer and Float engine columns are both described as NUMBER, and internal row ids as
    // SQLT_RDD. Every other engine code passes through as the OCI type. Execution compares the
    // select lists through this same mapping.
    switch (engineType) {
    case OraType::Integer:
    case OraType::Float: return SQLT_NUM;
    case OraType::RowIdInternal: return SQLT_RDD;
    default: return ub2(engineType);
    }
}

void putBytes(Define &d, int row, const QByteArray &bytes, bool lengthPrefix)
{
    char *cell = static_cast<char *>(d.value) + qsizetype(d.size) * row;
    // Variable-length types keep a 4-byte length at the start of the cell, which leaves size - 4
    // bytes for data.
    const int room = lengthPrefix ? d.size - 4 : d.size;
    const int n = qMin<int>(room, int(bytes.size()));
    if (lengthPrefix) {
        const sb4 length = n;
        std::memcpy(cell, &length, 4);
        std::memcpy(cell + 4, bytes.constData(), size_t(n));
    } else {
        std::memcpy(cell, bytes.constData(), size_t(n));
    }
    // The 16-bit length is clamped to 65535, while the 32-bit one takes the full count.
    if (d.rlen)
        d.rlen[row] = ub2(qMin(n, 65535));
    if (d.rlen4)
        d.rlen4[row] = ub4(n);
    // On truncation the indicator holds the full length, or -2 when that exceeds 32767, and the
    // return code is 1406. For a 25-byte text in a 10-byte CHR define: 10 bytes copied, length 10,
    // indicator 25, code 1406.
    if (n < bytes.size()) {
        if (d.ind)
            d.ind[row] = bytes.size() > 32767 ? sb2(-2) : sb2(bytes.size());
        if (d.rcode)
            d.rcode[row] = 1406;
    }
}

// Writes one value into row `row` of a define; false with the error set when
// the value cannot take the define's type.
bool putDynamic(Define &d, int row, const Value &v, Err *err)
{
    // A dynamic define must be given its callback through OCIDefineDynamic before the first fetch.
    if (!d.callback) {
        fail(err, 24337, QStringLiteral("ORA-24337: statement handle not prepared (no OCIDefineDynamic)"));
        return false;
    }
    // Every value is delivered as UTF-8 text, and a NULL as an empty piece with indicator -1.
    const QByteArray bytes = v.isNull() ? QByteArray() : v.toText().toUtf8();
    qsizetype at = 0;
    ub1 piece = OCI_FIRST_PIECE;
    // Asks the callback for a buffer piece by piece and fills each with as much as it offers. A
    // 10000-byte value with 4096-byte buffers takes three calls: 4096, 4096 and 1808 bytes. An
    // empty value still makes one call that receives 0 bytes.
    do {
        void *buffer = nullptr;
        ub4 *length = nullptr;
        void *indicator = nullptr;
        ub2 *returnCode = nullptr;
        if (d.callback(d.callbackContext, reinterpret_cast<OCIDefine *>(static_cast<Handle *>(&d)), ub4(row), &buffer,
                       &length, &piece, &indicator, &returnCode) != OCI_CONTINUE ||
            !buffer || !length) {
            fail(err, 1013, QStringLiteral("ORA-01013: user requested cancel of current operation"));
            return false;
        }
        const ub4 n = ub4(qMin<qsizetype>(qsizetype(*length), bytes.size() - at));
        std::memcpy(buffer, bytes.constData() + at, n);
        *length = n;
        at += n;
        if (indicator)
            *static_cast<sb2 *>(indicator) = v.isNull() ? sb2(-1) : sb2(0);
        if (returnCode)
            *returnCode = 0;
        piece = OCI_NEXT_PIECE;
    } while (at < bytes.size());
    return true;
}

bool put(Define &d, int row, const Value &v, Err *err)
{
    if (d.dynamic)
        return putDynamic(d, row, v, err);
    // The per-row length, indicator and code fields are cleared before the new value is written,
    // so nothing from a previous row or fetch remains in them.
    if (d.rlen4)
        d.rlen4[row] = 0;
    if (d.ind)
        d.ind[row] = 0;
    if (d.rcode)
        d.rcode[row] = 0;
    if (d.rlen)
        d.rlen[row] = 0;
    if (v.isNull()) {
        // A NULL needs an indicator array to report it. Without one, the fetch fails with
        // ORA-01405.
        if (!d.ind) {
            fail(err, 1405, QStringLiteral("ORA-01405: fetched column value is NULL"));
            return false;
        }
        d.ind[row] = -1;
        return true;
    }
    char *cell = static_cast<char *>(d.value) + qsizetype(d.size) * row;
    // A binary define takes raw bytes as they are. A text value is read as hexadecimal, the same
    // form literalOf writes for binary binds: "0AFF" gives 0x0A 0xFF.
    auto bytesOf = [](const Value &value) {
        if (value.isBytes())
            return value.toBytes();
        return QByteArray::fromHex(value.toText().toLatin1());
    };
    switch (d.type) {
    case SQLT_VNU: {
        bool integral = false;
        // The integer encoder is used only when the engine value is a number that converts exactly
        // to an integer. Anything else goes through its text form.
        const qint64 i = v.isNumber() ? v.toInteger(&integral) : 0;
        const QByteArray n = integral ? oracle::encodeInteger(i) : oracle::encodeNumber(v.toText());
        if (n.isEmpty()) {
            fail(err, 1722, QStringLiteral("ORA-01722: invalid number"));
            return false;
        }
        // The cell is zeroed first, and an encoding longer than the cell is cut to the cell's
        // size.
        std::memset(cell, 0, size_t(d.size));
        std::memcpy(cell, n.constData(), size_t(qMin<qsizetype>(n.size(), d.size)));
        return true;
    }
    case SQLT_BDOUBLE: {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (!ok) {
            fail(err, 1722, QStringLiteral("ORA-01722: invalid number"));
            return false;
        }
        std::memcpy(cell, &x, sizeof x);
        return true;
    }
    case SQLT_DAT: {
        // Only date values fit a DATE define, and each is written as exactly 7 bytes.
        if (!v.isDate()) {
            fail(err, 1858,
                 QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected"));
            return false;
        }
        const QByteArray b = oracle::encodeDate(v.toDateTime());
        std::memcpy(cell, b.constData(), 7);
        return true;
    }
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_LNG: putBytes(d, row, v.toText().toUtf8(), false); return true;
    case SQLT_LVC: putBytes(d, row, v.toText().toUtf8(), true); return true;
    case SQLT_BIN:
    case SQLT_LBI: putBytes(d, row, bytesOf(v), false); return true;
    case SQLT_LVB: putBytes(d, row, bytesOf(v), true); return true;
    case SQLT_CLOB:
    case SQLT_BLOB: {
        // For LOB types the define's buffer is an array of locator pointers, one per row. Each
        // must be a LOB descriptor from OCIDescriptorAlloc, and it receives the whole value.
        Lob *lob = as<Lob>(static_cast<OCILobLocator **>(d.value)[row]);
        if (!lob) {
            fail(err, 22275, QStringLiteral("ORA-22275: invalid LOB locator specified"));
            return false;
        }
        lob->data = d.type == SQLT_CLOB ? v.toText().toUtf8() : bytesOf(v);
        lob->readAt = 0;
        return true;
    }
    case SQLT_BFILEE:
        // BFILE columns always fetch as NULL when an indicator is present. The value itself is
        // never written.
        if (d.ind)
            d.ind[row] = -1;
        return true;
    case SQLT_BOL: {
        const QString t = v.toText().toUpper();
        // "TRUE" or "1", ignoring case, gives 1. Every other text, including "YES", gives 0. The
        // flag is written as an int.
        const int flag = t == QLatin1String("TRUE") || t == QLatin1String("1") ? 1 : 0;
        std::memcpy(cell, &flag, sizeof flag);
        return true;
    }
    default:
        fail(err, 932,
             QStringLiteral("ORA-00932: inconsistent datatypes: the stand-in cannot define type %1").arg(d.type));
        return false;
    }
}

} // namespace

// --- test controls -----------------------------------------------------------

STANDIN_EXPORT void veld_standin_counters(VeldStandInCounters *out)
{
    *out = g_counters;
}

// Entries persist across statements until veld_standin_reset clears them, and they apply to every
// column with that name.
STANDIN_EXPORT void veld_standin_describe_column(const char *name, int type, int charsetForm, const char *typeName)
{
    g_describedAs[QString::fromUtf8(name)] = {type, charsetForm, QByteArray(typeName)};
}

STANDIN_EXPORT void veld_standin_reset()
{
    // Clears every control and override, so each test starts from the same state.
    g_counters = {};
    g_describedAs.clear();
    g_loseAfterFetches = 0;
    g_failNextLogon = 0;
    g_nextErrorPosition = -1;
}

// With fetchCalls n, the nth fetch call from now reports ORA-03113 and marks the session lost.
// Zero disables the countdown.
STANDIN_EXPORT void veld_standin_lose_connection(int fetchCalls)
{
    g_loseAfterFetches = fetchCalls;
}

STANDIN_EXPORT void veld_standin_next_error_position(int characters)
{
    g_nextErrorPosition = characters;
}

// The number applies only to the next logon. 28002 lets the logon succeed with a warning. Any
// other number refuses it.
STANDIN_EXPORT void veld_standin_fail_next_logon(int number)
{
    g_failNextLogon = number;
}

// --- OCI ---------------------------------------------------------------------

STANDIN_EXPORT sword OCIEnvNlsCreate(OCIEnv **envhpp, ub4, void *, void *(*)(void *, size_t),
                                     void *(*)(void *, void *, size_t), void (*)(void *, void *), size_t, void **,
                                     ub2 charset, ub2 ncharset)
{
    // The stand-in speaks UTF-8 only; a driver asking for anything else is wrong.
    if (charset != OCI_AL32UTF8_CSID || ncharset != OCI_AL32UTF8_CSID)
        return OCI_ERROR;
    *envhpp = reinterpret_cast<OCIEnv *>(static_cast<Handle *>(new Env));
    return OCI_SUCCESS;
}

// Only error, server, service context and session handles come from here. Statements are created
// by OCIStmtPrepare2, and defines and binds by their own calls.
STANDIN_EXPORT sword OCIHandleAlloc(const void *parenth, void **hndlpp, ub4 type, size_t, void **)
{
    if (!as<Env>(parenth))
        return OCI_INVALID_HANDLE;
    Handle *h = nullptr;
    switch (type) {
    case OCI_HTYPE_ERROR: h = new Err; break;
    case OCI_HTYPE_SERVER: h = new Server; break;
    case OCI_HTYPE_SVCCTX: h = new SvcCtx; break;
    case OCI_HTYPE_SESSION: h = new UserSession; break;
    default: return OCI_INVALID_HANDLE;
    }
    *hndlpp = h;
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIHandleFree(void *hndlp, ub4 type)
{
    auto *h = static_cast<Handle *>(hndlp);
    // The handle's kind must match `type`, so freeing a statement as an error handle is refused.
    if (!h || h->magic != kMagic || h->type != type)
        return OCI_INVALID_HANDLE;
    // The tag is cleared before deletion, so the handle fails every kind check from now on, also
    // during its own destructor.
    h->magic = 0;
    delete h;
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIDescriptorAlloc(const void *parenth, void **descpp, ub4 type, size_t, void **)
{
    // Only LOB descriptors are allocated here. Parameter descriptors come from OCIParamGet.
    if (!as<Env>(parenth) || type != OCI_DTYPE_LOB)
        return OCI_INVALID_HANDLE;
    *descpp = static_cast<Handle *>(new Lob);
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIDescriptorFree(void *descp, ub4 type)
{
    // Descriptors share the handle base, so the same tag and kind check applies, with the
    // descriptor type as the kind.
    return OCIHandleFree(descp, type);
}

STANDIN_EXPORT sword OCIErrorGet(void *hndlp, ub4 recordno, OraText *, sb4 *errcodep, OraText *bufp, ub4 bufsiz,
                                 ub4 type)
{
    Err *err = type == OCI_HTYPE_ERROR ? as<Err>(hndlp) : nullptr;
    if (!err)
        return OCI_INVALID_HANDLE;
    // Only record 1 exists, and an error handle with number 0 has none.
    if (recordno != 1 || err->number == 0)
        return OCI_NO_DATA;
    *errcodep = err->number;
    const QByteArray text = (err->text + u'\n').toUtf8();
    // The text gets a trailing newline, is truncated to bufsiz - 1 bytes and is NUL-terminated.
    const size_t n = qMin<size_t>(size_t(text.size()), bufsiz - 1);
    std::memcpy(bufp, text.constData(), n);
    bufp[n] = 0;
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIServerAttach(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblinkLen, ub4)
{
    Server *srv = as<Server>(srvhp);
    Err *err = as<Err>(errhp);
    if (!srv || !err)
        return OCI_INVALID_HANDLE;
    const sword rc = checkHost(err, QString::fromUtf8(reinterpret_cast<const char *>(dblink), dblinkLen));
    // A failed host check leaves the server detached, so a later OCISessionBegin reports
    // ORA-03114.
    srv->attached = rc == OCI_SUCCESS;
    return rc;
}

STANDIN_EXPORT sword OCIServerDetach(OCIServer *srvhp, OCIError *errhp, ub4)
{
    Server *srv = as<Server>(srvhp);
    if (!srv || !as<Err>(errhp))
        return OCI_INVALID_HANDLE;
    srv->attached = false;
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype,
                                OCIError *errhp)
{
    Err *err = as<Err>(errhp);
    if (!err)
        return OCI_INVALID_HANDLE;
    if (SvcCtx *svc = trghndltyp == OCI_HTYPE_SVCCTX ? as<SvcCtx>(trgthndlp) : nullptr) {
        // The server and session attributes are accepted only when the pointer is a live handle of
        // the right kind. Anything else falls through to ORA-24315.
        if (attrtype == OCI_ATTR_SERVER && as<Server>(attributep)) {
            svc->server = as<Server>(attributep);
            return OCI_SUCCESS;
        }
        if (attrtype == OCI_ATTR_SESSION && as<UserSession>(attributep)) {
            svc->user = as<UserSession>(attributep);
            return OCI_SUCCESS;
        }
        if (attrtype == OCI_ATTR_STMTCACHESIZE) {
            svc->cacheSize = *static_cast<ub4 *>(attributep);
            return OCI_SUCCESS;
        }
    }
    if (UserSession *usr = trghndltyp == OCI_HTYPE_SESSION ? as<UserSession>(trgthndlp) : nullptr) {
        // The attribute is read as `size` bytes of UTF-8, so it needs no terminating zero.
        const QString text = QString::fromUtf8(static_cast<const char *>(attributep), qsizetype(size));
        if (attrtype == OCI_ATTR_USERNAME) {
            usr->user = text;
            return OCI_SUCCESS;
        }
        if (attrtype == OCI_ATTR_PASSWORD) {
            usr->password = text;
            return OCI_SUCCESS;
        }
    }
    if (attrtype == OCI_ATTR_CHARSET_FORM) {
        const ub1 form = *static_cast<ub1 *>(attributep);
        if (Define *d = trghndltyp == OCI_HTYPE_DEFINE ? as<Define>(trgthndlp) : nullptr) {
            d->charsetForm = form;
            // The national form is counted for defines and binds alike, but only a define records
            // it. A bind keeps no charset form.
            g_counters.nationalDefines += form == SQLCS_NCHAR;
            return OCI_SUCCESS;
        }
        if (trghndltyp == OCI_HTYPE_BIND && as<Bind>(trgthndlp)) {
            g_counters.nationalBinds += form == SQLCS_NCHAR;
            return OCI_SUCCESS;
        }
    }
    if (Stmt *stmt = trghndltyp == OCI_HTYPE_STMT ? as<Stmt>(trgthndlp) : nullptr) {
        if (attrtype == OCI_ATTR_PREFETCH_ROWS) {
            // Stored only so OCIAttrGet can report it back. Fetching returns exactly the rows
            // requested whatever this value is.
            stmt->prefetch = *static_cast<ub4 *>(attributep);
            return OCI_SUCCESS;
        }
    }
    return fail(
        err, 24315,
        QStringLiteral("ORA-24315: illegal attribute type (%1 on handle type %2)").arg(attrtype).arg(trghndltyp));
}

STANDIN_EXPORT sword OCISessionBegin(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt, ub4 mode)
{
    SvcCtx *svc = as<SvcCtx>(svchp);
    Err *err = as<Err>(errhp);
    UserSession *usr = as<UserSession>(usrhp);
    if (!svc || !err || !usr || credt != OCI_CRED_RDBMS)
        return OCI_INVALID_HANDLE;
    if (!svc->server || !svc->server->attached)
        return notConnected(err);
    // An expiry warning does not block the logon, so it is handled after the engine database has
    // been opened.
    const bool expiresSoon = g_failNextLogon == 28002;
    if (g_failNextLogon && !expiresSoon) {
        const int number = std::exchange(g_failNextLogon, 0);
        const QString text = number == 28001 ? QStringLiteral("ORA-28001: the password has expired")
                                             : QStringLiteral("ORA-%1: logon refused").arg(number, 5, 10, QChar(u'0'));
        return fail(err, number, text);
    }
    const auto [host, folder] = engineTarget();
    // Every logon builds a fresh factory and session on the engine target, replacing any left on
    // this session handle.
    usr->factory = engine::makeSessionFactory(folder);
    usr->session = usr->factory->CreateSession(host);
    if (!usr->session)
        return fail(err, 12154, QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
    try {
        usr->db = usr->session->DbOpenDatabase(host, usr->user + u'/' + usr->password, 0);
    } catch (const DbError &e) {
        return fail(err, e);
    }
    // Statement caching follows the mode of the session begin, combined with the cache size set on
    // the context.
    svc->cacheEnabled = (mode & OCI_STMT_CACHE) != 0;
    if (expiresSoon) {
        g_failNextLogon = 0;
        fail(err, 28002, QStringLiteral("ORA-28002: the password will expire within 7 days"));
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCISessionEnd(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4)
{
    SvcCtx *svc = as<SvcCtx>(svchp);
    Err *err = as<Err>(errhp);
    UserSession *usr = as<UserSession>(usrhp);
    if (!svc || !err || !usr)
        return OCI_INVALID_HANDLE;
    // The engine objects are released even on a lost session, but the caller is told the
    // connection was gone.
    const bool lost = usr->lost;
    usr->db.reset();
    usr->session.reset();
    usr->factory.reset();
    return lost ? notConnected(err) : OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIStmtPrepare2(OCISvcCtx *svchp, OCIStmt **stmthp, OCIError *errhp, const OraText *stmttext,
                                     ub4 stmtLen, const OraText *, ub4, ub4 language, ub4)
{
    SvcCtx *svc = as<SvcCtx>(svchp);
    Err *err = as<Err>(errhp);
    if (!svc || !err || language != OCI_NTV_SYNTAX)
        return OCI_INVALID_HANDLE;
    if (!connected(svc))
        return notConnected(err);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(stmttext), qsizetype(stmtLen));
    Stmt *stmt = nullptr;
    // A cached statement with exactly this text is reused and leaves the cache while in use. It
    // keeps its described select list, and no parse is counted, so tests can tell cache hits from
    // new parses.
    if (auto it = svc->cache.find(text); it != svc->cache.end()) {
        stmt = it->second;
        svc->cache.erase(it);
    } else {
        stmt = new Stmt;
        stmt->text = text;
        stmt->svc = svc;
        ++g_counters.parses;
    }
    *stmthp = reinterpret_cast<OCIStmt *>(static_cast<Handle *>(stmt));
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIStmtRelease(OCIStmt *stmthp, OCIError *errhp, const OraText *, ub4, ub4 mode)
{
    Stmt *stmt = as<Stmt>(stmthp);
    if (!stmt || !as<Err>(errhp))
        return OCI_INVALID_HANDLE;
    // Releasing drops the cursor, the defines and the binds, invalidating their handles, but keeps
    // the described select list for the next use from the cache.
    stmt->rows.reset();
    stmt->defines.clear();
    stmt->binds.clear();
    stmt->started = false;
    SvcCtx *svc = stmt->svc;
    // The statement is cached only when caching is on, the caller did not ask for deletion, and
    // the cache has room. With a size of 2 and two cached already, a third release deletes the
    // statement instead of evicting one.
    if (svc->cacheEnabled && !(mode & OCI_STRLS_CACHE_DELETE) && svc->cacheSize > 0 &&
        svc->cache.size() < svc->cacheSize) {
        svc->cache.emplace(stmt->text, stmt);
    } else {
        stmt->magic = 0;
        delete stmt;
    }
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIAttrGet(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,
                                OCIError *errhp)
{
    Err *err = as<Err>(errhp);
    if (!err)
        return OCI_INVALID_HANDLE;
    if (Stmt *stmt = trghndltyp == OCI_HTYPE_STMT ? as<Stmt>(trgthndlp) : nullptr) {
        switch (attrtype) {
        case OCI_ATTR_STMT_TYPE: *static_cast<ub2 *>(attributep) = statementType(stmt->text); return OCI_SUCCESS;
        case OCI_ATTR_PARAM_COUNT:
            // The column count exists only after a SELECT has been executed and its cursor opened.
            if (!stmt->rows)
                return fail(err, 24338, QStringLiteral("ORA-24338: statement handle not executed"));
            *static_cast<ub4 *>(attributep) = ub4(stmt->rows->Fields().Count());
            return OCI_SUCCESS;
        case OCI_ATTR_ROW_COUNT: *static_cast<ub4 *>(attributep) = stmt->rowCount; return OCI_SUCCESS;
        case OCI_ATTR_ROWS_FETCHED: *static_cast<ub4 *>(attributep) = stmt->fetched; return OCI_SUCCESS;
        case OCI_ATTR_PARSE_ERROR_OFFSET: *static_cast<ub2 *>(attributep) = stmt->parseOffset; return OCI_SUCCESS;
        case OCI_ATTR_PREFETCH_ROWS: *static_cast<ub4 *>(attributep) = stmt->prefetch; return OCI_SUCCESS;
        default: break;
        }
    }
    if (Err *e = trghndltyp == OCI_HTYPE_ERROR ? as<Err>(trgthndlp) : nullptr;
        e && attrtype == OCI_ATTR_PARSE_ERROR_OFFSET) {
        *static_cast<ub2 *>(attributep) = e->offset;
        return OCI_SUCCESS;
    }
    if (Param *p = trghndltyp == OCI_DTYPE_PARAM ? as<Param>(trgthndlp) : nullptr) {
        switch (attrtype) {
        case OCI_ATTR_DATA_TYPE: *static_cast<ub2 *>(attributep) = p->dataType; return OCI_SUCCESS;
        case OCI_ATTR_DATA_SIZE: *static_cast<ub2 *>(attributep) = p->dataSize; return OCI_SUCCESS;
        case OCI_ATTR_PRECISION: *static_cast<sb2 *>(attributep) = p->precision; return OCI_SUCCESS;
        case OCI_ATTR_SCALE: *static_cast<sb1 *>(attributep) = p->scale; return OCI_SUCCESS;
        case OCI_ATTR_IS_NULL: *static_cast<ub1 *>(attributep) = p->isNull; return OCI_SUCCESS;
        case OCI_ATTR_CHARSET_FORM: *static_cast<ub1 *>(attributep) = p->charsetForm; return OCI_SUCCESS;
        // Both names are returned as pointers into the descriptor with their lengths. They remain
        // valid only until the descriptor is freed, after which they read the freed-memory
        // pattern.
        case OCI_ATTR_TYPE_NAME:
            *static_cast<const OraText **>(attributep) = reinterpret_cast<const OraText *>(p->typeName);
            if (sizep)
                *sizep = p->typeNameSize;
            return OCI_SUCCESS;
        case OCI_ATTR_NAME:
            *static_cast<const OraText **>(attributep) = reinterpret_cast<const OraText *>(p->name);
            if (sizep)
                *sizep = p->nameSize;
            return OCI_SUCCESS;
        default: break;
        }
    }
    return fail(
        err, 24315,
        QStringLiteral("ORA-24315: illegal attribute type (%1 on handle type %2)").arg(attrtype).arg(trghndltyp));
}

STANDIN_EXPORT sword OCIParamGet(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos)
{
    Stmt *stmt = as<Stmt>(hndlp);
    Err *err = as<Err>(errhp);
    if (!stmt || !err || htype != OCI_HTYPE_STMT)
        return OCI_INVALID_HANDLE;
    if (!stmt->rows)
        return fail(err, 24338, QStringLiteral("ORA-24338: statement handle not executed"));
    FieldCollection &fields = stmt->rows->Fields();
    // Positions are 1-based. Position 0, or one past the field count, gives ORA-24334.
    if (pos < 1 || int(pos) > fields.Count())
        return fail(err, 24334, QStringLiteral("ORA-24334: no descriptor for this position"));
    Field &f = fields.Item(int(pos) - 1);
    // Each call makes a new descriptor, which the caller frees with OCIDescriptorFree.
    auto *p = new Param;
    const QByteArray name = f.Name().toUtf8();
    p->nameSize = ub4(qMin<qsizetype>(name.size(), qsizetype(sizeof p->name)));
    std::memcpy(p->name, name.constData(), p->nameSize);
    p->dataType = describeType(f.OraIDataType());
    // The engine's maximum size is clamped into 0..65535 to fit the 16-bit attribute.
    p->dataSize = ub2(qBound(0, f.OraMaxSize(), 65535));
    p->precision = sb2(f.OraPrecision());
    p->scale = sb1(f.OraScale());
    p->isNull = f.OraNullOK() ? 1 : 0;
    // Overrides set through veld_standin_describe_column replace what the engine cannot report.
    if (auto it = g_describedAs.find(f.Name()); it != g_describedAs.end()) {
        if (it->second.type)
            p->dataType = ub2(it->second.type);
        p->charsetForm = ub1(it->second.charsetForm);
        p->typeNameSize = ub4(qMin<qsizetype>(it->second.typeName.size(), qsizetype(sizeof p->typeName)));
        std::memcpy(p->typeName, it->second.typeName.constData(), p->typeNameSize);
    }
    *parmdpp = static_cast<Handle *>(p);
    return OCI_SUCCESS;
}

namespace
{

sword define(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position, void *valuep, std::int64_t valueSz,
             ub2 dty, void *indp, ub2 *rlenp, ub4 *rlen4p, ub2 *rcodep, ub4 mode)
{
    Stmt *stmt = as<Stmt>(stmtp);
    // The only mode bit accepted is OCI_DYNAMIC_FETCH.
    if (!stmt || !as<Err>(errhp) || position < 1 || (mode & ~OCI_DYNAMIC_FETCH) != 0)
        return OCI_INVALID_HANDLE;
    // A static define holds at most what its length field can tell.
    if (!(mode & OCI_DYNAMIC_FETCH) && (valueSz <= 0 || (rlenp && valueSz > 65535)))
        return fail(as<Err>(errhp), 24329, QStringLiteral("ORA-24329: invalid character set form or size"));
    // A static define must have a positive size, and with a 16-bit length array no more than
    // 65535.
    auto d = std::make_unique<Define>();
    d->value = valuep;
    // The 64-bit size from OCIDefineByPos2 is clamped to the largest int32.
    d->size = sb4(qMin<std::int64_t>(valueSz, 0x7FFFFFFF));
    d->type = dty;
    d->ind = static_cast<sb2 *>(indp);
    d->rlen = rlenp;
    d->rlen4 = rlen4p;
    d->rcode = rcodep;
    d->dynamic = (mode & OCI_DYNAMIC_FETCH) != 0;
    *defnpp = reinterpret_cast<OCIDefine *>(static_cast<Handle *>(d.get()));
    stmt->defines[position] = std::move(d);
    return OCI_SUCCESS;
}

} // namespace

STANDIN_EXPORT sword OCIDefineByPos(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position, void *valuep,
                                    sb4 valueSz, ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode)
{
    return define(stmtp, defnpp, errhp, position, valuep, valueSz, dty, indp, rlenp, nullptr, rcodep, mode);
}

STANDIN_EXPORT sword OCIDefineByPos2(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position, void *valuep,
                                     std::int64_t valueSz, ub2 dty, void *indp, ub4 *rlenp, ub2 *rcodep, ub4 mode)
{
    return define(stmtp, defnpp, errhp, position, valuep, valueSz, dty, indp, nullptr, rlenp, rcodep, mode);
}

STANDIN_EXPORT sword OCIDefineDynamic(OCIDefine *defnp, OCIError *errhp, void *octxp, OCICallbackDefine_t ocbfp)
{
    Define *d = as<Define>(defnp);
    if (!d || !as<Err>(errhp) || !d->dynamic || !ocbfp)
        return OCI_INVALID_HANDLE;
    d->callbackContext = octxp;
    d->callback = ocbfp;
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIBindByPos(OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, ub4 position, void *valuep,
                                  sb4 valueSz, ub2 dty, void *indp, ub2 *alenp, ub2 *, ub4 maxarrLen, ub4 *, ub4)
{
    Stmt *stmt = as<Stmt>(stmtp);
    // Array binds are refused. Each bind holds exactly one value.
    if (!stmt || !as<Err>(errhp) || position < 1 || maxarrLen != 0)
        return OCI_INVALID_HANDLE;
    auto b = std::make_unique<Bind>();
    b->value = valuep;
    b->size = valueSz;
    b->type = dty;
    b->ind = static_cast<sb2 *>(indp);
    b->alen = alenp;
    *bindpp = reinterpret_cast<OCIBind *>(static_cast<Handle *>(b.get()));
    stmt->binds[position] = std::move(b);
    return OCI_SUCCESS;
}

namespace
{

sword fetchRows(Stmt &stmt, Err *err, ub4 nrows)
{
    stmt.fetched = 0;
    // Fills row r of every define for each requested row and stops early at the end of the cursor.
    // With 5 rows, a fetch of 3 returns OCI_SUCCESS with fetched 3, and the next fetch of 3
    // delivers 2 and returns OCI_NO_DATA, with rowCount 5.
    for (ub4 r = 0; r < nrows; ++r) {
        try {
            if (stmt.started)
                stmt.rows->MoveNext();
            stmt.started = true;
            if (stmt.rows->Eof())
                break;
            FieldCollection &fields = stmt.rows->Fields();
            for (auto &[position, define] : stmt.defines) {
                // A define beyond the select list fails the fetch, possibly after earlier defines
                // of this row were written.
                if (int(position) > fields.Count())
                    return fail(err, 1007, QStringLiteral("ORA-01007: variable not in select list"));
                if (!put(*define, int(r), fields.Item(int(position) - 1).value(), err))
                    return OCI_ERROR;
            }
        } catch (const DbError &e) {
            return fail(err, e);
        }
        // A row counts as fetched only once every define has been written.
        ++stmt.fetched;
    }
    stmt.rowCount += stmt.fetched;
    // Requesting 0 rows returns OCI_SUCCESS with nothing fetched.
    return stmt.fetched < nrows ? OCI_NO_DATA : OCI_SUCCESS;
}

} // namespace

STANDIN_EXPORT sword OCIStmtExecute(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4 rowoff,
                                    const OCISnapshot *, OCISnapshot *, ub4 mode)
{
    SvcCtx *svc = as<SvcCtx>(svchp);
    Stmt *stmt = as<Stmt>(stmtp);
    Err *err = as<Err>(errhp);
    // The statement must belong to this service context, and row offsets are not supported.
    if (!svc || !stmt || !err || stmt->svc != svc || rowoff != 0)
        return OCI_INVALID_HANDLE;
    // The timer starts after the handle checks, so refused calls add no inside time.
    InsideTimer timer;
    if (!connected(svc))
        return notConnected(err);
    ++g_counters.executes;
    g_counters.lastExecuteMode = mode;
    stmt->parseOffset = 0;
    stmt->rowCount = 0;
    stmt->fetched = 0;
    // Clearing the error number means a successful execution leaves no stale error for OCIErrorGet
    // to report.
    err->number = 0;
    QString sql;
    if (!substitute(*stmt, &sql, err))
        return OCI_ERROR;
    Database &db = *svc->user->db;
    UserSession &usr = *svc->user;
    try {
        if (statementType(stmt->text) == OCI_STMT_SELECT) {
            // Each execution opens a new cursor, so a re-executed query starts again from its
            // first row.
            stmt->rows.reset();
            stmt->started = false;
            stmt->rows = db.DbCreateDynaset(sql, 0);
            FieldCollection &fields = stmt->rows->Fields();
            std::vector<int> described;
            for (int i = 0; i < fields.Count(); ++i)
                described.push_back(describeType(fields.Item(i).OraIDataType()));
            // A statement executed before, for example one reused from the cache, must see the
            // same select list. A changed column count gives ORA-01007 and changed types give
            // ORA-00932, as a real cursor does when its table has changed.
            if (stmt->wasDescribed && described.size() != stmt->described.size()) {
                stmt->rows.reset();
                return fail(err, 1007, QStringLiteral("ORA-01007: variable not in select list"));
            }
            if (stmt->wasDescribed && described != stmt->described) {
                stmt->rows.reset();
                return fail(err, 932, QStringLiteral("ORA-00932: inconsistent datatypes"));
            }
            stmt->described = std::move(described);
            stmt->wasDescribed = true;
            // An iteration count above zero fetches that many rows at once. Zero only opens and
            // describes the cursor.
            return iters > 0 ? fetchRows(*stmt, err, iters) : OCI_SUCCESS;
        }
        // Non-queries need exactly one iteration. Any other count is reported with the
        // zero-iteration error.
        if (iters != 1)
            return fail(err, 24333, QStringLiteral("ORA-24333: zero iteration count"));
        // Without commit-on-success, the first such statement opens an engine transaction, which
        // stays open until a commit or rollback.
        if (!(mode & OCI_COMMIT_ON_SUCCESS) && !usr.inTransaction) {
            db.BeginTrans();
            usr.inTransaction = true;
        }
        stmt->rowCount = ub4(db.DbExecuteSQL(sql));
        const int warning = db.LastServerWarning();
        const QString warningText = db.LastServerWarningText();
        if (mode & OCI_COMMIT_ON_SUCCESS) {
            // Commit-on-success commits only an open transaction. Otherwise the statement already
            // ran outside one. It is counted as a commit either way.
            if (usr.inTransaction)
                db.CommitTrans();
            usr.inTransaction = false;
            ++g_counters.commits;
        }
        // A server warning is recorded on the error handle, but the execution still succeeds with
        // info.
        if (warning != 0) {
            fail(err, warning, warningText);
            return OCI_SUCCESS_WITH_INFO;
        }
    } catch (const DbError &e) {
        // Passing the text converts an engine position into a byte offset, and the statement keeps
        // it for OCI_ATTR_PARSE_ERROR_OFFSET.
        return fail(err, e, &stmt->text, stmt);
    }
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIStmtFetch2(OCIStmt *stmthp, OCIError *errhp, ub4 nrows, ub2 orientation, sb4, ub4)
{
    Stmt *stmt = as<Stmt>(stmthp);
    Err *err = as<Err>(errhp);
    if (!stmt || !err || orientation != OCI_FETCH_NEXT)
        return OCI_INVALID_HANDLE;
    InsideTimer timer;
    // Counted before the connection check, so calls on a lost session still count as fetches.
    ++g_counters.fetches;
    if (!connected(stmt->svc))
        return notConnected(err);
    // With the countdown at 3, the first two fetches proceed and the third returns ORA-03113.
    // Later calls on the session then get ORA-03114.
    if (g_loseAfterFetches > 0 && --g_loseAfterFetches == 0) {
        stmt->svc->user->lost = true;
        return fail(err, 3113, QStringLiteral("ORA-03113: end-of-file on communication channel"));
    }
    if (!stmt->rows)
        return fail(err, 24338, QStringLiteral("ORA-24338: statement handle not executed"));
    return fetchRows(*stmt, err, nrows);
}

STANDIN_EXPORT sword OCITransCommit(OCISvcCtx *svchp, OCIError *errhp, ub4)
{
    SvcCtx *svc = as<SvcCtx>(svchp);
    Err *err = as<Err>(errhp);
    if (!svc || !err)
        return OCI_INVALID_HANDLE;
    if (!connected(svc))
        return notConnected(err);
    // Counted even when no transaction was open, and the engine is then not called.
    ++g_counters.commits;
    try {
        if (svc->user->inTransaction)
            svc->user->db->CommitTrans();
        svc->user->inTransaction = false;
    } catch (const DbError &e) {
        return fail(err, e);
    }
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCITransRollback(OCISvcCtx *svchp, OCIError *errhp, ub4)
{
    SvcCtx *svc = as<SvcCtx>(svchp);
    Err *err = as<Err>(errhp);
    if (!svc || !err)
        return OCI_INVALID_HANDLE;
    if (!connected(svc))
        return notConnected(err);
    // Counted even when no transaction was open, and the engine is then not called.
    ++g_counters.rollbacks;
    try {
        if (svc->user->inTransaction)
            svc->user->db->Rollback();
        svc->user->inTransaction = false;
    } catch (const DbError &e) {
        return fail(err, e);
    }
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCILobRead2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byteAmtp,
                                 oraub8 *charAmtp, oraub8 offset, void *bufp, oraub8 bufl, ub1 piece, void *,
                                 sb4 (*)(void *, const void *, oraub8, ub1, void **, oraub8 *), ub2 csid, ub1 csfrm)
{
    SvcCtx *svc = as<SvcCtx>(svchp);
    Err *err = as<Err>(errhp);
    Lob *lob = as<Lob>(locp);
    if (!svc || !err || !lob)
        return OCI_INVALID_HANDLE;
    InsideTimer timer;
    ++g_counters.lobReads;
    // The character set ID and form are recorded for tests to inspect, but the bytes are returned
    // unconverted.
    g_counters.lastLobCharsetId = csid;
    g_counters.lastLobCharsetForm = csfrm;
    if (!connected(svc))
        return notConnected(err);
    if (piece == OCI_FIRST_PIECE || piece == OCI_ONE_PIECE) {
        // A read must start at offset 1 with both amounts 0, which means the whole LOB. Later
        // pieces continue from where the previous read stopped.
        if (*byteAmtp != 0 || *charAmtp != 0 || offset != 1)
            return fail(err, 22993, QStringLiteral("ORA-22993: the stand-in reads whole LOBs only"));
        lob->readAt = 0;
    }
    // Copies as much as the buffer holds. A 10000-byte LOB with a 4096-byte buffer takes three
    // reads: 4096 and 4096, each returning OCI_NEED_DATA, then 1808 with OCI_SUCCESS.
    const qsizetype n = qMin<qsizetype>(qsizetype(bufl), lob->data.size() - lob->readAt);
    std::memcpy(bufp, lob->data.constData() + lob->readAt, size_t(n));
    lob->readAt += n;
    *byteAmtp = oraub8(n);
    *charAmtp = 0;
    return lob->readAt < lob->data.size() ? OCI_NEED_DATA : OCI_SUCCESS;
}

STANDIN_EXPORT void OCIClientVersion(sword *major, sword *minor, sword *update, sword *patch, sword *portUpdate)
{
    // Distinct from every real client's version.
    *major = 99;
    *minor = 1;
    *update = 0;
    *patch = 0;
    *portUpdate = 0;
}
