/*
 * Writes one table or view to a file, in one of four kinds (data, column information, CREATE
 * script, INSERT statements) and one of five file types. prepare() resets the screen for an
 * object. Choosing a kind calls onKind, which limits the allowed file types and hands the chosen
 * one to onFileType; that stores m_fileType, enables the matching options and fixes the path's
 * extension. onExe checks the input, locks the screen with setBusy and calls run(). run() writes
 * column information or a script directly, or exports data through ExportTableData. While data is
 * exported, m_running lets the stop button or Esc end it early.
 */
#include "ddl/ui/frmFileOutput.h"

#include "controls/TextBoxEdit.h"
#include "ddl/CreateScripts.h"
#include "ddl/CreateTableScript.h"
#include "ddl/DesignDocument.h"
#include "ddl/TableExport.h"
#include "ddl/ui/OutputControls.h"
#include "util/Prompts.h"
#include "util/StringHelpers.h"
#include "util/TextFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace veld
{
namespace
{

// Both arrays are indexed by file type 0 to 4 (CSV, TXT, Excel, simple Excel, SQL), so both Excel
// entries share .xlsx. kFilters gives the save dialog's filter in the same order.
const char *const kExtensions[5] = {".csv", ".txt", ".xlsx", ".xlsx", ".sql"};
const QString kFilters[5] = {QStringLiteral("CSVファイル(*.csv)"), QStringLiteral("TXTファイル(*.txt)"),
                             QStringLiteral("EXCELファイル(*.xlsx)"), QStringLiteral("EXCELファイル(*.xlsx)"),
                             QStringLiteral("SQLファイル(*.sql)")};

QGroupBox *group(QWidget *parent, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    nameControl(box, name, title);
    return box;
}

} // namespace

frmFileOutput::frmFileOutput(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmFileOutput"));
    setWindowTitle(QStringLiteral("ファイル出力"));
    setModal(true);

    fraKind = group(this, "fraKind", QStringLiteral("出力内容"));
    const QString kinds[4] = {QStringLiteral("データ(&D)"), QStringLiteral("カラム情報(&C)"),
                              QStringLiteral("テーブル作成SQL(&T)"), QStringLiteral("Insert文SQL(&I)")};
    auto *kindLayout = new QVBoxLayout(fraKind);
    auto *kindGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        optKind[i] = new QRadioButton(kinds[i], fraKind);
        // The accessible name is the label up to its mnemonic, so データ(&D) becomes データ.
        nameControl(optKind[i], qPrintable(QStringLiteral("optKind%1").arg(i)), kinds[i].left(kinds[i].indexOf(u'(')));
        kindGroup->addButton(optKind[i], i);
        kindLayout->addWidget(optKind[i]);
    }
    optKind[0]->setChecked(true);

    fraFileType = group(this, "fraFileType", QStringLiteral("ファイル形式"));
    const QString types[5] = {QStringLiteral("CSV（カンマ区切り）"), QStringLiteral("TXT（タブ区切り）"),
                              QStringLiteral("Excel"), QStringLiteral("Excel（簡易高速版）"), QStringLiteral("SQL")};
    auto *typeLayout = new QVBoxLayout(fraFileType);
    auto *typeGroup = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        optFileType[i] = new QRadioButton(types[i], fraFileType);
        nameControl(optFileType[i], qPrintable(QStringLiteral("optFileType%1").arg(i)), types[i]);
        typeGroup->addButton(optFileType[i], i);
        typeLayout->addWidget(optFileType[i]);
    }
    optFileType[0]->setChecked(true);
    // The encoding combo sits in the file-type group, and onFileType disables it for the two Excel
    // types.
    cboEncoding = makeEncodingCombo(fraFileType);
    typeLayout->addWidget(cboEncoding);

    fraHeader = group(this, "fraHeader", QStringLiteral("ヘッダ"));
    auto *headerLayout = new QVBoxLayout(fraHeader);
    optHeader[0] = new QRadioButton(QStringLiteral("ヘッダを付ける"), fraHeader);
    optHeader[1] = new QRadioButton(QStringLiteral("ヘッダは不要"), fraHeader);
    fraLine = group(this, "fraLine", QStringLiteral("罫線"));
    auto *lineLayout = new QVBoxLayout(fraLine);
    optLine[0] = new QRadioButton(QStringLiteral("罫線を引く"), fraLine);
    optLine[1] = new QRadioButton(QStringLiteral("罫線は不要"), fraLine);
    for (int i = 0; i < 2; ++i) {
        nameControl(optHeader[i], qPrintable(QStringLiteral("optHeader%1").arg(i)), optHeader[i]->text());
        nameControl(optLine[i], qPrintable(QStringLiteral("optLine%1").arg(i)), optLine[i]->text());
        headerLayout->addWidget(optHeader[i]);
        lineLayout->addWidget(optLine[i]);
    }
    optHeader[0]->setChecked(true);
    optLine[0]->setChecked(true);

    chkPrg = new QCheckBox(QStringLiteral("進捗状況の表示"), this);
    nameControl(chkPrg, "chkPrg", chkPrg->text());
    chkPrg->setChecked(true);

    fraWhere =
        group(this, "fraWhere", QStringLiteral("データ出力時のWHERE句の設定（設定不要の場合は空白にして下さい）"));
    lstField = new QListWidget(fraWhere);
    nameControl(lstField, "lstField", QStringLiteral("カラム名"), QStringLiteral("クリックでWHERE句に挿入します"));
    lblSelect = new QLabel(fraWhere);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    lblWhere = new QLabel(QStringLiteral("WHERE"), fraWhere);
    lblWhere->setObjectName(QStringLiteral("lblWhere"));
    txtWhere = new QPlainTextEdit(fraWhere);
    nameControl(txtWhere, "txtWhere", QStringLiteral("WHERE"), QStringLiteral("データ出力時の条件"));
    txtWhere->setTabChangesFocus(true);
    lblWhere->setBuddy(txtWhere);
    auto *whereLayout = new QGridLayout(fraWhere);
    whereLayout->addWidget(lstField, 0, 0, 3, 1);
    whereLayout->addWidget(lblSelect, 0, 1, 1, 2);
    whereLayout->addWidget(lblWhere, 1, 1);
    whereLayout->addWidget(txtWhere, 1, 2, 2, 1);

    fraPath = makeOutputPathBox(this, QStringLiteral("出力するファイルのパス"), txtPath, cmdGetPath);

    QHBoxLayout *runButtons = makeOutputRunButtons(this, cmdExe, cmdStop, cmdExit);

    auto *options = new QHBoxLayout;
    options->addWidget(fraKind);
    options->addWidget(fraFileType);
    auto *switches = new QVBoxLayout;
    switches->addWidget(fraHeader);
    switches->addWidget(fraLine);
    switches->addWidget(chkPrg);
    options->addLayout(switches);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(fraWhere);
    layout->addWidget(fraPath);
    layout->addLayout(runButtons);

    // The choice, not the click: assistive technology chooses an option without one.
    connect(kindGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // idToggled also fires for the button that was turned off, so only the newly chosen id is
        // handled.
        if (on)
            onKind(id);
    });
    connect(typeGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            onFileType(id);
    });
    connect(lstField, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { InsertBeforeSelection(*txtWhere, item->text()); });
    connect(txtWhere, &QPlainTextEdit::textChanged, this, [this] {
        // The WHERE label is enabled and red whenever the condition has any non-blank text,
        // showing that the data export will be filtered.
        const bool on = !txtWhere->toPlainText().trimmed().isEmpty();
        lblWhere->setEnabled(on);
        lblWhere->setStyleSheet(on ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    });
    connect(txtPath, &QLineEdit::editingFinished, this, [this] {
        // A typed path has the current type's extension re-applied through ReplaceOutputExtension
        // when editing ends.
        txtPath->setText(ReplaceOutputExtension(txtPath->text(), QLatin1String(kExtensions[m_fileType])));
    });
    connect(cmdGetPath, &QPushButton::clicked, this, &frmFileOutput::onGetPath);
    connect(cmdExe, &QPushButton::clicked, this, &frmFileOutput::onExe);
    // Stopping only clears the flag. The export sees it through hooks.keepGoing, and run()
    // restores the buttons afterwards.
    connect(cmdStop, &QPushButton::clicked, this, [this] { m_running = false; });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 560);
}

