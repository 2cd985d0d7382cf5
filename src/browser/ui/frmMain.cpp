/*
 * The main screen: a kind combo and a user combo choose which catalogue objects fill the list
 * view, and buttons and matching menu items run operations on the selected row. Changing the kind
 * reapplies that kind's captions and enabled states and reloads the list; changing the user or the
 * system-objects box reloads it too. Each reload keeps the listed objects in m_objects, and a
 * row's tag is read as an index into them. Create and designer screens either replace this window
 * until they close or run modally with it hidden, and may call S_RefreshList to reload the list.
 */
#include "browser/ui/frmMain.h"

#include "browser/MainScreenRules.h"
#include "browser/ObjectKinds.h"
#include "browser/ObjectOperations.h"
#include "browser/ui/CatalogueListFill.h"
#include "browser/ui/frmRename.h"
#include "controls/AccessibleTexts.h"
#include "controls/clsListViewEX.h"
#include "data/ui/frmMasterA.h"
#include "data/ui/frmImport.h"
#include "ddl/CreateScripts.h"
#include "ddl/ObjectScript.h"
#include "ddl/OutputFile.h"
#include "ddl/TableDefinition.h"
#include "ddl/ui/frmColumnInfo.h"
#include "ddl/ui/frmBulkOutput.h"
#include "ddl/ui/frmFileOutput.h"
#include "ddl/ui/frmSQLView.h"
#include "designers/ui/frmCreateIDX.h"
#include "designers/ui/frmCreateUSR.h"
#include "designers/ui/frmCreateVW.h"
#include "designers/ui/frmAlter.h"
#include "designers/ui/frmCreateTBL.h"
#include "designers/ui/frmDicMst.h"
#include "startup/LoginModel.h"
#include "startup/ui/WindowPlacementUi.h"
#include "startup/ui/frmOption.h"
#include "util/Prompts.h"
#include "util/TextFile.h"
#include "workbench/SqlHistory.h"
#include "workbench/ui/frmExeSQL.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{
namespace
{

// The seven entries of each kSubForm array share an index with cmdSubForm, mnuFileSubForm and
// onSubForm(i), so their order must match.
const QString kSubFormMenus[7] = {
    QStringLiteral("テーブル作成画面の起動(&C)"),     QStringLiteral("ビュー作成画面の起動(&V)"),
    QStringLiteral("インデックス作成画面の起動(&I)"), QStringLiteral("ユーザ作成画面の起動(&U)"),
    QStringLiteral("一括ファイル出力画面の起動(O)"),  QStringLiteral("SQL文実行画面の起動(&E)"),
    QStringLiteral("カラム辞書編集画面の起動(&D)")};
const QString kSubFormTips[7] = {
    QStringLiteral("テーブル作成画面を表示します"),     QStringLiteral("ビュー作成画面を表示します"),
    QStringLiteral("インデックス作成画面を表示します"), QStringLiteral("ユーザ作成画面を表示します"),
    QStringLiteral("一括ファイル出力画面を表示します"), QStringLiteral("SQL文実行画面を表示します"),
    QStringLiteral("カラム辞書編集画面を表示します")};
const QString kSubFormScreens[7] = {QStringLiteral("テーブル作成画面"),     QStringLiteral("ビュー作成画面"),
                                    QStringLiteral("インデックス作成画面"), QStringLiteral("ユーザ作成画面"),
                                    QStringLiteral("一括ファイル出力画面"), QStringLiteral("SQL文実行画面"),
                                    QStringLiteral("カラム辞書編集画面")};
// Indexes 0 to 4 match cmdTableExe, mnuTableExe and the open, truncate, drop, alter and createSql
// flags read in applyKindSelection.
const QString kExeMenus[5] = {QStringLiteral("データ編集前画面を開く(&E)"),
                              QStringLiteral("テーブル内の全データ削除(&T)"), QStringLiteral("オブジェクトを削除(&D)"),
                              QStringLiteral("テーブル定義の変更(&A)"), QStringLiteral("CREATE SQL 文を表示(&O)")};
const QString kExeTips[5] = {QStringLiteral("マスターを開きます"), QStringLiteral("テーブル内の全データを削除します"),
                             QStringLiteral("オブジェクトを削除します"),
                             QStringLiteral("テーブル定義変更画面を表示します"),
                             QStringLiteral("CREATE SQL 文を表示します")};
const QString kExeCaptions[5] = {QStringLiteral("開く"), QStringLiteral("全削除"), QStringLiteral("削除"),
                                 QStringLiteral("変更"), QStringLiteral("SQL")};
// Indexes 0 to 2 match cmdTableOther, mnuTableOther and the index onOther receives.
const QString kOtherMenus[3] = {QStringLiteral("カラム情報"), QStringLiteral("ファイル出力"),
                                QStringLiteral("ファイルからインポート")};
const QString kOtherTips[3] = {QStringLiteral("カラム情報を表示します"), QStringLiteral("ファイル出力画面を表示します"),
                               QStringLiteral("インポート画面を表示します")};
const QString kSubFormCaptions[7] = {QStringLiteral("表作成"), QStringLiteral("ビュー"),   QStringLiteral("索引"),
                                     QStringLiteral("ユーザ"), QStringLiteral("一括出力"), QStringLiteral("SQL実行"),
                                     QStringLiteral("辞書")};

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

// Shows a screen of its own in place of the main screen until it closes.
template <typename Screen>
void showInstead(QWidget *main, Screen *screen)
{
    // The screen deletes itself when closed, and its closed signal shows the main window again, so
    // this window is only hidden meanwhile.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(screen, &Screen::closed, main, &QWidget::show);
    if (!screen->testAttribute(Qt::WA_Moved)) // no placement of its own
        CentreWindowOn(*screen, main);
    main->hide();
    screen->show();
}

} // namespace

