/*
 * Runs the data browser window. It builds the search controls, runs a count query and then a row
 * query from BuildSearchStatements, and lists up to kMaxListedRows rows. Each list item carries a
 * tag that keys m_rows, the DataRow as fetched, so sorting the list never separates a line from
 * its values. The mode commands hide the browser and pass the selected row to a single frmMasterB,
 * which reports back through S_EditDataADD, S_EditDataUPD and S_EditDataDEL. S_LoadForm must run
 * first: it loads the table definition that the search, the list columns and the editor read
 * through CurrentTableDefinition.
 */
#include "data/ui/frmMasterA.h"

#include "controls/AccessibleTexts.h"
#include "controls/clsListViewEX.h"
#include "data/BrowserStatements.h"
#include "startup/ConditionText.h"
#include "data/ui/frmImport.h"
#include "data/ui/frmMasterB.h"
#include "ddl/ui/frmColumnInfo.h"
#include "ddl/ui/frmFileOutput.h"
#include "ddl/TableDefinition.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"
#include "startup/ui/WindowPlacementUi.h"
#include "startup/ui/frmOption.h"
#include "util/Prompts.h"
#include "util/TextFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace veld
{
namespace
{

// Statements and saved condition files use CR LF, while the edit box holds plain LF; the code
// converts between them in both directions.
const QString kCrLf = QStringLiteral("\r\n");
// The index is the mode number 0 to 4 that openEditor passes to the editor.
const QString kModeCaptions[5] = {QStringLiteral("新規登録(&N)"), QStringLiteral("新規(再利用)(&R)"),
                                  QStringLiteral("修正登録(&U)"), QStringLiteral("削除(&D)"),
                                  QStringLiteral("参照表示(&L)")};
const QString kOtherCaptions[4] = {QStringLiteral("カラム情報(&F)"), QStringLiteral("ファイル出力(&O)"),
                                   QStringLiteral("ファイルからインポート(&I)"), QStringLiteral("選択行のコピー")};
// Item 0 is a prompt; onPaste ignores index 0, so picking it inserts nothing.
const QString kSyntaxItems[11] = {QStringLiteral("SQL構文を貼り付けます"),
                                  QStringLiteral("AND "),
                                  QStringLiteral("OR "),
                                  QStringLiteral("NOT "),
                                  QStringLiteral("IN "),
                                  QStringLiteral("LIKE '' "),
                                  QStringLiteral("BETWEEN [COLUMN1] AND [COLUMN2]"),
                                  QStringLiteral("IS NULL "),
                                  QStringLiteral("IS NOT NULL "),
                                  QStringLiteral("UNION"),
                                  QStringLiteral("ORDER BY ")};

// The caption without its accelerator mark, for accessible names.
QString plain(QString caption)
{
    // Only a trailing "(&x)" is removed, then any remaining "&". Example: "新規(再利用)(&R)" becomes
    // "新規(再利用)", and a caption with no trailing mark only loses its "&".
    static const QRegularExpression mark(QStringLiteral("\\(&.\\)$"));
    return caption.remove(mark).remove(u'&');
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(plain(caption));
    return b;
}

// The sort type passed to ListView_SortItem: 2 for dates, 1 for numbers and 0 for everything else.
int sortTypeOf(qint16 dataClass)
{
    return dataClass == kClassDate ? 2 : dataClass == kClassNumeric ? 1 : 0;
}

} // namespace

frmMasterA::frmMasterA(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmMasterA"));
    // The controls must exist before buildMenus, which connects menu entries to txtSQL and to the
    // cmdOtherA buttons. The list's view is built later, in setupList, called from S_LoadForm.
    buildControls();
    buildMenus();
    m_list = new clsListViewEX(this);
    connect(txtSQL, &QPlainTextEdit::textChanged, this, &frmMasterA::onConditionChanged);
    connect(cboPaste[0], &QComboBox::activated, this, [this](int i) { onPaste(0, i); });
    connect(cboPaste[1], &QComboBox::activated, this, [this](int i) { onPaste(1, i); });
    connect(cmdSearchA[0], &QPushButton::clicked, this, &frmMasterA::search);
    connect(cmdSearchA[1], &QPushButton::clicked, this, &frmMasterA::onClearList);
    connect(cmdSearchB[0], &QPushButton::clicked, this, &frmMasterA::onSaveCondition);
    connect(cmdSearchB[1], &QPushButton::clicked, this, &frmMasterA::onLoadCondition);
    connect(cmdSearchB[2], &QPushButton::clicked, txtSQL, &QPlainTextEdit::clear);
    for (int i = 0; i < 5; ++i)
        connect(cmdMode[i], &QPushButton::clicked, this, [this, i] { openEditor(i); });
    // The definition the browser loaded serves these screens; the export takes
    // the condition as typed.
    connect(cmdOtherA[0], &QPushButton::clicked, this, [this] { showColumnInfo(this); });
    connect(cmdOtherA[1], &QPushButton::clicked, this,
            [this] { S_ShowFileOutput(m_state, m_table, txtSQL->toPlainText(), this); });
    // The import screen is a temporary whose S_Init runs exec, so it lives until the user closes
    // it.
    connect(cmdOtherA[2], &QPushButton::clicked, this, [this] { frmImport(m_state, this).S_Init(m_table); });
    connect(cmdOtherA[3], &QPushButton::clicked, this, &frmMasterA::onCopyRow);
    connect(cmdEnd, &QPushButton::clicked, this, &QWidget::close);
    LabelNamedComboBoxes(this);
    SetTabOrder({cmdSearchA[1], cmdSearchB[1], cmdSearchB[0], cmdSearchB[2]}); // in the order they stand
}

frmMasterA::~frmMasterA()
{
    // The editor is created on demand in openEditor and is held only through m_editor.
    delete m_editor;
}

void frmMasterA::buildControls()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    lblSelect = new QLabel(central);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    lblWhere = new QLabel(QStringLiteral("WHERE"), central);
    lblWhere->setObjectName(QStringLiteral("lblWhere"));
    txtSQL = new QPlainTextEdit(central);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setTabChangesFocus(true);
    txtSQL->setAccessibleName(QStringLiteral("WHERE 条件"));
    txtSQL->setToolTip(QStringLiteral("検索条件 (WHERE 句の中身、ORDER BY も可) を入力して下さい"));
    txtSQL->setAccessibleDescription(txtSQL->toolTip());
    lblWhere->setBuddy(txtSQL);
    chkOrderBy = new QCheckBox(QStringLiteral("プライマリーキー順の ORDER BY を自動で追加する"), central);
    chkOrderBy->setObjectName(QStringLiteral("chkOrderBy"));
    chkOrderBy->setAccessibleName(chkOrderBy->text());
    for (int i = 0; i < 2; ++i) {
        cboPaste[i] = new QComboBox(central);
        cboPaste[i]->setObjectName(QStringLiteral("cboPaste%1").arg(i));
        // A long column name widens the drop-down, not the window.
        cboPaste[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cboPaste[i]->setMinimumContentsLength(14);
    }
    cboPaste[0]->setAccessibleName(QStringLiteral("カラム名の貼り付け"));
    cboPaste[1]->setAccessibleName(QStringLiteral("SQL構文の貼り付け"));
    cmdSearchA[0] = makeButton(central, QStringLiteral("cmdSearchA0"), QStringLiteral("データ検索(&S)"));
    cmdSearchA[1] = makeButton(central, QStringLiteral("cmdSearchA1"), QStringLiteral("一覧クリア(&C)"));
    cmdSearchB[0] = makeButton(central, QStringLiteral("cmdSearchB0"), QStringLiteral("ファイル保存"));
    cmdSearchB[1] = makeButton(central, QStringLiteral("cmdSearchB1"), QStringLiteral("ファイル読込"));
    cmdSearchB[2] = makeButton(central, QStringLiteral("cmdSearchB2"), QStringLiteral("条件をクリア(&J)"));
    for (int i = 0; i < 5; ++i)
        cmdMode[i] = makeButton(central, QStringLiteral("cmdMode%1").arg(i), kModeCaptions[i]);
    for (int i = 0; i < 4; ++i)
        cmdOtherA[i] = makeButton(central, QStringLiteral("cmdOtherA%1").arg(i), kOtherCaptions[i]);
    cmdEnd = makeButton(central, QStringLiteral("cmdEnd"), QStringLiteral("終了(&X)"));
    picLV = new QFrame(central);
    picLV->setObjectName(QStringLiteral("picLV"));
    lblDisp = new QLabel(QStringLiteral("0 / 0"), central);
    lblDisp->setObjectName(QStringLiteral("lblDisp"));
    // Their texts are the names a screen reader reads; the descriptions say what they count.
    lblDisp->setAccessibleDescription(QStringLiteral("選択行 / 行数"));
    lblMatched = new QLabel(central);
    lblMatched->setObjectName(QStringLiteral("lblMatched"));
    lblMatched->setAccessibleDescription(QStringLiteral("検索件数"));

    // The condition and the commands above, the list below: the list takes
    // what the window gives, the WHERE box a few lines until the user drags
    // the splitter.
    auto *splitter = new QSplitter(Qt::Vertical, central);
    splitter->setObjectName(QStringLiteral("splitWhere"));
    splitter->setChildrenCollapsible(false);
    auto *upper = new QWidget(splitter); // its layout takes in the controls above the list
    const QFontMetrics lines(txtSQL->font());
    // The fixed four-line height exists only so the upper part's size hint can be measured; it is
    // lifted again after that minimum is set.
    txtSQL->setFixedHeight(4 * lines.lineSpacing() + 2 * txtSQL->frameWidth() + 8);

    auto *layout = new QVBoxLayout(central);
    layout->addWidget(lblSelect);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    auto *where = new QHBoxLayout;
    where->addWidget(lblWhere, 0, Qt::AlignTop);
    where->addWidget(txtSQL, 1);
    upperLayout->addLayout(where, 1);
    auto *options = new QHBoxLayout;
    options->addWidget(chkOrderBy);
    options->addWidget(cboPaste[0]);
    options->addWidget(cboPaste[1]);
    options->addStretch();
    upperLayout->addLayout(options);
    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {cmdSearchA[0], cmdSearchA[1], cmdSearchB[1], cmdSearchB[0], cmdSearchB[2]})
        commands->addWidget(b);
    commands->addStretch();
    upperLayout->addLayout(commands);
    auto *modes = new QHBoxLayout;
    for (QPushButton *b : cmdMode)
        modes->addWidget(b);
    modes->addStretch();
    upperLayout->addLayout(modes);
    splitter->addWidget(upper);
    splitter->addWidget(picLV);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    // Four lines of WHERE at least; dragging the splitter gives it more.
    upper->setMinimumHeight(upper->sizeHint().height());
    // Releasing the fixed height, with the Ignored vertical policy, lets the splitter size the
    // WHERE box when the user drags it.
    txtSQL->setMinimumHeight(0);
    txtSQL->setMaximumHeight(QWIDGETSIZE_MAX);
    txtSQL->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // Asking for a huge height for the list keeps the upper part at its minimum and gives the list
    // all the remaining space.
    splitter->setSizes({upper->minimumHeight(), QWIDGETSIZE_MAX / 2});
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblDisp);
    bottom->addWidget(lblMatched);
    bottom->addStretch();
    for (QPushButton *b : cmdOtherA)
        bottom->addWidget(b);
    bottom->addWidget(cmdEnd);
    layout->addLayout(bottom);
}

