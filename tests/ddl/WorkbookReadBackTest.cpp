// Workbooks the program writes, read back by readers independent of it: every
// cell must read as the program's own CSV output of the same data shows it
// (exact numbers, dates, texts), as a cell of the right kind (number cells for
// numbers a double holds, date cells for dates, text cells for texts), on
// sheets of the right names. openpyxl (Python, Debian's python3-openpyxl)
// reads every workbook in every run: without it the test skips, or fails under
// CI. LibreOffice, where installed, reads them too, converting each to CSV.

#include "ddl/BulkOutput.h"
#include "ddl/TableExport.h"
#include "engine/EngineSessionFactory.h"
#include "support/FakeServices.h"
#include "support/QuickPasswords.h"
#include "support/Requirements.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <functional>
#include <iostream>

using namespace veld;
using namespace veld::test;

namespace
{

using Grid = QList<QStringList>;

// The records of a CSV file, without empty cells at the end of a record and
// without empty records at the end of the file.
Grid readCsv(const QString &path, csv::Encoding encoding)
{
    // Exports tables and design documents through the program, as CSV and XLSX, from an embedded
    // engine session. Every workbook is read back by an external openpyxl script and, when soffice
    // is found, converted to CSV by LibreOffice. readBooks parses the script's JSON into Book and
    // Sheet values. expectCells walks both grids to the larger size and compares each cell's kind,
    // chosen by a KindOf lambda, and its value against the program's own CSV, which readCsv trims
    // of trailing empty cells and rows. SetUp must run the reader first, and connect must be
    // called before exec or any export.
    Grid grid;
    QFile file(path);
    // An unreadable file adds a failure and returns the empty grid, so the test goes on to its
    // other checks.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return grid;
    }
    csv::Reader reader(file, u',', encoding);
    csv::Record record;
    while (reader.next(record)) {
        QStringList cells = record.fields;
        // Trailing empty cells are dropped so two CSVs compare equal however many empty cells end
        // a row.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        grid << cells;
    }
    // Any reader error fails the check and names the file.
    EXPECT_TRUE(reader.error().isEmpty()) << path.toStdString() << ": " << reader.error().toStdString();
    while (!grid.isEmpty() && grid.last().isEmpty())
        grid.removeLast();
    return grid;
}

std::string show(const Grid &grid)
{
    // Cells joined by '|' and rows by newlines, for readable failure output.
    QStringList lines;
    for (const QStringList &row : grid)
        lines << row.join(u'|');
    return lines.join(u'\n').toStdString();
}

// A cell as openpyxl reads it: kind 0 when empty, else 'n', 's', 'd' or 'b'
// (see read_workbook.py).
struct SheetCell {
    // 0 marks an empty cell; expectCells also uses this default for a cell missing from the sheet.
    char kind = 0;
    QString text;
};
using Sheet = QList<QList<SheetCell>>;
struct Book {
    QStringList sheetNames;
    QList<Sheet> sheets;
};

// The kind of cell the workbook must hold for a non-empty cell of the CSV output.
using KindOf = std::function<char(int row, int column, const QString &csvText)>;

// Significant digits of a decimal text ("-0.00120" has 2).
int significantDigits(const QString &decimal)
{
    // Keeps only the digits, drops leading and then trailing zeros, and counts the rest:
    // "-0.00120" gives 000120, then 120, then 12, so 2. An integer's trailing zeros go too, so
    // 1000 counts as 1.
    QString digits;
    for (QChar c : decimal)
        if (c.isDigit())
            digits += c;
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    while (digits.endsWith(u'0'))
        digits.chop(1);
    return int(digits.size());
}

