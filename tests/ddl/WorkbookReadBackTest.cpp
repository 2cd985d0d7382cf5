// Workbooks opened by a spreadsheet program: LibreOffice converts each one
// back to CSV, and every cell must read as the program's own CSV output of
// the same data shows it (exact numbers, dates, texts). Skips when LibreOffice
// (soffice) is not installed.

#include "ddl/BulkOutput.h"
#include "ddl/TableExport.h"
#include "engine/EngineSessionFactory.h"
#include "support/FakeServices.h"
#include "support/QuickPasswords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace veld;
using namespace veld::test;

namespace
{

using Grid = QList<QStringList>;

// The records of a CSV file, without empty cells at the end of a record and
// without empty records at the end of the file.
Grid readCsv(const QString &path, csv::Encoding encoding)
{
    Grid grid;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return grid;
    }
    csv::Reader reader(file, u',', encoding);
    csv::Record record;
    while (reader.next(record)) {
        QStringList cells = record.fields;
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        grid << cells;
    }
    EXPECT_TRUE(reader.error().isEmpty()) << path.toStdString() << ": " << reader.error().toStdString();
    while (!grid.isEmpty() && grid.last().isEmpty())
        grid.removeLast();
    return grid;
}

std::string show(const Grid &grid)
{
    QStringList lines;
    for (const QStringList &row : grid)
        lines << row.join(u'|');
    return lines.join(u'\n').toStdString();
}

class WorkbookReadBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (m_soffice.isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed: the workbooks are not read back by a spreadsheet "
                            "program";
        if (!QFile::exists(QStringLiteral(VELD_ENGINE_SAMPLE)))
            GTEST_SKIP() << "the sample database script is missing";
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
        app.state.options.NoMessages = true;
        QDir().mkpath(out());
    }
    void TearDown() override
    {
        app.state.db.releaseAll();
        const QStringList problems = app.prompts.problems();
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
    void connect(const QString &userSlashPassword)
    {
        app.state.db.releaseAll();
        app.state.db.session = factory->CreateSession(QStringLiteral("embedded"));
        app.state.db.database = app.state.db.session->DbOpenDatabase(QStringLiteral("embedded"), userSlashPassword, 0);
    }
    void exec(const QString &sql) { app.state.db.database->DbExecuteSQL(sql); }
    QString out() const { return app.folder.path() + QStringLiteral("/out/"); }
    QString converted() const { return app.folder.path() + QStringLiteral("/converted/"); }

    // Converts each workbook to CSV, one file per sheet ("<name>-<sheet>.csv"
    // in converted()), as UTF-8 and with the cells as the sheet shows them.
    void convert(const QStringList &books)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{QStringLiteral("-env:UserInstallation=") +
                             QUrl::fromLocalFile(app.folder.path() + QStringLiteral("/lo-profile")).toString(),
                         QStringLiteral("--headless"),
                         QStringLiteral("--norestore"),
                         QStringLiteral("--convert-to"),
                         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
                         QStringLiteral("--outdir"),
                         converted()};
        args << books;
        p.start(m_soffice, args);
        ASSERT_TRUE(p.waitForFinished(300000)) << "soffice did not finish";
        const QByteArray log = p.readAll();
        ASSERT_EQ(p.exitCode(), 0) << log.constData();
    }

    TestApp app;
    std::unique_ptr<SessionFactory> factory;
    QString m_soffice;
};