int frmFileOutput::kind() const
{
    // The first checked kind wins. 0 (data) is the fallback when none is checked.
    for (int i = 0; i < 4; ++i)
        if (optKind[i]->isChecked())
            return i;
    return 0;
}

void frmFileOutput::prepare(const ObjectId &table, const QString &whereText)
{
    m_table = table;
    // m_fileType is reset before onKind(0) so that onKind keeps type 0 instead of a type left from
    // earlier use. onKind is called directly because checking a button that is already checked
    // emits no toggle.
    m_fileType = 0;
    optKind[0]->setChecked(true);
    onKind(0);
    optFileType[0]->setChecked(true);
    onFileType(0);
    lblSelect->setText(QStringLiteral("SELECT * FROM ") + table.displayText());
    // The configured output folder is used only if it exists, otherwise the program folder. The
    // file name is the display text without double quotes, so a quoted EMP becomes EMP.csv.
    const QString folder = F_ExistFolder(m_state.options.FileOutputFolder) ? m_state.options.FileOutputFolder
                                                                           : m_state.startup.ProgramFolder;
    txtPath->setText(QDir(folder).filePath(table.displayText().remove(u'"') + QStringLiteral(".csv")));
    txtWhere->setPlainText(whereText);
    lblWhere->setEnabled(!whereText.trimmed().isEmpty());
    lstField->clear();
    // The field list comes from the current table definition, which the caller must have loaded
    // for this object just before.
    for (const ColumnDefinition &c : CurrentTableDefinition(m_state).Columns)
        lstField->addItem(c.Name);
    cmdStop->hide();
    cmdStop->setEnabled(false);
}