frmMain::frmMain(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    LoadSqlHistory(m_state);
    buildControls();
    buildMenus();

    // The list view fills the picture box.
    m_list = new clsListViewEX(this);
    // This needs picLV, so it has to follow buildControls.
    m_list->TargetPictureBox(picLV);
    m_list->Create();
    m_list->ViewStyle(1);
    m_list->FullRowSelect(true);
    m_list->GlidLine(true);
    m_list->NoSortHeader(true);
    m_list->ShowSelAlways(true);
    m_list->SingleSel(true);
    // A single placeholder column shows until the first load replaces the headers.
    m_list->ColumnHeaderAdd(-1, QString(), 100, QStringLiteral("テーブル名"), 0);
    m_list->ListView_AutoHeaderSize();
    if (m_list->view())
        m_list->view()->setAccessibleName(QStringLiteral("オブジェクト一覧"));
    if (m_list->view())
        m_list->view()->setObjectName(QStringLiteral("lvObject"));
    connect(m_list, &clsListViewEX::Click, this, [this] { m_list->LV_SetFocus(); });
    connect(m_list, &clsListViewEX::DBClick, this, &frmMain::onOpen);
    connect(m_list, &clsListViewEX::ReturnKey, this, &frmMain::onOpen);
    // Right click pops up the same object menu that the menu bar holds, at the cursor.
    connect(m_list, &clsListViewEX::RightClick, this, [this] { mnuTable->popup(QCursor::pos()); });

    {
        // Signals are blocked while both combos are filled so no partial setting reloads the list;
        // applyKindSelection below loads it once with both set.
        QSignalBlocker block(cboKind);
        for (const ObjectKind &k : ObjectKinds())
            cboKind->addItem(k.caption);
        cboKind->setCurrentIndex(kTable);
    }
    {
        QSignalBlocker block(cboUser);
        FillUserCombo(*cboUser, m_state);
    }
    // The system-objects box applies only while entry 0, all users, is chosen; onUserChanged keeps
    // this in step later.
    chkSysTBL->setEnabled(cboUser->currentIndex() == 0);
    applyKindSelection();
    // Only the first load warns when it is empty; later reloads just update the count.
    if (m_list->ListItemsCount() == 0)
        m_state.services.prompts->warning(KindAt(kindPosition()).caption + QStringLiteral("が１つもありません！"));
    setWindowTitle(QStringLiteral("メイン画面　　") + m_state.connection.ConnectionLabel);
    // These connections are made after the first load, so filling the controls during construction
    // triggers no extra reloads.
    connect(cboKind, &QComboBox::currentIndexChanged, this, &frmMain::applyKindSelection);
    connect(cboUser, &QComboBox::currentIndexChanged, this, &frmMain::onUserChanged);
    connect(chkSysTBL, &QCheckBox::toggled, this, &frmMain::RefreshObjectList);

    // The design size, also the smallest size.
    resize(588, 398);
    setMinimumSize(588, 398);
    // The placement is restored after the design size is set, so a stored placement can override
    // that size.
    RestoreWindowPlacement(*this, kMainWindow, m_state.options.SavePositions, m_state.startup.SettingsFilePath);
    // Tab follows the screen in reading order; the list view is made after the buttons.
    SetTabOrder({cboKind,          cboUser,          cmdSave,          cmdFind,        cmdExit,        cmdSubForm[0],
                 cmdSubForm[1],    cmdSubForm[2],    cmdSubForm[3],    cmdSubForm[4],  cmdSubForm[5],  cmdSubForm[6],
                 m_list->view(),   cmdTableExe[0],   cmdTableExe[1],   cmdTableExe[2], cmdTableExe[3], cmdTableExe[4],
                 cmdTableOther[0], cmdTableOther[1], cmdTableOther[2], cmdTableClone,  chkSysTBL});
    // m_loading is cleared only once construction, including the first list load, is done.
    m_loading = false;
}