// Every cell of `seen` against the CSV output: its kind, and its value (a
// number cell as the same double, any other as the same text).
void expectCells(const Sheet &seen, const Grid &csv, const KindOf &kindOf, const std::string &where)
{
    // Row counts must match, but the loop still runs to the larger size, so every extra or missing
    // cell is reported with its position.
    EXPECT_EQ(seen.size(), csv.size()) << where << ": rows";
    for (int r = 0; r < std::max(seen.size(), csv.size()); ++r) {
        const qsizetype columns = std::max(r < seen.size() ? seen[r].size() : 0, r < csv.size() ? csv[r].size() : 0);
        for (int c = 0; c < columns; ++c) {
            const QString text = r < csv.size() && c < csv[r].size() ? csv[r][c] : QString();
            const SheetCell cell = r < seen.size() && c < seen[r].size() ? seen[r][c] : SheetCell();
            // An empty CSV cell must be empty in the sheet; kindOf is asked only about non-empty
            // cells.
            const char kind = text.isEmpty() ? 0 : kindOf(r, c, text);
            const std::string at =
                where + " row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": expected " +
                (kind ? std::string(1, kind) : "empty") + " \"" + text.toStdString() + "\", seen " +
                (cell.kind ? std::string(1, cell.kind) : "empty") + " \"" + cell.text.toStdString() + "\"";
            EXPECT_EQ(cell.kind, kind) << at;
            // A kind mismatch is reported once, and the value is not compared.
            if (cell.kind != kind)
                continue;
            // Number cells compare as doubles, so two texts that parse to the same double match,
            // e.g. 0.1 and 0.10000000000000001.
            if (kind == 'n')
                EXPECT_EQ(cell.text.toDouble(), text.toDouble()) << at;
            else
                EXPECT_EQ(cell.text, text) << at;
        }
    }
}

class WorkbookReadBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        // runReader with no books only checks that python runs and the reader imports.
        VELD_REQUIRE(runReader({}, &why), why.toStdString());
        VELD_REQUIRE(QFile::exists(QStringLiteral(VELD_ENGINE_SAMPLE)),
                     "the sample database script is missing: " VELD_ENGINE_SAMPLE);
        // soffice is optional: without it, only the openpyxl checks run.
        m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (m_soffice.isEmpty())
            std::cout << "LibreOffice (soffice) is not installed: openpyxl alone reads the workbooks back\n";
        // The sample script is copied into the folder that the session factory is given next.
        QFile::copy(QStringLiteral(VELD_ENGINE_SAMPLE), app.folder.file(QStringLiteral("veld_sample.sql")));
        factory = engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
        // NoMessages suppresses the exports' completion messages.
        app.state.options.NoMessages = true;
        QDir().mkpath(out());
    }
    void TearDown() override
    {
        // Sessions are released before the prompt check, so none outlives the test.
        app.state.db.releaseAll();
        const QStringList problems = app.prompts.problems();
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
    void connect(const QString &userSlashPassword)
    {
        // Any earlier session is released first, so a second connect switches user.
        app.state.db.releaseAll();
        app.state.db.session = factory->CreateSession(QStringLiteral("embedded"));
        // The user and password go in one text, e.g. "scott/tiger".
        app.state.db.database = app.state.db.session->DbOpenDatabase(QStringLiteral("embedded"), userSlashPassword, 0);
    }
    void exec(const QString &sql) { app.state.db.database->DbExecuteSQL(sql); }
    QString out() const { return app.folder.path() + QStringLiteral("/out/"); }
    QString converted() const { return app.folder.path() + QStringLiteral("/converted/"); }

    // Runs read_workbook.py over the books; false (and why) when it cannot run
    // or its reader cannot be imported.
    bool runReader(const QStringList &books, QString *why, QByteArray *json = nullptr)
    {
        const QString python = QStringLiteral("/usr/bin/python3");
        if (!QFile::exists(python)) {
            *why = QStringLiteral("no /usr/bin/python3: the workbooks are read back by Debian's python3-openpyxl");
            return false;
        }
        QProcess p;
        p.start(python, QStringList{QStringLiteral(VELD_WORKBOOK_READER)} + books);
        // The reader gets 300000 ms, five minutes, before it counts as failed.
        if (!p.waitForFinished(300000)) {
            *why = QStringLiteral("read_workbook.py did not finish");
            return false;
        }
        const QString errors = QString::fromUtf8(p.readAllStandardError());
        // A crash or a non-zero exit, such as a failed import, is returned with stderr as the
        // reason.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *why = QStringLiteral("read_workbook.py (exit %1): %2").arg(p.exitCode()).arg(errors);
            return false;
        }
        if (json)
            *json = p.readAllStandardOutput();
        return true;
    }

    // The books as openpyxl reads them, by path; fails the test when they cannot be read.
    QHash<QString, Book> readBooks(const QStringList &paths)
    {
        QHash<QString, Book> books;
        QString why;
        QByteArray json;
        if (!runReader(paths, &why, &json)) {
            ADD_FAILURE() << why.toStdString();
            return books;
        }
        // Each book in the JSON array is keyed by its path; sheets keep the reader's order, so
        // index 0 is the first sheet.
        for (const QJsonValue b : QJsonDocument::fromJson(json).array()) {
            Book &book = books[b[QStringLiteral("path")].toString()];
            for (const QJsonValue s : b[QStringLiteral("sheets")].toArray()) {
                book.sheetNames << s[QStringLiteral("name")].toString();
                Sheet sheet;
                for (const QJsonValue row : s[QStringLiteral("rows")].toArray()) {
                    QList<SheetCell> cells;
                    for (const QJsonValue c : row.toArray())
                        cells << (c.isNull() ? SheetCell()
                                             : SheetCell{char(c[0].toString().at(0).toLatin1()), c[1].toString()});
                    sheet << cells;
                }
                book.sheets << sheet;
            }
        }
        // A count mismatch prints the whole JSON, so it shows which books are missing.
        EXPECT_EQ(books.size(), paths.size()) << json.constData();
        return books;
    }

    // Converts each workbook to CSV, one file per sheet ("<name>-<sheet>.csv"
    // in converted()), as UTF-8 and with the cells as the sheet shows them.
    void convert(const QStringList &books)
    {
        QProcess p;
        // Merged channels, so the log shown on failure holds both output streams.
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
        // ASSERT in a void helper only returns from convert; the test then goes on to compare
        // whatever was converted.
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
    // DataClass per column, kept by table, because the next table's load replaces the current
    // definition.
    QHash<QString, QList<qint16>> classes; // the columns' DataClass by table
    for (const ObjectId &table : {ObjectId{"SCOTT", "EMP"}, ObjectId{"SCOTT", "EDGE"}}) {
        // The load keeps IsTable as it finds it, so it is set here before each table.
        CurrentTableDefinition(app.state).IsTable = true;
        LoadTableDefinition(app.state, table);
        ExportRequest r;
        r.table = table;
        r.format = ExportFormat::Csv;
        r.path = out() + table.name + QStringLiteral(".csv");
        // Each table is exported twice from the same definition: CSV for the expected values, XLSX
        // to be read back.
        ASSERT_EQ(ExportTableData(app.state, r).end, ExportEnd::Written);
        r.format = ExportFormat::Xlsx;
        r.path = out() + table.name + QStringLiteral("-book.xlsx");
        ASSERT_EQ(ExportTableData(app.state, r).end, ExportEnd::Written);
        books << r.path;
        classes[table.name].clear();
        for (const ColumnDefinition &c : CurrentTableDefinition(app.state).Columns)
            classes[table.name] << c.DataClass;
    }
    const QHash<QString, Book> read = readBooks(books);
    for (const QString &name : {QStringLiteral("EMP"), QStringLiteral("EDGE")}) {
        const Grid expected = readCsv(out() + name + QStringLiteral(".csv"), csv::Encoding::Cp932);
        // More than the heading row, so there is data to compare.
        ASSERT_GT(expected.size(), 1);
        const Book book = read.value(out() + name + QStringLiteral("-book.xlsx"));
        // Each book holds exactly one sheet, named owner.table.
        ASSERT_EQ(book.sheetNames, QStringList{QStringLiteral("SCOTT.") + name});
        const QList<qint16> columnClass = classes.value(name);
        // What a sheet holds as such: numbers of up to 15 significant
        // digits, dates from 1900-03-01 on.
        const KindOf kindOf = [&](int row, int column, const QString &text) {
            // The heading row, and any column past the definition's columns, must be text.
            if (row == 0 || column >= columnClass.size())
                return 's';
            switch (columnClass[column]) {
            // A numeric cell must be a number only up to 15 significant digits: 123456789012345
            // has 15 and is a number, while 1234567890123456 has 16 and must be text.
            case kClassNumeric: return significantDigits(text) <= 15 ? 'n' : 's';
            case kClassDate:
                // Dates are parsed from the CSV's yyyy/MM/dd HH:mm:ss form. They must be date
                // cells only from the QDate given here on; earlier ones must be text.
                return QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd HH:mm:ss")).date() >= QDate(1900, 3, 1)
                           ? 'd'
                           : 's';
            default: return 's';
            }
        };
        expectCells(book.sheets.value(0), expected, kindOf, name.toStdString());
    }
    if (m_soffice.isEmpty())
        return;
    convert(books);
    for (const QString &name : {QStringLiteral("EMP"), QStringLiteral("EDGE")}) {
        const Grid expected = readCsv(out() + name + QStringLiteral(".csv"), csv::Encoding::Cp932);
        // LibreOffice names each file <book>-<sheet>.csv, so the EMP book gives
        // EMP-book-SCOTT.EMP.csv.
        const Grid seen = readCsv(converted() + name + QStringLiteral("-book-SCOTT.") + name + QStringLiteral(".csv"),
                                  csv::Encoding::Utf8);
        // The converted grid must equal the program's CSV text cell for cell.
        EXPECT_EQ(seen, expected) << "seen:\n" << show(seen) << "\nexpected:\n" << show(expected);
    }
}

