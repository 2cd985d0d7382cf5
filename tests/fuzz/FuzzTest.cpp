// Fuzzing in small doses, every run of the sanitizer build: valid inputs,
// mutated, go through the engine (statements), the settings and History.dat
// readers and the import's CSV reader for a few seconds each. A crash, a
// sanitizer report, a case running over 5 seconds (of processor time), an exception other than
// the driver's error, or an engine error whose text is not Oracle's
// ("ORA-nnnnn: ...") fails the run and prints the input.
//
// The seed changes every day (the UTC date, YYYYMMDD) and is printed;
// VELD_FUZZ_SEED=<seed> replays a run, VELD_FUZZ_SECONDS=<s> sets the time of
// the whole run (50 by default), shared among the targets.

#include "engine/EngineSessionFactory.h"
#include "startup/LoginModel.h"
#include "startup/SettingsFile.h"
#include "support/FakeServices.h"
#include "support/QuickPasswords.h"
#include "util/Cp932.h"
#include "util/CsvText.h"
#include "data/Import.h"
#include "workbench/SqlHistory.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <pthread.h>
#include <time.h>
#include <unistd.h>

using namespace veld;
using SteadyClock = std::chrono::steady_clock;

namespace
{

// A case fails when its thread has spent 5 seconds of processor time: a
// measure that a loaded machine (the tests run side by side) does not stretch.
// A case that waits instead of computing is caught by the wall clock, later.
constexpr auto kHangLimit = std::chrono::seconds(5);
// Measured on the steady clock from the start of the case. It therefore also catches a case
// blocked on a lock or on I/O, which spends no processor time and never reaches kHangLimit.
constexpr auto kWaitLimit = std::chrono::seconds(30);

// Folds a clock's seconds and nanoseconds into one nanosecond count, so that two readings of the
// same clock can be subtracted.
qint64 nanosecondsOf(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// An unset or unparsable VELD_FUZZ_SEED falls back to the UTC date as a number. For example,
// 2024-03-05 gives 20240305, so every run on one day shares a seed. A given "0" parses and is used
// as it stands.
quint64 fuzzSeed()
{
    bool ok = false;
    const quint64 given = qEnvironmentVariable("VELD_FUZZ_SEED").toULongLong(&ok);
    if (ok)
        return given;
    const QDate today = QDateTime::currentDateTimeUtc().date();
    return quint64(today.year() * 10000 + today.month() * 100 + today.day());
}

double runSeconds()
{
    bool ok = false;
    const double given = qEnvironmentVariable("VELD_FUZZ_SECONDS").toDouble(&ok);
    return ok && given > 0 ? given : 50.0;
}

// The input of the case under way, for the watchdog and the sanitizers' last words.
struct CurrentCase {
    // Guards target, input and number while CaseScope writes them. The failure printers read them
    // without taking it.
    std::mutex lock;
    std::string target;
    std::string input;
    quint64 number = 0;
    // Steady-clock ticks when the case began. The watchdog treats -1 as idle and reads this before
    // trusting the other timing fields.
    std::atomic<qint64> startedNs{-1};   // wall clock; -1 between cases
    std::atomic<qint64> startedCpuNs{0}; // the case thread's processor time
    // The processor clock of the thread running the case, set by CaseScope and read by the
    // watchdog thread.
    clockid_t cpuClock{};
};
// A global, so that the sanitizer death callback, which takes no arguments, can still reach the
// case under way.
CurrentCase g_case;
// Set once in SetUpTestSuite. runFor mixes it into each target's generator, and each failure
// report prints it.
quint64 g_seed = 0;

// Non-printable characters as \xNN (or \u{...}), the rest as UTF-8; long inputs cut.
std::string printable(const std::string &bytes)
{
    // Backslashes are doubled, so a literal backslash can't be mistaken for an escape. Bytes below
    // 0x20 other than newline become \xNN, for example 0x01 gives \x01. Every other byte, those
    // above 0x7F included, is copied unchanged.
    std::string out;
    const std::size_t shown = std::min<std::size_t>(bytes.size(), 4000);
    for (std::size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 && c != '\n') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    // For example, a 5000-byte input prints its first 4000 bytes, then "... (5000 bytes in all)".
    if (shown < bytes.size())
        out += "... (" + std::to_string(bytes.size()) + " bytes in all)";
    return out;
}

void printCurrentCase(const char *why)
{
    // No lock: this may run while the case's own thread is stopped holding it.
    std::fprintf(stderr, "\nFUZZ FAILURE (%s): target %s, seed %llu, case %llu\ninput:\n%s\n", why,
                 g_case.target.c_str(), static_cast<unsigned long long>(g_seed),
                 static_cast<unsigned long long>(g_case.number), printable(g_case.input).c_str());
    // Cases are numbered from 1 in the order drawn, and a run stops on time. A replay must
    // therefore run at least as long as it took to reach the case.
    std::fprintf(stderr, "replay: VELD_FUZZ_SEED=%llu (with VELD_FUZZ_SECONDS large enough to reach the case)\n",
                 static_cast<unsigned long long>(g_seed));
    // Flushed here because _exit and the sanitizer end the process right after this, without
    // flushing stdio buffers.
    std::fflush(stderr);
}

#if defined(__SANITIZE_ADDRESS__)
// Registered in SetUpTestSuite. It names the input of the case under way before the sanitizer ends
// the process.
void onSanitizerDeath()
{
    printCurrentCase("sanitizer report or crash");
}
#endif

// Ends the process, naming the input, when a case runs over the limit.
class Watchdog
{
public:
    // The thread starts in the member initializer. It wakes every 100 ms and does nothing while
    // startedNs is -1.
    Watchdog()
        : m_thread([this] {
              while (!m_stop.load()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  const qint64 started = g_case.startedNs.load();
                  if (started < 0)
                      continue;
                  const qint64 cpu = nanosecondsOf(g_case.cpuClock) - g_case.startedCpuNs.load();
                  const qint64 wall = SteadyClock::now().time_since_epoch().count() - started;
                  // If startedNs changed between the two loads, the times just measured may mix
                  // two cases. The loop skips this round instead of blaming the next case.
                  if (g_case.startedNs.load() != started)
                      continue; // the case ended meanwhile
                  if (cpu > std::chrono::nanoseconds(kHangLimit).count()) {
                      printCurrentCase("a case ran over 5 seconds of processor time");
                      // _exit ends the process at once, without waiting for the stuck thread or
                      // running destructors. The report above has already been flushed.
                      _exit(1);
                  }
                  if (wall > std::chrono::nanoseconds(kWaitLimit).count()) {
                      printCurrentCase("a case waited over 30 seconds");
                      _exit(1);
                  }
              }
          })
    {
    }
    // Stops the loop and joins. The thread sees m_stop within one 100 ms sleep.
    ~Watchdog()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    // Declared before m_thread, so it is already initialized when the thread starts and first
    // reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Marks one case as under way for its lifetime. The engine target builds a fresh database before
// constructing it, so that time never counts against a case.
class CaseScope
{
public:
    CaseScope(const char *target, quint64 number, const std::string &input)
    {
        std::lock_guard guard(g_case.lock);
        g_case.target = target;
        g_case.number = number;
        g_case.input = input;
        // Takes the processor clock of the calling thread, which is the thread running the case
        // body.
        pthread_getcpuclockid(pthread_self(), &g_case.cpuClock);
        g_case.startedCpuNs = nanosecondsOf(g_case.cpuClock);
        // Written last, so the watchdog only treats the case as running once the processor clock
        // and its starting value are in place.
        g_case.startedNs = SteadyClock::now().time_since_epoch().count();
    }
    // Back to -1, so the watchdog idles until the next case and time spent mutating inputs is
    // never counted.
    ~CaseScope() { g_case.startedNs = -1; }
};

// "ORA-nnnnn: " and a text. Checked by hand: the message may echo what the
// input held, unpaired surrogates included, which a regular expression refuses
// to read at all.
bool inOracleForm(const QString &line)
{
    // Indexes 4 to 8 must be five digits, 9 a colon, 10 a space and 11 not blank. "ORA-01476:
    // divisor is equal to zero" passes. "ORA-1476: x" fails at index 8, which is a colon.
    if (line.size() < 12 || !line.startsWith(QLatin1String("ORA-")))
        return false;
    for (int i = 4; i < 9; ++i)
        if (line.at(i) < u'0' || line.at(i) > u'9')
            return false;
    return line.at(9) == u':' && line.at(10) == u' ' && !line.at(11).isSpace();
}

// ---- mutations ------------------------------------------------------------

using Rng = std::mt19937_64;

int below(Rng &rng, int n)
{
    // Gives 0 to n-1. For n of zero or less it returns 0 without drawing, so later draws shift
    // with the sizes of empty inputs.
    return n <= 0 ? 0 : int(rng() % quint64(n));
}

const QStringList &oddTexts()
{
    // Single characters and short strings are mixed into statements and files. Two of them are
    // lone surrogates, which are not valid UTF-16 on their own.
    static const QStringList texts = {QString(QChar(0)),
                                      QStringLiteral("\uFEFF"),
                                      QStringLiteral("\u202E"),
                                      QStringLiteral("\u3000"),
                                      QStringLiteral("ＳＥＬＥＣＴ"),
                                      QStringLiteral("\U0001D4E2"),
                                      QString(QChar(0xD800)),
                                      QString(QChar(0xDC00)),
                                      QStringLiteral("e\u0301"),
                                      QStringLiteral("\u00A0"),
                                      QStringLiteral("\r"),
                                      QStringLiteral("\t"),
                                      QStringLiteral("ﾃﾞｰﾀ"),
                                      QStringLiteral("\u2028"),
                                      QStringLiteral("😀"),
                                      QStringLiteral("〜"),
                                      QStringLiteral("①"),
                                      QStringLiteral("\u00E9"),
                                      QStringLiteral("表"),
                                      QStringLiteral("\u0130"),
                                      QStringLiteral("ß"),
                                      QStringLiteral("\uFFFF"),
                                      QStringLiteral("\\"),
                                      QStringLiteral("%s%n")};
    return texts;
}

QString hugeNumber(Rng &rng)
{
    // Each branch gives a numeric text at a size or precision boundary. Branch 1 gives exponents
    // from 400 up to 100399, or -400. Branch 2 gives up to 59 integer and 199 fractional nines.
    // Branch 5 gives the smallest qint64 in decimal.
    switch (below(rng, 7)) {
    case 0: return QString(1 + below(rng, 2000), u'9');
    case 1: return QStringLiteral("1E") + QString::number(below(rng, 2) ? 400 + below(rng, 100000) : -400);
    case 2: return QString(below(rng, 60), u'9') + u'.' + QString(below(rng, 200), u'9');
    case 3: return QStringLiteral("-0");
    case 4: return QStringLiteral("0.") + QString(below(rng, 300), u'0') + u'1';
    case 5: return QString::number(std::numeric_limits<qint64>::min());
    default: return QStringLiteral("18446744073709551616");
    }
}

QString hugeLiteral(Rng &rng)
{
    // One time in four the body runs 30000 to 99999 characters, otherwise under 5000. Every
    // character is the same randomly chosen letter.
    const int length = below(rng, 4) == 0 ? 30000 + below(rng, 70000) : below(rng, 5000);
    QString body(length, QChar(u'a' + below(rng, 26)));
    // The replacement only changes the body when the chosen letter was 'a'. Each 'a' then becomes
    // a doubled quote, an escaped quote inside the literal.
    if (below(rng, 2))
        body.replace(u'a', QStringLiteral("''"));
    return u'\'' + body + u'\'';
}

// The tokens of a statement: quoted texts, words, numbers, blanks, single characters.
QStringList tokens(const QString &sql)
{
    // A quote with no closing partner fails the first alternative and comes out as a one-character
    // token. Blank runs match \s+, so every character lands in some token and joining the list
    // gives back the text. "a='it''s'" splits into a, =, 'it''s'.
    static const QRegularExpression token(
        QStringLiteral("'(?:[^']|'')*'|\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_$#]*|\\d+(?:\\.\\d+)?|\\s+|."));
    QStringList out;
    for (auto it = token.globalMatch(sql); it.hasNext();)
        out << it.next().captured();
    return out;
}

// Tokens keep quoted texts whole, so edits move, cut or copy whole literals and words rather than
// splitting them. Each call applies one to three steps to one corpus statement, and the result is
// joined back without separators.
QString mutateStatement(Rng &rng, const QStringList &corpus)
{
    static const QStringList words = {
        "SELECT",   "FROM",  "WHERE", "(",   ")",       ",",     "||",    "NULL",  "CONNECT BY", "GROUP BY",
        "ORDER BY", "UNION", "CASE",  "END", "AND",     "OR",    "NOT",   "IN",    "EXISTS",     "*",
        "/",        "-",     "+",     ";",   "SYSDATE", "ROWID", "LEVEL", "DUAL",  "''",         "q'[",
        "/*",       "--",    ":1",    "@",   "\"\"",    "..",    "PRIOR", "BEGIN", "DECLARE",    "INTERVAL"};
    QStringList t = tokens(corpus[below(rng, int(corpus.size()))]);
    const int steps = 1 + below(rng, 3);
    for (int s = 0; s < steps; ++s) {
        const int n = int(t.size());
        const int at = below(rng, n + 1);
        // The length runs from 1 to a third of the token count, with at least one. The position
        // runs up to n, so an edit can also append.
        const int length = 1 + below(rng, std::max(1, n / 3));
        switch (below(rng, 9)) {
        case 0: { // splice with another statement
            const QStringList other = tokens(corpus[below(rng, int(corpus.size()))]);
            const int from = below(rng, int(other.size()));
            // Keeps this statement up to the cut, then takes the tail of another statement from a
            // random token onward.
            t = t.mid(0, at) + other.mid(from);
            break;
        }
        case 1: // delete
            // Both bounds are clamped because the position can equal n, in which case nothing is
            // removed.
            t.remove(std::min(at, n), std::min(length, n - std::min(at, n)));
            break;
        case 2: { // duplicate
            const QStringList part = t.mid(at, length);
            for (int k = 0, copies = 1 + below(rng, 3); k < copies; ++k)
                t = t.mid(0, at) + part + t.mid(at);
            break;
        }
        case 3: { // deep nesting
            const int depth = below(rng, 5) == 0 ? 500 + below(rng, 3000) : 1 + below(rng, 60);
            // The closing run goes in first, after the span. Inserting it first leaves the index
            // `at` unchanged for the opening run. With depth 3, at 2 and length 1, token 2 ends up
            // wrapped in three pairs of parentheses.
            const int end = std::min(n, at + length);
            t.insert(end, QString(depth, u')'));
            t.insert(at, QString(depth, u'('));
            break;
        }
        case 4: t.insert(at, hugeLiteral(rng)); break;
        case 5: t.insert(at, hugeNumber(rng)); break;
        case 6: t.insert(at, oddTexts()[below(rng, int(oddTexts().size()))]); break;
        case 7:
            if (n > 0)
                t[below(rng, n)] = u' ' + words[below(rng, int(words.size()))] + u' ';
            break;
        default:
            if (n > 1)
                t.swapItemsAt(below(rng, n), below(rng, n));
            break;
        }
    }
    return t.join(QString());
}

// This is the byte counterpart of mutateStatement, for the files with no token structure. It
// applies one to four raw edits to a copy of one seed and may splice in another seed or a known
// awkward piece.
QByteArray mutateBytes(Rng &rng, const QList<QByteArray> &seeds, const QList<QByteArray> &pieces)
{
    QByteArray b = seeds[below(rng, int(seeds.size()))];
    const int steps = 1 + below(rng, 4);
    for (int s = 0; s < steps; ++s) {
        const int n = int(b.size());
        const int at = below(rng, n + 1);
        const int length = 1 + below(rng, std::max(1, n / 4));
        switch (below(rng, 8)) {
        case 0:
            if (n > 0)
                b[below(rng, n)] = char(b[below(rng, n)] ^ char(1 << below(rng, 8)));
            break;
        case 1: b.insert(at, char(below(rng, 256))); break;
        case 2: b.remove(at, length); break;
        // Repeats the slice starting at `at` one to four times, in front of itself.
        case 3: b.insert(at, b.mid(at, length).repeated(1 + below(rng, 4))); break;
        case 4: b.insert(at, pieces[below(rng, int(pieces.size()))]); break;
        case 5: { // splice
            const QByteArray &other = seeds[below(rng, int(seeds.size()))];
            b = b.left(at) + other.mid(below(rng, int(other.size())));
            break;
        }
        case 6:
            // One byte from a small fixed set, repeated. One time in three the run is 70000 to
            // 139999 bytes long, otherwise under 600.
            b.insert(at, QByteArray(below(rng, 3) == 0 ? 70000 + below(rng, 70000) : below(rng, 600),
                                    "A\x81=,\"[\n"[below(rng, 7)]));
            break;
        default: b.insert(at, oddTexts()[below(rng, int(oddTexts().size()))].toUtf8()); break;
        }
    }
    return b;
}

// Runs `one` with fresh inputs until `seconds` are spent; prints the rate.
template <typename One>
void runFor(const char *target, double seconds, One one)
{
    // Seeding with the run seed XOR the target's name gives each target its own sequence. The same
    // seed then gives the same cases, whatever order the tests run in.
    Rng rng(g_seed ^ qHash(QByteArray(target)));
    // Lives only for this target's loop, so no watchdog thread outlasts it.
    const Watchdog watchdog;
    const auto start = SteadyClock::now();
    const auto end = start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
    quint64 cases = 0;
    // Also stops on a fatal failure. Failures added with ADD_FAILURE or EXPECT are not fatal, so
    // those cases do not stop the run.
    while (SteadyClock::now() < end && !::testing::Test::HasFatalFailure())
        one(rng, ++cases);
    const double spent = std::chrono::duration<double>(SteadyClock::now() - start).count();
    std::cout << "fuzz " << target << ": seed " << g_seed << ", " << cases << " cases in " << spent << " s, "
              << int(double(cases) / spent) << " cases/s" << std::endl;
}

class Fuzz : public ::testing::Test
{
protected:
    // Runs once before any test in the suite, so every target shares the printed seed.
    static void SetUpTestSuite()
    {
        g_seed = fuzzSeed();
        std::cout << "fuzz seed " << g_seed << " (VELD_FUZZ_SEED=" << g_seed << " replays it)" << std::endl;
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback(onSanitizerDeath);
#endif
    }
};

// ---- the engine -------------------------------------------------------------

const QStringList kSchema = {
    "CREATE TABLE dept (deptno NUMBER(2) PRIMARY KEY, dname VARCHAR2(14), loc VARCHAR2(13))",
    "CREATE TABLE emp (empno NUMBER(4) PRIMARY KEY, ename VARCHAR2(10), job VARCHAR2(9), mgr NUMBER(4), "
    "hiredate DATE, sal NUMBER(7,2), comm NUMBER(7,2), deptno NUMBER(2) REFERENCES dept)",
    "CREATE TABLE note (id NUMBER, body CLOB, raw_val RAW(16), ts TIMESTAMP, tz TIMESTAMP WITH TIME ZONE)",
    "INSERT INTO dept VALUES (10, 'ACCOUNTING', 'NEW YORK')",
    "INSERT INTO dept VALUES (20, 'RESEARCH', 'DALLAS')",
    "INSERT INTO dept VALUES (30, '営業', '東京')",
    "INSERT INTO emp VALUES (7839, 'KING', 'PRESIDENT', NULL, DATE '1981-11-17', 5000, NULL, 10)",
    "INSERT INTO emp VALUES (7566, 'JONES', 'MANAGER', 7839, DATE '1981-04-02', 2975, NULL, 20)",
    "INSERT INTO emp VALUES (7788, 'SCOTT', 'ANALYST', 7566, DATE '1987-04-19', 3000, NULL, 20)",
    "INSERT INTO emp VALUES (7499, 'ALLEN', 'SALESMAN', 7839, DATE '1981-02-20', 1600, 300, 30)",
    "INSERT INTO note VALUES (1, 'text', HEXTORAW('0A0B'), TIMESTAMP '2001-02-03 04:05:06.789', NULL)",
    "CREATE SEQUENCE s",
    "CREATE VIEW v_emp AS SELECT empno, ename, sal FROM emp WHERE sal > 1000",
    "COMMIT",
};

// The statements that the engine target mutates. Each case starts from one of them and may splice
// in the tail of another.
const QStringList kStatements = {
    "SELECT ename, sal * 12 AS annual FROM emp WHERE deptno = 10 ORDER BY ename",
    "SELECT d.dname, COUNT(*), AVG(e.sal) FROM emp e JOIN dept d ON e.deptno = d.deptno GROUP BY d.dname "
    "HAVING COUNT(*) > 1",
    "SELECT ename FROM emp WHERE sal > (SELECT AVG(sal) FROM emp) AND deptno IN (10, 20)",
    "SELECT LPAD(ename, 10, '*'), SUBSTR(job, 1, 3), INSTR(ename, 'A', 1, 2), NVL(comm, 0), LENGTHB(dname) "
    "FROM emp, dept",
    "SELECT TO_CHAR(hiredate, 'YYYY-MM-DD HH24:MI:SS'), ADD_MONTHS(hiredate, 3), "
    "MONTHS_BETWEEN(SYSDATE, hiredate), LAST_DAY(hiredate), NEXT_DAY(hiredate, 'MONDAY') FROM emp",
    "SELECT DECODE(deptno, 10, 'A', 20, 'B', 'C'), CASE WHEN sal > 2000 THEN 'high' ELSE 'low' END FROM emp",
    "SELECT empno, ename, LEVEL, SYS_CONNECT_BY_PATH(ename, '/') FROM emp START WITH mgr IS NULL "
    "CONNECT BY PRIOR empno = mgr",
    "SELECT ename, RANK() OVER (PARTITION BY deptno ORDER BY sal DESC), SUM(sal) OVER () FROM emp",
    "SELECT * FROM (SELECT ename, ROWNUM r FROM emp) WHERE r <= 3",
    "SELECT TO_NUMBER('123.45'), ROUND(123.456, 2), TRUNC(SYSDATE), MOD(10, 3), POWER(2, 10), "
    "TO_CHAR(1234.5, '9,999.99') FROM DUAL",
    "SELECT s.NEXTVAL, s.CURRVAL FROM DUAL",
    "SELECT REGEXP_REPLACE(ename, '[AEIOU]', '#'), REGEXP_SUBSTR(loc, '[^ ]+', 1, 2), UPPER(dname) "
    "FROM emp NATURAL JOIN dept",
    "SELECT deptno, LISTAGG(ename, ',') WITHIN GROUP (ORDER BY ename) FROM emp GROUP BY deptno",
    "SELECT ename FROM emp UNION SELECT dname FROM dept MINUS SELECT 'X' FROM DUAL",
    "SELECT q'[it's]', 'a''b', N'x', 1e10, -0.5, .5, 1.5D FROM DUAL",
    "WITH t AS (SELECT deptno, SUM(sal) s FROM emp GROUP BY deptno) SELECT * FROM t WHERE s > 1000",
    "SELECT table_name, column_name, data_type, data_length FROM user_tab_columns ORDER BY 1, 2",
    "SELECT object_name, object_type, status FROM user_objects WHERE object_name LIKE 'E%' ESCAPE '\\'",
    "SELECT constraint_name, constraint_type, search_condition FROM user_constraints",
    "INSERT INTO emp (empno, ename, job, sal, deptno) VALUES (9001, 'NEW', 'CLERK', 1000, 10)",
    "INSERT INTO note (id, body, ts) SELECT empno, ename, SYSTIMESTAMP FROM emp",
    "UPDATE emp SET sal = sal * 1.1, comm = NULL WHERE deptno = 20",
    "DELETE FROM emp WHERE empno = 9001",
    "MERGE INTO dept d USING (SELECT 50 deptno, 'X' dname FROM DUAL) s ON (d.deptno = s.deptno) "
    "WHEN MATCHED THEN UPDATE SET d.dname = s.dname WHEN NOT MATCHED THEN INSERT (deptno, dname) "
    "VALUES (s.deptno, s.dname)",
    "CREATE TABLE t_fuzz (a NUMBER(10,2) NOT NULL, b VARCHAR2(20 CHAR) DEFAULT 'x', c DATE, "
    "CONSTRAINT t_fuzz_pk PRIMARY KEY (a), CONSTRAINT t_fuzz_c CHECK (a > 0))",
    "ALTER TABLE t_fuzz ADD (d NUMBER DEFAULT 0 NOT NULL)",
    "ALTER TABLE emp MODIFY (ename VARCHAR2(20))",
    "CREATE INDEX emp_ename_ix ON emp (UPPER(ename), deptno DESC)",
    "CREATE OR REPLACE VIEW v_dept AS SELECT deptno, dname FROM dept WHERE deptno > 10 WITH CHECK OPTION",
    "COMMENT ON COLUMN emp.sal IS 'monthly ''pay'''",
    "DROP TABLE t_fuzz PURGE",
    "BEGIN FOR r IN (SELECT ename FROM emp) LOOP NULL; END LOOP; END;",
    "DECLARE n NUMBER := 0; BEGIN SELECT COUNT(*) INTO n FROM emp; IF n > 0 THEN n := n + 1; END IF; "
    "UPDATE emp SET comm = n WHERE empno = 7839; END;",
    "CREATE OR REPLACE FUNCTION f_double (x NUMBER) RETURN NUMBER IS BEGIN RETURN x * 2; END;",
    "SELECT f_double(sal) FROM emp",
    "SELECT ROWID, ename FROM emp WHERE ROWNUM = 1 FOR UPDATE",
    "SELECT CAST(sal AS VARCHAR2(20)), CAST('2020-01-01' AS DATE), TO_DATE('2001/02/03', 'YYYY/MM/DD') FROM emp",
    "SELECT INTERVAL '1-2' YEAR TO MONTH, SYSTIMESTAMP - INTERVAL '1' DAY, EXTRACT(YEAR FROM hiredate) FROM emp",
    "SELECT GREATEST(1, 2, 3), LEAST('a', 'b'), COALESCE(NULL, comm, 0), NULLIF(1, 1), NVL2(comm, 1, 0) FROM emp",
    "SELECT ename FROM emp e WHERE EXISTS (SELECT 1 FROM dept d WHERE d.deptno = e.deptno AND d.loc = 'DALLAS')",
    "SELECT deptno, job, SUM(sal) FROM emp GROUP BY ROLLUP (deptno, job)",
    "SELECT UTL_RAW.CAST_TO_RAW('ab'), RAWTOHEX(raw_val), DUMP(id) FROM note",
    "LOCK TABLE emp IN EXCLUSIVE MODE NOWAIT",
    "SAVEPOINT a",
    "ROLLBACK TO SAVEPOINT a",
    "COMMIT",
    "ROLLBACK",
    "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD HH24:MI:SS'",
    "GRANT SELECT ON emp TO PUBLIC",
    "TRUNCATE TABLE note",
};

bool isQuery(const QString &sql)
{
    // Accepts leading blanks and any number of opening parentheses before SELECT or WITH, in any
    // case. \b keeps SELECTX from counting as a query.
    static const QRegularExpression query(QStringLiteral("^\\s*\\(*\\s*(SELECT|WITH)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return query.match(sql).hasMatch();
}

// Owns one database file in a temporary folder, created and opened as FUZZ through the embedded
// driver. kSchema has run on it by the time construction ends.
class EngineUnderTest
{
public:
    EngineUnderTest()
    {
        const QString path = m_folder.file(QStringLiteral("fuzz.db"));
        engine::createDatabase(path, QStringLiteral("FUZZ"), QStringLiteral("fuzz"), veld::test::kQuickPasswords);
        m_factory = engine::makeSessionFactory(m_folder.path(), veld::test::kQuickPasswords);
        m_session = m_factory->CreateSession(QStringLiteral("embedded:") + path);
        m_db = m_session->DbOpenDatabase(QStringLiteral("embedded:") + path, QStringLiteral("fuzz/fuzz"), 0);
        for (const QString &s : kSchema)
            m_db->DbExecuteSQL(s);
    }
    ~EngineUnderTest()
    {
        // The database goes first, then the session it was opened from. Both go before the factory
        // and the folder holding the file.
        m_db.reset();
        m_session.reset();
    }
    Database &db() { return *m_db; }

private:
    test::TestFolder m_folder;
    std::unique_ptr<SessionFactory> m_factory;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Database> m_db;
};

TEST_F(Fuzz, EngineStatements)
{
    std::unique_ptr<EngineUnderTest> current;
    QMap<QString, int> errors; // ORA numbers seen, for the summary
    runFor("engine", runSeconds() * 0.6, [&](Rng &rng, quint64 number) {
        // DDL and DML wear the first database down, so a fresh one is made now and then. Case 400
        // starts on a new database, so a replayed case depends only on the statements since the
        // last such reset.
        if (!current || number % 400 == 0) { // a fresh database now and then: DDL and DML wear the first down
            current.reset();
            current = std::make_unique<EngineUnderTest>();
        }
        const QString sql = mutateStatement(rng, kStatements);
        // Opened after the database is ready, so building the database never counts toward the
        // time limits.
        const CaseScope scope("engine", number, sql.toStdString());
        try {
            if (isQuery(sql)) {
                std::unique_ptr<Dynaset> rows = current->db().DbCreateDynaset(sql, 0);
                // Reads at most 200 rows and turns every field into text. This exercises value
                // conversion, not only the parsing and planning of the statement.
                for (int r = 0; r < 200 && !rows->Eof(); ++r, rows->MoveNext())
                    for (int f = 0; f < rows->Fields().Count(); ++f)
                        rows->Fields().Item(f).value().toText();
            } else {
                current->db().DbExecuteSQL(sql);
            }
        } catch (const DbError &e) {
            // Only the first line of the message is checked and counted.
            const QString first = e.text().section(u'\n', 0, 0);
            if (!inOracleForm(first)) {
                printCurrentCase("an error not in Oracle's form");
                ADD_FAILURE() << "error not in Oracle's form: " << e.text().toStdString();
            }
            // Keyed by the first nine characters, such as "ORA-01476". Messages that failed the
            // form check are still counted under whatever they start with.
            ++errors[first.left(9)];
        } catch (const std::exception &e) {
            printCurrentCase("an exception other than DbError");
            ADD_FAILURE() << "exception: " << e.what();
        }
    });
    QStringList seen;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        seen << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    // QMap iterates in key order, so the summary lists the ORA numbers in ascending order.
    std::cout << "engine errors: " << seen.join(QStringLiteral(", ")).toStdString() << std::endl;
}

// ---- settings and History.dat ----------------------------------------------------

const QList<QByteArray> kPieces = {"\r\n",
                                   "\n",
                                   "\r",
                                   "[",
                                   "]",
                                   "=",
                                   "\x81",
                                   "\x82\xA0",
                                   "\xEF\xBB\xBF",
                                   QByteArray(1, '\0'),
                                   "[Option]\r\n",
                                   "[NEXT HISTORY]",
                                   "\"",
                                   ",",
                                   "\t",
                                   ";",
                                   "\x81\x5C",
                                   "\xFF\xFE"};

TEST_F(Fuzz, SettingsAndHistoryFiles)
{
    test::TestApp app;
    // The seeds hold sections and keys the code below reads: profiles 0, 1 and 29, and a
    // lower-case duplicate of the Option section.
    const QList<QByteArray> settings = {
        "[Option]\r\nNOMSG=TRUE\r\nCOMMA=FALSE\r\nTRACE=TRUE\r\nSAVEP=\r\nPATHA=/tmp\r\nOCI_LIB_DIR= /opt/oracle "
        "\r\nSavePass=TRUE\r\n[DataBase_0]\r\nName=" +
            test::sjis(QStringLiteral("本番")) +
            "\r\nUser=scott\r\nHost=orcl\r\nPass=\r\n[DataBase_1]\r\nName=dev\r\nUser=\r\n",
        "; comment\r\n[option]\r\n nomsg = TRUE \r\n[Option]\r\nPATHB=C:\\x\\\r\n[DataBase_29]\r\nName=last\r\n"};
    const QList<QByteArray> histories = {
        test::sjis(QStringLiteral("SELECT * FROM EMP\r\n[NEXT HISTORY]\r\nUPDATE 表 SET A = 1\r\n\r\n\r\n"
                                  "[NEXT HISTORY]\r\nBEGIN\r\n  NULL;\r\nEND;\r\n[NEXT HISTORY]\r\n")),
        "[NEXT HISTORY]\r\n[NEXT HISTORY]\r\nx\r\n"};
    // Pointed into the test folder, so LoadSqlHistory reads the file each history case writes.
    app.state.connection.HistoryFilePath = app.folder.file(QStringLiteral("History.dat"));
    runFor("settings+history", runSeconds() * 0.2, [&](Rng &rng, quint64 number) {
        // Each case picks one of the two formats at random, with its own seeds.
        const bool history = below(rng, 2);
        const QByteArray bytes = mutateBytes(rng, history ? histories : settings, kPieces);
        const CaseScope scope(history ? "History.dat" : "settings", number, bytes.toStdString());
        if (history) {
            app.folder.write(QStringLiteral("History.dat"), bytes);
            LoadSqlHistory(app.state);
            // Whatever the file holds, the loaded list must not exceed kSqlHistorySize entries.
            EXPECT_LE(app.state.sqlHistory.size(), kSqlHistorySize);
            // Runs the loaded entries through the writer and back through the parser. This checks
            // that any text the loader accepted can be written and read again.
            ParseSqlHistoryText(BuildSqlHistoryText(app.state.sqlHistory));
        } else {
            app.folder.write(QStringLiteral("VELD_O.ini"), bytes);
            // One snapshot of the file is shared by the option flags, the profile list and the
            // stored profiles.
            const IniSnapshot snapshot(app.state.startup.SettingsFilePath);
            LoadOptionFlags(app.state, snapshot);
            LoginModel model(app.state);
            model.listEntries(snapshot);
            // Asks for the profile numbers the seeds name, so mutated versions of those sections
            // get read.
            for (int i : {0, 1, 29})
                model.storedProfile(i, snapshot);
            // Reads one key again through ReadIniValue, outside the snapshot.
            ReadIniValue(QStringLiteral("Option"), QStringLiteral("NOMSG"), QStringLiteral("FALSE"),
                         app.state.startup.SettingsFilePath);
        }
    });
}

// ---- CSV through the import's reader -------------------------------------------

TEST_F(Fuzz, CsvImportReader)
{
    std::vector<ColumnDefinition> columns;
    bool unsupported = false;
    // Each tuple gives the type, size, precision and scale, as destructured below.
    const std::tuple<int, int, int, int> types[] = {{OraType::Number, 22, 7, 2},
                                                    {OraType::Number, 22, 0, -127},
                                                    {OraType::Date, 7, 0, 0},
                                                    {OraType::Varchar2, 10, 0, 0},
                                                    {OraType::Char, 4, 0, 0}};
    for (const auto &[type, size, precision, scale] : types) {
        ColumnDefinition c;
        c.Name = QStringLiteral("C");
        DescribeColumnType(c, type, size, precision, scale, unsupported);
        // Columns 0, 2 and 4 are nullable and 1 and 3 are not, so empty fields meet both rules.
        c.IsNullable = columns.size() % 2 == 0;
        columns.push_back(c);
    }
    const QList<QByteArray> files = {
        "ID,NAME,BORN,NOTE\r\n1,\"a,b\",2001/02/03 04:05:06,\"line\r\nbreak\"\r\n2,\"q\"\"q\",2001-02-03,\r\n",
        test::sjis(QStringLiteral("1\t表示\t2001/2/3\t-0.5\n2\t\"タブ\t入り\"\t\t1E5\n")),
        "\xEF\xBB\xBF\"x\",12345678901234567890.123,9999/12/31 23:59:59,.5\n", ",,,\r\n\r\n\"\"\r\n"};
    // Adds date and number texts at or past their limits to the shared pieces.
    const QList<QByteArray> pieces = kPieces + QList<QByteArray>{"2001/02/29",
                                                                 "9999/12/31 23:59:60",
                                                                 "1e400",
                                                                 "99999999999999999999999999999999999999999",
                                                                 "\xEF\xBC\x91\xEF\xBC\x92",
                                                                 "-",
                                                                 "+.",
                                                                 "0x10"};
    runFor("csv", runSeconds() * 0.2, [&](Rng &rng, quint64 number) {
        const QByteArray bytes = mutateBytes(rng, files, pieces);
        const CaseScope scope("csv", number, bytes.toStdString());
        QByteArray data = bytes;
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        // The separator and the encoding are drawn for each case. Tab-separated or UTF-8 seeds are
        // then also read the other way.
        csv::Reader reader(device, below(rng, 2) ? u',' : u'\t',
                           below(rng, 2) ? csv::Encoding::Cp932 : csv::Encoding::Utf8);
        csv::Record record;
        // Stops after 10000 records, which bounds cases grown by long repeated runs.
        for (int r = 0; r < 10000 && reader.next(record); ++r)
            for (int f = 0; f < record.fields.size(); ++f)
                ImportFieldValue(columns[std::size_t(f) % columns.size()], record.fields[f]);
    });
}

} // namespace
