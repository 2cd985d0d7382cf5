// Measures a data browser search over a table whose every row holds a large
// BLOB, against the same search over the same table without that column, in
// the same run: the browser leaves the large objects unread, so the time
// stays near the baseline and the peak memory of the search does not grow
// with the BLOB's size. A second BLOB table with a smaller BLOB shows the
// memory side.
//
// Usage: bench_blobbrowser [rows] [blob KB]   (defaults 10000 and 1024; the
// tables take rows x (blob + blob / 16) of disk)

#include "BenchSupport.h"
#include "controls/clsListViewEX.h"
#include "data/ui/frmMasterA.h"
#include "engine/EngineSessionFactory.h"
#include "startup/AppState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace veld;

namespace
{

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when unknown.
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak over again at the present size (Linux 4.0 and later).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Figures {
    double seconds = 1e100;
    long peakGrowthKb = 0;
    int listed = 0;
};

// The best of three searches of `table`, and the most the process's peak
// grew over its size before a search.
Figures searchOf(AppState &state, const QString &table)
{
    frmMasterA browser(state);
    Figures f;
    if (!browser.S_LoadForm({QStringLiteral("BENCH"), table}, true))
        return f;
    for (int run = 0; run < 3; ++run) {
        browser.listView().ListItemsClear();
        QApplication::processEvents();
        resetPeak();
        const long before = statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        browser.search();
        QApplication::processEvents();
        f.seconds = std::min(f.seconds, seconds(t));
        f.peakGrowthKb = std::max(f.peakGrowthKb, statusKb("VmHWM:") - before);
        f.listed = browser.listView().ListItemsCount();
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const int blobKb = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 1024;
    const int smallKb = std::max(1, blobKb / 16);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    engine::createDatabase(path, QStringLiteral("BENCH"), QStringLiteral("bench"));
    auto factory = engine::makeSessionFactory(dir.path());

    bench::BenchPrompts prompts([](PromptIcon, const QString &) {}, PromptAnswer::Yes);
    SystemClock clock;
    AppState state;
    state.services.prompts = &prompts;
    state.services.clock = &clock;
    state.options.WhereFileFolder = dir.path() + u'/';
    state.connection.ConnectionLabel = QStringLiteral("bench@embedded");
    state.db.session = factory->CreateSession(QStringLiteral("embedded:") + path);
    state.db.database =
        state.db.session->DbOpenDatabase(QStringLiteral("embedded:") + path, QStringLiteral("bench/bench"), 0);
    Database &db = *state.db.database;

    QElapsedTimer t;
    t.start();
    db.DbExecuteSQL(QStringLiteral("CREATE TABLE DIGITS (D NUMBER(1))"));
    for (int i = 0; i < 10; ++i)
        db.DbExecuteSQL(QStringLiteral("INSERT INTO DIGITS VALUES (%1)").arg(i));
    db.DbExecuteSQL(QStringLiteral("CREATE TABLE SEED (BIG BLOB, SMALL BLOB)"));
    {
        auto seed = db.DbCreateDynaset(QStringLiteral("SELECT BIG, SMALL FROM SEED"), 0);
        seed->AddNew();
        seed->Fields().Item(0).setValue(Value::fromBytes(QByteArray(blobKb * 1024, 'x')));
        seed->Fields().Item(1).setValue(Value::fromBytes(QByteArray(smallKb * 1024, 'y')));
        seed->Update();
    }
    const QString columns = QStringLiteral("ID NUMBER(10) PRIMARY KEY, K NUMBER(3), NAME VARCHAR2(30), "
                                           "AMOUNT NUMBER(12,2), CREATED DATE");
    const QString values = QStringLiteral("n.N, MOD(n.N, 100), 'name ' || n.N, n.N * 1.25, DATE '2020-01-01' + n.N");
    const QString numbers = QStringLiteral("(SELECT a.D * 10000 + b.D * 1000 + c.D * 100 + d.D * 10 + e.D AS N "
                                           "FROM DIGITS a, DIGITS b, DIGITS c, DIGITS d, DIGITS e) n WHERE n.N < %1")
                                .arg(rows);
    db.DbExecuteSQL(QStringLiteral("CREATE TABLE PLAIN (") + columns + u')');
    db.DbExecuteSQL(QStringLiteral("INSERT INTO PLAIN SELECT ") + values + QStringLiteral(" FROM ") + numbers);
    // The BLOB stands last, as Oracle keeps a large LOB out of the row.
    db.DbExecuteSQL(QStringLiteral("CREATE TABLE DOCS (") + columns + QStringLiteral(", PHOTO BLOB)"));
    db.DbExecuteSQL(QStringLiteral("INSERT INTO DOCS SELECT ") + values + QStringLiteral(", s.BIG FROM SEED s, ") +
                    numbers);
    db.DbExecuteSQL(QStringLiteral("CREATE TABLE NOTES (") + columns + QStringLiteral(", PHOTO BLOB)"));
    db.DbExecuteSQL(QStringLiteral("INSERT INTO NOTES SELECT ") + values + QStringLiteral(", s.SMALL FROM SEED s, ") +
                    numbers);
    std::printf("generated %d rows with a %d KB BLOB (and %d KB) in %.1f s\n", rows, blobKb, smallKb, seconds(t));

    const Figures plain = searchOf(state, QStringLiteral("PLAIN"));
    const Figures small = searchOf(state, QStringLiteral("NOTES"));
    const Figures big = searchOf(state, QStringLiteral("DOCS"));
    std::printf("listed %d / %d / %d rows\n", plain.listed, small.listed, big.listed);
    std::printf("search without the BLOB column %8.3f s   peak growth %7ld kB\n", plain.seconds, plain.peakGrowthKb);
    std::printf("search with a %5d KB BLOB     %8.3f s   peak growth %7ld kB   ratio %.2f\n", smallKb, small.seconds,
                small.peakGrowthKb, small.seconds / plain.seconds);
    std::printf("search with a %5d KB BLOB     %8.3f s   peak growth %7ld kB   ratio %.2f\n", blobKb, big.seconds,
                big.peakGrowthKb, big.seconds / plain.seconds);
    return prompts.warnings == 0 ? 0 : 1;
}