frmMain::~frmMain() = default;

void frmMain::buildControls()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    cboKind = new QComboBox(central);
    cboKind->setObjectName(QStringLiteral("cboKind"));
    cboKind->setToolTip(QStringLiteral("オブジェクトの種類を選択して下さい。"));
    cboKind->setAccessibleName(QStringLiteral("オブジェクトの種類"));
    cboUser = new QComboBox(central);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    cboUser->setToolTip(QStringLiteral("ユーザを選択して下さい。"));
    cboUser->setAccessibleName(QStringLiteral("ユーザ"));
    lblObjectNum = new QLabel(central);
    lblObjectNum->setObjectName(QStringLiteral("lblObjectNum"));
    // The count is the name a screen reader reads; the description says what it counts.
    lblObjectNum->setAccessibleDescription(QStringLiteral("オブジェクト数"));
    chkSysTBL = new QCheckBox(QStringLiteral("システムオブジェクトも表示"), central);
    chkSysTBL->setObjectName(QStringLiteral("chkSysTBL"));
    chkSysTBL->setToolTip(QStringLiteral("システムオブジェクトも表示する場合はチェックを入れる"));
    cmdExit = makeButton(central, QStringLiteral("cmdExit"), QStringLiteral("終了(切断)"),
                         QStringLiteral("接続中のデータベースから切断します"));
    cmdSave = makeButton(central, QStringLiteral("cmdSave"), QStringLiteral("一覧保存"), QString());
    cmdFind = makeButton(central, QStringLiteral("cmdFind"), QStringLiteral("検索"),
                         QStringLiteral("オブジェクトを検索します"));
    picLV = new QFrame(central);
    picLV->setObjectName(QStringLiteral("picLV"));
    picLV->setAccessibleName(QStringLiteral("オブジェクト一覧"));
    // Button i takes caption and tip i; buildMenus gives the matching menu item text i from
    // kSubFormMenus.
    for (int i = 0; i < 7; ++i)
        cmdSubForm[i] =
            makeButton(central, QStringLiteral("cmdSubForm%1").arg(i), kSubFormCaptions[i], kSubFormTips[i]);
    for (int i = 0; i < 5; ++i)
        cmdTableExe[i] = makeButton(central, QStringLiteral("cmdTableExe%1").arg(i), kExeCaptions[i], kExeTips[i]);
    const QString otherCaptions[3] = {QStringLiteral("列情報"), QStringLiteral("出力"), QStringLiteral("取込")};
    for (int i = 0; i < 3; ++i)
        cmdTableOther[i] =
            makeButton(central, QStringLiteral("cmdTableOther%1").arg(i), otherCaptions[i], kOtherTips[i]);
    cmdTableClone = makeButton(central, QStringLiteral("cmdTableClone"), QStringLiteral("類似"),
                               QStringLiteral("類似テーブルの作成"));

    auto *top = new QHBoxLayout;
    top->addWidget(cboKind);
    top->addWidget(cboUser);
    top->addWidget(lblObjectNum);
    top->addStretch();
    top->addWidget(cmdSave);
    top->addWidget(cmdFind);
    top->addWidget(cmdExit);
    auto *subForms = new QHBoxLayout;
    for (QPushButton *b : cmdSubForm)
        subForms->addWidget(b);
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : cmdTableExe)
        bottom->addWidget(b);
    for (QPushButton *b : cmdTableOther)
        bottom->addWidget(b);
    bottom->addWidget(cmdTableClone);
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addLayout(subForms);
    // Stretch factor 1 gives the list frame all the spare height when the window grows.
    layout->addWidget(picLV, 1);
    layout->addLayout(bottom);
    layout->addWidget(chkSysTBL);

    // Exit closes the window, so closeEvent stores the placement and emits closed.
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdSave, &QPushButton::clicked, this, &frmMain::onListFile);
    connect(cmdFind, &QPushButton::clicked, this, &frmMain::onFind);
    for (int i = 0; i < 7; ++i)
        connect(cmdSubForm[i], &QPushButton::clicked, this, [this, i] { onSubForm(i); });
    // Buttons and menu items connect to the same slots, so each action runs the same checks from
    // either.
    connect(cmdTableExe[0], &QPushButton::clicked, this, &frmMain::onOpen);
    connect(cmdTableExe[1], &QPushButton::clicked, this, &frmMain::onTruncate);
    connect(cmdTableExe[2], &QPushButton::clicked, this, &frmMain::onDrop);
    connect(cmdTableExe[3], &QPushButton::clicked, this, &frmMain::onAlter);
    connect(cmdTableExe[4], &QPushButton::clicked, this, &frmMain::onCreateSql);
    for (int i = 0; i < 3; ++i)
        connect(cmdTableOther[i], &QPushButton::clicked, this, [this, i] { onOther(i); });
    connect(cmdTableClone, &QPushButton::clicked, this, &frmMain::onClone);
}