void frmFileOutput::S_Init(const ObjectId &table, const QString &whereText)
{
    prepare(table, whereText);
    exec();
}

void frmFileOutput::onKind(int k)
{
    for (int i = 0; i < 5; ++i)
        optFileType[i]->setEnabled(k == 0 ? i <= 3 : k == 1 ? i <= 2 : i == 4);
    chkPrg->setEnabled(k == 0 || k == 3);
    // The current type is kept when the kind allows it. Otherwise data with SQL falls back to CSV,
    // column information with simple Excel or SQL falls back to CSV, and both script kinds always
    // get SQL. For example, switching from INSERT (type 4) to data gives type 0.
    int type = m_fileType;
    if (k == 0 && type == 4)
        type = 0;
    else if (k == 1 && type >= 3)
        type = 0;
    else if (k >= 2)
        type = 4;
    optFileType[type]->setChecked(true);
    // Checking the button may already have run onFileType through the group signal. The direct
    // call covers a button that was already checked.
    onFileType(type);
}

void frmFileOutput::onFileType(int type)
{
    m_fileType = type;
    for (int i = 0; i < 2; ++i) {
        // Header options apply to CSV, TXT and Excel, border options only to Excel. The simple
        // Excel type forces both to "no".
        optHeader[i]->setEnabled(type != 3 && type != 4);
        optLine[i]->setEnabled(type == 2);
    }
    if (type == 3) {
        optHeader[1]->setChecked(true);
        optLine[1]->setChecked(true);
    }
    // Encoding is only offered for CSV, TXT and SQL.
    cboEncoding->setEnabled(type != 2 && type != 3);
    txtPath->setText(ReplaceOutputExtension(txtPath->text(), QLatin1String(kExtensions[type])));
}

void frmFileOutput::onGetPath()
{
    // The dialog opens in the typed path's folder when that folder exists, else in the current
    // directory. Its default suffix is the extension without the dot, so .csv gives csv.
    const QString folder = F_GetFolder(txtPath->text());
    const QString start = F_ExistFolder(folder) ? folder : QDir::currentPath();
    const QString ext = QLatin1String(kExtensions[m_fileType]);
    const QString path = F_GetFileDialog(*m_state.services.prompts, false, {{kFilters[m_fileType], u'*' + ext}}, start,
                                         QStringLiteral("ファイル出力先"), ext.mid(1), false);
    if (path.isEmpty())
        return;
    txtPath->setText(path);
    // Remembered so onExe does not ask again about overwriting this exact path.
    m_confirmedPath = path;
}

void frmFileOutput::setBusy(bool busy)
{
    for (QGroupBox *box : {fraKind, fraFileType, fraHeader, fraLine, fraWhere, fraPath})
        box->setEnabled(!busy);
    cmdExit->setEnabled(!busy);
    // The progress checkbox returns to onKind's rule: enabled for data and INSERT only.
    chkPrg->setEnabled(!busy && (kind() == 0 || kind() == 3));
    cmdExe->setEnabled(!busy);
    cmdExe->setText(busy ? QStringLiteral("出力中...") : QStringLiteral("出力開始(&O)"));
}

