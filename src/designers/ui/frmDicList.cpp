/*
 * Shows the column dictionary as a modal list and hands back the text of the chosen entry.
 * F_ShowForm calls load, which clears any earlier result and refills the list, and then runs the
 * dialog. The select button, a double-click and the Return key all lead to onChoose, which stores
 * the selected row's text and accepts. Cancel rejects and leaves the result empty, so only an
 * accepted dialog returns non-empty text.
 */
#include "designers/ui/frmDicList.h"

#include "controls/clsListViewEX.h"
#include "designers/ColumnDictionary.h"
#include "designers/ui/TableDesignUi.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{

frmDicList::frmDicList(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmDicList"));
    setWindowTitle(QStringLiteral("カラム辞書リスト"));
    auto *picLV = named(new QFrame(this), "picLV", QStringLiteral("カラム辞書"));
    picLV->setMinimumSize(600, 300);
    m_list = new clsListViewEX(this);
    SetupAttributeList(*m_list, picLV, true);
    m_list->view()->setAccessibleName(QStringLiteral("カラム辞書"));
    cmdSelect = named(new QPushButton(QStringLiteral("選択"), this), "cmdSelect", QStringLiteral("選択"));
    cmdCancel = named(new QPushButton(QStringLiteral("キャンセル"), this), "cmdCancel", QStringLiteral("キャンセル"));
    cmdSelect->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picLV, 1);
    layout->addLayout(buttons);
    connect(cmdSelect, &QPushButton::clicked, this, &frmDicList::onChoose);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &clsListViewEX::DBClick, this, &frmDicList::onChoose);
    connect(m_list, &clsListViewEX::ReturnKey, this, &frmDicList::onChoose);
    // A column click re-sorts the rows. onChoose reads whichever row is selected after the sort,
    // so sorting never changes which entry is returned.
    connect(m_list, &clsListViewEX::ColumnClick, this, [this](int column) { SortAttributeList(*m_list, column); });
}

frmDicList::~frmDicList() = default;

void frmDicList::load()
{
    // Clearing first stops the result of an earlier showing from surviving into a cancelled one.
    m_result.clear();
    m_list->ListItemsClear();
    QString error;
    for (const ColumnAttributes &a : LoadDictionary(m_state.startup.DictionaryFilePath, error))
        AppendAttributeRow(*m_list, a);
    // No row starts out selected. Pressing the default button before picking a row therefore does
    // nothing, instead of returning the first entry.
    m_list->view()->clearSelection();
    // Rows read before the error still appear, because the warning comes only after the list is
    // filled.
    if (!error.isEmpty())
        m_state.services.prompts->warning(error);
}

QString frmDicList::F_ShowForm()
{
    load();
    if (exec() != QDialog::Accepted)
        return {};
    return m_result;
}

void frmDicList::onChoose()
{
    const int row = m_list->ListItemsSelectIndex();
    // With nothing selected the dialog stays open and the result stays empty.
    if (row < 0)
        return;
    m_result = AttributeRow(*m_list, row).text();
    accept();
}

QString ShowDictionaryPicker(AppState &state, QWidget *parent)
{
    frmDicList picker(state, parent);
    return picker.F_ShowForm();
}

} // namespace veld