void frmMain::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFileSave = file->addAction(QStringLiteral("テーブル一覧ファイル出力(&S)"), this, &frmMain::onListFile);
    file->addSeparator();
    for (int i = 0; i < 7; ++i)
        mnuFileSubForm[i] = file->addAction(kSubFormMenus[i], this, [this, i] { onSubForm(i); });
    file->addSeparator();
    // Ctrl+F opens the search from anywhere in the window.
    mnuFileFind = file->addAction(QStringLiteral("オブジェクト検索(&F)"), QKeySequence(Qt::CTRL | Qt::Key_F), this,
                                  &frmMain::onFind);
    file->addSeparator();
    mnuFileExit = file->addAction(QStringLiteral("終了(切断)(&X)"), this, &QWidget::close);

    mnuTable = menuBar()->addMenu(QStringLiteral("オブジェクト操作(&M)"));
    mnuTable->setObjectName(QStringLiteral("mnuTable"));
    mnuTableCopy = mnuTable->addAction(QStringLiteral("オブジェクト名のコピー"), this, &frmMain::onCopyName);
    mnuTableRename = mnuTable->addAction(QStringLiteral("オブジェクト名の変更"), this, &frmMain::onRename);
    mnuCompile = mnuTable->addAction(QStringLiteral("コンパイル"), this, &frmMain::onCompile);
    mnuTable->addSeparator();
    mnuTableExe[0] = mnuTable->addAction(kExeMenus[0], this, &frmMain::onOpen);
    mnuTableExe[1] = mnuTable->addAction(kExeMenus[1], this, &frmMain::onTruncate);
    mnuTableExe[2] = mnuTable->addAction(kExeMenus[2], this, &frmMain::onDrop);
    mnuTableExe[3] = mnuTable->addAction(kExeMenus[3], this, &frmMain::onAlter);
    mnuTableExe[4] = mnuTable->addAction(kExeMenus[4], this, &frmMain::onCreateSql);
    mnuTable->addSeparator();
    for (int i = 0; i < 3; ++i)
        mnuTableOther[i] = mnuTable->addAction(kOtherMenus[i], this, [this, i] { onOther(i); });
    mnuTable->addSeparator();
    mnuTableClone = mnuTable->addAction(QStringLiteral("類似テーブルの作成"), this, &frmMain::onClone);

    // The options dialog runs modally; the list is not reloaded after it closes.
    menuBar()->addAction(QStringLiteral("オプション(&O)"), this, [this] {
        frmOption dialog(m_state, this);
        dialog.exec();
    });
    menuBar()->addAction(QStringLiteral("ヘルプ(&H)"), this,
                         [this] { OpenProgramFile(m_state, QStringLiteral("Help_O.txt")); });
}