void frmFileOutput::onExe()
{
    Prompts &prompts = *m_state.services.prompts;
    const QString path = txtPath->text().trimmed();
    // Checks run in order: empty path, no object, the simple Excel type (which this screen
    // refuses), a folder path, then the overwrite question. Each failure warns and keeps the
    // screen open.
    if (path.isEmpty()) {
        prompts.warning(QStringLiteral("パスを入力して下さい。"));
        return;
    }
    if (m_table.isEmpty()) {
        prompts.warning(QStringLiteral("テーブル名・ビュー名が不正です。"));
        return;
    }
    if (m_fileType == 3) {
        prompts.warning(QStringLiteral("Oracle版ではExcel簡易高速版出力機能をサポートしていません。"));
        return;
    }
    if (F_ExistFolder(path)) {
        prompts.warning(path + QStringLiteral("はフォルダです。ファイルを指定して下さい！"));
        return;
    }
    // A path just picked in the save dialog skips the question. Any other existing file must be
    // confirmed, so typing a different existing name after using the dialog asks again.
    if (F_ExistFile(path) && path != m_confirmedPath &&
        !prompts.destructiveQuestion(path + QStringLiteral("は既に存在します。\r\n上書きしますか？")))
        return;
    // run() executes synchronously between these calls, so the controls stay locked for the whole
    // output.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setBusy(true);
    run();
    setBusy(false);
    QApplication::restoreOverrideCursor();
}

void frmFileOutput::run()
{
    const QString path = txtPath->text().trimmed();
    const bool header = optHeader[0]->isChecked();
    const bool border = optLine[0]->isChecked();
    const Encoding encoding = encodingOf(cboEncoding);
    const int k = kind();
    // For column information, defaults are loaded into the current definition first. It is then
    // written as a workbook for type 2, or as text separated by commas for type 0 and by tabs
    // otherwise.
    if (k == 1) {
        LoadColumnDefaults(m_state, m_table);
        const TableDefinition &def = CurrentTableDefinition(m_state);
        if (m_fileType == 2)
            WriteDesignDocumentWorkbook(m_state, path, m_table.displayText(), header, border);
        else
            WriteOutputFile(
                m_state, path,
                BuildDesignDocumentText(def, header, m_fileType == 0 ? QStringLiteral(",") : QStringLiteral("\t")),
                encoding);
        return;
    }
    if (k == 2) {
        // Tables and views get different CREATE scripts, chosen by the definition's IsTable flag.
        const QString script = CurrentTableDefinition(m_state).IsTable ? BuildCreateTableScript(m_state, m_table)
                                                                       : BuildCreateViewScript(m_state, m_table);
        WriteOutputFile(m_state, path, script, encoding);
        return;
    }
    ExportRequest request;
    request.table = m_table;
    // Line breaks in the condition become CRLF before it is handed to the export.
    request.whereText = txtWhere->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    request.path = path;
    // INSERT output ignores the file type. Otherwise type 1 gives TSV, type 2 a workbook, and any
    // other type CSV.
    request.format = k == 3            ? ExportFormat::Insert
                     : m_fileType == 1 ? ExportFormat::Tsv
                     : m_fileType == 2 ? ExportFormat::Xlsx
                                       : ExportFormat::Csv;
    request.header = header;
    request.border = border;
    request.encoding = encoding;
    request.progress = chkPrg->isChecked();
    // The progress bar and its callback exist only when the checkbox is ticked. During the export
    // the run button is swapped for the stop button.
    if (request.progress)
        showOutputProgress(m_progress, this, fraPath, cmdExe, 280);
    cmdExe->hide();
    cmdStop->show();
    cmdStop->setEnabled(true);
    m_running = true;
    ExportHooks hooks;
    // keepGoing is built from m_running, which the stop button and Esc clear to end the export
    // early.
    hooks.keepGoing = keepGoingWhile(m_running);
    if (request.progress)
        hooks.progress = [this](int percent) { m_progress.Value(percent); };
    ExportTableData(m_state, request, hooks);
    // Whether the export finished or was stopped, the flag, progress bar and buttons return to
    // their idle state.
    m_running = false;
    m_progress.Destroy();
    cmdStop->hide();
    cmdStop->setEnabled(false);
    cmdExe->show();
}

void frmFileOutput::reject()
{
    // Esc stops a running export instead of closing the screen.
    if (m_running) {
        m_running = false;
        return;
    }
    // While column information or a script is written, 戻る is disabled, so Esc is ignored instead
    // of closing the screen mid-output.
    if (cmdExit->isEnabled())
        QDialog::reject();
}

void S_ShowFileOutput(AppState &state, const ObjectId &table, const QString &whereText, QWidget *parent)
{
    frmFileOutput form(state, parent);
    form.S_Init(table, whereText);
}

} // namespace veld
