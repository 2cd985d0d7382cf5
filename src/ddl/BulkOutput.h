#pragma once
// Writing many objects of one kind at once: design documents of tables and
// views (CSV, TXT or a workbook) or CREATE scripts of any kind, into one file
// or into one file per object in a folder.

#include "ddl/OutputFile.h"
#include "startup/ObjectNames.h"

#include <functional>
#include <vector>

namespace veld
{

// The object kinds of the screen, in its order (テーブル ... シノニム).
QStringList BulkObjectKindTexts();
// The main screen's kind position of a bulk object kind (constraints are not offered).
int BulkKindPosition(int objectKind);

enum BulkOutputKind : int { kBulkDesignCsv = 0, kBulkDesignTsv, kBulkDesignXlsx, kBulkAllDataQuick, kBulkCreateSql };
QStringList BulkOutputKindTexts();
QString BulkExtension(int outputKind); // ".csv", ".txt", ".xlsx", ".xlsx", ".sql"
QString BulkFilterText(int outputKind);

struct BulkItem {
    ObjectId object;
    QStringList row; // the list row's texts (an index's uniqueness and type)
    ObjectId table;  // an index's table
};

struct BulkRequest {
    int objectKind = 0;
    int outputKind = kBulkDesignCsv;
    bool noSchema = false;
    bool separateFiles = true;
    QString path; // a folder with separateFiles, else a file
    Encoding encoding = Encoding::Cp932;
    std::vector<BulkItem> items; // the selected items, in list order
};

// The object's name as files and sheets carry it: without the owner when `noSchema`.
QString BulkDisplayName(const ObjectId &object, bool noSchema);
// The file of one object in the folder: its display name made safe as one
// path element, plus the extension; never outside the folder.
QString BulkFilePath(const QString &folder, const QString &displayName, int outputKind);

// Checks before a run, in the screen's order, showing the first refusal. With
// separate files the folder gets its trailing separator, and two objects whose
// files would be the same (without regard to case) are refused. `focusPath`
// is set when the path box should take the focus.
bool ValidateBulkOutput(AppState &state, BulkRequest &request, bool *focusPath = nullptr);

struct BulkHooks {
    std::function<bool()> keepGoing;   // before each item: lets events run, false to stop
    std::function<void(int)> progress; // 0 to 100 after each item
    // Once the files are written (or the run stopped), before the closing
    // message: the screen puts its run controls back first.
    std::function<void()> finished;
};

enum class BulkEnd { Completed, Stopped, Failed };
struct BulkOutcome {
    BulkEnd end = BulkEnd::Failed;
    int processed = 0;
};

// Runs a validated request and shows its closing message. A failed write or
// workbook ends the run with that failure's message alone.
BulkOutcome RunBulkOutput(AppState &state, const BulkRequest &request, const BulkHooks &hooks = {});

} // namespace veld