int frmMain::kindPosition() const
{
    // A combo with no current item (index -1) reads as position 0, the first kind.
    return cboKind->currentIndex() < 0 ? 0 : cboKind->currentIndex();
}

OwnerSelection frmMain::ownerSelection() const
{
    // Entry 0 (all users), or no entry at all, gives owner "*"; any other entry passes its text as
    // the owner. The system-objects flag is passed in either case.
    const bool all = cboUser->currentIndex() <= 0;
    return {all ? QStringLiteral("*") : cboUser->currentText(), chkSysTBL->isChecked()};
}

void frmMain::applyKindSelection()
{
    const int position = kindPosition();
    // The tips change before DescribeControlsByTips runs, so it sees the texts for the new kind.
    const KindCaptions captions = CaptionsForKind(position);
    mnuFileSave->setText(captions.fileSaveMenu);
    cmdSave->setToolTip(captions.fileSaveTip);
    mnuTableExe[0]->setText(captions.openMenu);
    cmdTableExe[0]->setToolTip(captions.openTip);
    mnuTableExe[2]->setText(captions.dropMenu);
    cmdTableExe[2]->setToolTip(captions.dropTip);

    const KindCommands c = CommandsForKind(position);
    const bool exe[5] = {c.open, c.truncate, c.drop, c.alter, c.createSql};
    for (int i = 0; i < 5; ++i) {
        mnuTableExe[i]->setEnabled(exe[i]);
        cmdTableExe[i]->setEnabled(exe[i]);
    }
    mnuCompile->setEnabled(c.compile);
    // Only entries 0 and 1 (column info and file output) share one flag; entry 2, import, is
    // enabled together with clone.
    for (int i = 0; i < 2; ++i) {
        mnuTableOther[i]->setEnabled(c.columnInfoAndFileOutput);
        cmdTableOther[i]->setEnabled(c.columnInfoAndFileOutput);
    }
    mnuTableOther[2]->setEnabled(c.importAndClone);
    cmdTableOther[2]->setEnabled(c.importAndClone);
    mnuTableClone->setEnabled(c.importAndClone);
    cmdTableClone->setEnabled(c.importAndClone);
    mnuTableRename->setEnabled(c.rename);
    DescribeControlsByTips(this);
    // Every kind change ends in a reload, so callers that need both only call this.
    RefreshObjectList();
}

void frmMain::onUserChanged()
{
    // Choosing one user disables the system-objects box, but its checked state is kept and
    // ownerSelection still reads it.
    chkSysTBL->setEnabled(cboUser->currentIndex() == 0);
    RefreshObjectList();
}

void frmMain::S_RefreshList(int position)
{
    // A screen reports which kind it changed, and the list reloads only when that kind is the one
    // shown; for example, a new index changes nothing while tables are listed.
    if (position == kindPosition())
        applyKindSelection();
}