void frmMasterA::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFileExit = file->addAction(QStringLiteral("終了(&X)"), this, &QWidget::close);
    QMenu *searchMenu = menuBar()->addMenu(QStringLiteral("データ検索(&S)"));
    mnuSearchA[0] =
        searchMenu->addAction(QStringLiteral("データ検索(&S)"), QKeySequence(Qt::Key_F5), this, &frmMasterA::search);
    mnuSearchA[1] = searchMenu->addAction(QStringLiteral("一覧クリア(&C)"), this, &frmMasterA::onClearList);
    searchMenu->addSeparator();
    mnuSearchB[0] = searchMenu->addAction(QStringLiteral("ファイル読込"), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                                          &frmMasterA::onLoadCondition);
    mnuSearchB[1] = searchMenu->addAction(QStringLiteral("ファイル保存"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                                          &frmMasterA::onSaveCondition);
    mnuSearchB[2] = searchMenu->addAction(QStringLiteral("条件クリア"), txtSQL, &QPlainTextEdit::clear);
    mnuMode = menuBar()->addMenu(QStringLiteral("モード(&M)"));
    mnuMode->setObjectName(QStringLiteral("mnuMode"));
    for (int i = 0; i < 5; ++i)
        mnuModeA[i] = mnuMode->addAction(kModeCaptions[i], this, [this, i] { openEditor(i); });
    QMenu *other = menuBar()->addMenu(QStringLiteral("その他操作"));
    for (int i = 0; i < 4; ++i)
        mnuOtherA[i] = other->addAction(kOtherCaptions[i], cmdOtherA[i], &QPushButton::click);
    mnuOption = menuBar()->addAction(QStringLiteral("オプション画面表示(&O)"), this, &frmMasterA::onOptions);
}

