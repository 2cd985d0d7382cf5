// The main screen's list on a large schema: the sample database enlarged by a
// generator to 10,000 tables in one schema, listed with the catalogue
// statement of the tables kind, shown in the list view, and searched by the
// find command. Baselines measured in the same run: the same rows put into a
// plain QStandardItemModel, and a plain scan of the names.
//
// Usage: bench_catalogue_list [tables]   (default 10000)

#include "BenchSupport.h"
#include "browser/CatalogueLists.h"
#include "browser/ObjectKinds.h"
#include "browser/ObjectOperations.h"
#include "browser/ui/CatalogueListFill.h"
#include "controls/clsListViewEX.h"
#include "engine/EngineSessionFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>

using namespace veld;
using veld::bench::bestOf;

int main(int argc, char **argv)
{
    // The platform variable must be set before QApplication is constructed, because the
    // application picks its platform plugin then; set later, it would have no effect on this run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A count that does not parse gives 0 from atoi, so no GEN tables are made and only the
    // sample's own tables are listed.
    const int tables = argc > 1 ? std::atoi(argv[1]) : 10000;

    QTemporaryDir folder;
    // The sample script is copied into the temporary folder, and the session factory below is made
    // over that same folder.
    QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), folder.filePath(QStringLiteral("veld_sample.sql")));
    auto factory = engine::makeSessionFactory(folder.path());
    bench::BenchPrompts prompts;
    AppState state;
    // Messages go through the benchmark prompts, so any message raised during the load or fill is
    // printed to stderr and counted there rather than opening a dialog.
    state.services.prompts = &prompts;
    state.connection.LoginUser = QStringLiteral("SCOTT");
    state.db.session = factory->CreateSession(QStringLiteral("embedded"));
    state.db.database = state.db.session->DbOpenDatabase(QStringLiteral("embedded"), QStringLiteral("SCOTT/tiger"), 0);

    QElapsedTimer gen;
    gen.start();
    // Names are padded to five digits, so i = 42 gives GEN_00042, and names sort in the same order
    // as their numbers up to 99,999.
    for (int i = 0; i < tables; ++i)
        state.db.database->DbExecuteSQL(
            QStringLiteral("CREATE TABLE GEN_%1 (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(30))")
                .arg(i, 5, 10, QLatin1Char('0')));
    std::printf("generator: %d tables in %.1f s\n", tables, gen.elapsed() / 1000.0);

    const OwnerSelection owner{QStringLiteral("SCOTT"), false};
    ObjectList list;
    // The list is reassigned on each of the three runs, so it holds the rows of the last run when
    // the view fill and the find use it.
    const double load = bestOf(3, [&] { list = LoadObjectList(state, kTable, owner); });

    QFrame host;
    host.resize(800, 600);
    clsListViewEX view;
    view.TargetPictureBox(&host);
    view.Create();
    view.ViewStyle(1);
    const double show = bestOf(3, [&] { ShowObjectList(view, list); });

    // The model is built and destroyed inside the lambda, so each baseline run also pays for
    // freeing every item it made.
    const double baseline = bestOf(3, [&] {
        QStandardItemModel model;
        model.setColumnCount(4);
        for (const QStringList &row : list.rows) {
            QList<QStandardItem *> items;
            for (const QString &text : row)
                items << new QStandardItem(text);
            model.appendRow(items);
        }
    });

    // Column 0 of each row is taken as the object name; the find and the scan both search this
    // list.
    QStringList names;
    for (const QStringList &row : list.rows)
        names << row[0];
    int found = -1;
    // The search starts at the last row, and no generated name GEN_ plus digits ends in X in
    // either case, so the find meets no match and wraps through every row.
    const double find =
        bestOf(5, [&] { found = FindObjectRow(names, int(names.size()) - 1, QStringLiteral("gen_09999x")); });
    const double scan = bestOf(5, [&] {
        int hits = 0;
        for (const QString &n : names)
            hits += n.contains(QLatin1String("GEN_09999X"), Qt::CaseInsensitive);
        // The scan's hit count is added into found, so its result is used after the loop.
        found += hits;
    });

    std::printf("rows listed: %zu\n", list.rows.size());
    std::printf("catalogue statement and rows : %8.1f ms\n", load);
    std::printf("list view fill               : %8.1f ms  (%.2fx a plain QStandardItemModel fill, %.1f ms)\n", show,
                show / baseline, baseline);
    std::printf("whole list refresh           : %8.1f ms\n", load + show);
    std::printf("find (no match, full wrap)   : %8.3f ms  (%.1fx one case-blind search through the names, %.3f ms)\n",
                find, find / std::max(scan, 1e-6), scan);
    return 0;
}
