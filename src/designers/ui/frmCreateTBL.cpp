/*
 * A two-page window that designs a new table and runs its CREATE TABLE statement. Page one holds
 * the table name and a column list edited through `columnDialog`, `dictionaryPicker`, the buttons
 * and the "カラム編集" menu. Page two holds the primary key (its name, its columns in order) and free
 * extra clauses. `showPage` enables the menus and buttons of the current page, and handlers also
 * check `onPageTwo` so shortcuts cannot act on the hidden page. `onNext` checks page one and
 * copies the current column names into the key combo. `onCreate` and `onShowSql` go through
 * `buildStatement`, which checks the key and turns `design()` into SQL.
 */
#include "designers/ui/frmCreateTBL.h"

#include "controls/AccessibleTexts.h"
#include "controls/TextBoxEdit.h"
#include "controls/clsListViewEX.h"
#include "ddl/ui/frmSQLView.h"
#include "designers/ColumnDictionary.h"
#include "designers/ui/frmColumn.h"
#include "designers/ui/frmDicList.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veld
{

frmCreateTBL::frmCreateTBL(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmCreateTBL"));
    setWindowTitle(QStringLiteral("テーブル作成画面"));
    // These public hooks open the real dialogs by default; they are function members, so another
    // function can be assigned in their place.
    columnDialog = [this](const QString &text) { return ShowColumnDialog(m_state, this, text); };
    dictionaryPicker = [this] { return ShowDictionaryPicker(m_state, this); };

    auto *central = new QWidget(this);
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("fraPages"));
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;
    m_pages->addWidget(page1);
    m_pages->addWidget(page2);
    // The list must exist before `buildPageOne`, which sets it up in its frame and connects it.
    m_list = new clsListViewEX(this);
    buildPageOne(page1);
    buildPageTwo(page2);

    cmdCreate = CaptionButton(central, "cmdCreate", QStringLiteral("作成開始(F5)"));
    cmdShowSql = CaptionButton(central, "cmdShowSql", QStringLiteral("SQL表示(&D)"));
    auto *cmdExit = CaptionButton(central, "cmdExit", QStringLiteral("終了(&X)"));
    connect(cmdCreate, &QPushButton::clicked, this, &frmCreateTBL::onCreate);
    connect(cmdShowSql, &QPushButton::clicked, this, &frmCreateTBL::onShowSql);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdCreate);
    bottom->addWidget(cmdShowSql);
    bottom->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    setCentralWidget(central);
    // Menus are built before `showPage`, which enables and disables them;
    // `onPrimaryKeyToggled(false)` disables the key controls to match the unticked `chkPK`.
    buildMenus();
    CloseOnEscape(this);
    onPrimaryKeyToggled(false);
    showPage(0);
    // The window opens at no less than 720 by 520, larger if the layout asks for more.
    resize(QSize(720, 520).expandedTo(sizeHint()));
    LabelNamedComboBoxes(this);
}

frmCreateTBL::~frmCreateTBL() = default;

void frmCreateTBL::buildPageOne(QWidget *page)
{
    auto *title = new QLabel(QStringLiteral("テーブル名＆カラム設定"), page);
    auto *lblTable = new QLabel(QStringLiteral("テーブル名"), page);
    txtTableName = named(new QLineEdit(page), "txtTableName", QStringLiteral("テーブル名"));
    lblTable->setBuddy(txtTableName);
    connect(txtTableName, &QLineEdit::editingFinished, this,
            [this] { txtTableName->setText(RemoveLineControls(txtTableName->text()).trimmed().toUpper()); });
    QFrame *picLV = ColumnListFrame(page, 560, 300);
    SetupAttributeList(*m_list, picLV, false);
    ConnectColumnList(*m_list, this, [this] { onChangeColumn(); });
    // A right-click on the column list pops up the "カラム編集" menu at the pointer.
    connect(m_list, &clsListViewEX::RightClick, this, [this] { mnuColumn->popup(QCursor::pos()); });

    auto *buttons = new QVBoxLayout;
    const std::pair<const char *, QString> specs[] = {{"cmdNew", QStringLiteral("新規追加")},
                                                      {"cmdChange", QStringLiteral("変更")},
                                                      {"cmdDelete", QStringLiteral("削除")},
                                                      {"cmdFromDic", QStringLiteral("カラム辞書から追加")},
                                                      {"cmdToDic", QStringLiteral("カラム辞書へ追加")},
                                                      {"cmdUp", QStringLiteral("上へ移動")},
                                                      {"cmdDown", QStringLiteral("下へ移動")},
                                                      {"cmdNext", QStringLiteral("次へ")}};
    QPushButton *b[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = CaptionButton(page, specs[i].first, specs[i].second);
        // The stretch is added only before "次へ", which pushes it to the bottom of the column of
        // buttons.
        if (i == 7)
            buttons->addStretch();
        buttons->addWidget(b[i]);
    }
    connect(b[0], &QPushButton::clicked, this, &frmCreateTBL::onNewColumn);
    connect(b[1], &QPushButton::clicked, this, &frmCreateTBL::onChangeColumn);
    connect(b[2], &QPushButton::clicked, this, &frmCreateTBL::onDeleteColumn);
    connect(b[3], &QPushButton::clicked, this, &frmCreateTBL::onFromDictionary);
    connect(b[4], &QPushButton::clicked, this, &frmCreateTBL::onToDictionary);
    connect(b[5], &QPushButton::clicked, this, [this] { onMoveColumn(-1); });
    connect(b[6], &QPushButton::clicked, this, [this] { onMoveColumn(1); });
    connect(b[7], &QPushButton::clicked, this, &frmCreateTBL::onNext);

    auto *grid = new QGridLayout(page);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(lblTable, 1, 0);
    grid->addWidget(txtTableName, 1, 1);
    grid->addWidget(picLV, 2, 0, 1, 2);
    grid->addLayout(buttons, 2, 2);
    grid->setRowStretch(2, 1);
}