TEST_F(WorkbookReadBack, DesignDocumentsShowTheirCsvText)
{
    connect(QStringLiteral("shop/shop"));
    QStringList tables;
    {
        // Table names come from the shop user's own tables, in name order. The braces end the
        // dynaset's scope before the exports run.
        auto rs = app.state.db.database->DbCreateDynaset(
            QStringLiteral("SELECT TABLE_NAME FROM USER_TABLES ORDER BY TABLE_NAME"), 0);
        for (; !rs->Eof(); rs->MoveNext())
            tables << rs->Fields().Item(0).value().toText();
    }
    // At least three tables, so the combined book has several sheets to compare by position.
    ASSERT_GE(tables.size(), 3);
    auto request = [&](int outputKind, bool separate) {
        BulkRequest r;
        r.outputKind = outputKind;
        r.separateFiles = separate;
        // Separate output goes to the folder, one file per table; combined output goes to "all"
        // plus the kind's extension.
        r.path = separate ? out() : out() + QStringLiteral("all") + BulkExtension(outputKind);
        for (const QString &t : tables)
            r.items.push_back({{QStringLiteral("SHOP"), t}, {}, {}});
        return r;
    };
    // The design CSV per table gives the expected text; XLSX is written both per table and as one
    // combined book.
    for (auto [kind, separate] :
         {std::pair{kBulkDesignCsv, true}, std::pair{kBulkDesignXlsx, true}, std::pair{kBulkDesignXlsx, false}}) {
        BulkRequest r = request(kind, separate);
        ASSERT_TRUE(ValidateBulkOutput(app.state, r));
        ASSERT_EQ(RunBulkOutput(app.state, r).end, BulkEnd::Completed);
    }
    // books[0] is the combined book, and books[i + 1] is the own book of table i.
    QStringList books{out() + QStringLiteral("all.xlsx")};
    QStringList sheets;
    for (const QString &t : tables) {
        books << out() + QStringLiteral("SHOP.") + t + QStringLiteral(".xlsx");
        sheets << QStringLiteral("SHOP.") + t;
    }
    // Position, size and scale are numbers; the rest, headings included, texts.
    const KindOf kindOf = [](int row, int column, const QString &) {
        // Columns 0, 3 and 4 of each data row must be number cells.
        return row > 0 && (column == 0 || column == 3 || column == 4) ? 'n' : 's';
    };
    const QHash<QString, Book> read = readBooks(books);
    // The combined book holds one sheet per table, in table order.
    EXPECT_EQ(read.value(books[0]).sheetNames, sheets);
    for (int i = 0; i < tables.size(); ++i) {
        const Grid expected = readCsv(out() + sheets[i] + QStringLiteral(".csv"), csv::Encoding::Cp932);
        ASSERT_FALSE(expected.isEmpty()) << sheets[i].toStdString();
        const Book &own = read.value(books[i + 1]);
        EXPECT_EQ(own.sheetNames, QStringList{sheets[i]});
        expectCells(own.sheets.value(0), expected, kindOf, sheets[i].toStdString());
        // Each table's sheet in the combined book must match the table's CSV just as its own book
        // does.
        expectCells(read.value(books[0]).sheets.value(i), expected, kindOf, "all.xlsx " + sheets[i].toStdString());
    }
    if (m_soffice.isEmpty())
        return;
    convert(books);
    for (const QString &t : tables) {
        const QString sheet = QStringLiteral("SHOP.") + t;
        const Grid expected = readCsv(out() + sheet + QStringLiteral(".csv"), csv::Encoding::Cp932);
        ASSERT_FALSE(expected.isEmpty()) << sheet.toStdString();
        for (const QString &book : {QStringLiteral("all"), sheet}) {
            // The combined book and the table's own book are both converted, and each sheet lands
            // in <book>-<sheet>.csv.
            const Grid seen = readCsv(converted() + book + u'-' + sheet + QStringLiteral(".csv"), csv::Encoding::Utf8);
            EXPECT_EQ(seen, expected) << book.toStdString() << " sheet " << sheet.toStdString() << "\nseen:\n"
                                      << show(seen) << "\nexpected:\n"
                                      << show(expected);
        }
    }
}

} // namespace