// Returns false when the definition cannot be loaded; OpenDataBrowser then deletes the window.
bool frmMasterA::S_LoadForm(const ObjectId &table, bool isTable)
{
    m_table = table;
    prepareConditionFile();
    setWindowTitle(table.displayText() + (isTable ? QStringLiteral(" テーブル ： データ編集前画面（検索 ・ 一覧）")
                                                  : QStringLiteral(" ビュー ： データ編集前画面（検索 ・ 一覧）")));
    lblSelect->setText(QStringLiteral("SELECT * FROM ") + QuoteObjectId(table));
    {
        // Blocking signals avoids a textChanged callback during the clear; the state is refreshed
        // by the explicit call below.
        QSignalBlocker block(txtSQL);
        txtSQL->clear();
    }
    onConditionChanged();
    cboPaste[1]->clear();
    for (const QString &item : kSyntaxItems)
        cboPaste[1]->addItem(item);
    // Insert needs no selected row, so it is always enabled; S_LockModeButton sets modes 1 to 4.
    cmdMode[0]->setEnabled(true);
    mnuModeA[0]->setEnabled(true);

    // The one place the browser loads its definition.
    TableDefinition &def = CurrentTableDefinition(m_state);
    // IsTable is set before the load so that the load sees it.
    def.IsTable = isTable;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BrowserLoadResult load = LoadTableDefinitionForBrowser(m_state, table);
    QApplication::restoreOverrideCursor();
    if (!load.openable) {
        if (!isTable)
            m_state.services.prompts->warning(
                QStringLiteral("権限がない、またはビューの元表が削除されている可能性があります！"));
        return false;
    }
    m_unsupported = load.hasUnsupportedColumn;
    // Rows of a table without a primary key are told apart by their ROWID.
    m_withRowId = isTable && def.PrimaryKeyColumnList.isEmpty();
    cboPaste[0]->clear();
    cboPaste[0]->addItem(QStringLiteral("カラム名を貼り付けます"));
    for (const ColumnDefinition &c : def.Columns)
        cboPaste[0]->addItem(c.Name);
    cmdOtherA[2]->setEnabled(isTable);
    mnuOtherA[2]->setEnabled(isTable);
    // The automatic ORDER BY is offered only when there is a primary key to order by.
    chkOrderBy->setChecked(!def.PrimaryKeyColumnList.isEmpty());
    chkOrderBy->setEnabled(!def.PrimaryKeyColumnList.isEmpty());
    setupList();
    S_LockModeButton();

    // The design size, or what the captions need in the font in use.
    const QSize size = QSize(735, 466).expandedTo(minimumSizeHint());
    resize(size);
    setMinimumSize(size);
    RestoreWindowPlacement(*this, kDataBrowserWindow, m_state.options.SavePositions, m_state.startup.SettingsFilePath);
    return true;
}

