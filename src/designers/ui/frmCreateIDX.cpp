/*
 * A dialog that builds a CREATE INDEX statement and either shows it or runs it. The user combo
 * drives the table combo, and the table combo drives the checkable column list. `fillTables`
 * refills the tables and then calls `fillColumns` once; each column item's text carries an
 * ascending or descending prefix that `toggleOrder` flips. `build` checks the name and the ticked
 * columns, then shows the statement or traces and runs it. After a run that succeeds it tells the
 * optional refresh callback that an index was made. The dialog stays open after each action until
 * it is closed.
 */
#include "designers/ui/frmCreateIDX.h"

#include "browser/ObjectKinds.h"
#include "browser/ui/CatalogueListFill.h"
#include "controls/CheckListAccessibility.h"
#include "controls/TextBoxEdit.h"
#include "ddl/TableDefinition.h"
#include "ddl/ui/frmSQLView.h"
#include "designers/IndexDesign.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"
#include "util/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{

frmCreateIDX::frmCreateIDX(AppState &state, std::function<void(int)> refreshList, QWidget *parent)
    : QDialog(parent), m_state(state), m_refreshList(std::move(refreshList))
{
    setObjectName(QStringLiteral("frmCreateIDX"));
    setWindowTitle(QStringLiteral("インデックス作成"));
    // The box with the focus shows in yellow.
    setStyleSheet(QStringLiteral("QLineEdit:focus, QComboBox:focus, QListWidget:focus "
                                 "{ background-color: rgb(255, 255, 0); }"));

    txtIdxName = new QLineEdit(this);
    DescribeControl(txtIdxName, QStringLiteral("txtIdxName"), QStringLiteral("インデックス名"));
    cboUser = new QComboBox(this);
    DescribeControl(cboUser, QStringLiteral("cboUser"), QStringLiteral("ユーザ名"));
    cboTable = new QComboBox(this);
    DescribeControl(cboTable, QStringLiteral("cboTable"), QStringLiteral("テーブル名"));
    lstField = new QListWidget(this);
    MakeAccessibleCheckList(lstField);
    DescribeControl(lstField, QStringLiteral("lstField"), QStringLiteral("使用カラム"),
                    QStringLiteral("インデックスに使用するカラムにチェックを入れて下さい"));
    chkUQ = new QCheckBox(QStringLiteral("UNIQUE"), this);
    DescribeControl(chkUQ, QStringLiteral("chkUQ"), QStringLiteral("UNIQUE"));
    // Auto-default is turned off so that Enter in the name box does not press one of these
    // buttons.
    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        DescribeControl(b, name, caption);
        b->setAutoDefault(false);
        return b;
    };
    cmdOrder = button(QStringLiteral("cmdOrder"), QStringLiteral("昇順・降順切替"));
    cmdCreate = button(QStringLiteral("cmdCreate"), QStringLiteral("作成開始"));
    cmdShow = button(QStringLiteral("cmdShow"), QStringLiteral("SQL表示"));
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("終了"));

    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    // F8 and "作成開始" both call `build(true)`; "SQL表示" calls `build(false)`.
    file->addAction(QStringLiteral("作成開始"), QKeySequence(Qt::Key_F8), this, [this] { build(true); });
    file->addAction(QStringLiteral("SQL表示(&D)"), this, [this] { build(false); });
    file->addSeparator();
    file->addAction(QStringLiteral("終了(&X)"), this, &QDialog::reject);
    QMenu *edit = bar->addMenu(QStringLiteral("編集(&E)"));
    edit->addAction(QStringLiteral("昇順・降順切替(&O)"), this, &frmCreateIDX::toggleOrder);
    // The menu item mirrors `chkUQ` through the two connects below; `setChecked` emits `toggled`
    // only on a real change, so the pair does not loop.
    mnuUnique = edit->addAction(QStringLiteral("UNIQUE(&U)"));
    mnuUnique->setCheckable(true);

    auto *grid = new QGridLayout;
    const QString labels[4] = {QStringLiteral("インデックス名(&N)"), QStringLiteral("ユーザ名(&S)"),
                               QStringLiteral("テーブル名(&T)"), QStringLiteral("使用カラム(&C)")};
    QWidget *fields[4] = {txtIdxName, cboUser, cboTable, lstField};
    // Each label is the buddy of its field, so the `&` mnemonics in the labels move focus to it;
    // row 3, the column list, takes the spare height.
    for (int r = 0; r < 4; ++r) {
        auto *label = new QLabel(labels[r], this);
        label->setBuddy(fields[r]);
        grid->addWidget(label, r, 0, Qt::AlignTop);
        grid->addWidget(fields[r], r, 1);
    }
    grid->setRowStretch(3, 1);
    auto *options = new QHBoxLayout;
    options->addWidget(chkUQ);
    options->addStretch();
    options->addWidget(cmdOrder);
    grid->addLayout(options, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdShow);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(460, 420);

    // The name is upper-cased on each edit finish; `build` also trims it.
    connect(txtIdxName, &QLineEdit::editingFinished, this,
            [this] { txtIdxName->setText(txtIdxName->text().toUpper()); });
    connect(chkUQ, &QCheckBox::toggled, mnuUnique, &QAction::setChecked);
    connect(mnuUnique, &QAction::toggled, chkUQ, &QCheckBox::setChecked);
    connect(cmdOrder, &QPushButton::clicked, this, &frmCreateIDX::toggleOrder);
    connect(cmdCreate, &QPushButton::clicked, this, [this] { build(true); });
    connect(cmdShow, &QPushButton::clicked, this, [this] { build(false); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // Both combos are filled before their change signals are connected, so the initial fill runs
    // `fillTables` and `fillColumns` once instead of once per item.
    FillUserCombo(*cboUser, m_state);
    fillTables();
    connect(cboUser, &QComboBox::currentIndexChanged, this, &frmCreateIDX::fillTables);
    connect(cboTable, &QComboBox::currentIndexChanged, this, &frmCreateIDX::fillColumns);
    txtIdxName->setFocus();
}

void frmCreateIDX::fillTables()
{
    // The wait cursor is pushed here and popped at the end; there is no early return between the
    // two, so they stay paired.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With the first user entry or no entry current, the owner is "*"; otherwise it is the chosen
    // user's text.
    const OwnerSelection owner{cboUser->currentIndex() <= 0 ? QStringLiteral("*") : cboUser->currentText(), true};
    {
        // Signals are blocked while tables and then views are loaded into the one combo, so
        // `fillColumns` does not run per item; it runs once below for the final selection.
        const QSignalBlocker block(cboTable);
        FillItems(*cboTable, m_state, FillKind::TableNames, owner);
        FillItems(*cboTable, m_state, FillKind::ViewNames, owner, {}, true);
        // The first entry is selected, or none when the user has no tables or views, which leaves
        // the column list empty.
        cboTable->setCurrentIndex(cboTable->count() > 0 ? 0 : -1);
    }
    fillColumns();
    QApplication::restoreOverrideCursor();
}

void frmCreateIDX::fillColumns()
{
    lstField->clear();
    if (cboTable->currentIndex() < 0)
        return;
    for (const QString &column : ListColumnNames(m_state, ObjectIdFromListText(cboTable->currentText()))) {
        // Every column starts ascending; `IndexColumnOfItem` reads the order back from this prefix
        // when the statement is built.
        auto *item = new QListWidgetItem(kAscendingPrefix + column, lstField);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void frmCreateIDX::toggleOrder()
{
    // Only the current item's text changes; with no current item nothing happens.
    if (QListWidgetItem *item = lstField->currentItem())
        item->setText(ToggleIndexOrder(item->text())); // the check mark stays
}

void frmCreateIDX::build(bool run)
{
    // The trimmed name is written back so the box shows exactly the name that was checked and
    // used.
    const QString name = txtIdxName->text().trimmed();
    txtIdxName->setText(name);
    if (const std::optional<QString> refusal = IndexNameRefusal(name)) {
        m_state.services.prompts->warning(*refusal);
        txtIdxName->setFocus();
        return;
    }
    std::vector<IndexColumn> columns;
    // Columns go into the index in list order, and only ticked items count.
    for (int i = 0; i < lstField->count(); ++i)
        if (lstField->item(i)->checkState() == Qt::Checked)
            columns.push_back(IndexColumnOfItem(lstField->item(i)->text()));
    // A missing table gives the same warning as an empty selection.
    if (columns.empty() || cboTable->currentIndex() < 0) {
        m_state.services.prompts->warning(QStringLiteral("カラムを選択して下さい！"));
        return;
    }
    const QString sql =
        BuildCreateIndexStatement(name, ObjectIdFromListText(cboTable->currentText()), columns, chkUQ->isChecked());
    if (!run) {
        S_Display(m_state, sql, {}, this);
        return;
    }
    // The statement is traced before it runs, so a failing statement is logged too.
    TraceStatement(m_state, sql, TraceLocation::IndexDesigner);
    QString error;
    qint64 rows = 0;
    // On failure there is no refresh and no success message, and the dialog keeps its entries.
    if (!ExecuteStatement(m_state, sql, error, false, rows))
        return;
    // The callback is optional; an empty `std::function` is skipped.
    if (m_refreshList)
        m_refreshList(kIndex);
    m_state.services.prompts->information(QStringLiteral("インデックスを作成しました。"));
}

} // namespace veld