void frmCreateTBL::buildPageTwo(QWidget *page)
{
    auto *title = new QLabel(QStringLiteral("制約条件設定"), page);
    chkPK = named(new QCheckBox(QStringLiteral("プライマリーキーを使用する"), page), "chkPK",
                  QStringLiteral("プライマリーキーを使用する"));
    lblPK = new QLabel(QStringLiteral("プライマリーキー名"), page);
    lblPK->setObjectName(QStringLiteral("lblPK"));
    txtPK = named(new QLineEdit(page), "txtPK", QStringLiteral("プライマリーキー名"));
    lblPK->setBuddy(txtPK);
    cboPK = named(new QComboBox(page), "cboPK", QStringLiteral("キーにするカラム"));
    lstPK = named(new QListWidget(page), "lstPK", QStringLiteral("プライマリーキーのカラム"));
    lstPK->setContextMenuPolicy(Qt::CustomContextMenu);
    // The key list's context menu is the "プライマリキー編集" menu.
    connect(lstPK, &QWidget::customContextMenuRequested, this, [this] { mnuKey->popup(QCursor::pos()); });
    const std::pair<const char *, QString> specs[] = {{"cmdPKAdd", QStringLiteral("キーへ追加")},
                                                      {"cmdPKRemove", QStringLiteral("キーから削除")},
                                                      {"cmdPKUp", QStringLiteral("上へ移動")},
                                                      {"cmdPKDown", QStringLiteral("下へ移動")}};
    auto *keyButtons = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        cmdPK[i] = CaptionButton(page, specs[i].first, specs[i].second);
        keyButtons->addWidget(cmdPK[i]);
    }
    keyButtons->addStretch();
    connect(cmdPK[0], &QPushButton::clicked, this, &frmCreateTBL::onKeyAdd);
    connect(cmdPK[1], &QPushButton::clicked, this, &frmCreateTBL::onKeyRemove);
    connect(cmdPK[2], &QPushButton::clicked, this, [this] { onKeyMove(-1); });
    connect(cmdPK[3], &QPushButton::clicked, this, [this] { onKeyMove(1); });
    connect(chkPK, &QCheckBox::toggled, this, &frmCreateTBL::onPrimaryKeyToggled);

    auto *lblAdd = new QLabel(QStringLiteral("その他SQL文（設定で足らないSQL文はここに追記して下さい）"), page);
    txtAddWhere = named(new QPlainTextEdit(page), "txtAddWhere", QStringLiteral("その他SQL文"));
    lblAdd->setBuddy(txtAddWhere);
    // The FK, UQ and CK buttons each insert their template text into the extra clauses box through
    // `onTemplate`.
    QHBoxLayout *templates = TemplateButtonRow(page, {"FK", "UQ", "CK"}, TableDesignTemplate,
                                               [this](const QString &label) { onTemplate(label); });
    auto *cmdBack = CaptionButton(page, "cmdBack", QStringLiteral("前へ"));
    connect(cmdBack, &QPushButton::clicked, this, &frmCreateTBL::onBack);

    auto *grid = new QGridLayout(page);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(chkPK, 1, 0, 1, 3);
    grid->addWidget(lblPK, 2, 0);
    grid->addWidget(txtPK, 2, 1);
    grid->addWidget(cboPK, 3, 1);
    grid->addWidget(lstPK, 4, 1);
    grid->addLayout(keyButtons, 3, 2, 2, 1);
    grid->addWidget(lblAdd, 5, 0, 1, 3);
    grid->addLayout(templates, 6, 0, 1, 3);
    grid->addWidget(txtAddWhere, 7, 0, 1, 3);
    grid->addWidget(cmdBack, 8, 0);
    grid->setRowStretch(7, 1);
}