void frmMasterA::prepareConditionFile()
{
    const QString folder = m_state.options.WhereFileFolder;
    // A missing folder is only warned about. m_conditionFile is still set, so a later save reports
    // its own write error.
    if (!QDir(folder).exists()) {
        m_state.services.prompts->warning(QStringLiteral("WHERE ファイル出力先フォルダ[") + folder +
                                          QStringLiteral("]が見つかりません。") + kCrLf +
                                          QStringLiteral("オプション画面で設定を見直して下さい！"));
    } else {
        // A folder that cannot be made shows when the file is written.
        QDir().mkpath(ConditionFileFolder(folder, m_state.connection.ConnectionLabel));
    }
    m_conditionFile = ConditionFilePath(folder, m_state.connection.ConnectionLabel, m_table);
}

void frmMasterA::setupList()
{
    m_list->TargetPictureBox(picLV);
    m_list->Create();
    m_list->ViewStyle(1);
    m_list->FullRowSelect(true);
    m_list->GlidLine(true);
    m_list->NoSortHeader(false);
    m_list->ShowSelAlways(true);
    m_list->SingleSel(true);
    m_list->view()->setObjectName(QStringLiteral("lvData"));
    m_list->view()->setAccessibleName(QStringLiteral("データ一覧"));
    QWidget::setTabOrder(cmdMode[4], m_list->view()); // the list stands between the modes and the other commands
    const TableDefinition &def = CurrentTableDefinition(m_state);
    for (int i = 0; i < int(def.Columns.size()); ++i)
        m_list->ColumnHeaderAdd(i, QString(), 100, def.Columns[std::size_t(i)].Name,
                                def.Columns[std::size_t(i)].DataClass == kClassNumeric ? 1 : 0);
    connect(m_list, &clsListViewEX::Click, this, [this] {
        if (m_list->ListItemsCount() > 0 && m_list->ListItemsSelectIndex() >= 0)
            showPosition();
    });
    connect(m_list, &clsListViewEX::ColumnClick, this, &frmMasterA::onColumnClick);
    connect(m_list, &clsListViewEX::DBClick, this, [this] { openEditor(4); });
    connect(m_list, &clsListViewEX::ReturnKey, this, [this] { openEditor(4); });
    connect(m_list, &clsListViewEX::MouseDown, this, [this](int button, int, int, int) {
        if (button == 2)
            mnuMode->popup(QCursor::pos());
    });
}

