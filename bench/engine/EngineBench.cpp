// Measures the embedded engine against raw SQLite doing the same work, and
// prints ratios: fetching rows, inserting rows one statement at a time and
// through AddNew/Update, the catalogue list of tables over many tables, and
// NUMBER arithmetic (SUM and AVG over a NUMBER(12,2) column, price * qty + tax
// row by row), which the engine computes exactly in decimal, and a correlated
// scalar subquery, which the engine checks for a second row; and durable
// commits: single-row INSERTs each committed on its own, the engine (which
// syncs the WAL at every commit) against raw SQLite at synchronous=FULL and
// at synchronous=NORMAL.
//
// Usage: bench_engine [scale] [part]   (scale 1 = the full sizes; 0.1 = a
// tenth; part fetch, insert, list, number, scalar, memory or commit runs only that
// measurement)

#include "engine/EngineSessionFactory.h"
#include "startup/DatabaseSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

using namespace veld;

namespace
{

struct Raw {
    sqlite3 *db = nullptr;
    // `synchronous` FULL is what the engine runs with.
    explicit Raw(const QString &path, const char *synchronous = "PRAGMA synchronous=FULL")
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        exec("PRAGMA journal_mode=WAL");
        exec(synchronous);
    }
    // The connection is closed when Raw leaves scope, so each Raw's file stays open for the whole
    // measurement that made it.
    ~Raw() { sqlite3_close(db); }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// A figure of /proc/self/status in kB ("VmRSS" now, "VmHWM" the peak).
qint64 residentKb(const char *field)
{
    // The field is passed without its colon, so mid(length + 1) skips name and colon; for "VmHWM"
    // the line "VmHWM:   12345 kB" gives 12345. Returns 0 when the file or field is missing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the peak (VmHWM) again from what the process holds now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Prints engine, raw and engine / raw; for rates a higher ratio favours the engine, for times a
// lower one. A raw figure of 0 or less prints a ratio of 0.
void report(const char *what, double engine, double raw, const char *unit)
{
    std::printf("%-44s engine %12.0f %s   raw SQLite %12.0f %s   ratio %.2f\n", what, engine, unit, raw, unit,
                raw > 0 ? engine / raw : 0.0);
}

// The shortest timings of `engine` and `raw` over `runs` alternating runs, in
// seconds: on a shared machine the shortest run is the one least disturbed by
// other work, and alternating lets both sides meet the same conditions.
template <typename EngineFn, typename RawFn>
std::pair<double, double> bestSeconds(int runs, EngineFn engine, RawFn raw)
{
    // Both sides start from a value no real timing reaches, so the first run always replaces them.
    double bestEngine = 1e100;
    double bestRaw = 1e100;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        engine();
        bestEngine = std::min(bestEngine, seconds(t));
        t.restart();
        raw();
        bestRaw = std::min(bestRaw, seconds(t));
    }
    return {bestEngine, bestRaw};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Scale 1 gives 1,000,000 fetched rows, 100,000 inserts and 10,000 tables; scale 0.1 gives a
    // tenth of each.
    const double scale = argc > 1 ? QString::fromLatin1(argv[1]).toDouble() : 1.0;
    const int fetchRows = int(1000000 * scale);
    const int insertRows = int(100000 * scale);
    const int tables = int(10000 * scale);
    const QString only = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    // An empty part name runs every measurement; a name matching none of the seven runs none of
    // them.
    auto wanted = [&](const char *part) { return only.isEmpty() || only == QLatin1String(part); };
    QTemporaryDir dir;
    const QString enginePath = dir.filePath(QStringLiteral("engine.db"));
    engine::createDatabase(enginePath, QStringLiteral("BENCH"), QStringLiteral("bench"));
    auto factory = engine::makeSessionFactory(dir.path());
    auto session = factory->CreateSession(QStringLiteral("embedded:") + enginePath);
    auto db = session->DbOpenDatabase(QStringLiteral("embedded:") + enginePath, QStringLiteral("bench/bench"), 0);
    // The raw database is a separate file in the same folder, in WAL mode at synchronous FULL like
    // the engine.
    Raw raw(dir.filePath(QStringLiteral("raw.db")));

    // 1. Fetching rows.
    if (wanted("fetch")) {
        const int side = 1000;
        db->DbExecuteSQL(QStringLiteral("CREATE TABLE small (id NUMBER(6))"));
        db->DbExecuteSQL(QStringLiteral("BEGIN NULL; END;"));
        for (int i = 0; i < side; ++i)
            db->DbExecuteSQL(QStringLiteral("INSERT INTO small VALUES (%1)").arg(i));
        db->DbExecuteSQL(QStringLiteral("CREATE TABLE big (id NUMBER(10), name VARCHAR2(30), amount NUMBER(12,2))"));
        // The engine's rows come from the 1000 x 1000 self-join, so at most 1,000,000 IDs exist,
        // while the raw loop inserts fetchRows rows; above scale 1 the printed counts n and m
        // differ.
        db->DbExecuteSQL(
            QStringLiteral("INSERT INTO big SELECT a.id * %1 + b.id, 'name ' || b.id, b.id * 1.5 FROM small "
                           "a, small b WHERE a.id * %1 + b.id < %2")
                .arg(side)
                .arg(fetchRows));
        raw.exec("CREATE TABLE big (id INTEGER, name TEXT, amount REAL)");
        // The raw rows are loaded inside one transaction, so the setup does not pay a commit per
        // row.
        raw.exec("BEGIN");
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(raw.db, "INSERT INTO big VALUES (?, ?, ?)", -1, &ins, nullptr);
        for (int i = 0; i < fetchRows; ++i) {
            QByteArray name = "name " + QByteArray::number(i % side);
            sqlite3_bind_int64(ins, 1, i);
            // SQLITE_TRANSIENT makes SQLite copy the name, since the QByteArray holding it is
            // destroyed at the end of each iteration.
            sqlite3_bind_text(ins, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 3, (i % side) * 1.5);
            sqlite3_step(ins);
            // Resetting lets the one prepared statement run again; the bindings are replaced on
            // the next pass.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        raw.exec("COMMIT");

        qint64 n = 0;
        qint64 m = 0;
        const auto [engineSeconds, rawSeconds] = bestSeconds(
            5,
            [&] {
                n = 0;
                // Every field of every row is read, so the engine pays for producing each value
                // and not just for stepping.
                auto d = db->DbCreateDynaset(QStringLiteral("SELECT id, name, amount FROM big"), 0);
                while (!d->Eof()) {
                    for (int c = 0; c < 3; ++c)
                        (void)d->Fields().Item(c).value();
                    ++n;
                    d->MoveNext();
                }
            },
            [&] {
                m = 0;
                sqlite3_stmt *sel = nullptr;
                sqlite3_prepare_v2(raw.db, "SELECT id, name, amount FROM big", -1, &sel, nullptr);
                while (sqlite3_step(sel) == SQLITE_ROW) {
                    (void)sqlite3_column_int64(sel, 0);
                    (void)QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(sel, 1)));
                    (void)sqlite3_column_double(sel, 2);
                    ++m;
                }
                sqlite3_finalize(sel);
            });
        // Rates are rows per second; report divides engine by raw, so the goal of 0.9 means the
        // engine fetches at least 90% as fast.
        const double engineRate = n / engineSeconds;
        const double rawRate = m / rawSeconds;
        std::printf("fetched %lld / %lld rows\n", static_cast<long long>(n), static_cast<long long>(m));
        report("fetch rows (goal: ratio >= 0.9)", engineRate, rawRate, "rows/s");
    }

