/*
 * Shows the connection's SQL history from AppState::sqlHistory as a one-line-per-entry list, with
 * the selected entry's full text in a read-only box below. List rows are kept index-aligned with
 * sqlHistory, so every handler uses currentRow() directly as the history index. Choosing copies
 * the entry into m_result and accepts the dialog. Deleting removes the entry from the shared
 * history and from the list together. F_LoadForm runs the dialog modally and returns either the
 * chosen text or the text it was given.
 */
#include "workbench/ui/frmHistory.h"

#include "controls/TextBoxEdit.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{

// m_result starts as the caller's text, so cancelling or closing the window hands that text back
// unchanged.
frmHistory::frmHistory(AppState &state, const QString &currentText, QWidget *parent)
    : QDialog(parent), m_state(state), m_result(currentText)
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("SQL文実行履歴"));
    setModal(true);

    lstData = new QListWidget(this);
    DescribeControl(lstData, QStringLiteral("lstData"), QStringLiteral("履歴"),
                    QStringLiteral("実行したSQL文の一覧です"));
    txtSQL = new QPlainTextEdit(this);
    DescribeControl(txtSQL, QStringLiteral("txtSQL"), QStringLiteral("SQL文"));
    txtSQL->setReadOnly(true);
    txtSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QString captions[3] = {QStringLiteral("選択(&S)"), QStringLiteral("削除(&D)"),
                                 QStringLiteral("キャンセル(&C)")};
    const QString tips[3] = {QStringLiteral("選択したSQL文をSQL文実行画面に貼り付けます"),
                             QStringLiteral("選択したSQL文を履歴から削除します"), QStringLiteral("何もせずに閉じます")};
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 3; ++i) {
        cmdExe[i] = new QPushButton(captions[i], this);
        // The accessible name is the caption cut at its first '(', dropping the mnemonic part:
        // "選択(&S)" becomes "選択".
        DescribeControl(cmdExe[i], QStringLiteral("cmdExe%1").arg(i), captions[i].section(u'(', 0, 0), tips[i]);
        cmdExe[i]->setAutoDefault(false);
        buttons->addWidget(cmdExe[i]);
    }
    // Each button's autoDefault is switched off above, so only this one, the choose button,
    // answers the Enter key.
    cmdExe[0]->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstData, 1);
    layout->addWidget(txtSQL, 1);
    layout->addLayout(buttons);
    resize(600, 420);

    // Only "\r\n" pairs become a space, so a two-line statement shows on one row; row i stays
    // sqlHistory[i].
    for (const QString &entry : m_state.sqlHistory)
        lstData->addItem(QString(entry).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    if (lstData->count() > 0) {
        lstData->setCurrentRow(0);
        // Called directly because currentRowChanged is connected only further down.
        showEntry();
    }
    connect(lstData, &QListWidget::currentRowChanged, this, &frmHistory::showEntry);
    connect(lstData, &QListWidget::itemDoubleClicked, this, &frmHistory::choose);
    connect(cmdExe[0], &QPushButton::clicked, this, &frmHistory::choose);
    connect(cmdExe[1], &QPushButton::clicked, this, &frmHistory::deleteEntry);
    connect(cmdExe[2], &QPushButton::clicked, this, &QDialog::reject);
    lstData->setFocus();
}

void frmHistory::showEntry()
{
    const int row = lstData->currentRow();
    // currentRow() is -1 when the list is empty or nothing is current, so the range check covers
    // both cases.
    if (row >= 0 && row < m_state.sqlHistory.size())
        SetBoxText(*txtSQL, m_state.sqlHistory[row]);
}

void frmHistory::choose()
{
    const int row = lstData->currentRow();
    // A current row is not enough: the item must also be selected. After a delete clears the
    // selection, the button does nothing until the user picks an entry again.
    if (row < 0 || row >= m_state.sqlHistory.size() || !lstData->currentItem()->isSelected())
        return;
    m_result = m_state.sqlHistory[row];
    accept();
}

void frmHistory::deleteEntry()
{
    const int row = lstData->currentRow();
    if (row < 0 || row >= m_state.sqlHistory.size() || !lstData->currentItem()->isSelected())
        return;
    // Without the blocker, takeItem would move the current row to a neighbour and showEntry would
    // replace the box's text.
    const QSignalBlocker block(lstData); // the shown text stays
    // The history entry and the list item are removed at the same index, which keeps the two
    // aligned.
    m_state.sqlHistory.removeAt(row);
    delete lstData->takeItem(row);
    // Clearing the selection means a second click on delete does not remove the next entry by
    // accident, because of the isSelected check above.
    lstData->clearSelection();
}

QString frmHistory::F_LoadForm(AppState &state, const QString &currentText, QWidget *parent)
{
    // The dialog lives on the stack; its result is copied out before it is destroyed.
    frmHistory form(state, currentText, parent);
    form.exec();
    return form.chosenText();
}

} // namespace veld