void frmMain::RefreshObjectList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ObjectList list = LoadObjectList(m_state, kindPosition(), ownerSelection());
    // The objects are moved out before ShowObjectList runs, and it reads only the columns and
    // rows. m_objects is replaced together with the rows, so row tags index the new load.
    m_objects = std::move(list.objects);
    ShowObjectList(*m_list, list);
    QApplication::restoreOverrideCursor();
    lblObjectNum->setText(ObjectCountText(m_list->ListItemsCount()));
}

int frmMain::selectedIndex() const
{
    return m_list->ListItemsSelectIndex();
}

QStringList frmMain::selectedRow() const
{
    QStringList row;
    const int r = selectedIndex();
    if (r < 0)
        return row;
    // The row is read over the current headers, so its fields follow that kind's column order;
    // with no selection it is empty.
    for (int c = 0; c < m_list->ColumnHeaderCount(); ++c)
        row << m_list->ListItemsText(r, c);
    return row;
}

QString frmMain::selectedObjectName() const
{
    return SelectedObjectName(kindPosition(), selectedRow());
}

ListedObject frmMain::selectedListed() const
{
    const int row = selectedIndex();
    if (row < 0)
        return {};
    // A tag outside m_objects yields an empty ListedObject, the same as no selection does.
    const qint64 tag = m_list->ListItemsTag(row);
    if (tag < 0 || std::size_t(tag) >= m_objects.size())
        return {};
    return m_objects[std::size_t(tag)];
}

ObjectId frmMain::selectedObject() const
{
    return selectedListed().object;
}

bool frmMain::requireSelection()
{
    if (selectedIndex() >= 0)
        return true;
    m_state.services.prompts->warning(KindAt(kindPosition()).caption + QStringLiteral("を選択して下さい！"));
    return false;
}

void frmMain::notAvailable(const QString &screen)
{
    m_state.services.prompts->information(QStringLiteral("「") + screen + QStringLiteral("」はまだ使用できません。"));
}

void frmMain::showText(const QString &title, const QString &text)
{
    S_Display(m_state, text, title, this);
}

void frmMain::onOpen()
{
    const int position = kindPosition();
    // The kind is checked here because double click and Return reach this slot even when the open
    // button is disabled.
    if (!CommandsForKind(position).open || !requireSelection())
        return;
    const QStringList row = selectedRow();
    const ListedObject listed = selectedListed();
    // Index and constraint rows show a details text built from their columns; every other kind
    // opens the data browser, told whether the object is a table.
    if (position == kIndex)
        showText(QStringLiteral("インデックスの詳細"),
                 IndexDetailsText(row, GetIndexColumns(m_state, listed.object, false)));
    else if (position == kConstraint)
        showText(QStringLiteral("制約の詳細"),
                 ConstraintDetailsText(row, GetConstraintColumns(m_state, listed.table, listed.object.name)));
    else
        OpenDataBrowser(m_state, this, selectedObject(), position == kTable);
}

void frmMain::onTruncate()
{
    if (!requireSelection())
        return;
    // The selection is checked first, so with no row selected only that warning shows.
    if (kindPosition() != kTable) {
        m_state.services.prompts->warning(KindAt(kindPosition()).caption + QStringLiteral("では使用できません。"));
        return;
    }
    TruncateTable(m_state, selectedObject());
}

void frmMain::onDrop()
{
    if (!requireSelection())
        return;
    // The row index is taken before the drop because the list changes only after it succeeds.
    const int row = selectedIndex();
    const QStringList columns = selectedRow();
    const ListedObject listed = selectedListed();
    // The column lookup runs only if DropSelected calls it; it captures listed by reference, which
    // stays alive until DropSelected returns.
    std::optional<QString> message = DropSelected(m_state, kindPosition(), columns, listed, [&] {
        return ConstraintColumnNames(m_state, listed.table, listed.object.name);
    });
    if (!message)
        return;
    // Only the dropped row is removed, with no reload. The next row moves up into its place and is
    // selected; after the last row goes, no index is set.
    m_list->ListItemsRemove(row);
    if (row < m_list->ListItemsCount())
        m_list->LV_SetIndex(row);
    m_list->LV_SetFocus();
    m_state.services.prompts->information(*message);
}

