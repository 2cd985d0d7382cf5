/*
 * Turns a checked bulk request into files. Each selected item becomes either a design document,
 * built from the state's current table definition after loading it, or a CREATE script. The result
 * goes to its own file in a folder, to a sheet of one shared workbook, or is appended to one text
 * that is written once after the loop. ValidateBulkOutput is meant to run first: it trims the
 * folder, adds its trailing separator and refuses names that would land on the same file.
 * RunBulkOutput reports progress, stopping and the end through the hooks and the prompts service.
 */
#include "ddl/BulkOutput.h"

#include "browser/ObjectKinds.h"
#include "ddl/DesignDocument.h"
#include "ddl/ObjectScript.h"
#include "ddl/TableDefinition.h"
#include "ddl/XlsxWorkbook.h"
#include "util/Paths.h"
#include "util/Prompts.h"
#include "util/TextFile.h"

#include <QSet>

namespace veld
{
namespace
{

// Every generated text uses CR LF line breaks, whatever the platform.
const QString kCrLf = QStringLiteral("\r\n");

// These are the three design-document kinds. The quick all-data kind and CREATE SQL are not among
// them.
bool isDesign(int outputKind)
{
    return outputKind == kBulkDesignCsv || outputKind == kBulkDesignTsv || outputKind == kBulkDesignXlsx;
}

// Design builders read CurrentTableDefinition(state), so this must run before each item's
// document. Kind 0, the first entry of BulkObjectKindTexts, counts as a table and every other kind
// as not a table.
void loadDefinition(AppState &state, int objectKind, const ObjectId &object)
{
    CurrentTableDefinition(state).IsTable = objectKind == 0;
    LoadTableDefinition(state, object);
}

// The trailing "\r\n/" (three characters) is cut from an index script so that callers add the
// slash with their own spacing. For example, "CREATE INDEX ...\r\n/" becomes "CREATE INDEX ...",
// and singleFileText then appends "\r\n/\r\n\r\n".
QString scriptOf(AppState &state, const BulkRequest &request, const BulkItem &item)
{
    const int position = BulkKindPosition(request.objectKind);
    QString text = BuildObjectCreateScript(state, position, item.object, item.row, item.table).text;
    if (position == kIndex && text.endsWith(QLatin1String("\r\n/")))
        text.chop(3);
    return text;
}

// The text one item adds to the single file.
QString singleFileText(AppState &state, const BulkRequest &request, const BulkItem &item, const QString &display)
{
    const int position = BulkKindPosition(request.objectKind);
    // In one shared file each design document is headed by its display-name line and followed by
    // an extra CR LF, which keeps items apart. The separator is a comma for CSV and a tab
    // otherwise.
    if (isDesign(request.outputKind)) {
        loadDefinition(state, request.objectKind, item.object);
        const QString sep = request.outputKind == kBulkDesignCsv ? QStringLiteral(",") : QStringLiteral("\t");
        return display + kCrLf + BuildDesignDocumentText(CurrentTableDefinition(state), true, sep) + kCrLf;
    }
    const QString script = scriptOf(state, request, item);
    // Tables, views and other kinds end with a blank line, and indexes put the slash on its own
    // line before that blank line. Sequences and synonyms only close their line.
    switch (position) {
    case kTable:
    case kView: return script + kCrLf + kCrLf;
    case kIndex: return script + kCrLf + u'/' + kCrLf + kCrLf;
    case kSequence:
    case kSynonym: return script + kCrLf;
    default: return script + kCrLf + kCrLf;
    }
}

// The text of one object's own file.
QString ownFileText(AppState &state, const BulkRequest &request, const BulkItem &item)
{
    const int position = BulkKindPosition(request.objectKind);
    // A CSV document ends without a line break, while a tab-separated one gets a final CR LF.
    if (request.outputKind == kBulkDesignCsv || request.outputKind == kBulkDesignTsv) {
        loadDefinition(state, request.objectKind, item.object);
        const bool csv = request.outputKind == kBulkDesignCsv;
        return BuildDesignDocumentText(CurrentTableDefinition(state), true,
                                       csv ? QStringLiteral(",") : QStringLiteral("\t")) +
               (csv ? QString() : kCrLf);
    }
    const QString script = scriptOf(state, request, item);
    // Procedures, functions and triggers are written exactly as built, with no line break added.
    switch (position) {
    case kTable:
    case kView: return script + kCrLf;
    case kIndex: return script + kCrLf + u'/' + kCrLf;
    case kProcedure:
    case kFunction:
    case kTrigger: return script;
    default: return script + kCrLf;
    }
}

} // namespace

QStringList BulkObjectKindTexts()
{
    // The order is the objectKind value: 0 is the table, and the index comes third.
    return {QStringLiteral("テーブル"),         QStringLiteral("ビュー"),         QStringLiteral("インデックス"),
            QStringLiteral("プロシージャ"),     QStringLiteral("ファンクション"), QStringLiteral("パッケージ"),
            QStringLiteral("パッケージボディ"), QStringLiteral("トリガー"),       QStringLiteral("シーケンス"),
            QStringLiteral("シノニム")};
}

int BulkKindPosition(int objectKind)
{
    // Kinds up to kIndex keep their number, and later kinds move up by one, because the main
    // screen has one more kind after the index. Bulk kind kIndex + 1 therefore maps to position
    // kIndex + 2.
    return objectKind < kIndex + 1 ? objectKind : objectKind + 1;
}

QStringList BulkOutputKindTexts()
{
    return {QStringLiteral("テーブル設計書(カンマ区切りCSV)"), QStringLiteral("テーブル設計書(タブ区切りTXT)"),
            QStringLiteral("テーブル設計書(Excel)"), QStringLiteral("全データ一覧表(Excel)(簡易高速版)"),
            QStringLiteral("CREATE SQL 文")};
}

QString BulkExtension(int outputKind)
{
    static const char *const ext[] = {".csv", ".txt", ".xlsx", ".xlsx", ".sql"};
    // qBound clamps any out-of-range kind: a negative kind gets ".csv" and anything above 4 gets
    // ".sql". The quick kind shares ".xlsx" with the design workbook.
    return QLatin1String(ext[qBound(0, outputKind, 4)]);
}

QString BulkFilterText(int outputKind)
{
    switch (outputKind) {
    case kBulkDesignCsv: return QStringLiteral("CSVファイル(*.csv)");
    case kBulkDesignTsv: return QStringLiteral("TXTファイル(*.txt)");
    case kBulkCreateSql: return QStringLiteral("SQLファイル(*.sql)");
    // Both the design workbook and the quick all-data kind fall through to the Excel filter.
    default: return QStringLiteral("EXCELファイル(*.xlsx)");
    }
}

QString BulkDisplayName(const ObjectId &object, bool noSchema)
{
    return noSchema ? object.name : object.displayText();
}

QString BulkFilePath(const QString &folder, const QString &displayName, int outputKind)
{
    // The name and its extension are made safe together as one path element, then joined to the
    // folder with its separator ensured.
    return paths::withTrailingSeparator(folder) + paths::safeFileName(displayName + BulkExtension(outputKind));
}

bool ValidateBulkOutput(AppState &state, BulkRequest &request, bool *focusPath)
{
    Prompts &prompts = *state.services.prompts;
    // focusPath is cleared first, so it stays false for every refusal that has nothing to do with
    // the path.
    if (focusPath)
        *focusPath = false;
    // The quick all-data kind is always refused here, so a checked request never carries it.
    if (request.outputKind == kBulkAllDataQuick) {
        prompts.warning(QStringLiteral("Oracle版ではExcel簡易高速版出力機能をサポートしていません。"));
        return false;
    }
    if (request.items.empty()) {
        prompts.warning(QStringLiteral("出力対象が選択されていません！"));
        return false;
    }
    // Without the owner, same-named objects of different owners collapse into one name. The
    // comparison is case-sensitive, and the first repeat is reported.
    if (request.noSchema) {
        QSet<QString> seen;
        for (const BulkItem &item : request.items) {
            const QString name = BulkDisplayName(item.object, true);
            if (seen.contains(name)) {
                prompts.warning(QStringLiteral("スキーマ名を省略すると[") + name +
                                QStringLiteral("]という名前が重複します！"));
                return false;
            }
            seen.insert(name);
        }
    }
    if (request.separateFiles) {
        // The path is normalized inside the request itself, so the run later builds its file paths
        // from the trimmed folder.
        request.path = paths::withTrailingSeparator(request.path.trimmed());
        if (!F_ExistFolder(request.path)) {
            prompts.warning(
                QStringLiteral("フォルダ[") + request.path + QStringLiteral("]が存在しません！\r\n") +
                QStringLiteral("各オブジェクトごとにファイルを分ける場合は保存先にフォルダを指定して下さい。"));
            if (focusPath)
                *focusPath = true;
            return false;
        }
        // Names that differ only in case, or in characters a file name cannot
        // hold, would overwrite each other's file.
        QHash<QString, QString> files;
        for (const BulkItem &item : request.items) {
            const QString display = BulkDisplayName(item.object, request.noSchema);
            // Paths are compared in lower case. The map keeps the first display name, so the
            // warning can name both objects.
            const QString file = BulkFilePath(request.path, display, request.outputKind).toLower();
            if (files.contains(file)) {
                prompts.warning(QStringLiteral("[") + files.value(file) + QStringLiteral("]と[") + display +
                                QStringLiteral("]は同じファイル名になります！\r\nどちらかの選択を外して下さい。"));
                return false;
            }
            files.insert(file, display);
        }
    } else if (F_ExistFolder(request.path)) {
        prompts.warning(request.path + QStringLiteral("はフォルダです。ファイルを指定して下さい！"));
        if (focusPath)
            *focusPath = true;
        return false;
    }
    return true;
}

BulkOutcome RunBulkOutput(AppState &state, const BulkRequest &request, const BulkHooks &hooks)
{
    Prompts &prompts = *state.services.prompts;
    const int total = int(request.items.size());
    BulkOutcome outcome;
    bool stopped = false;
    QString text;
    std::unique_ptr<XlsxWorkbook> book;
    QStringList sheetNames;
    // One workbook is opened before the loop only for design workbooks written to a single file.
    const bool oneBook = !request.separateFiles && request.outputKind == kBulkDesignXlsx;
    if (oneBook)
        book = std::make_unique<XlsxWorkbook>(request.path);

    for (const BulkItem &item : request.items) {
        // The stop check runs before each item, so items already handled stay written. A missing
        // keepGoing hook never stops the run.
        if (hooks.keepGoing && !hooks.keepGoing()) {
            stopped = true;
            break;
        }
        const QString display = BulkDisplayName(item.object, request.noSchema);
        if (request.separateFiles) {
            const QString path = BulkFilePath(request.path, display, request.outputKind);
            bool written;
            if (request.outputKind == kBulkDesignXlsx) {
                loadDefinition(state, request.objectKind, item.object);
                written = WriteDesignDocumentWorkbook(state, path, display, true, true, true);
            } else {
                written = WriteOutputFile(state, path, ownFileText(state, request, item), request.encoding, true);
            }
            // A failed write returns at once, skipping the finished hook and the closing message.
            // processed counts only the earlier items.
            if (!written)
                return {BulkEnd::Failed, outcome.processed};
        } else if (oneBook) {
            loadDefinition(state, request.objectKind, item.object);
            if (!AddDesignDocumentSheet(*book, CurrentTableDefinition(state), SheetNameFor(display, sheetNames), true,
                                        true)) {
                prompts.warning(QStringLiteral("Excel作成名のエラー\r\n\r\n") + book->error());
                return {BulkEnd::Failed, outcome.processed};
            }
        } else {
            text += singleFileText(state, request, item, display);
        }
        ++outcome.processed;
        if (hooks.progress)
            hooks.progress(outcome.processed * 100 / qMax(1, total));
    }

    const auto finish = [&hooks] {
        if (hooks.finished)
            hooks.finished();
    };
    if (oneBook) {
        // After a stop, the workbook still closes with the sheets made so far.
        const QString error = book->close();
        if (!error.isEmpty()) {
            // finish runs before the warning, so the screen restores its controls before the
            // message appears.
            finish();
            prompts.warning(QStringLiteral("Excel作成後処理時のエラー\r\n\r\n") + error);
            return {BulkEnd::Failed, outcome.processed};
        }
    } else if (!request.separateFiles) {
        if (request.outputKind == kBulkCreateSql)
            text.replace(QStringLiteral("\r\n;"), QStringLiteral(";\r\n"));
        if (!WriteOutputFile(state, request.path, text, request.encoding))
            return {BulkEnd::Failed, outcome.processed};
    }
    finish();
    if (stopped) {
        outcome.end = BulkEnd::Stopped;
        // The note that part of the output exists appears only with separate files and at least
        // one item processed.
        prompts.information(!request.separateFiles || outcome.processed == 0
                                ? QStringLiteral("出力を中断しました")
                                : QStringLiteral("出力を中断しました(途中までは出力されています)"));
        return outcome;
    }
    outcome.end = BulkEnd::Completed;
    // The NoMessages option suppresses only the completion message; the stopped message always
    // shows.
    if (!state.options.NoMessages)
        prompts.information(QStringLiteral("出力が完了しました"));
    return outcome;
}

} // namespace veld
