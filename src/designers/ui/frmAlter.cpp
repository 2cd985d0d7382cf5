/*
 * Runs the table alteration window, where a mode combo switches a stacked widget between three
 * pages: adding and dropping columns, dropping constraints, and running a typed ALTER clause. Its
 * state is the table chosen in S_ShowForm and the definition shared through
 * CurrentTableDefinition, which load() refills from the database. Both the column list and the
 * constraint list are built from that definition. The column page marks rows in its "変更" column,
 * and onApply hands them to ApplyAlterRows, which runs each statement through execute().
 */
#include "designers/ui/frmAlter.h"

#include "controls/clsListViewEX.h"
#include "controls/TextBoxEdit.h"
#include "ddl/TableDefinition.h"
#include "designers/TableDesign.h"
#include "designers/ui/frmColumn.h"
#include "designers/ui/frmDicList.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veld
{

frmAlter::frmAlter(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmAlter"));
    // Kept as std::function members, so the column dialog and the dictionary picker can be
    // replaced without touching the handlers.
    columnDialog = [this](const QString &text) { return ShowColumnDialog(m_state, this, text); };
    dictionaryPicker = [this] { return ShowDictionaryPicker(m_state, this); };

    auto *central = new QWidget(this);
    cboMode = named(new QComboBox(central), "cboMode", QStringLiteral("モード"));
    cboMode->addItems({QStringLiteral("カラム追加・削除モード"), QStringLiteral("制約削除モード"),
                       QStringLiteral("その他 SQL 文実行モード")});
    // Pages are added in the order of the combo's items, so the combo index can be passed straight
    // to setCurrentIndex.
    m_frames = new QStackedWidget(central);

    // Column mode.
    auto *fraColumn = new QGroupBox(QStringLiteral("カラム追加・削除"));
    fraColumn->setObjectName(QStringLiteral("fraColumn"));
    QFrame *picLV = ColumnListFrame(fraColumn, 640, 280);
    m_list = new clsListViewEX(this);
    SetupDesignList(*m_list, picLV, false);
    // Nine columns: the change mark at 0, the primary key at 4, the foreign key at 8, and the
    // attributes between them. rows() and setRows read and write all nine by index.
    const std::tuple<int, const char *, int> headers[] = {
        {45, "変更", 2}, {170, "カラム名", 0}, {150, "データ型", 0}, {80, "サイズ", 1}, {50, "主キー", 2},
        {45, "NULL", 2}, {100, "DEFAULT", 2},  {45, "一意", 2},      {100, "外部", 0}};
    for (const auto &[width, text, align] : headers)
        m_list->ColumnHeaderAdd(-1, {}, width, QString::fromUtf8(text), align);
    FitFrameToColumns(*m_list, picLV);
    ConnectColumnList(*m_list, this, [this] { onChangeColumn(); });
    auto *colButtons = new QHBoxLayout;
    const std::pair<const char *, QString> specs[] = {{"cmdAdd", QStringLiteral("カラムの追加(&F)")},
                                                      {"cmdChange", QStringLiteral("追加カラムの変更(&U)")},
                                                      {"cmdDrop", QStringLiteral("カラムの削除切り替え(&D)")},
                                                      {"cmdFromDic", QStringLiteral("カラム辞書から追加(&A)")},
                                                      {"cmdApply", QStringLiteral("変更内容をデータベースに反映(&E)")}};
    // The buttons are used by index, in specs order: 0 add, 1 change, 2 drop toggle, 3 from
    // dictionary, 4 apply.
    QPushButton *b[5];
    for (int i = 0; i < 5; ++i) {
        b[i] = CaptionButton(fraColumn, specs[i].first, specs[i].second);
        colButtons->addWidget(b[i]);
    }
    connect(b[0], &QPushButton::clicked, this, &frmAlter::onAddColumn);
    connect(b[1], &QPushButton::clicked, this, &frmAlter::onChangeColumn);
    connect(b[2], &QPushButton::clicked, this, &frmAlter::onToggleDrop);
    connect(b[3], &QPushButton::clicked, this, &frmAlter::onFromDictionary);
    connect(b[4], &QPushButton::clicked, this, &frmAlter::onApply);
    auto *colLayout = new QVBoxLayout(fraColumn);
    colLayout->addWidget(picLV, 1);
    colLayout->addLayout(colButtons);
    m_frames->addWidget(fraColumn);

    // Constraint mode.
    auto *fraConst = new QGroupBox(QStringLiteral("制約削除"));
    fraConst->setObjectName(QStringLiteral("fraConst"));
    lstConst = named(new QListWidget(fraConst), "lstConst", QStringLiteral("制約一覧"));
    chkCascade = named(new QCheckBox(QStringLiteral("CASCADE"), fraConst), "chkCascade", QStringLiteral("CASCADE"));
    auto *cmdDropConst = CaptionButton(fraConst, "cmdDropConst", QStringLiteral("選択制約を削除する(&D)"));
    connect(cmdDropConst, &QPushButton::clicked, this, &frmAlter::onDropConstraint);
    auto *constLayout = new QVBoxLayout(fraConst);
    constLayout->addWidget(lstConst, 1);
    auto *constButtons = new QHBoxLayout;
    constButtons->addWidget(chkCascade);
    constButtons->addStretch();
    constButtons->addWidget(cmdDropConst);
    constLayout->addLayout(constButtons);
    m_frames->addWidget(fraConst);

    // SQL mode.
    auto *fraSql = new QGroupBox(QStringLiteral("SQL文実行"));
    fraSql->setObjectName(QStringLiteral("fraSql"));
    lblOther = new QLabel(fraSql);
    lblOther->setObjectName(QStringLiteral("lblOther"));
    txtSQL = named(new QPlainTextEdit(fraSql), "txtSQL", QStringLiteral("SQL文"));
    lblOther->setBuddy(txtSQL);
    // Each button's tip shows TableAlterTemplate's text for its label, and a click inserts that
    // same text.
    QHBoxLayout *templates = TemplateButtonRow(fraSql, {"PK", "FK", "UQ", "CK"}, TableAlterTemplate,
                                               [this](const QString &label) { onTemplate(label); });
    auto *cmdRun = CaptionButton(fraSql, "cmdRunSql", QStringLiteral("このSQL文を実行する(&E)"));
    connect(cmdRun, &QPushButton::clicked, this, &frmAlter::onRunSql);
    auto *sqlLayout = new QVBoxLayout(fraSql);
    sqlLayout->addLayout(templates);
    sqlLayout->addWidget(lblOther);
    sqlLayout->addWidget(txtSQL, 1);
    sqlLayout->addWidget(cmdRun, 0, Qt::AlignRight);
    m_frames->addWidget(fraSql);

    connect(cboMode, &QComboBox::currentIndexChanged, m_frames, &QStackedWidget::setCurrentIndex);
    auto *cmdExit = CaptionButton(central, "cmdExit", QStringLiteral("終了(&X)"));
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    CloseOnEscape(this);
    auto *top = new QHBoxLayout;
    auto *lblMode = new QLabel(QStringLiteral("モード"), central);
    lblMode->setBuddy(cboMode);
    top->addWidget(lblMode);
    top->addWidget(cboMode);
    top->addStretch();
    top->addWidget(cmdExit);
    QWidget::setTabOrder(cboMode, cmdExit); // reading order: the button stands beside the mode
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(m_frames, 1);
    setCentralWidget(central);
    // Starts at 760 by 480, unless the layouts need more.
    resize(QSize(760, 480).expandedTo(sizeHint()));
}

frmAlter::~frmAlter() = default;

void frmAlter::S_ShowForm(const ObjectId &table)
{
    m_table = table;
    setWindowTitle(QStringLiteral("テーブル定義変更【") + table.displayText() + QStringLiteral("テーブル】"));
    cboMode->setCurrentIndex(0);
    // The stack is set too, since the combo emits no change when it is already at index 0.
    m_frames->setCurrentIndex(0);
    lblOther->setText(AlterStatementHead(table));
    // load() must run first: it refills the shared definition whose Columns give the rows below.
    load();
    std::vector<AlterRow> list;
    for (const ColumnDefinition &c : CurrentTableDefinition(m_state).Columns)
        list.push_back(AlterRowFromColumn(c));
    setRows(list);
    if (m_list->ListItemsCount() > 0)
        m_list->LV_SetIndex(0);
    show();
}

void frmAlter::load()
{
    // IsTable is set before loading, so the shared definition is filled as a table's.
    CurrentTableDefinition(m_state).IsTable = true;
    LoadTableDefinitionWithoutComments(m_state, m_table);
    // The constraint list is rebuilt in the order of Constraints, and onDropConstraint relies on
    // its row numbers matching that vector.
    fillConstraints();
}

void frmAlter::fillConstraints()
{
    lstConst->clear();
    for (const ConstraintEntry &e : CurrentTableDefinition(m_state).Constraints)
        lstConst->addItem(ConstraintListLine(e));
}

std::vector<AlterRow> frmAlter::rows() const
{
    std::vector<AlterRow> out;
    for (int r = 0; r < m_list->ListItemsCount(); ++r) {
        AlterRow row;
        for (int c = 0; c < 9; ++c)
            row << m_list->ListItemsText(r, c);
        out.push_back(row);
    }
    return out;
}

void frmAlter::setRows(const std::vector<AlterRow> &list)
{
    // The selected index is kept across the refill and clamped to the new last row; for example,
    // row 3 selected and two rows left selects row 1. Redrawing is off while the rows are
    // replaced.
    const int selected = m_list->ListItemsSelectIndex();
    m_list->AutoRedraw(false);
    m_list->ListItemsClear();
    for (const AlterRow &row : list) {
        const int r = m_list->ListItemsAdd(-1, {}, row.value(0));
        for (int c = 1; c < 9; ++c)
            m_list->ListItemsAddSubItem(r, c, row.value(c));
    }
    m_list->AutoRedraw(true);
    if (selected >= 0 && m_list->ListItemsCount() > 0)
        m_list->LV_SetIndex(std::min(selected, m_list->ListItemsCount() - 1));
}

void frmAlter::addRow(const QString &result)
{
    const std::optional<ColumnAttributes> a = AcceptDialogColumn(
        *m_state.services.prompts, result, [this](const QString &name) { return FindAlterRow(rows(), name) >= 0; });
    if (!a)
        return;
    const AlterRow row = AlterRowFromAttributes(*a);
    const int r = m_list->ListItemsAdd(-1, {}, row[0]);
    for (int c = 1; c < 9; ++c)
        m_list->ListItemsAddSubItem(r, c, row[c]);
    // The new row goes at the end and is selected.
    m_list->LV_SetIndex(r);
}

void frmAlter::onAddColumn()
{
    addRow(columnDialog(QString()));
}

void frmAlter::onFromDictionary()
{
    addRow(dictionaryPicker());
}

void frmAlter::onChangeColumn()
{
    const int r = m_list->ListItemsSelectIndex();
    // Only rows marked as added can be edited; existing columns can only be marked for dropping.
    if (r < 0 || m_list->ListItemsText(r, 0) != kAlterAdded)
        return;
    std::vector<AlterRow> list = rows();
    const QString given = AlterRowAttributes(list[std::size_t(r)]).text();
    const QString result = columnDialog(given);
    // An empty result or an unchanged text leaves the row alone.
    if (result.isEmpty() || result == given)
        return;
    const std::optional<ColumnAttributes> a = AcceptDialogColumn(
        *m_state.services.prompts, result, [&](const QString &name) { return FindAlterRow(list, name, r) >= 0; });
    if (!a)
        return;
    const AlterRow row = AlterRowFromAttributes(*a);
    // Column 0 (the mark), column 4 (主キー) and column 8 (外部) keep what they held.
    for (int c : {1, 2, 3, 5, 6, 7})
        m_list->ListView_SetItemText(r, c, row[c]);
}

void frmAlter::onToggleDrop()
{
    const int r = m_list->ListItemsSelectIndex();
    if (r < 0)
        return;
    const QString mark = m_list->ListItemsText(r, 0).trimmed();
    // An empty mark and the dropped mark swap on each click; an added row is taken out of the list
    // after the question, not marked.
    if (mark.isEmpty()) {
        m_list->ListView_SetItemText(r, 0, kAlterDropped);
    } else if (mark == kAlterDropped) {
        m_list->ListView_SetItemText(r, 0, QString());
    } else if (mark == kAlterAdded) {
        if (m_state.services.prompts->question(QStringLiteral("追加したカラムを削除しても良いですか？")))
            RemoveRowKeepingPlace(*m_list, r);
    }
}

bool frmAlter::execute(const QString &sql)
{
    // Each statement is traced before it runs, and only the success flag is returned.
    TraceStatement(m_state, sql, TraceLocation::TableAlteration);
    QString error;
    qint64 count = 0;
    return ExecuteStatement(m_state, sql, error, false, count);
}

void frmAlter::onApply()
{
    std::vector<AlterRow> list = rows();
    // A non-empty refusal stops the apply before any statement runs.
    const QString refusal = AlterApplyRefusal(list);
    if (!refusal.isEmpty()) {
        m_state.services.prompts->warning(refusal);
        return;
    }
    // The rows go back into the list whether or not every statement succeeded, and load() then
    // rereads the definition and the constraints.
    const bool ok = ApplyAlterRows(m_table, list, [this](const QString &sql) { return execute(sql); });
    setRows(list);
    if (ok)
        m_state.services.prompts->information(QStringLiteral("テーブルの変更が完了しました。"));
    load();
}

void frmAlter::onDropConstraint()
{
    Prompts &prompts = *m_state.services.prompts;
    if (lstConst->count() == 0) {
        prompts.warning(QStringLiteral("制約がありません！"));
        return;
    }
    const int index = lstConst->currentRow();
    const auto &constraints = CurrentTableDefinition(m_state).Constraints;
    // A current row that is not selected counts as no choice, and the index must also fall inside
    // Constraints before it is used.
    if (index < 0 || !lstConst->currentItem()->isSelected() || std::size_t(index) >= constraints.size()) {
        prompts.warning(QStringLiteral("制約を選択して下さい！"));
        return;
    }
    if (!prompts.destructiveQuestion(QStringLiteral("一旦削除すると元には戻せません。\r\nそれでも実行しますか？")))
        return;
    // Copied before executing, since load() afterwards refills Constraints.
    const ConstraintEntry entry = constraints[std::size_t(index)];
    QStringList columns;
    // Only a unique constraint ("U") gets its column names for the statement.
    if (entry.Type == QLatin1String("U"))
        columns = ConstraintColumnNames(m_state, m_table, entry.Name);
    // On failure, the lists are left as they were and nothing is reloaded.
    if (!execute(AlterDropConstraintStatement(m_table, entry, columns, chkCascade->isChecked())))
        return;
    prompts.information(QStringLiteral("制約を削除しました。"));
    load();
}

void frmAlter::onTemplate(const QString &label)
{
    // The edit box holds LF line ends; onRunSql turns them into CR LF before running.
    InsertBeforeSelection(*txtSQL, TableAlterTemplate(label) + u'\n'); // CR LF in the statement
    txtSQL->setFocus();
}

void frmAlter::onRunSql()
{
    QString typed = txtSQL->toPlainText();
    typed.replace(u'\n', QLatin1String("\r\n"));
    // Only CR LF pairs are removed before trimming, so a text of nothing but blanks and line
    // breaks is refused.
    if (QString(typed).remove(QLatin1String("\r\n")).trimmed().isEmpty()) {
        m_state.services.prompts->warning(QStringLiteral("SQL文が入力されていません！"));
        return;
    }
    // The typed text is appended straight after AlterStatementHead, the same text lblOther shows
    // above the box.
    if (execute(AlterStatementHead(m_table) + typed))
        m_state.services.prompts->information(QStringLiteral("SQL文を実行しました。"));
}

void frmAlter::closeEvent(QCloseEvent *event)
{
    // The close is always accepted, and closed() tells listeners the window has gone.
    event->accept();
    emit closed();
}

} // namespace veld