void frmMain::onAlter()
{
    if (!requireSelection())
        return;
    if (kindPosition() != kTable) {
        m_state.services.prompts->warning(KindAt(kindPosition()).caption + QStringLiteral("では使用できません。"));
        return;
    }
    // The screen has no parent and showInstead makes it delete itself on close; it receives the
    // table after it is shown.
    auto *screen = new frmAlter(m_state);
    showInstead(this, screen);
    screen->S_ShowForm(selectedObject());
}

void frmMain::onCreateSql()
{
    if (!requireSelection())
        return;
    // The wait cursor covers only the script build and is restored before any text window opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ListedObject listed = selectedListed();
    const ObjectScript script =
        BuildObjectCreateScript(m_state, kindPosition(), listed.object, selectedRow(), listed.table);
    QApplication::restoreOverrideCursor();
    // When no script is available nothing is shown.
    if (script.available)
        showText(script.title, script.text);
}

void frmMain::onCompile()
{
    const ObjectId object = selectedObject();
    if (object.isEmpty())
        return;
    // A successful compile reloads the list through applyKindSelection.
    if (CompileObject(m_state, kindPosition(), object))
        applyKindSelection();
}

void frmMain::onRename()
{
    const ObjectId object = selectedObject();
    // MayRename shows its own warning, so a false result simply returns.
    if (object.isEmpty() || !MayRename(m_state, object))
        return;
    frmRename dialog(m_state, this);
    const QString newName = dialog.F_ShowForm(object);
    // An empty name from the dialog means the rename was cancelled.
    if (newName.isEmpty())
        return;
    const QString &oldName = object.name;
    // Only the listed name, without its owner, is passed; a nonzero result has already been
    // reported.
    if (RenameObject(m_state, oldName, newName) != 0)
        return;
    m_state.services.prompts->information(u'[' + oldName + QStringLiteral("]を[") + newName +
                                          QStringLiteral("]に変更しました"));
    applyKindSelection();
}

void frmMain::onFind()
{
    std::optional<QString> text = m_state.services.prompts->inputText(
        QStringLiteral("検索するオブジェクトの名前を入力して下さい。"), QString(), QStringLiteral("オブジェクト検索"));
    if (!text || text->isEmpty())
        return;
    QStringList names;
    const int position = kindPosition();
    for (int r = 0; r < m_list->ListItemsCount(); ++r)
        names << m_list->ListItemsText(r, position == kConstraint ? 1 : 0).trimmed();
    // The search starts after the selection and wraps, so repeating it steps through the matches.
    // With matches at rows 2 and 7 and row 2 selected, row 7 is found; the next search finds row 2
    // again.
    const int found = FindObjectRow(names, selectedIndex(), *text);
    if (found < 0) {
        m_state.services.prompts->information(*text + QStringLiteral("は見つかりませんでした。"));
        return;
    }
    m_list->LV_SetIndex(found); // single selection: replaces the selected row
    // Scrolling after the index changes brings the found row into view.
    m_list->LV_Scroll();
    m_list->LV_SetFocus();
}

void frmMain::onCopyName()
{
    // With no clipboard service the copy does nothing.
    if (m_state.services.clipboard)
        m_state.services.clipboard->setText(selectedObjectName());
}

void frmMain::onListFile()
{
    const int count = m_list->ListItemsCount();
    // An empty list warns before any file dialog opens.
    if (count == 0) {
        m_state.services.prompts->warning(QStringLiteral("オブジェクトがありません。"));
        return;
    }
    const QString path = F_GetFileDialog(*m_state.services.prompts, false,
                                         {{QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("*.txt")},
                                          {QStringLiteral("すべてのファイル"), QStringLiteral("*.*")}},
                                         QDir::currentPath(), QStringLiteral("テキストに名前を付けて保存"),
                                         QStringLiteral("txt"), false);
    if (path.isEmpty())
        return;
    QStringList names;
    const int position = kindPosition();
    for (int r = 0; r < count; ++r)
        names << m_list->ListItemsText(r, position == kConstraint ? 1 : 0).trimmed();
    // F_WriteText returns an error text, which is empty on success.
    const QString error = F_WriteText(path, ListFileText(names), false, true);
    if (!error.isEmpty())
        m_state.services.prompts->warning(error);
    else
        m_state.services.prompts->information(QStringLiteral("出力しました。"));
}

