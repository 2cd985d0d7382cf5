/*
 * Gives a non-modal helper window whose selectors cascade: the user and kind choose which objects
 * are listed, and the chosen object chooses which columns are listed. Changing the user, the kind
 * or the system-object box runs fillObjects, which then runs fillColumns once itself. The
 * m_filling flag silences the column refills that clearing and refilling the object combo would
 * otherwise trigger. Each paste button inserts its combo's text into the text box that S_ShowForm
 * last stored. S_ShowForm has to run before the selectors hold anything, and F_SetFormTop is
 * called with 0 on showing and with 1 in done.
 */
#include "workbench/ui/frmTextCopy.h"

#include "browser/CatalogueLists.h"
#include "browser/ObjectKinds.h"
#include "browser/ui/CatalogueListFill.h"
#include "controls/AccessibleTexts.h"
#include "controls/TextBoxEdit.h"
#include "controls/clsForm.h"
#include "workbench/InputAssist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace veld
{

frmTextCopy::frmTextCopy(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmTextCopy"));
    setWindowTitle(QStringLiteral("SQL文入力支援画面"));
    // Non-modal, so the screen that opened it stays usable while names are pasted in.
    setModal(false);

    cboUser = new QComboBox(this);
    DescribeControl(cboUser, QStringLiteral("cboUser"), QStringLiteral("ユーザ"));
    cboKind = new QComboBox(this);
    DescribeControl(cboKind, QStringLiteral("cboKind"), QStringLiteral("オブジェクト種類"));
    // The combo's items follow ObjectKinds() in order, so currentIndex() is passed on as a kind
    // position such as kTable.
    for (const ObjectKind &k : ObjectKinds())
        cboKind->addItem(k.caption);
    cboObject = new QComboBox(this);
    DescribeControl(cboObject, QStringLiteral("cboObject"), QStringLiteral("オブジェクト"));
    cboColumn = new QComboBox(this);
    DescribeControl(cboColumn, QStringLiteral("cboColumn"), QStringLiteral("カラム"));
    chkSysTBL = new QCheckBox(QStringLiteral("システムオブジェクトも表示"), this);
    DescribeControl(chkSysTBL, QStringLiteral("chkSysTBL"), chkSysTBL->text());
    for (int i = 0; i < 2; ++i) {
        cmdPaste[i] = new QPushButton(QStringLiteral("貼り付け"), this);
        DescribeControl(cmdPaste[i], QStringLiteral("cmdPaste%1").arg(i),
                        i == 0 ? QStringLiteral("オブジェクト名を貼り付け") : QStringLiteral("カラム名を貼り付け"),
                        i == 0 ? QStringLiteral("オブジェクト名をSQL文に貼り付けます")
                               : QStringLiteral("カラム名をSQL文に貼り付けます"));
        cmdPaste[i]->setAutoDefault(false);
    }
    cmdExit = new QPushButton(QStringLiteral("閉じる(&X)"), this);
    DescribeControl(cmdExit, QStringLiteral("cmdExit"), QStringLiteral("閉じる"));
    cmdExit->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    const QString labels[4] = {QStringLiteral("ユーザ"), QStringLiteral("オブジェクト種類"),
                               QStringLiteral("オブジェクト"), QStringLiteral("カラム")};
    QWidget *fields[4] = {cboUser, cboKind, cboObject, cboColumn};
    for (int r = 0; r < 4; ++r) {
        auto *label = new QLabel(labels[r], this);
        label->setBuddy(fields[r]);
        grid->addWidget(label, r, 0);
        grid->addWidget(fields[r], r, 1);
    }
    grid->addWidget(cmdPaste[0], 2, 2);
    grid->addWidget(cmdPaste[1], 3, 2);
    grid->addWidget(chkSysTBL, 4, 1);
    grid->addWidget(cmdExit, 4, 2);
    grid->setColumnStretch(1, 1);
    resize(420, 170);

    connect(cboUser, &QComboBox::currentIndexChanged, this, &frmTextCopy::onUserChanged);
    connect(cboKind, &QComboBox::currentIndexChanged, this, &frmTextCopy::onKindChanged);
    connect(chkSysTBL, &QCheckBox::toggled, this, &frmTextCopy::fillObjects);
    connect(cboObject, &QComboBox::currentIndexChanged, this, &frmTextCopy::fillColumns);
    // One slot serves both buttons; each lambda says which combo's current text to paste.
    connect(cmdPaste[0], &QPushButton::clicked, this, [this] { paste(cboObject); });
    connect(cmdPaste[1], &QPushButton::clicked, this, [this] { paste(cboColumn); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    SetTabOrder({cboUser, cboKind, cboObject, cmdPaste[0], cboColumn, cmdPaste[1], chkSysTBL, cmdExit});
}

void frmTextCopy::S_ShowForm(QPlainTextEdit *target)
{
    m_target = target;
    {
        // Both combos are blocked while refilling, so onUserChanged and onKindChanged do not each
        // reload the objects; onKindChanged below does it once.
        const QSignalBlocker userBlock(cboUser);
        const QSignalBlocker kindBlock(cboKind);
        FillUserCombo(*cboUser, m_state);
        cboKind->setCurrentIndex(kTable);
    }
    // Index 0 is the entry that fillObjects treats as all users, so system objects can only be
    // offered there.
    chkSysTBL->setEnabled(cboUser->currentIndex() == 0);
    onKindChanged();
    clsForm().F_SetFormTop(this, 0);
    show();
    raise();
}

void frmTextCopy::onUserChanged()
{
    chkSysTBL->setEnabled(cboUser->currentIndex() == 0);
    fillObjects();
}

void frmTextCopy::onKindChanged()
{
    // Kinds without columns disable both the column combo and its paste button, and fillColumns
    // then leaves the column list empty.
    const bool columns = AssistKindHasColumns(cboKind->currentIndex());
    cboColumn->setEnabled(columns);
    cmdPaste[1]->setEnabled(columns);
    fillObjects();
}

void frmTextCopy::fillObjects()
{
    // Index 0, or -1 when the combo is empty, means owner "*". System objects are included only in
    // that case and only when the box is ticked; for a named user the box is ignored.
    const bool all = cboUser->currentIndex() <= 0;
    const OwnerSelection owner{all ? QStringLiteral("*") : cboUser->currentText(), all && chkSysTBL->isChecked()};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Clearing cboObject and adding items emits currentIndexChanged. The flag makes fillColumns
    // return early for those signals.
    m_filling = true;
    cboObject->clear();
    cboColumn->clear();
    cboObject->addItems(AssistObjectNames(m_state, cboKind->currentIndex(), owner));
    m_filling = false;
    // If the index is already 0 the signal may not fire, so fillColumns is called explicitly below
    // instead.
    if (cboObject->count() > 0)
        cboObject->setCurrentIndex(0);
    fillColumns();
    // fillColumns pushes and pops its own wait cursor inside this one, so the two override cursors
    // stay paired.
    QApplication::restoreOverrideCursor();
}

void frmTextCopy::fillColumns()
{
    if (m_filling)
        return;
    cboColumn->clear();
    // The column list is cleared first, so a kind without columns, or no chosen object, leaves it
    // empty.
    if (!AssistKindHasColumns(cboKind->currentIndex()) || cboObject->currentIndex() < 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cboColumn->addItems(AssistColumnNames(m_state, cboObject->currentText()));
    QApplication::restoreOverrideCursor();
}

void frmTextCopy::paste(QComboBox *list)
{
    // The QPointer reads null once the target box has been destroyed; with no target, an empty
    // list or no current item, nothing is inserted.
    if (!m_target || list->count() == 0 || list->currentIndex() < 0)
        return;
    InsertBeforeSelection(*m_target, list->currentText());
}

void frmTextCopy::done(int result)
{
    // Runs for every way of closing, whether through accept, reject or the exit button, before
    // QDialog::done hides the window.
    clsForm().F_SetFormTop(this, 1);
    QDialog::done(result);
}

} // namespace veld
