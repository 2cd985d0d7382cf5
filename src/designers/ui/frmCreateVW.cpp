/*
 * Builds a CREATE VIEW statement over the two pages of a stacked widget. Page one takes the view
 * name and a checkable list of the login user's tables and views, each optionally aliased; next
 * validates them, fills the column list through BuildViewFieldItems and proposes a query. Page two
 * lets the user edit that query, inserting columns by click or Enter and clauses from a combo box.
 * build then either shows the statement or executes it and reports through the refresh callback.
 * setPage keeps buttons and menu actions in step with the shown page, and lblCreate carries the
 * statement head from next to build.
 */
#include "designers/ui/frmCreateVW.h"

#include "browser/CatalogueLists.h"
#include "browser/ObjectKinds.h"
#include "controls/CheckListAccessibility.h"
#include "controls/AccessibleTexts.h"
#include "controls/TextBoxEdit.h"
#include "ddl/ui/frmSQLView.h"
#include "designers/IdentifierCheck.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"
#include "util/Prompts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veld
{
namespace
{

// Entry 0 is an instruction caption and is never inserted, because the combo handler ignores index
// 0; the other entries go into the query exactly as written, trailing spaces included.
const QStringList kPhrases = {QStringLiteral("下のテキストボックスにSQL構文を貼り付けます"),
                              QStringLiteral("AND "),
                              QStringLiteral("OR "),
                              QStringLiteral("NOT "),
                              QStringLiteral("IN "),
                              QStringLiteral("LIKE '' "),
                              QStringLiteral("BETWEEN [COLUMN1] AND [COLUMN2]"),
                              QStringLiteral("IS NULL "),
                              QStringLiteral("IS NOT NULL "),
                              QStringLiteral("UNION"),
                              QStringLiteral("GROUP BY "),
                              QStringLiteral("HAVING "),
                              QStringLiteral("ORDER BY "),
                              QStringLiteral("WITH CHECK OPTION"),
                              QStringLiteral("WITH READ ONLY")};

// The accessible name is the caption up to the first '(', so 作成開始(F5) is announced as 作成開始 and
// 終了(&X) as 終了; auto-default is off so Enter does not press the button.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption, const QString &tip = {})
{
    auto *b = new QPushButton(caption, parent);
    DescribeControl(b, name, caption.section(u'(', 0, 0), tip);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmCreateVW::frmCreateVW(AppState &state, std::function<void(int)> refreshList, QWidget *parent)
    : QDialog(parent), m_state(state), m_refreshList(std::move(refreshList))
{
    setObjectName(QStringLiteral("frmCreateVW"));
    setWindowTitle(QStringLiteral("ビュー作成画面"));
    // Pages and menus must exist before the list is filled and setPage runs, because setPage
    // enables and disables the menu actions.
    buildPages();

    // Tables and views owned by the login user are listed together, tables first.
    const OwnerSelection own{m_state.connection.LoginUser, false};
    QStringList names = LoadFillItems(m_state, FillKind::TableNames, own);
    names << LoadFillItems(m_state, FillKind::ViewNames, own);
    // Names qualified with the login user lose that owner, so for login user U the entry U.T shows
    // as T; names without that prefix are listed unchanged.
    const QString prefix = m_state.connection.LoginUser + u'.';
    for (QString name : names) {
        if (name.startsWith(prefix))
            name.remove(0, prefix.size());
        auto *item = new QListWidgetItem(name, lstTable);
        // Every entry starts unchecked; next refuses to go on until at least one is checked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    setPage(0);
    resize(560, 460);
    LabelNamedComboBoxes(this);
}

void frmCreateVW::buildPages()
{
    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);

    auto *page1 = new QWidget(m_pages);
    txtViewName = new QLineEdit(page1);
    DescribeControl(txtViewName, QStringLiteral("txtViewName"), QStringLiteral("ビュー名"));
    // The name is trimmed and upper-cased when editing ends; next normalises it again before
    // checking it.
    connect(txtViewName, &QLineEdit::editingFinished, this,
            [this] { txtViewName->setText(txtViewName->text().trimmed().toUpper()); });
    auto *nameLabel = new QLabel(QStringLiteral("ビュー名(&N)"), page1);
    nameLabel->setBuddy(txtViewName);
    lstTable = new QListWidget(page1);
    MakeAccessibleCheckList(lstTable);
    DescribeControl(lstTable, QStringLiteral("lstTable"), QStringLiteral("使用テーブル選択"),
                    QStringLiteral("ビューで使用するテーブルにチェックを入れて下さい"));
    auto *tableLabel = new QLabel(QStringLiteral("使用テーブル選択(&T)"), page1);
    tableLabel->setBuddy(lstTable);
    cmdUncheck = button(page1, QStringLiteral("cmdUncheck"), QStringLiteral("全てのチェックをはずす"));
    cmdAlias = button(page1, QStringLiteral("cmdAlias"), QStringLiteral("選択テーブルに別名を付ける"));
    cmdNext = button(page1, QStringLiteral("cmdNext"), QStringLiteral("次へ"));
    auto *l1 = new QVBoxLayout(page1);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(txtViewName, 1);
    l1->addLayout(nameRow);
    l1->addWidget(tableLabel);
    l1->addWidget(lstTable, 1);
    auto *b1 = new QHBoxLayout;
    b1->addWidget(cmdUncheck);
    b1->addWidget(cmdAlias);
    b1->addStretch();
    b1->addWidget(cmdNext);
    l1->addLayout(b1);

    auto *page2 = new QWidget(m_pages);
    lstFieldV = new QListWidget(page2);
    DescribeControl(lstFieldV, QStringLiteral("lstFieldV"), QStringLiteral("カラム"),
                    QStringLiteral("クリックした項目をSQLに貼り付けます"));
    cboPaste = new QComboBox(page2);
    DescribeControl(cboPaste, QStringLiteral("cboPaste"), QStringLiteral("SQL構文"),
                    QStringLiteral("選択した構文をSQLに貼り付けます"));
    cboPaste->addItems(kPhrases);
    // lblCreate both shows and stores the statement head: next sets it from the view name and
    // build reads it back from the label.
    lblCreate = new QLabel(QStringLiteral("CREATE VIEW"), page2);
    lblCreate->setObjectName(QStringLiteral("lblCreate"));
    txtCreate = new QPlainTextEdit(page2);
    DescribeControl(txtCreate, QStringLiteral("txtCreate"), QStringLiteral("SQL"));
    txtCreate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtCreate->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblCreate->setBuddy(txtCreate);
    cmdBack = button(page2, QStringLiteral("cmdBack"), QStringLiteral("前へ"));
    cmdClear = button(page2, QStringLiteral("cmdClear"), QStringLiteral("SQL文のクリア"));
    cmdCreate = button(page2, QStringLiteral("cmdCreate"), QStringLiteral("作成開始(F5)"));
    cmdShow = button(page2, QStringLiteral("cmdShow"), QStringLiteral("SQL表示(&D)"));
    auto *l2 = new QVBoxLayout(page2);
    auto *top = new QHBoxLayout;
    top->addWidget(lstFieldV, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(cboPaste);
    right->addWidget(lblCreate);
    right->addWidget(txtCreate, 1);
    top->addLayout(right, 2);
    l2->addLayout(top, 1);
    auto *b2 = new QHBoxLayout;
    b2->addWidget(cmdBack);
    b2->addWidget(cmdClear);
    b2->addStretch();
    b2->addWidget(cmdCreate);
    b2->addWidget(cmdShow);
    l2->addLayout(b2);

    m_pages->addWidget(page1);
    m_pages->addWidget(page2);
    // Exit sits outside the stacked widget, so it is available on both pages.
    cmdExit = button(this, QStringLiteral("cmdExit"), QStringLiteral("終了(&X)"));
    layout->addWidget(m_pages, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdExit);
    layout->addLayout(bottom);
    buildMenus(layout);

    connect(cmdUncheck, &QPushButton::clicked, this, &frmCreateVW::uncheckAll);
    connect(cmdAlias, &QPushButton::clicked, this, &frmCreateVW::giveAlias);
    connect(cmdNext, &QPushButton::clicked, this, &frmCreateVW::next);
    connect(cmdBack, &QPushButton::clicked, this, [this] { setPage(0); });
    connect(cmdClear, &QPushButton::clicked, this, &frmCreateVW::clearQuery);
    connect(cmdCreate, &QPushButton::clicked, this, [this] { build(true); });
    connect(cmdShow, &QPushButton::clicked, this, [this] { build(false); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstFieldV, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { insertText(item->text()); });
    lstFieldV->installEventFilter(this); // Enter inserts the current item, as a click does
    // activated fires even when the same entry is chosen again, so one phrase can be inserted
    // repeatedly.
    connect(cboPaste, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            insertText(kPhrases[index]);
    });
}

void frmCreateVW::buildMenus(QLayout *layout)
{
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    // The actions are kept in members so that setPage can enable only those that suit the shown
    // page.
    mnuNext = file->addAction(QStringLiteral("次へ(&N)"), this, &frmCreateVW::next);
    mnuBack = file->addAction(QStringLiteral("前へ(&B)"), this, [this] { setPage(0); });
    file->addSeparator();
    // F8 runs the same build(true) as cmdCreate; the action is disabled on page one, and build
    // also returns early there.
    mnuCreate = file->addAction(QStringLiteral("作成開始"), QKeySequence(Qt::Key_F8), this, [this] { build(true); });
    mnuShow = file->addAction(QStringLiteral("SQL表示(&D)"), this, [this] { build(false); });
    file->addSeparator();
    file->addAction(QStringLiteral("終了(&X)"), this, &QDialog::reject);
    mnuEdit = bar->addMenu(QStringLiteral("編集(&E)"));
    mnuEdit->addAction(QStringLiteral("全てのチェックをはずす(&A)"), this, &frmCreateVW::uncheckAll);
    mnuEdit->addAction(QStringLiteral("選択テーブルに別名を付ける"), this, &frmCreateVW::giveAlias);
    // The bar is installed as the layout's menu bar, so it sits above the pages and the exit
    // button.
    layout->setMenuBar(bar);
}

bool frmCreateVW::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstFieldV && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter on a current column inserts it and the key is consumed, so it goes no further; any
        // other key, or Enter with no current item, falls through to the default handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && lstFieldV->currentItem()) {
            insertText(lstFieldV->currentItem()->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmCreateVW::onSecondPage() const
{
    return m_pages->currentIndex() == 1;
}

void frmCreateVW::setPage(int page)
{
    m_pages->setCurrentIndex(page);
    // Index 1 is the query page: moving forward and the table edits turn off there, back, create
    // and show turn on, and focus moves to the first working control of the page.
    const bool second = page == 1;
    mnuNext->setEnabled(!second);
    mnuEdit->setEnabled(!second);
    for (QAction *a : {mnuBack, mnuCreate, mnuShow})
        a->setEnabled(second);
    cmdCreate->setEnabled(second);
    cmdShow->setEnabled(second);
    if (second)
        lstFieldV->setFocus();
    else
        txtViewName->setFocus();
}

std::vector<ViewTableItem> frmCreateVW::tableItems() const
{
    std::vector<ViewTableItem> items;
    for (int i = 0; i < lstTable->count(); ++i) {
        // Each row's text is parsed by ParseViewTableItem and the check comes from the row itself,
        // so the vector follows list order and includes unchecked rows.
        ViewTableItem item = ParseViewTableItem(lstTable->item(i)->text());
        item.checked = lstTable->item(i)->checkState() == Qt::Checked;
        items.push_back(item);
    }
    return items;
}

void frmCreateVW::uncheckAll()
{
    for (int i = 0; i < lstTable->count(); ++i)
        lstTable->item(i)->setCheckState(Qt::Unchecked);
}

void frmCreateVW::giveAlias()
{
    // Both refusals only warn; the alias is asked for the current row whether it is checked or
    // not.
    if (lstTable->count() == 0) {
        m_state.services.prompts->warning(QStringLiteral("テーブルがありません！"));
        return;
    }
    QListWidgetItem *current = lstTable->currentItem();
    if (!current) {
        m_state.services.prompts->warning(QStringLiteral("テーブルが選択されていません！"));
        return;
    }
    ViewTableItem item = ParseViewTableItem(current->text());
    const std::optional<QString> answer = m_state.services.prompts->inputText(QStringLiteral("別名を入力して下さい。"),
                                                                              item.alias, QStringLiteral("別名入力"));
    // Cancelling, or an answer that CleanViewAlias reduces to nothing, leaves the row as it was,
    // so an existing alias cannot be removed through this dialog.
    const QString alias = answer ? CleanViewAlias(*answer) : QString();
    if (alias.isEmpty())
        return;
    item.alias = alias;
    current->setText(ViewTableItemText(item)); // the check mark stays
}

void frmCreateVW::next()
{
    // Normalising again here means the check and the statement head use the trimmed upper-case
    // form even if editingFinished never fired.
    const QString name = txtViewName->text().trimmed().toUpper();
    txtViewName->setText(name);
    if (name.isEmpty()) {
        m_state.services.prompts->warning(QStringLiteral("ビュー名を入力して下さい！"));
        txtViewName->setFocus();
        return;
    }
    // CheckIdentifier is handed the prompts for its refusal; here only the focus goes back to the
    // name.
    if (!CheckIdentifier(*m_state.services.prompts, name, IdentifierKind::View)) {
        txtViewName->setFocus();
        return;
    }
    const std::vector<ViewTableItem> items = tableItems();
    if (std::none_of(items.begin(), items.end(), [](const ViewTableItem &i) { return i.checked; })) {
        m_state.services.prompts->warning(QStringLiteral("少なくても１つのテーブルを使用状態にして下さい！"));
        return;
    }
    // Columns are derived from all rows together with their check flags, and the column list is
    // rebuilt on every pass through next.
    const QStringList fields = BuildViewFieldItems(m_state, items);
    lstFieldV->clear();
    lstFieldV->addItems(fields);
    // Replacing drops what the user typed: No is the default.
    if (txtCreate->toPlainText().isEmpty() || m_state.services.prompts->destructiveQuestion(QStringLiteral(
                                                  "既にSQLが定義されていますが、新しいSQLに置き換えますか？")))
        SetBoxText(*txtCreate, ProposeViewQuery(items, fields));
    // The head is set even when the user keeps the old query, so a renamed view is picked up by
    // build.
    lblCreate->setText(ViewStatementHead(name));
    setPage(1);
}

void frmCreateVW::insertText(const QString &text)
{
    // Text goes in through InsertBeforeSelection and focus returns to the query, so typing
    // continues there after a click in the list or the combo box.
    InsertBeforeSelection(*txtCreate, text);
    txtCreate->setFocus();
}

void frmCreateVW::clearQuery()
{
    // Cancel is the default answer, and only Ok clears the query.
    if (m_state.services.prompts->message(PromptIcon::Question, QStringLiteral("クリアしても良いですか？"),
                                          PromptButtons::OkCancel, {}, PromptAnswer::Cancel) == PromptAnswer::Ok)
        txtCreate->clear();
}

void frmCreateVW::build(bool run)
{
    // Guard for any call made while page one is shown; the buttons and actions are already
    // disabled there.
    if (!onSecondPage())
        return;
    const QString query = BoxText(*txtCreate);
    if (ViewQueryIsBlank(query)) {
        m_state.services.prompts->warning(QStringLiteral("SQL を記述して下さい！"));
        return;
    }
    // The statement joins the head from lblCreate with the query, so its view name is the one
    // fixed by the last pass through next.
    const QString sql = BuildCreateViewStatement(lblCreate->text(), query);
    // Showing only displays the statement through S_Display; nothing is traced or executed.
    if (!run) {
        S_Display(m_state, sql, {}, this);
        return;
    }
    TraceStatement(m_state, sql, TraceLocation::ViewDesigner);
    QString error;
    qint64 rows = 0;
    // On failure the dialog stays on page two with the query intact for correction.
    if (!ExecuteStatement(m_state, sql, error, false, rows))
        return;
    m_state.services.prompts->information(QStringLiteral("ビューを作成しました。"));
    // The callback may be empty; when it is set, it receives kView.
    if (m_refreshList)
        m_refreshList(kView);
    // Success returns to page one but keeps the query, so the next pass through next asks before
    // replacing it.
    setPage(0);
}

} // namespace veld