void frmMasterA::S_LockModeButton()
{
    // Modes 1 to 4 need a listed row.
    const bool rows = m_list->ListItemsCount() > 0;
    for (int i = 1; i < 5; ++i) {
        cmdMode[i]->setEnabled(rows);
        mnuModeA[i]->setEnabled(rows);
    }
}

void frmMasterA::showPosition()
{
    lblDisp->setText(QString::number(m_list->ListItemsSelectIndex() + 1) + QStringLiteral(" / ") +
                     QString::number(m_list->ListItemsCount()));
}

void frmMasterA::onConditionChanged()
{
    // The label turns red when the condition will be used. search reads lblWhere's enabled state
    // to decide whether to send the text.
    const bool inUse = ConditionInUse(txtSQL->toPlainText());
    lblWhere->setEnabled(inUse);
    lblWhere->setStyleSheet(inUse ? QStringLiteral("color: rgb(255, 0, 0);") : QStringLiteral("color: black;"));
}

void frmMasterA::onPaste(int box, int index)
{
    if (index <= 0)
        return;
    QTextCursor cursor = txtSQL->textCursor();
    // The selected text is replaced by the item followed by that same text. Example: selecting "A
    // = 1" and picking "NOT " gives "NOT A = 1".
    cursor.insertText(cboPaste[box]->itemText(index) + cursor.selectedText());
    if (isVisible())
        txtSQL->setFocus();
}