void frmCreateTBL::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    mnuNext = file->addAction(QStringLiteral("次へ(&N)"), this, &frmCreateTBL::onNext);
    mnuBack = file->addAction(QStringLiteral("前へ(&B)"), this, &frmCreateTBL::onBack);
    mnuCreate = file->addAction(QStringLiteral("作成開始"), this, &frmCreateTBL::onCreate);
    mnuCreate->setShortcut(QKeySequence(Qt::Key_F8));
    mnuCreate->setObjectName(QStringLiteral("mnuCreate"));
    mnuShowSql = file->addAction(QStringLiteral("SQL表示(&D)"), this, &frmCreateTBL::onShowSql);
    file->addSeparator();
    file->addAction(QStringLiteral("終了(&X)"), this, &QWidget::close);

    mnuColumn = menuBar()->addMenu(QStringLiteral("カラム編集(&E)"));
    mnuColumn->addAction(QStringLiteral("新規追加(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N), this,
                         &frmCreateTBL::onNewColumn);
    mnuColumn->addAction(QStringLiteral("変更(&U)"), QKeySequence(Qt::CTRL | Qt::Key_U), this,
                         &frmCreateTBL::onChangeColumn);
    mnuColumn->addAction(QStringLiteral("削除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_D), this,
                         &frmCreateTBL::onDeleteColumn);
    mnuColumn->addSeparator();
    mnuColumn->addAction(QStringLiteral("カラム辞書から追加(&A)"), this, &frmCreateTBL::onFromDictionary);
    mnuColumn->addAction(QStringLiteral("カラム辞書へ追加"), this, &frmCreateTBL::onToDictionary);
    mnuColumn->addSeparator();
    mnuColumn->addAction(QStringLiteral("上へ移動(&U)"), this, [this] { onMoveColumn(-1); });
    mnuColumn->addAction(QStringLiteral("下へ移動(&D)"), this, [this] { onMoveColumn(1); });

    mnuKey = menuBar()->addMenu(QStringLiteral("プライマリキー編集(&P)"));
    mnuKey->addAction(QStringLiteral("プライマリーキーへ追加(&A)"), this, &frmCreateTBL::onKeyAdd);
    mnuKey->addAction(QStringLiteral("プライマリーキーから削除(&D)"), this, &frmCreateTBL::onKeyRemove);
    mnuKey->addAction(QStringLiteral("上へ移動"), this, [this] { onKeyMove(-1); });
    mnuKey->addAction(QStringLiteral("下へ移動"), this, [this] { onKeyMove(1); });
}

void frmCreateTBL::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    const bool two = page == 1;
    mnuNext->setEnabled(!two);
    mnuColumn->setEnabled(!two);
    // Both the menu and its menu-bar entry are switched, so the title itself greys out as well as
    // its items.
    mnuColumn->menuAction()->setEnabled(!two);
    mnuBack->setEnabled(two);
    mnuCreate->setEnabled(two);
    mnuShowSql->setEnabled(two);
    mnuKey->setEnabled(two);
    mnuKey->menuAction()->setEnabled(two);
    // Creating and showing SQL are only possible from page two, after `onNext` has passed its
    // checks.
    cmdCreate->setEnabled(two);
    cmdShowSql->setEnabled(two);
}

bool frmCreateTBL::onPageTwo() const
{
    return m_pages->currentIndex() == 1;
}

void frmCreateTBL::onPrimaryKeyToggled(bool on)
{
    // The key controls follow `chkPK`; focus moves to the key name only when the key is switched
    // on.
    lblPK->setEnabled(on);
    txtPK->setEnabled(on);
    cboPK->setEnabled(on);
    lstPK->setEnabled(on);
    for (QPushButton *b : cmdPK)
        b->setEnabled(on);
    if (on)
        txtPK->setFocus();
}

bool frmCreateTBL::S_TableClone(const ObjectId &table)
{
    const std::vector<ColumnAttributes> rows = TableCloneRows(m_state, table);
    // Redraw is suspended while the rows are appended and turned back on afterwards; false is
    // returned when the table gave no rows and nothing was added.
    m_list->AutoRedraw(false);
    for (const ColumnAttributes &a : rows)
        AppendAttributeRow(*m_list, a);
    m_list->AutoRedraw(true);
    return !rows.empty();
}