TEST_F(WorkbookReadBack, TableDataShowsTheEnginesValues)
{
    connect(QStringLiteral("scott/tiger"));
    // EMP as the sample has it, and values at the edges of what a sheet holds.
    exec(QStringLiteral("CREATE TABLE EDGE (ID NUMBER(3) PRIMARY KEY, N NUMBER, T VARCHAR2(40), D DATE)"));
    exec(QStringLiteral("INSERT INTO EDGE VALUES (1, 123456789012345, '007', "
                        "TO_DATE('2001-02-03 04:05:06', 'YYYY-MM-DD HH24:MI:SS'))"));
    exec(QStringLiteral("INSERT INTO EDGE VALUES (2, 1234567890123456, '1E5', TO_DATE('1900-03-01', 'YYYY-MM-DD'))"));
    exec(QStringLiteral("INSERT INTO EDGE VALUES (3, 12345678901234567890.5, 'a,\"b\"', "
                        "TO_DATE('9999-12-31 23:59:59', 'YYYY-MM-DD HH24:MI:SS'))"));
    exec(QStringLiteral("INSERT INTO EDGE VALUES (4, -0.000123, '日本語のテキスト', "
                        "TO_DATE('1899-12-31', 'YYYY-MM-DD'))"));
    exec(QStringLiteral("INSERT INTO EDGE VALUES (5, 0.1, '=1+1', NULL)"));
    exec(QStringLiteral("INSERT INTO EDGE VALUES (6, 99999999999999.9, NULL, TO_DATE('1900-02-28', 'YYYY-MM-DD'))"));

    QStringList books;
    for (const ObjectId &table : {ObjectId{"SCOTT", "EMP"}, ObjectId{"SCOTT", "EDGE"}}) {
        CurrentTableDefinition(app.state).IsTable = true;
        LoadTableDefinition(app.state, table);
        ExportRequest r;
        r.table = table;
        r.format = ExportFormat::Csv;
        r.path = out() + table.name + QStringLiteral(".csv");
        ASSERT_EQ(ExportTableData(app.state, r).end, ExportEnd::Written);
        r.format = ExportFormat::Xlsx;
        r.path = out() + table.name + QStringLiteral("-book.xlsx");
        ASSERT_EQ(ExportTableData(app.state, r).end, ExportEnd::Written);
        books << r.path;
    }
    convert(books);
    for (const QString &name : {QStringLiteral("EMP"), QStringLiteral("EDGE")}) {
        const Grid expected = readCsv(out() + name + QStringLiteral(".csv"), csv::Encoding::Cp932);
        const Grid seen = readCsv(converted() + name + QStringLiteral("-book-SCOTT.") + name + QStringLiteral(".csv"),
                                  csv::Encoding::Utf8);
        EXPECT_EQ(seen, expected) << "seen:\n" << show(seen) << "\nexpected:\n" << show(expected);
    }
}

TEST_F(WorkbookReadBack, DesignDocumentsShowTheirCsvText)
{
    connect(QStringLiteral("shop/shop"));
    QStringList tables;
    {
        auto rs = app.state.db.database->DbCreateDynaset(
            QStringLiteral("SELECT TABLE_NAME FROM USER_TABLES ORDER BY TABLE_NAME"), 0);
        for (; !rs->Eof(); rs->MoveNext())
            tables << rs->Fields().Item(0).value().toText();
    }
    ASSERT_GE(tables.size(), 3);
    auto request = [&](int outputKind, bool separate) {
        BulkRequest r;
        r.outputKind = outputKind;
        r.separateFiles = separate;
        r.path = separate ? out() : out() + QStringLiteral("all") + BulkExtension(outputKind);
        for (const QString &t : tables)
            r.items.push_back({{QStringLiteral("SHOP"), t}, {}, {}});
        return r;
    };
    for (auto [kind, separate] :
         {std::pair{kBulkDesignCsv, true}, std::pair{kBulkDesignXlsx, true}, std::pair{kBulkDesignXlsx, false}}) {
        BulkRequest r = request(kind, separate);
        ASSERT_TRUE(ValidateBulkOutput(app.state, r));
        ASSERT_EQ(RunBulkOutput(app.state, r).end, BulkEnd::Completed);
    }
    QStringList books{out() + QStringLiteral("all.xlsx")};
    for (const QString &t : tables)
        books << out() + QStringLiteral("SHOP.") + t + QStringLiteral(".xlsx");
    convert(books);
    for (const QString &t : tables) {
        const QString sheet = QStringLiteral("SHOP.") + t;
        const Grid expected = readCsv(out() + sheet + QStringLiteral(".csv"), csv::Encoding::Cp932);
        ASSERT_FALSE(expected.isEmpty()) << sheet.toStdString();
        for (const QString &book : {QStringLiteral("all"), sheet}) {
            const Grid seen = readCsv(converted() + book + u'-' + sheet + QStringLiteral(".csv"), csv::Encoding::Utf8);
            EXPECT_EQ(seen, expected) << book.toStdString() << " sheet " << sheet.toStdString() << "\nseen:\n"
                                      << show(seen) << "\nexpected:\n"
                                      << show(expected);
        }
    }
}

} // namespace