void frmMasterA::search()
{
    // The list is cleared first, so any failure below leaves an empty list with the mode buttons
    // locked.
    m_list->ListItemsClear();
    m_rows.clear();
    lblDisp->setText(QStringLiteral("0 / 0"));
    lblMatched->clear();
    S_LockModeButton();
    const TableDefinition &def = CurrentTableDefinition(m_state);
    // A condition box holding only blanks is not used.
    const QString condition = lblWhere->isEnabled() ? txtSQL->toPlainText().replace(u'\n', kCrLf) : QString();
    const SearchStatements s = BuildSearchStatements(m_table, def, m_withRowId, condition, chkOrderBy->isChecked());
    // A refusal stops the search before any query runs.
    if (!s.refusal.isEmpty()) {
        m_state.services.prompts->warning(s.refusal);
        return;
    }
    TraceStatement(m_state, s.countQuery, TraceLocation::DataBrowser);
    const qint64 count = countRows(s.countQuery);
    // A negative count means the error was already shown, or the count query returned no row.
    if (count < 0)
        return;
    if (count == 0) {
        m_state.services.prompts->information(QStringLiteral("データがありませんでした。"));
        return;
    }
    // An empty question means the row count needs no confirmation.
    const QString question = RowCountQuestion(count);
    if (!question.isEmpty() && !m_state.services.prompts->question(question))
        return;
    TraceStatement(m_state, s.rowQuery, TraceLocation::DataBrowser);
    loadRows(s.rowQuery);
    const int listed = m_list->ListItemsCount();
    // Rows can vanish between the count and the read, so an empty list is checked again here.
    if (listed == 0) {
        lblDisp->setText(QStringLiteral("0 / 0"));
        m_state.services.prompts->information(QStringLiteral("データがありませんでした。"));
    } else {
        m_list->ListView_AutoHeaderSize();
        m_list->LV_SetIndex(0);
        showPosition();
        m_list->LV_SetFocus();
        const QLocale c(QLocale::English, QLocale::UnitedStates);
        // Fewer listed than counted happens when the listing stops at kMaxListedRows, or when rows
        // changed after the count. The English locale groups thousands, for example 12345 as
        // "12,345".
        lblMatched->setText(
            listed < count
                ? QStringLiteral("該当 %1 件（先頭の %2 件を表示）").arg(c.toString(count), c.toString(listed))
                : QStringLiteral("該当 %1 件").arg(c.toString(count)));
    }
    S_LockModeButton();
}

qint64 frmMasterA::countRows(const QString &countQuery)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qint64 count = -1;
    try {
        Dynaset &rs = m_state.db.openResultSet(countQuery);
        // If the query returns no row, count stays -1 and search stops without a message.
        if (!rs.Eof())
            count = rs.Fields().Item(0).value().toInteger();
        m_state.db.releaseResultSet();
    } catch (const DbError &e) {
        // The wait cursor is restored before the error is shown, so the message box gets the
        // normal pointer.
        QApplication::restoreOverrideCursor();
        ShowDatabaseError(m_state, e);
        return -1;
    }
    QApplication::restoreOverrideCursor();
    return count;
}

