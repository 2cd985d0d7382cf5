// Measures a data browser search over a large table: from pressing search to
// the rows listed (count query, question, row query, list filled), against the
// same SELECT fetched into a plain model of texts, and prints the ratio.
//
// Usage: bench_databrowser [scale]   (scale 1 = 1,000,000 rows, of which the
// condition matches 9,999; 0.1 = a tenth of the table, 999 matching)

#include "BenchSupport.h"
#include "controls/clsListViewEX.h"
#include "data/BrowserStatements.h"
#include "data/ui/frmMasterA.h"
#include "ddl/TableDefinition.h"
#include "engine/EngineSessionFactory.h"
#include "startup/AppState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace veld;

namespace
{

// Converts the timer's elapsed nanoseconds to seconds, keeping sub-millisecond resolution for the
// short count query.
double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is chosen before QApplication is built, so the form can be created
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A scale that does not parse as a number gives 0.0, hence a table with no rows.
    const double scale = argc > 1 ? QString::fromLatin1(argv[1]).toDouble() : 1.0;
    // Scale 0.1 gives 100,000 rows; the self-join below yields at most 1,000,000 IDs, so a scale
    // above 1 still produces no more than that.
    const int rows = int(1000000 * scale);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    engine::createDatabase(path, QStringLiteral("BENCH"), QStringLiteral("bench"));
    auto factory = engine::makeSessionFactory(dir.path());

    // Every question answered Yes; each message's first line goes with the figures.
    bench::BenchPrompts prompts(
        [](PromptIcon, const QString &text) {
            // Only the text before the first carriage return is printed, so a long question shows
            // as one line among the figures.
            std::printf("  prompt: %s\n", text.section(u'\r', 0, 0).toUtf8().constData());
        },
        PromptAnswer::Yes);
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

    // The table: ID 0 .. rows - 1 as the primary key, K = MOD(ID, 100).
    QElapsedTimer t;
    t.start();
    const int side = 1000;
    db.DbExecuteSQL(QStringLiteral("CREATE TABLE SMALL (ID NUMBER(6))"));
    // The 1,000 single-row inserts are wrapped in one transaction rather than committed one by
    // one.
    db.BeginTrans();
    for (int i = 0; i < side; ++i)
        db.DbExecuteSQL(QStringLiteral("INSERT INTO SMALL VALUES (%1)").arg(i));
    db.CommitTrans();
    db.DbExecuteSQL(QStringLiteral("CREATE TABLE BIG (ID NUMBER(10) PRIMARY KEY, K NUMBER(3), NAME VARCHAR2(30), "
                                   "AMOUNT NUMBER(12,2), CREATED DATE)"));
    // The cross join gives ID = a * 1000 + b, for example a = 3, b = 7 gives 3007 with K = 7; the
    // WHERE keeps IDs below `rows`, and NAME, AMOUNT and CREATED repeat every 1,000 rows because
    // they come from b alone.
    db.DbExecuteSQL(QStringLiteral("INSERT INTO BIG SELECT a.ID * %1 + b.ID, MOD(a.ID * %1 + b.ID, 100), "
                                   "'name ' || b.ID, b.ID * 1.25, DATE '2020-01-01' + b.ID FROM SMALL a, SMALL b "
                                   "WHERE a.ID * %1 + b.ID < %2")
                        .arg(side)
                        .arg(rows));
    std::printf("generated %d rows in %.1f s\n", rows, seconds(t));

    // Every 100th row but the first: 9,999 of 1,000,000.
    const QString condition = QStringLiteral("K = 7 AND ID > 7");
    frmMasterA browser(state);
    // If the form cannot load the BIG table, the benchmark stops with exit status 1 before any
    // timing.
    if (!browser.S_LoadForm({QStringLiteral("BENCH"), QStringLiteral("BIG")}, true))
        return 1;
    // The browser's own condition box gets the same text, so its search runs the condition the
    // statements below are built from.
    browser.findChild<QPlainTextEdit *>(QStringLiteral("txtSQL"))->setPlainText(condition);
    const TableDefinition &def = CurrentTableDefinition(state);
    // The statements are built from the same table definition and condition, so the plain fetch
    // and the count run the SELECTs the browser's search runs.
    const SearchStatements statements =
        BuildSearchStatements({QStringLiteral("BENCH"), QStringLiteral("BIG")}, def, false, condition, true);
    const QString rowQuery = statements.rowQuery;
    const QString countQuery = statements.countQuery;
    double bestBrowser = 1e100;
    double bestPlain = 1e100;
    double bestCount = 1e100;
    int listed = 0;
    std::size_t fetched = 0;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        browser.search();
        // Events queued by the search are processed inside the timing, so filling and showing the
        // list counts toward the browser's time.
        QApplication::processEvents();
        bestBrowser = std::min(bestBrowser, seconds(t));
        listed = browser.listView().ListItemsCount();

        t.restart();
        std::vector<QStringList> model;
        // The plain baseline reads every column of every row and turns each value into text, which
        // is what the list view ends up holding.
        auto d = db.DbCreateDynaset(rowQuery, 0);
        const int columns = d->Fields().Count();
        for (; !d->Eof(); d->MoveNext()) {
            QStringList cells;
            cells.reserve(columns);
            for (int c = 0; c < columns; ++c)
                cells << d->Fields().Item(c).value().toText();
            model.push_back(std::move(cells));
        }
        // The dynaset is released before the clock is read, so closing the statement is counted on
        // the plain side too.
        d.reset();
        bestPlain = std::min(bestPlain, seconds(t));
        fetched = model.size();

        t.restart();
        auto c = db.DbCreateDynaset(countQuery, 0);
        (void)c->Fields().Item(0).value();
        c.reset();
        bestCount = std::min(bestCount, seconds(t));
    }
    std::printf("listed %d rows (plain model %zu)\n", listed, fetched);
    std::printf("search to listed %8.3f s   same SELECT into a plain model %8.3f s   ratio %.2f\n", bestBrowser,
                bestPlain, bestPlain > 0 ? bestBrowser / bestPlain : 0.0);
    std::printf("of which the count query that asks first %8.3f s\n", bestCount);
    return 0;
}
