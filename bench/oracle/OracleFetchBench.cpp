// Fetches every row of a table through the Oracle driver over the stand-in
// client library, and through the embedded engine's driver alone, and prints
// the ratio: what the driver and the OCI boundary add to the engine's work
// (describe, array fetches into define buffers, NUMBER and DATE wire forms,
// decoding into values). The stand-in times the calls that do a server's
// work (execute, fetch: the engine's stepping and the stand-in's encoding);
// taking that off leaves the driver's own cost per row, which is set against
// the embedded driver's whole cost per row.
//
// Usage: bench_oracle [rows]   (default 1,000,000)

#include "engine/EngineSessionFactory.h"
#include "standin/StandInControl.h"

#include "oracle/OracleSessionFactory.h"
#include "startup/DatabaseSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace veld;

namespace
{

struct Walk {
    qint64 rows = 0;
    qint64 characters = 0;
};

// Reads every value of every row, as a list fills its cells.
Walk walk(Database &db)
{
    Walk w;
    std::unique_ptr<Dynaset> d = db.DbCreateDynaset(QStringLiteral("SELECT id, name, amount, created FROM t"), 0);
    FieldCollection &f = d->Fields();
    const int n = f.Count();
    for (; !d->Eof(); d->MoveNext()) {
        for (int i = 0; i < n; ++i)
            w.characters += f.Item(i).value().toText().size();
        ++w.rows;
    }
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    engine::createDatabase(path, QStringLiteral("BENCH"), QStringLiteral("bench"));
    qputenv("VELD_STANDIN_DB", path.toLocal8Bit());
    auto factory = oracle::makeSessionFactory(engine::makeSessionFactory(dir.path()),
                                              [] { return QStringLiteral(VELD_STANDIN_DIR); });

    const QString embeddedHost = QStringLiteral("embedded:") + path;
    const QString oracleHost = QStringLiteral("//localhost:1521/FREEPDB1");
    auto embeddedSession = factory->CreateSession(embeddedHost);
    auto embedded = embeddedSession->DbOpenDatabase(embeddedHost, QStringLiteral("bench/bench"), 0);
    auto ociSession = factory->CreateSession(oracleHost);
    if (ociSession->LastServerErr() != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(ociSession->LastServerErrText()));
        return 1;
    }
    auto oci = ociSession->DbOpenDatabase(oracleHost, QStringLiteral("bench/bench"), 0);

    std::printf("Making %lld rows...\n", static_cast<long long>(rows));
    embedded->DbExecuteSQL(
        QStringLiteral("CREATE TABLE t (id NUMBER(10) PRIMARY KEY, name VARCHAR2(30), amount NUMBER(12,2), "
                       "created DATE)"));
    // A thousand numbers crossed with themselves: a million rows in one
    // statement without a long CONNECT BY.
    embedded->DbExecuteSQL(QStringLiteral("CREATE TABLE k (n NUMBER)"));
    embedded->DbExecuteSQL(QStringLiteral("INSERT INTO k SELECT LEVEL - 1 FROM DUAL CONNECT BY LEVEL <= 1000"));
    embedded->DbExecuteSQL(
        QStringLiteral("INSERT INTO t SELECT a.n * 1000 + b.n + 1, '名前' || (a.n * 1000 + b.n + 1), "
                       "(a.n * 1000 + b.n + 1) * 1.25, DATE '2024-01-01' + b.n FROM k a, k b "
                       "WHERE a.n * 1000 + b.n < %1")
            .arg(rows));

    // Alternating runs, the shortest of each kept: on a shared machine the
    // shortest run is the one least disturbed.
    QLibrary standIn(QStringLiteral(VELD_STANDIN_DIR) + QStringLiteral("/libclntsh.so"));
    auto counters = reinterpret_cast<VeldStandInCounters_t>(standIn.resolve("veld_standin_counters"));
    if (!counters) {
        std::fprintf(stderr, "the stand-in lacks its counters\n");
        return 1;
    }
    double bestEmbedded = 1e100, bestOci = 1e100, bestOwn = 1e100;
    Walk a, b;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        a = walk(*embedded);
        bestEmbedded = std::min(bestEmbedded, t.nsecsElapsed() / 1e9);
        VeldStandInCounters before{}, after{};
        counters(&before);
        t.restart();
        b = walk(*oci);
        const double total = t.nsecsElapsed() / 1e9;
        counters(&after);
        bestOci = std::min(bestOci, total);
        bestOwn = std::min(bestOwn, total - double(after.insideNanoseconds - before.insideNanoseconds) / 1e9);
    }
    if (a.rows != b.rows || a.characters != b.characters) {
        std::fprintf(stderr, "the two paths disagree: %lld/%lld rows, %lld/%lld characters\n",
                     static_cast<long long>(a.rows), static_cast<long long>(b.rows),
                     static_cast<long long>(a.characters), static_cast<long long>(b.characters));
        return 1;
    }
    std::printf("%-44s embedded %8.2f s   driver+stand-in %8.2f s   ratio %.2f\n", "fetch all rows, every value read",
                bestEmbedded, bestOci, bestOci / bestEmbedded);
    const double perRow = 1e9 / double(std::max<qint64>(a.rows, 1));
    std::printf("%-44s embedded %8.0f ns  driver alone    %8.0f ns   ratio %.2f (goal <= 1.20)\n",
                "per row, the stand-in's own time taken off", bestEmbedded * perRow, bestOwn * perRow,
                bestOwn / bestEmbedded);
    return 0;
}