void frmMasterA::loadRows(const QString &rowQuery)
{
    const int columns = int(CurrentTableDefinition(m_state).Columns.size());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Dynaset &rs = m_state.db.openResultSet(rowQuery);
        // An empty result returns early; search has already cleared the list.
        if (rs.Eof()) {
            m_state.db.releaseResultSet();
            QApplication::restoreOverrideCursor();
            return;
        }
        // Redraw is turned off during the bulk fill and always turned back on, including on the
        // error path.
        m_list->AutoRedraw(false);
        m_list->ListItemsClear();
        m_rows.clear();
        FieldCollection &fields = rs.Fields();
        // Reading stops at kMaxListedRows even when more rows remain.
        for (int n = 0; n < kMaxListedRows && !rs.Eof(); ++n, rs.MoveNext())
            appendRow(ReadDataRow(fields, columns, m_withRowId));
        m_state.db.releaseResultSet();
        m_list->AutoRedraw(true);
    } catch (const DbError &e) {
        m_list->AutoRedraw(true);
        QApplication::restoreOverrideCursor();
        ShowDatabaseError(m_state, e);
        TraceError(m_state, QString::number(e.number()), e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
}

int frmMasterA::appendRow(const DataRow &row)
{
    const QStringList texts = ListRowTexts(CurrentTableDefinition(m_state).Columns, row);
    const int index = m_list->ListItemsAdd(-1, QString(), texts.value(0));
    for (int k = 1; k < texts.size(); ++k)
        m_list->ListItemsAddSubItem(index, k, texts[k]);
    // Tags only increase and are never reused, even after a clear, so an old tag can never match a
    // new row.
    const qint64 tag = m_nextTag++;
    m_list->ListItemsSetTag(index, tag);
    m_rows.insert(tag, row);
    return index;
}

DataRow frmMasterA::rowAt(int index) const
{
    // The row is found through the item's tag rather than its position, so sorting does not
    // matter. An unknown tag gives an empty DataRow.
    return m_rows.value(m_list->ListItemsTag(index));
}

void frmMasterA::onClearList()
{
    // With NoMessages set, the list is cleared without asking.
    if (!m_state.options.NoMessages &&
        !m_state.services.prompts->question(QStringLiteral("一覧をクリアしても良いですか？")))
        return;
    m_list->ListItemsClear();
    m_rows.clear();
    lblMatched->clear();
    S_LockModeButton();
    lblDisp->setText(QStringLiteral("0 / 0"));
}

void frmMasterA::onSaveCondition()
{
    const QString text = txtSQL->toPlainText();
    if (text.trimmed().isEmpty())
        return;
    // The text is saved with CR LF line ends; onLoadCondition turns them back into LF.
    const QString error = F_WriteText(m_conditionFile, QString(text).replace(u'\n', kCrLf), false, true);
    if (!error.isEmpty())
        m_state.services.prompts->warning(error);
    else if (!m_state.options.NoMessages)
        m_state.services.prompts->information(QStringLiteral("保存しました。"));
}

void frmMasterA::onLoadCondition()
{
    QString error;
    // A missing or too large file gives the empty text.
    QString text = F_GetTextB(m_conditionFile, false, error);
    // On an error the box is filled with empty text, so it is cleared either way.
    if (!error.isEmpty())
        text.clear();
    text.replace(kCrLf, QStringLiteral("\n"));
    txtSQL->setPlainText(text);
}

// Returns false with a warning when the list is empty, or when nothing is selected.
bool frmMasterA::requireRow(const QString &noSelectionMessage)
{
    if (m_list->ListItemsCount() == 0) {
        m_state.services.prompts->warning(QStringLiteral("先に検索を実行して下さい！"));
        cmdSearchA[0]->setFocus();
        return false;
    }
    if (m_list->ListItemsSelectIndex() < 0) {
        m_state.services.prompts->warning(noSelectionMessage);
        return false;
    }
    return true;
}

void frmMasterA::openEditor(int mode)
{
    DataRow row;
    // Mode 0 opens without a row; every other mode needs the selected row as it was fetched.
    if (mode != 0) {
        if (!requireRow(QStringLiteral("下のリストから行を選択して下さい！")))
            return;
        row = rowAt(m_list->ListItemsSelectIndex());
    }
    // One editor is built on demand and reused. If its lines cannot be built, it is deleted and
    // nothing opens.
    if (!m_editor) {
        m_editor = new frmMasterB(m_state, *this);
        if (!m_editor->buildLines()) {
            delete m_editor; // built again on the next try
            m_editor = nullptr;
            return;
        }
    }
    // The browser hides before the editor is shown, so only one of the two is visible.
    hide();
    m_editor->S_ShowForm(m_table, mode, row, m_unsupported, m_withRowId);
}

void frmMasterA::S_EditDataADD(const DataRow &row)
{
    // The new row gets a fresh tag. The counter shows n / n, which reports the new item as the
    // last one.
    const int index = appendRow(row);
    const int n = m_list->ListItemsCount();
    lblDisp->setText(QString::number(n) + QStringLiteral(" / ") + QString::number(n));
    m_list->ListView_AutoHeaderSize(); // the columns fit what the editor wrote
    m_list->LV_SetIndex(index);
}

void frmMasterA::S_EditDataUPD(const DataRow &row)
{
    const int index = m_list->ListItemsSelectIndex();
    if (index < 0)
        return;
    // The texts and the stored row are replaced under the same tag, so the item keeps its identity
    // and its place in the list.
    const QStringList texts = ListRowTexts(CurrentTableDefinition(m_state).Columns, row);
    for (int k = 0; k < texts.size(); ++k)
        m_list->ListView_SetItemText(index, k, texts[k]);
    m_rows.insert(m_list->ListItemsTag(index), row);
    m_list->ListView_AutoHeaderSize(); // the columns fit what the editor wrote
}

void frmMasterA::S_EditDataDEL()
{
    const int index = m_list->ListItemsSelectIndex();
    if (index < 0)
        return;
    // The stored row is removed before the item, while the item's tag can still be read.
    m_rows.remove(m_list->ListItemsTag(index));
    m_list->ListItemsRemove(index);
    const int n = m_list->ListItemsCount();
    if (n == 0) {
        lblDisp->setText(QStringLiteral("0 / 0"));
        return;
    }
    // The selection moves to the item that now stands at the same index, or to the last item.
    // Example: deleting index 4 of 5 selects index 3.
    m_list->LV_SetIndex(qMin(index, n - 1));
    showPosition();
}

void frmMasterA::onColumnClick(int column)
{
    const TableDefinition &def = CurrentTableDefinition(m_state);
    // An index outside the definition, or a DataClass 0 column, is not sorted.
    if (column < 0 || column >= int(def.Columns.size()) || def.Columns[std::size_t(column)].DataClass == kClassOther)
        return;
    const int type = sortTypeOf(def.Columns[std::size_t(column)].DataClass);
    // Each click on a sortable column reverses the list's current sort order.
    if (m_list->SortOrder() == 1) {
        m_list->ListView_SortItem(column, 0, type);
        m_list->SortOrder(0);
    } else {
        m_list->ListView_SortItem(column, 1, type);
        m_list->SortOrder(1);
    }
    // Sorting can move the selected item, so the position counter is refreshed.
    showPosition();
}

void frmMasterA::onCopyRow()
{
    if (!requireRow(QStringLiteral("リストから行を選択して下さい！")))
        return;
    const int index = m_list->ListItemsSelectIndex();
    QStringList cells;
    // The copy takes the texts the list shows, not the fetched values, joined by tabs and ended by
    // CR LF.
    for (int k = 0; k < m_list->ColumnHeaderCount(); ++k)
        cells << m_list->ListItemsText(index, k);
    m_state.services.clipboard->setText(cells.join(u'\t') + kCrLf);
}

void frmMasterA::showColumnInfo(QWidget *parent)
{
    // The browser's load leaves the defaults out; a line added to the
    // dictionary carries them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadColumnDefaults(m_state, m_table);
    QApplication::restoreOverrideCursor();
    S_DispInfo(m_state, parent);
}

void frmMasterA::onOptions()
{
    frmOption dialog(m_state, this);
    dialog.exec();
    prepareConditionFile();
}

void frmMasterA::closeEvent(QCloseEvent *event)
{
    // A minimized window's placement is not stored.
    if (!isMinimized())
        StoreWindowPlacement(*this, kDataBrowserWindow, m_state.options.SavePositions,
                             m_state.startup.SettingsFilePath);
    if (m_editor)
        m_editor->closeForGood();
    QMainWindow::closeEvent(event);
    // closed is emitted after the base handler; OpenDataBrowser connects it to show the main
    // screen again.
    emit closed();
}

frmMasterA *OpenDataBrowser(AppState &state, QWidget *mainScreen, const ObjectId &table, bool isTable)
{
    auto *browser = new frmMasterA(state);
    // The window deletes itself on close. A failed load deletes it directly, before it is ever
    // shown.
    browser->setAttribute(Qt::WA_DeleteOnClose);
    if (!browser->S_LoadForm(table, isTable)) {
        delete browser;
        return nullptr;
    }
    if (mainScreen) {
        QObject::connect(browser, &frmMasterA::closed, mainScreen, &QWidget::show);
        mainScreen->hide();
    }
    browser->show();
    return browser;
}

} // namespace veld