void frmCreateTBL::addAttributes(const QString &result)
{
    // The check passed in reports whether the name is already in any row, so a duplicate name is
    // refused; on refusal nothing is added.
    const std::optional<ColumnAttributes> a =
        AcceptDialogColumn(*m_state.services.prompts, result,
                           [this](const QString &name) { return FindColumnRow(AttributeRows(*m_list), name) >= 0; });
    if (!a)
        return;
    ColumnAttributes row = *a;
    row.notNull = NormalizeColumnMark(row.notNull, 0);
    row.unique = NormalizeColumnMark(row.unique, 1);
    const int index = AppendAttributeRow(*m_list, row);
    // The new row becomes the selected one.
    m_list->LV_SetIndex(index);
}

void frmCreateTBL::onNewColumn()
{
    if (onPageTwo())
        return;
    // An empty text opens the dialog for a new column.
    addAttributes(columnDialog(QString()));
}

void frmCreateTBL::onFromDictionary()
{
    if (onPageTwo())
        return;
    addAttributes(dictionaryPicker());
}

void frmCreateTBL::onChangeColumn()
{
    const int row = m_list->ListItemsSelectIndex();
    if (row < 0 || onPageTwo())
        return;
    const ColumnAttributes current = AttributeRow(*m_list, row);
    // Rows that `ColumnDialogCanEdit` refuses get a warning and are never opened in the dialog.
    if (!ColumnDialogCanEdit(current)) {
        m_state.services.prompts->warning(kColumnNotEditableMessage);
        return;
    }
    const QString given = current.text();
    const QString result = columnDialog(given);
    // An empty result or one equal to the given text means nothing changed, so the row is left
    // alone.
    if (result.isEmpty() || result == given)
        return;
    const std::optional<ColumnAttributes> a =
        AcceptDialogColumn(*m_state.services.prompts, result,
                           [&](const QString &name) { return FindColumnRow(AttributeRows(*m_list), name, row) >= 0; });
    if (!a)
        return;
    SetAttributeRow(*m_list, row, *a);
}

void frmCreateTBL::onDeleteColumn()
{
    // Deletion only happens on page one; `RemoveRowKeepingPlace` gets the selection index as it
    // is, even when nothing is selected.
    if (!onPageTwo())
        RemoveRowKeepingPlace(*m_list, m_list->ListItemsSelectIndex());
}

void frmCreateTBL::onMoveColumn(int step)
{
    // Moving is a swap of two rows' attributes; for example, row 0 with step -1 gives other = -1
    // and returns, and row 2 with step 1 in a 3-row list gives 3 and also returns.
    const int row = m_list->ListItemsSelectIndex();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= m_list->ListItemsCount() || onPageTwo())
        return;
    const ColumnAttributes a = AttributeRow(*m_list, row);
    SetAttributeRow(*m_list, row, AttributeRow(*m_list, other));
    SetAttributeRow(*m_list, other, a);
    m_list->LV_SetIndex(other);
}

void frmCreateTBL::onToDictionary()
{
    // The selected row is added to the dictionary file named in the startup settings; with no
    // selection nothing happens.
    const int row = m_list->ListItemsSelectIndex();
    if (row < 0)
        return;
    AddColumnToDictionary(*m_state.services.prompts, m_state.startup.DictionaryFilePath, AttributeRow(*m_list, row));
}

void frmCreateTBL::onNext()
{
    if (onPageTwo())
        return;
    // The name is normalised before the check, so the checked name and the name used later are the
    // same.
    txtTableName->setText(RemoveLineControls(txtTableName->text()).trimmed().toUpper());
    if (!CheckDesignName(*m_state.services.prompts, txtTableName->text(), IdentifierKind::Table)) {
        txtTableName->setFocus();
        return;
    }
    if (m_list->ListItemsCount() == 0) {
        m_state.services.prompts->warning(QStringLiteral("カラムを設定して下さい！"));
        return;
    }
    QStringList names;
    for (const ColumnAttributes &a : AttributeRows(*m_list))
        names << a.name;
    // The key combo is refilled from the current column names each time page two is entered, so
    // renamed or new columns show up.
    cboPK->clear();
    cboPK->addItems(names);
    cboPK->setCurrentIndex(0);
    // Key entries whose column no longer exists are removed; the walk goes backwards so that
    // removing an item does not shift the ones still to be visited. For example, keys A, B with
    // columns A, C leaves just A. The match here is case-sensitive.
    for (int i = lstPK->count() - 1; i >= 0; --i)
        if (!names.contains(lstPK->item(i)->text()))
            delete lstPK->takeItem(i);
    showPage(1);
    chkPK->setFocus();
}

