/*
 * Edits the column dictionary in a main window. load fills the list from the dictionary file. The
 * edit menu, the toolbar and the list's events drive onChange, onDelete and onSave, and only
 * onSave writes the file, taking every row currently in the list. onChange passes the selected
 * row's text through the replaceable columnDialog and rewrites the row from the parsed answer.
 * Closing is accepted at once and emits closed, without asking about unsaved changes.
 */
#include "designers/ui/frmDicMst.h"

#include "controls/clsListViewEX.h"
#include "designers/ColumnDictionary.h"
#include "designers/ui/frmColumn.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace veld
{

frmDicMst::frmDicMst(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmDicMst"));
    setWindowTitle(QStringLiteral("カラム辞書編集画面面"));
    // columnDialog is a public member, so it can be replaced. The default opens ShowColumnDialog
    // with this window as parent and the row's text as input.
    columnDialog = [this](const QString &text) { return ShowColumnDialog(m_state, this, text); };

    auto *picLV = named(new QFrame(this), "picLV", QStringLiteral("カラム辞書"));
    picLV->setMinimumSize(620, 360);
    setCentralWidget(picLV);
    m_list = new clsListViewEX(this);
    SetupAttributeList(*m_list, picLV, true);
    m_list->view()->setAccessibleName(QStringLiteral("カラム辞書"));

    mnuEdit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    QAction *save = mnuEdit->addAction(QStringLiteral("変更内容を保存(&S)"), this, &frmDicMst::onSave);
    save->setObjectName(QStringLiteral("mnuSave"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction *change = mnuEdit->addAction(QStringLiteral("変更(&U)"), this, &frmDicMst::onChange);
    change->setObjectName(QStringLiteral("mnuChange"));
    QAction *remove = mnuEdit->addAction(QStringLiteral("削除"), this, &frmDicMst::onDelete);
    remove->setObjectName(QStringLiteral("mnuDelete"));
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    mnuEdit->addSeparator();
    QAction *exit = mnuEdit->addAction(QStringLiteral("終了(&X)"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("mnuExit"));

    QToolBar *bar = addToolBar(QStringLiteral("ツールバー"));
    bar->setObjectName(QStringLiteral("tlbEdit"));
    // Each toolbar button calls the same slot as its menu action, so both paths edit the list in
    // the same way.
    auto tool = [&](QStyle::StandardPixmap icon, const QString &tip, void (frmDicMst::*slot)()) {
        QAction *a = bar->addAction(style()->standardIcon(icon), tip, this, slot);
        a->setToolTip(tip);
        return a;
    };
    tool(QStyle::SP_DialogSaveButton, QStringLiteral("変更内容を保存します(Ctrl+S)"), &frmDicMst::onSave);
    tool(QStyle::SP_FileDialogDetailedView, QStringLiteral("カラムを変更します"), &frmDicMst::onChange);
    tool(QStyle::SP_TrashIcon, QStringLiteral("カラムを削除します(Delete)"), &frmDicMst::onDelete);

    connect(m_list, &clsListViewEX::DBClick, this, &frmDicMst::onChange);
    // A right-click pops up the same edit menu at the cursor, as a context menu.
    connect(m_list, &clsListViewEX::RightClick, this, [this] { mnuEdit->popup(QCursor::pos()); });
    connect(m_list, &clsListViewEX::Click, this, [this] { m_list->LV_SetFocus(); });
    connect(m_list, &clsListViewEX::ColumnClick, this, [this](int column) { SortAttributeList(*m_list, column); });
}

frmDicMst::~frmDicMst() = default;

void frmDicMst::load()
{
    m_list->ListItemsClear();
    QString error;
    const std::vector<ColumnAttributes> entries = LoadDictionary(m_state.startup.DictionaryFilePath, error);
    m_list->AutoRedraw(false);
    for (const ColumnAttributes &a : entries)
        AppendAttributeRow(*m_list, a);
    m_list->AutoRedraw(true);
    if (!error.isEmpty())
        m_state.services.prompts->warning(error);
    // An empty file leaves no row selected. onChange then returns at once until the user picks a
    // row.
    if (m_list->ListItemsCount() > 0)
        m_list->LV_SetIndex(0);
}

void frmDicMst::onSave()
{
    // Every row of the list goes to SaveDictionary in its current order, including the sort order.
    // A non-empty returned text is an error and is shown as a warning.
    const QString error = SaveDictionary(m_state.startup.DictionaryFilePath, AttributeRows(*m_list));
    if (!error.isEmpty())
        m_state.services.prompts->warning(error);
}

void frmDicMst::onChange()
{
    const int row = m_list->ListItemsSelectIndex();
    if (row < 0)
        return;
    const QString given = AttributeRow(*m_list, row).text();
    const QString result = columnDialog(given);
    // An empty answer, or one equal to the row's text, leaves the row as it was.
    if (result.isEmpty() || result == given)
        return;
    const std::optional<ColumnAttributes> a = ParseColumnAttributeText(result);
    // Text that does not parse as column attributes is dropped silently, and the row is unchanged.
    if (!a)
        return;
    SetAttributeRow(*m_list, row, *a);
}

void frmDicMst::onDelete()
{
    // The current selection index is passed as it is, even -1 when no row is selected.
    RemoveRowKeepingPlace(*m_list, m_list->ListItemsSelectIndex());
}

void frmDicMst::closeEvent(QCloseEvent *event)
{
    // Closing is never refused. Edits not yet saved are neither written nor asked about.
    event->accept();
    emit closed();
}

} // namespace veld