    // 2. Inserting rows one statement at a time (autocommit) and through AddNew/Update.
    if (wanted("insert")) {
        db->DbExecuteSQL(
            QStringLiteral("CREATE TABLE ins (id NUMBER(10) PRIMARY KEY, name VARCHAR2(30), amount NUMBER(12,2))"));
        // The statement inserts go to ins and the AddNew inserts to ins2, so both can write the
        // same IDs under a primary key; the dynaset on ins2 opened with WHERE 1 = 0 holds no rows
        // and serves only AddNew.
        db->DbExecuteSQL(
            QStringLiteral("CREATE TABLE ins2 (id NUMBER(10) PRIMARY KEY, name VARCHAR2(30), amount NUMBER(12,2))"));
        raw.exec("CREATE TABLE ins (id INTEGER PRIMARY KEY, name TEXT, amount REAL)");
        // The three ways take turns in chunks of rows, so that each meets the
        // same machine conditions; each rate is over its chunks' total time.
        auto d = db->DbCreateDynaset(QStringLiteral("SELECT * FROM ins2 WHERE 1 = 0"), 0);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(raw.db, "INSERT INTO ins VALUES (?, ?, ?)", -1, &ins, nullptr);
        double engineTime = 0;
        double addNewTime = 0;
        double rawTime = 0;
        // Ten chunks at the default size, 10,000 rows each at 100,000; with fewer than 10 rows the
        // chunk is 1 and the loop runs once per row.
        const int chunk = std::max(1, insertRows / 10);
        for (int from = 0; from < insertRows; from += chunk) {
            const int to = std::min(insertRows, from + chunk);
            QElapsedTimer t;
            t.start();
            for (int i = from; i < to; ++i)
                db->DbExecuteSQL(QStringLiteral("INSERT INTO ins VALUES (%1, 'name %1', %2)").arg(i).arg(i * 0.5));
            engineTime += seconds(t);
            t.restart();
            for (int i = from; i < to; ++i) {
                d->AddNew();
                d->Fields().Item(0).setValue(Value::fromInteger(i));
                d->Fields().Item(1).setValue(Value::fromText(QStringLiteral("name %1").arg(i)));
                d->Fields().Item(2).setValue(Value::fromDouble(i * 0.5));
                d->Update();
            }
            addNewTime += seconds(t);
            t.restart();
            // The raw inserts run without BEGIN, so each one commits on its own, the same as each
            // engine statement.
            for (int i = from; i < to; ++i) {
                QByteArray name = "name " + QByteArray::number(i);
                sqlite3_bind_int64(ins, 1, i);
                sqlite3_bind_text(ins, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(ins, 3, i * 0.5);
                sqlite3_step(ins);
                sqlite3_reset(ins);
            }
            rawTime += seconds(t);
        }
        sqlite3_finalize(ins);
        // Each rate divides all rows by its three chunk times summed, not by its best chunk.
        const double engineRate = insertRows / engineTime;
        const double addNewRate = insertRows / addNewTime;
        const double rawRate = insertRows / rawTime;
        report("insert, one statement each (goal >= 0.8)", engineRate, rawRate, "rows/s");
        report("insert, AddNew/Update (goal >= 0.8)", addNewRate, rawRate, "rows/s");
    }

    // 3. The catalogue list of tables over many tables.
    if (wanted("list")) {
        // Tables are named tab_00000 up to the count, padded to five digits so they list in number
        // order.
        for (int i = 0; i < tables; ++i)
            db->DbExecuteSQL(QStringLiteral("CREATE TABLE tab_%1 (id NUMBER)").arg(i, 5, 10, QLatin1Char('0')));
        const QString list = QStringLiteral("SELECT OWNER,\r\n"
                                            "       OBJECT_NAME,\r\n"
                                            "       TO_CHAR(CREATED, 'YYYY/MM/DD HH:MI:SS')       AS CREATED,\r\n"
                                            "       TO_CHAR(LAST_DDL_TIME, 'YYYY/MM/DD HH:MI:SS') AS LAST_DDL_TIME,\r\n"
                                            "       NVL(STATUS, '　')                             AS STATUS\r\n"
                                            "  FROM ALL_OBJECTS\r\n"
                                            " WHERE OBJECT_TYPE = 'TABLE'\r\n"
                                            "   AND OWNER = 'BENCH'\r\n"
                                            " ORDER BY OWNER, OBJECT_NAME");
        auto run = [&] {
            qint64 n = 0;
            auto d = db->DbCreateDynaset(list, 0);
            while (!d->Eof()) {
                for (int c = 0; c < 5; ++c)
                    (void)d->Fields().Item(c).value();
                ++n;
                d->MoveNext();
            }
            return n;
        };
        // The same rows in a plain SQLite table, the same query with SQLite's date formatting.
        raw.exec(
            "CREATE TABLE objects (owner TEXT, object_name TEXT, object_type TEXT, created REAL, last_ddl_time REAL, "
            "status TEXT)");
        // The index covers the filter columns and the ORDER BY, so SQLite can read the rows in
        // order without a sort step.
        raw.exec("CREATE INDEX objects_type ON objects (object_type, owner, object_name)");
        raw.exec("BEGIN");
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(raw.db,
                           "INSERT INTO objects VALUES ('BENCH', ?, 'TABLE', julianday('now'), julianday('now'), "
                           "'VALID')",
                           -1, &ins, nullptr);
        for (int i = 0; i < tables + 4; ++i) {
            QByteArray name = QStringLiteral("TAB_%1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
            sqlite3_bind_text(ins, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        raw.exec("COMMIT");
        qint64 n = 0;
        qint64 m = 0;
        const auto [engineSeconds, rawSeconds] = bestSeconds(
            5, [&] { n = run(); },
            [&] {
                m = 0;
                sqlite3_stmt *sel = nullptr;
                // The dates are stored as Julian day numbers, and strftime formats them the way
                // TO_CHAR does on the engine side.
                sqlite3_prepare_v2(raw.db,
                                   "SELECT owner, object_name, strftime('%Y/%m/%d %H:%M:%S', created) AS created, "
                                   "strftime('%Y/%m/%d %H:%M:%S', last_ddl_time) AS last_ddl_time, ifnull(status, "
                                   "' ') AS status FROM objects WHERE object_type = 'TABLE' AND owner = 'BENCH' "
                                   "ORDER BY owner, object_name",
                                   -1, &sel, nullptr);
                while (sqlite3_step(sel) == SQLITE_ROW) {
                    for (int c = 0; c < 5; ++c)
                        (void)QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(sel, c)));
                    ++m;
                }
                sqlite3_finalize(sel);
            });
        // Times are reported in milliseconds, so here a lower ratio favours the engine.
        const double engineMs = engineSeconds * 1000;
        const double rawMs = rawSeconds * 1000;
        std::printf("listed %lld / %lld tables\n", static_cast<long long>(n), static_cast<long long>(m));
        report("ALL_OBJECTS table list (goal < 50 ms)", engineMs, rawMs, "ms");
    }
    // 4. NUMBER arithmetic: an aggregate and an expression over every row.
    if (wanted("number")) {
        const int side = 1000;
        // The sales rows come from the same 1000 x 1000 join as the fetch table, so they are
        // capped at 1,000,000 too.
        const int numberRows = fetchRows;
        db->DbExecuteSQL(QStringLiteral("CREATE TABLE side (id NUMBER(6))"));
        for (int i = 0; i < side; ++i)
            db->DbExecuteSQL(QStringLiteral("INSERT INTO side VALUES (%1)").arg(i));
        db->DbExecuteSQL(QStringLiteral("CREATE TABLE sales (id NUMBER(10), price NUMBER(12,2), qty NUMBER(6), "
                                        "tax NUMBER(12,2))"));
        // Prices 0.01 to 99.99, quantities 1 to 20, tax a tenth of the price, in cents.
        db->DbExecuteSQL(QStringLiteral("INSERT INTO sales SELECT a.id * %1 + b.id, MOD(a.id * %1 + b.id, 9999) / "
                                        "100 + 0.01, MOD(b.id, 20) + 1, MOD(a.id * %1 + b.id, 9999) / 1000 FROM side "
                                        "a, side b WHERE a.id * %1 + b.id < %2")
                             .arg(side)
                             .arg(numberRows));
        raw.exec("CREATE TABLE sales (id INTEGER, price REAL, qty INTEGER, tax REAL)");
        raw.exec("BEGIN");
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(raw.db, "INSERT INTO sales VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
        for (int i = 0; i < numberRows; ++i) {
            sqlite3_bind_int64(ins, 1, i);
            // For i = 12,345, i % 9999 is 2,346, so the price is 23.47 on both sides.
            sqlite3_bind_double(ins, 2, (i % 9999) / 100.0 + 0.01);
            sqlite3_bind_int(ins, 3, i % side % 20 + 1);
            // The raw tax is rounded to cents: 2,346 / 10 is 234.6, rounded to 235, divided by 100
            // gives 2.35.
            sqlite3_bind_double(ins, 4, std::round((i % 9999) / 10.0) / 100.0);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        raw.exec("COMMIT");

        auto engineRows = [&](const QString &sql, int columns) {
            qint64 n = 0;
            auto d = db->DbCreateDynaset(sql, 0);
            while (!d->Eof()) {
                for (int c = 0; c < columns; ++c)
                    (void)d->Fields().Item(c).value();
                ++n;
                d->MoveNext();
            }
            return n;
        };
        // Every raw column is read as a double, the natural type for these REAL results in SQLite.
        auto rawRows = [&](const char *sql, int columns) {
            qint64 n = 0;
            sqlite3_stmt *sel = nullptr;
            sqlite3_prepare_v2(raw.db, sql, -1, &sel, nullptr);
            while (sqlite3_step(sel) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c)
                    (void)sqlite3_column_double(sel, c);
                ++n;
            }
            sqlite3_finalize(sel);
            return n;
        };
        {
            const auto [engineSeconds, rawSeconds] = bestSeconds(
                5, [&] { engineRows(QStringLiteral("SELECT SUM(price), AVG(price) FROM sales"), 2); },
                [&] { rawRows("SELECT SUM(price), AVG(price) FROM sales", 2); });
            // Each side returns one aggregate row, so the time is mostly the scan and the summing
            // over all the sales rows.
            report("SUM, AVG over NUMBER(12,2) (time)", engineSeconds * 1000, rawSeconds * 1000, "ms");
        }
        {
            qint64 n = 0;
            qint64 m = 0;
            const auto [engineSeconds, rawSeconds] = bestSeconds(
                5, [&] { n = engineRows(QStringLiteral("SELECT price * qty + tax FROM sales"), 1); },
                [&] { m = rawRows("SELECT price * qty + tax FROM sales", 1); });
            std::printf("computed %lld / %lld rows\n", static_cast<long long>(n), static_cast<long long>(m));
            report("price * qty + tax, every row (time)", engineSeconds * 1000, rawSeconds * 1000, "ms");
        }
    }
    // 5. A correlated scalar subquery with an aggregate, the form that reads a
    // group's figure beside each row: every outer row scans the inner table.
    // Raw SQLite runs it once per row without a check; the second raw figure
    // is a form that counts the subquery's rows in a pass of its own first.
    if (wanted("scalar")) {
        const int probes = 1000;
        // At scale 1 there are 10,000 look rows, ten per probe group; smaller scales never go
        // below one row per probe.
        const int lookRows = std::max(probes, int(10000 * scale));
        db->DbExecuteSQL(QStringLiteral("CREATE TABLE probe (id NUMBER(10))"));
        db->DbExecuteSQL(QStringLiteral("CREATE TABLE look (grp NUMBER(10), v NUMBER(10))"));
        raw.exec("CREATE TABLE probe (id INTEGER)");
        raw.exec("CREATE TABLE look (grp INTEGER, v INTEGER)");
        // Only the raw inserts share a transaction; the engine inserts commit one by one. Neither
        // is timed.
        raw.exec("BEGIN");
        for (int i = 0; i < lookRows; ++i) {
            if (i < probes) {
                db->DbExecuteSQL(QStringLiteral("INSERT INTO probe VALUES (%1)").arg(i));
                raw.exec(QStringLiteral("INSERT INTO probe VALUES (%1)").arg(i).toUtf8().constData());
            }
            // grp = i % probes, so group 7 holds v = 7, 1007, 2007 and so on, and its MAX(v) is
            // the largest of those.
            const QString row = QStringLiteral("INSERT INTO look VALUES (%1, %2)").arg(i % probes).arg(i);
            db->DbExecuteSQL(row);
            raw.exec(row.toUtf8().constData());
        }
        raw.exec("COMMIT");
        const char *query = "SELECT (SELECT MAX(v) FROM look WHERE look.grp = probe.id) FROM probe";
        auto rawRows = [&](const char *sql) {
            qint64 n = 0;
            sqlite3_stmt *sel = nullptr;
            sqlite3_prepare_v2(raw.db, sql, -1, &sel, nullptr);
            while (sqlite3_step(sel) == SQLITE_ROW) {
                (void)sqlite3_column_int64(sel, 0);
                ++n;
            }
            sqlite3_finalize(sel);
            return n;
        };
        qint64 n = 0;
        qint64 m = 0;
        const auto [engineSeconds, rawSeconds] = bestSeconds(
            3,
            [&] {
                n = 0;
                auto d = db->DbCreateDynaset(QString::fromLatin1(query), 0);
                for (; !d->Eof(); d->MoveNext()) {
                    (void)d->Fields().Item(0).value();
                    ++n;
                }
            },
            [&] { m = rawRows(query); });
        // Both closures here run raw SQLite: the first is the counting form, the second the plain
        // query again, so the ratio compares the two forms on the same engine.
        const auto [countedSeconds, rawAgain] = bestSeconds(
            3,
            [&] {
                // The inner LIMIT 2 stops after at most two rows of the subquery, and the CASE
                // yields NULL when it found more than one, otherwise the group's MAX(v).
                rawRows("SELECT CASE WHEN (SELECT COUNT(*) FROM (SELECT 1 FROM (SELECT MAX(v) FROM look WHERE "
                        "look.grp = probe.id) LIMIT 2)) > 1 THEN NULL ELSE (SELECT MAX(v) FROM look WHERE look.grp = "
                        "probe.id) END FROM probe");
            },
            [&] { rawRows(query); });
        std::printf("probed %lld / %lld rows\n", static_cast<long long>(n), static_cast<long long>(m));
        report("scalar subquery per row (time)", engineSeconds * 1000, rawSeconds * 1000, "ms");
        std::printf("%-44s counted %11.0f ms   raw SQLite %12.0f ms   ratio %.2f\n", "  the same, rows counted first",
                    countedSeconds * 1000, rawAgain * 1000, rawAgain > 0 ? countedSeconds / rawAgain : 0.0);
    }
    // 6. Memory of a statement that carries one large value: the peak above
    // what the process held before, as a ratio to the value's size (the
    // statement's own text, made before, is not counted); raw SQLite runs the
    // same text. Then the time to refuse or answer a concatenation of 50,000
    // terms.
    if (wanted("memory")) {
        // At scale 1 and above the value is 50,000,000 characters; scale 0.1 gives 5,000,000.
        const qint64 size = qint64(50 * 1000 * 1000 * std::min(1.0, scale));
        // The value and the statement texts built from it exist before any base reading, so their
        // own memory is not counted as growth.
        const QString value(size, u'x');
        db->DbExecuteSQL(QStringLiteral("CREATE TABLE big (c CLOB)"));
        raw.exec("CREATE TABLE big (c TEXT)");
        auto measure = [&](const char *what, const QString &sql, bool query) {
            // The UTF-8 copy for the raw side is made before the engine's base is read, so it
            // falls outside both figures.
            const QByteArray utf8 = sql.toUtf8();
            const qint64 engineBase = residentKb("VmRSS");
            // The peak is reset right after the base is read, so VmHWM afterwards is the highest
            // point during this one statement.
            resetPeak();
            try {
                if (query) {
                    auto d = db->DbCreateDynaset(sql, 0);
                    (void)d->Fields().Item(0).value();
                } else {
                    db->DbExecuteSQL(sql);
                }
            } catch (const DbError &e) {
                // A refused statement prints the engine's error text, and its memory is still
                // measured.
                std::printf("%s: %s\n", what, qPrintable(e.text()));
            }
            // Growth in kB is turned into bytes and divided by the value's size: a peak 150,000 kB
            // above the base with a 50,000,000-character value gives about 3.07 x value.
            const double engine = double(residentKb("VmHWM") - engineBase) * 1024.0 / double(size);
            const qint64 rawBase = residentKb("VmRSS");
            resetPeak();
            sqlite3_stmt *stmt = nullptr;
            // The explicit byte length lets SQLite prepare the text without scanning for its end.
            sqlite3_prepare_v2(raw.db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
            sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            const double rawRatio = double(residentKb("VmHWM") - rawBase) * 1024.0 / double(size);
            std::printf("%-44s engine %9.2f x value   raw SQLite %9.2f x value   ratio %.2f\n", what, engine, rawRatio,
                        rawRatio > 0 ? engine / rawRatio : 0.0);
        };
        measure("peak memory, SELECT LENGTH(literal)",
                QStringLiteral("SELECT LENGTH('") + value + QStringLiteral("') FROM DUAL"), true);
        measure("peak memory, INSERT of the literal into a CLOB",
                QStringLiteral("INSERT INTO big VALUES ('") + value + QStringLiteral("')"), false);
        // The chain has 50,000 'a' terms joined by 49,999 || operators.
        QString chain = QStringLiteral("SELECT 'a'");
        for (int i = 1; i < 50000; ++i)
            chain += QStringLiteral(" || 'a'");
        chain += QStringLiteral(" FROM DUAL");
        QElapsedTimer t;
        t.start();
        QString outcome = QStringLiteral("answered");
        try {
            // The dynaset is only created, not read; the outcome stays "answered" unless creating
            // it throws DbError.
            auto d = db->DbCreateDynaset(chain, 0);
        } catch (const DbError &e) {
            outcome = e.text();
        }
        std::printf("%-44s %8.0f ms   %s\n", "50,000-term concatenation", seconds(t) * 1000, qPrintable(outcome));
    }
    // 7. Commits: 1,000 single-row INSERTs, each committed as it completes
    // (the screens' per-statement commit).
    if (wanted("commit")) {
        // Scale 1 gives 1,000 commits; scales above 1 stay at 1,000, and small scales never go
        // below 10.
        const int commits = std::max(10, int(1000 * std::min(scale, 1.0)));
        db->DbExecuteSQL(QStringLiteral("CREATE TABLE durable (id NUMBER(10), name VARCHAR2(30))"));
        Raw full(dir.filePath(QStringLiteral("full.db")));
        Raw normal(dir.filePath(QStringLiteral("normal.db")), "PRAGMA synchronous=NORMAL");
        for (Raw *r : {&full, &normal})
            r->exec("CREATE TABLE durable (id INTEGER, name TEXT)");
        auto rawCommits = [&](Raw &r) {
            sqlite3_stmt *ins = nullptr;
            sqlite3_prepare_v2(r.db, "INSERT INTO durable VALUES (?, ?)", -1, &ins, nullptr);
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < commits; ++i) {
                const QByteArray name = "name " + QByteArray::number(i);
                // Each raw insert gets its own BEGIN IMMEDIATE and COMMIT, one commit per row, as
                // each engine statement below has.
                r.exec("BEGIN IMMEDIATE");
                sqlite3_bind_int64(ins, 1, i);
                sqlite3_bind_text(ins, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_step(ins);
                sqlite3_reset(ins);
                r.exec("COMMIT");
            }
            sqlite3_finalize(ins);
            return seconds(t);
        };
        QElapsedTimer t;
        t.start();
        // The engine's INSERTs are sent one by one with no explicit transaction, so each one
        // commits as it completes.
        for (int i = 0; i < commits; ++i)
            db->DbExecuteSQL(QStringLiteral("INSERT INTO durable VALUES (%1, 'name %1')").arg(i));
        const double engineSeconds = seconds(t);
        const double fullSeconds = rawCommits(full);
        const double normalSeconds = rawCommits(normal);
        std::printf("%d single-row INSERT + COMMIT\n", commits);
        // Rates are commits per second, so a ratio above 1 means the engine commits faster than
        // that raw setting.
        report("commits vs raw SQLite at FULL", commits / engineSeconds, commits / fullSeconds, "commits/s");
        report("commits vs raw SQLite at NORMAL", commits / engineSeconds, commits / normalSeconds, "commits/s");
        // This ratio is NORMAL's time over FULL's, so a figure below 1 shows how much the FULL
        // sync costs raw SQLite.
        std::printf("%-44s FULL %14.0f commits/s   NORMAL %16.0f commits/s   ratio %.2f\n",
                    "  raw SQLite FULL vs NORMAL", commits / fullSeconds, commits / normalSeconds,
                    fullSeconds > 0 ? normalSeconds / fullSeconds : 0.0);
    }
    return 0;
}