void frmMain::onOther(int index)
{
    if (!requireSelection())
        return;
    const int position = kindPosition();
    // File output (1) runs for tables and views, import (2) only for tables. Both first load the
    // output definition, told whether the object is a table.
    if (index > 0 && (position == kTable || (position == kView && index == 1))) {
        const ObjectId object = selectedObject();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        LoadOutputDefinition(m_state, object, position == kTable);
        QApplication::restoreOverrideCursor();
        if (index == 1)
            S_ShowFileOutput(m_state, object, {}, this);
        else
            frmImport(m_state, this).S_Init(object);
        return;
    }
    const QString screens[3] = {QStringLiteral("カラム情報"), QStringLiteral("ファイル出力画面"),
                                QStringLiteral("インポート画面")};
    // Column info runs for any kind that enables it. IsTable is set on the shared current
    // definition before that definition is loaded and shown.
    if (index == 0) {
        CurrentTableDefinition(m_state).IsTable = kindPosition() == kTable;
        LoadTableDefinition(m_state, selectedObject());
        S_DispInfo(m_state, this);
        return;
    }
    // Reached for output or import on kinds that do not run them here.
    notAvailable(screens[index]);
}

void frmMain::onClone()
{
    // Unlike the other actions, an empty selection returns without a warning.
    if (selectedIndex() < 0)
        return;
    auto *screen = new frmCreateTBL(m_state);
    // When the source table cannot be loaded, the screen is deleted without being shown. Otherwise
    // refreshList reloads the list if tables are shown.
    if (!screen->S_TableClone(selectedObject())) {
        delete screen;
        return;
    }
    screen->refreshList = [this] { S_RefreshList(kTable); };
    showInstead(this, screen);
}

void frmMain::onSubForm(int index)
{
    // Screens 0 and 6 replace this window modelessly, screen 4 runs as a dialog over it, and 1, 2,
    // 3 and 5 run modally with this window hidden.
    if (index == 0) {
        auto *screen = new frmCreateTBL(m_state);
        screen->refreshList = [this] { S_RefreshList(kTable); };
        showInstead(this, screen);
        return;
    }
    if (index == 6) {
        auto *screen = new frmDicMst(m_state);
        screen->load();
        showInstead(this, screen);
        return;
    }
    if (index == 4) {
        frmBulkOutput bulk(m_state, this);
        bulk.prepare();
        bulk.exec();
        return;
    }
    std::unique_ptr<QDialog> screen;
    // The view and index screens get this callback so they can reload the list for a kind they
    // changed.
    auto refresh = [this](int position) { S_RefreshList(position); };
    switch (index) {
    case 1: screen = std::make_unique<frmCreateVW>(m_state, refresh, this); break;
    case 2: screen = std::make_unique<frmCreateIDX>(m_state, refresh, this); break;
    case 3: screen = std::make_unique<frmCreateUSR>(m_state, this); break;
    case 5: screen = std::make_unique<frmExeSQL>(m_state, this); break;
    default: notAvailable(kSubFormScreens[index]); return;
    }
    if (!screen->testAttribute(Qt::WA_Moved)) // no placement of its own; this screen is hidden meanwhile
        CentreWindowOn(*screen, this);
    hide();
    screen->exec();
    // The dialog is destroyed before this window is shown again.
    screen.reset();
    show();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The placement is stored on every close, before closed is emitted.
    StoreWindowPlacement(*this, kMainWindow, m_state.options.SavePositions, m_state.startup.SettingsFilePath);
    QMainWindow::closeEvent(event);
    emit closed();
}

} // namespace veld