void frmCreateTBL::onBack()
{
    if (onPageTwo())
        showPage(0);
}

void frmCreateTBL::onKeyAdd()
{
    if (!chkPK->isChecked() || cboPK->count() == 0)
        return;
    const QString name = cboPK->currentText();
    // A column already in the key, in any letter case, is not added again.
    for (int i = 0; i < lstPK->count(); ++i)
        if (lstPK->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            return;
    lstPK->addItem(name);
    lstPK->setCurrentRow(lstPK->count() - 1);
}

void frmCreateTBL::onKeyRemove()
{
    const int row = lstPK->currentRow();
    // A key is removed only while its current item is also selected.
    if (!chkPK->isChecked() || row < 0 || !lstPK->currentItem()->isSelected())
        return;
    delete lstPK->takeItem(row);
    // The current row stays in place, or moves to the new last item; removing row 2 of 3 leaves
    // row 1 current.
    if (lstPK->count() > 0)
        lstPK->setCurrentRow(std::min(row, lstPK->count() - 1));
}

void frmCreateTBL::onKeyMove(int step)
{
    const int row = lstPK->currentRow();
    const int other = row + step;
    if (!chkPK->isChecked() || lstPK->count() < 2 || row < 0 || other < 0 || other >= lstPK->count())
        return;
    // The item is taken out and inserted at the neighbouring index, so its text is kept; with row
    // 0 and step 1 it moves to index 1.
    QListWidgetItem *item = lstPK->takeItem(row);
    lstPK->insertItem(other, item);
    lstPK->setCurrentRow(other);
}

void frmCreateTBL::onTemplate(const QString &label)
{
    InsertBeforeSelection(*txtAddWhere, TableDesignTemplate(label) + u'\n'); // CR LF in the statement
    txtAddWhere->setFocus();
}

TableDesign frmCreateTBL::design() const
{
    TableDesign d;
    d.tableName = txtTableName->text();
    d.columns = AttributeRows(*m_list);
    d.usePrimaryKey = chkPK->isChecked();
    d.primaryKeyName = txtPK->text();
    for (int i = 0; i < lstPK->count(); ++i)
        d.primaryKeyColumns << lstPK->item(i)->text();
    // The editor keeps LF; statements carry CR LF.
    d.furtherClauses = txtAddWhere->toPlainText().replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Every line break becomes CR LF, first turning any CR LF into LF so none is doubled;
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    d.furtherClauses.replace(u'\n', QLatin1String("\r\n"));
    return d;
}

QString frmCreateTBL::buildStatement()
{
    // The key name and at least one key column are checked only when the key is used; an empty
    // string tells the callers to stop.
    if (chkPK->isChecked()) {
        if (!CheckDesignName(*m_state.services.prompts, txtPK->text(), IdentifierKind::PrimaryKey)) {
            txtPK->setFocus();
            return {};
        }
        if (lstPK->count() == 0) {
            m_state.services.prompts->warning(QStringLiteral("プライマリーキーを正しく設定して下さい！"));
            txtPK->setFocus();
            return {};
        }
    }
    // Columns, key and extra clauses are read fresh from the controls through `design()` on each
    // call.
    return BuildCreateTableStatement(design());
}

void frmCreateTBL::onCreate()
{
    if (!onPageTwo())
        return;
    const QString sql = buildStatement();
    if (sql.isEmpty())
        return;
    // The statement is traced before it runs, so a failure is logged too; on failure the window
    // stays on page two with its entries.
    TraceStatement(m_state, sql, TraceLocation::TableDesigner);
    QString error;
    qint64 rows = 0;
    if (!ExecuteStatement(m_state, sql, error, false, rows))
        return;
    m_state.services.prompts->information(QStringLiteral("テーブルを作成しました。"));
    if (refreshList)
        refreshList();
    // After success the window goes back to page one; the entered design is not cleared.
    showPage(0);
}

void frmCreateTBL::onShowSql()
{
    if (!onPageTwo())
        return;
    const QString sql = buildStatement();
    if (!sql.isEmpty())
        S_Display(m_state, sql, QString(), this);
}

void frmCreateTBL::closeEvent(QCloseEvent *event)
{
    // Closing is always accepted; listeners learn of it through `closed`.
    event->accept();
    emit closed();
}

} // namespace veld
