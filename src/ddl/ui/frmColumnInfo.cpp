/*
 * Shows the columns of the current table definition in a ten-column list view and can pass that
 * same definition to the column dictionary. The constructor only builds the empty list and the
 * buttons. fill() must run before exec() to load rows, as S_DispInfo does. fill() and
 * onToDictionary() both read CurrentTableDefinition(m_state) when they run, so each uses whatever
 * definition is current at that moment.
 */
#include "ddl/ui/frmColumnInfo.h"

#include "controls/clsListViewEX.h"
#include "ddl/TableDefinition.h"
#include "designers/ColumnDictionary.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{

frmColumnInfo::frmColumnInfo(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmColumnInfo"));
    setWindowTitle(QStringLiteral("カラム情報一覧"));
    auto *picLV = new QFrame(this);
    picLV->setObjectName(QStringLiteral("picLV"));
    picLV->setAccessibleName(QStringLiteral("カラム情報一覧"));
    picLV->setMinimumSize(760, 320);
    m_list = new clsListViewEX(this);
    m_list->TargetPictureBox(picLV);
    m_list->Create();
    m_list->ViewStyle(1);
    m_list->FullRowSelect(true);
    m_list->GlidLine(true);
    m_list->NoSortHeader(true);
    m_list->ShowSelAlways(true);
    m_list->SingleSel(true);
    m_list->view()->setAccessibleName(QStringLiteral("カラム情報一覧"));
    // Each entry is a width, a header text and a value passed as ColumnHeaderAdd's alignment
    // argument. The order must match the nine cells built in fill(), with No as column 0.
    const std::tuple<int, const char *, int> headers[] = {
        {30, "No", 0},     {170, "カラム名", 0}, {150, "データ型", 0}, {40, "桁", 1},    {40, "小数", 1},
        {50, "主キー", 2}, {40, "NULL", 2},      {45, "一意", 2},      {100, "外部", 0}, {200, "コメント", 0}};
    for (const auto &[width, text, align] : headers)
        m_list->ColumnHeaderAdd(-1, {}, width, QString::fromUtf8(text), align);

    auto *cmdToDic = new QPushButton(QStringLiteral("カラム内容をカラム辞書へ追加"), this);
    cmdToDic->setObjectName(QStringLiteral("cmdToDic"));
    cmdToDic->setAccessibleName(cmdToDic->text());
    // Enter goes to 戻る. This button opts out of auto-default, so pressing Enter never adds columns
    // to the dictionary.
    cmdToDic->setAutoDefault(false);
    auto *cmdExit = new QPushButton(QStringLiteral("戻る"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAccessibleName(cmdExit->text());
    cmdExit->setDefault(true);
    connect(cmdToDic, &QPushButton::clicked, this, &frmColumnInfo::onToDictionary);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdToDic);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picLV, 1);
    layout->addLayout(buttons);
}

frmColumnInfo::~frmColumnInfo() = default;

void frmColumnInfo::fill()
{
    m_list->AutoRedraw(false);
    // Clearing first means a second fill() shows each column once. Redraw stays off until every
    // row is added.
    m_list->ListItemsClear();
    int n = 0;
    for (const ColumnDefinition &c : CurrentTableDefinition(m_state).Columns) {
        // Row numbers start at 1 and go into column 0. The nine cells below fill sub-items 1 to 9.
        const int r = m_list->ListItemsAdd(-1, {}, QString::number(++n));
        // Empty cells stand for false or zero. A scale of 0 shows nothing, a primary key shows ○,
        // and a column that does not allow NULL shows ×. So a nullable, non-key column of size 10
        // and scale 0 shows 10 with empty 小数, 主キー and NULL cells.
        const QString cells[] = {c.Name,
                                 OracleTypeName(c.DataTypeCode, 0).toUpper(),
                                 QString::number(c.Size),
                                 c.Scale != 0 ? QString::number(c.Scale) : QString(),
                                 c.IsPrimaryKey ? QStringLiteral("○") : QString(),
                                 c.IsNullable ? QString() : QStringLiteral("×"),
                                 c.UniqueGroup,
                                 c.ReferencedTable,
                                 c.Comment};
        for (int i = 0; i < 9; ++i)
            m_list->ListItemsAddSubItem(r, i + 1, cells[i]);
    }
    m_list->AutoRedraw(true);
}

void frmColumnInfo::onToDictionary()
{
    AddColumnsToDictionary(*m_state.services.prompts, m_state.startup.DictionaryFilePath,
                           CurrentTableDefinition(m_state));
}

void S_DispInfo(AppState &state, QWidget *parent)
{
    // The screen lives on the stack only for the modal exec(), so the rows are rebuilt on every
    // call.
    frmColumnInfo screen(state, parent);
    screen.fill();
    screen.exec();
}

} // namespace veld
