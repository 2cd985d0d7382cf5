// The SQL screen's query runner on a large table: a query over 1,000,000 rows
// shows its first 1,000 rows and stops reading there. Baseline measured in the
// same run: a query that returns 1,000 rows alone (ROWNUM <= 1000) through the
// same runner. For scale, one plain read of every row is timed too.
//
// Usage: bench_sql_runner [rows]   (default 1000000; a power of ten)

#include "BenchSupport.h"
#include "engine/EngineSessionFactory.h"
#include "workbench/SqlRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace veld;
using veld::bench::bestOf;

namespace
{

// Clock whose now() returns a null QDateTime on every call; it is installed as the state's clock
// in place of a real one.
class NoClock final : public Clock
{
public:
    QDateTime now() const override { return {}; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // The generated table holds 10^digits rows, so rows should be a power of ten: 1000000 gives
    // log10 = 6 and six copies of DIGITS in the cross join.
    const int digits = int(std::lround(std::log10(double(rows))));

    QTemporaryDir folder;
    QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), folder.filePath(QStringLiteral("veld_sample.sql")));
    auto factory = engine::makeSessionFactory(folder.path());
    // Prompt texts starting with "1000" are dropped rather than printed, so the runner's 1,000-row
    // messages do not flood the output; every other prompt goes to PrintMessage.
    bench::BenchPrompts prompts([](PromptIcon icon, const QString &text) {
        if (!text.startsWith(QStringLiteral("1000")))
            bench::PrintMessage(icon, text);
    });
    NoClock clock;
    AppState state;
    state.services.prompts = &prompts;
    state.services.clock = &clock;
    state.connection.LoginUser = QStringLiteral("SCOTT");
    state.db.session = factory->CreateSession(QStringLiteral("embedded"));
    state.db.database = state.db.session->DbOpenDatabase(QStringLiteral("embedded"), QStringLiteral("SCOTT/tiger"), 0);

    QElapsedTimer gen;
    gen.start();
    Database &db = *state.db.database;
    db.DbExecuteSQL(QStringLiteral("CREATE TABLE DIGITS (D NUMBER(1))"));
    for (int d = 0; d < 10; ++d)
        db.DbExecuteSQL(QStringLiteral("INSERT INTO DIGITS VALUES (%1)").arg(d));
    db.DbExecuteSQL(QStringLiteral("CREATE TABLE BIG (ID NUMBER(10), NAME VARCHAR2(30), CREATED DATE)"));
    QString select = QStringLiteral("INSERT INTO BIG SELECT ");
    QString from;
    // Each pass adds one DIGITS alias and its place value. For digits = 3 the statement reads
    // "INSERT INTO BIG SELECT D0.D * 1 + D1.D * 10 + D2.D * 100, 'NAME', SYSDATE FROM DIGITS D0,
    // DIGITS D1, DIGITS D2", which yields IDs 0 to 999, each once. The 'f', 0 format keeps pow's
    // result out of exponent notation.
    for (int i = 0; i < digits; ++i) {
        select += (i ? QStringLiteral(" + ") : QString()) +
                  QStringLiteral("D%1.D * %2").arg(i).arg(std::pow(10, i), 0, 'f', 0);
        from += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("DIGITS D%1").arg(i);
    }
    db.DbExecuteSQL(select + QStringLiteral(", 'NAME', SYSDATE FROM ") + from);
    std::printf("generated %d rows in %.0f ms\n", rows, gen.nsecsElapsed() / 1e6);

    size_t shown = 0;
    // Both runner timings pass the same final argument to RunQuery, so the only difference between
    // them is the ROWNUM filter.
    const double capped =
        bestOf(5, [&] { shown = RunQuery(state, QStringLiteral("SELECT * FROM BIG"), true).rows.size(); });
    size_t baselineRows = 0;
    const double baseline = bestOf(5, [&] {
        baselineRows = RunQuery(state, QStringLiteral("SELECT * FROM BIG WHERE ROWNUM <= 1000"), true).rows.size();
    });
    qint64 all = 0;
    const double full = bestOf(1, [&] {
        // The result set is opened and released inside the timed lambda, so its open and release
        // costs are part of the measurement.
        Dynaset &rs = state.db.openResultSet(QStringLiteral("SELECT * FROM BIG"));
        for (; !rs.Eof(); rs.MoveNext())
            for (int c = 0; c < rs.Fields().Count(); ++c)
                all += rs.Fields().Item(c).value().toText().isEmpty() ? 0 : 1;
        state.db.releaseResultSet();
    });

    std::printf("query over %d rows, first %zu shown: %.1f ms (1000-row warnings: %d)\n", rows, shown, capped,
                prompts.warnings);
    std::printf("baseline, 1,000 rows alone (%zu rows): %.1f ms\n", baselineRows, baseline);
    // A ratio near 1 means stopping after 1,000 of the million rows costs about as much as a query
    // that returns only 1,000 rows.
    std::printf("ratio capped / baseline: %.2f\n", capped / baseline);
    std::printf("for scale, reading every row (%lld values): %.0f ms (%.0fx the capped query)\n",
                static_cast<long long>(all), full, full / capped);
    return 0;
}
