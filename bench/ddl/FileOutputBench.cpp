// Exporting and importing table data: a 10-column table exported to CSV
// against the sqlite3 shell's CSV export of the same rows, the same rows to
// .xlsx (time, and the peak resident memory sampled per block at a quarter of
// the rows and at all of them), and a CSV import against the sqlite3 shell's
// .import of the same file.
//
// Usage: bench_file_output [export rows] [import rows]   (default 1000000 100000)

#include "BenchSupport.h"
#include "data/Import.h"
#include "ddl/TableExport.h"
#include "engine/EngineSessionFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace veld;

namespace
{

// Runs the sqlite3 shell on `db` with `script` fed on stdin, and returns the wall time in seconds,
// process start included. Closing the write channel ends the shell's input so it exits;
// waitForFinished(-1) waits with no timeout. A nonzero exit prints the shell's stderr but its time
// is still returned.
double sqlite3Shell(const QString &db, const QString &script)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "sqlite3: %s\n", p.readAllStandardError().constData());
    return t.elapsed() / 1000.0;
}

// Reads the process's current resident size from VmRSS in /proc/self/status; mid(6) skips the six
// characters of "VmRSS:". Gives 0 when the file cannot be read or has no such line.
qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The same ten columns as the shell's table B, in engine types, so both B and C here accept the
// shell's CSV rows column for column.
const char *const kColumns = "ID NUMBER(10) PRIMARY KEY, N1 NUMBER(12,2), S1 VARCHAR2(30), S2 VARCHAR2(30), "
                             "S3 VARCHAR2(30), S4 VARCHAR2(30), D1 DATE, N2 NUMBER(10), S5 VARCHAR2(50), N3 NUMBER(10)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Counts that do not parse give 0, so the shell makes an empty table and the ratios rest on
    // empty files.
    const qint64 exportRows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const qint64 importRows = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100000;
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.db");
    // The rows, made once by the sqlite3 shell; its own CSV export is the baseline.
    const QString make =
        QStringLiteral("CREATE TABLE B (ID INTEGER PRIMARY KEY, N1 REAL, S1 TEXT, S2 TEXT, S3 TEXT, S4 TEXT, D1 TEXT, "
                       "N2 INTEGER, S5 TEXT, N3 INTEGER);\n"
                       "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < %1) "
                       "INSERT INTO B SELECT i, i * 1.25, 'name ' || i, 'city ' || (i % 97), 'x,y \"q\"', "
                       "'row ' || i || ' text', printf('2020/%02d/%02d 12:%02d:%02d', 1 + i % 12, 1 + i % 28, i % 60, "
                       "(i * 7) % 60), i % 1000, 'a longer text value for the column number ' || i, i * 3 FROM r;\n")
            .arg(exportRows);
    // The recursive CTE makes exportRows rows; column S3 holds a comma and double quotes, so every
    // CSV writer and reader here has to quote and unquote it.
    sqlite3Shell(plain, make);
    const QString csvAll = dir.filePath("all.csv");
    const double shellExport =
        sqlite3Shell(plain, QStringLiteral(".mode csv\n.output %1\nSELECT * FROM B;\n").arg(csvAll));
    const QString csvImport = dir.filePath("import.csv");
    // The import file holds only the rows with ID up to importRows, written by the same shell CSV
    // mode as the full export.
    sqlite3Shell(
        plain,
        QStringLiteral(".mode csv\n.output %1\nSELECT * FROM B WHERE ID <= %2;\n").arg(csvImport).arg(importRows));

    // Information messages are dropped; warnings and other messages still reach stderr through
    // PrintMessage.
    bench::BenchPrompts prompts([](PromptIcon icon, const QString &text) {
        if (icon != PromptIcon::Information)
            bench::PrintMessage(icon, text);
    });
    AppState state;
    state.services.prompts = &prompts;
    state.options.NoMessages = true;
    const QString enginePath = dir.filePath("engine.db");
    engine::createDatabase(enginePath, "SHOP", "secret");
    auto factory = engine::makeSessionFactory(dir.path());
    state.db.session = factory->CreateSession("embedded:" + enginePath);
    state.db.database = state.db.session->DbOpenDatabase("embedded:" + enginePath, "shop/secret", 0);
    state.db.database->DbExecuteSQL(QStringLiteral("CREATE TABLE B (%1)").arg(QLatin1String(kColumns)));
    state.db.database->DbExecuteSQL(QStringLiteral("CREATE TABLE C (%1)").arg(QLatin1String(kColumns)));
    const ObjectId b{"SHOP", "B"};
    const ObjectId c{"SHOP", "C"};

    // Import: the sqlite3 shell's .import of the same file into an empty table.
    const double shellImport = sqlite3Shell(
        plain, QStringLiteral("CREATE TABLE C AS SELECT * FROM B WHERE 0;\n.mode csv\n.import %1 C\n").arg(csvImport));
    // C's output definition is loaded before its import, the same order used for B before its own
    // import below.
    LoadOutputDefinition(state, c, true);
    QElapsedTimer t;
    t.start();
    ImportRequest in;
    in.table = c;
    in.path = csvImport;
    const ImportOutcome imported = ImportFile(state, in);
    // elapsed() is in milliseconds, so dividing by 1000.0 gives seconds to match the shell's
    // figure.
    const double ours = t.elapsed() / 1000.0;
    std::printf("import %lld rows: %.2f s, sqlite3 .import %.2f s, ratio %.2f (goal 3)\n", imported.added, ours,
                shellImport, ours / shellImport);

    // The export's rows go in through the importer too.
    LoadOutputDefinition(state, b, true);
    in.table = b;
    in.path = csvAll;
    // Filling B through the importer is not timed; it only gives the CSV and .xlsx exports the
    // same rows the shell exported.
    ImportFile(state, in);

    ExportRequest out;
    out.table = b;
    out.path = dir.filePath("out.csv");
    t.restart();
    const ExportOutcome exported = ExportTableData(state, out);
    const double csvTime = t.elapsed() / 1000.0;
    std::printf("CSV export %lld rows: %.2f s, sqlite3 shell %.2f s, ratio %.2f (goal 1.5)\n", exported.rows, csvTime,
                shellExport, csvTime / shellExport);

    out.format = ExportFormat::Xlsx;
    out.path = dir.filePath("out.xlsx");
    qint64 peakQuarter = 0, peakAll = 0, rowsSeen = 0;
    ExportHooks hooks;
    // With 4,096-row blocks and 1,000,000 rows, the quarter mark is 250,000: after the 61st block
    // rowsSeen is 249,856 and still counts toward peakQuarter, while the 62nd at 253,952 does not.
    hooks.blockRows = 4096;
    hooks.keepGoing = [&] {
        // rowsSeen grows by a whole block on each call, so it rounds up past the true count on the
        // last, shorter block.
        rowsSeen += hooks.blockRows;
        const qint64 rss = residentKiB();
        peakAll = qMax(peakAll, rss);
        if (rowsSeen <= exportRows / 4)
            peakQuarter = peakAll;
        // Returning true on every call lets the export run to the end; the hook only samples
        // memory.
        return true;
    };
    t.restart();
    const ExportOutcome book = ExportTableData(state, out, hooks);
    std::printf(".xlsx export %lld rows: %.2f s, peak resident %lld KiB after a quarter of the rows, %lld KiB after "
                "all\n",
                book.rows, t.elapsed() / 1000.0, peakQuarter, peakAll);
    // The database objects are released explicitly before state and the factory go out of scope.
    state.db.releaseAll();
    return 0;
}
