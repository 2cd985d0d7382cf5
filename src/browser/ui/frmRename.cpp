/*
 * Asks for a new object name in a modal dialog. F_ShowForm shows the old name, clears the input
 * and the stored result, and runs the dialog's event loop. The change button runs onChange, which
 * checks the typed name as an object identifier and then asks the user to confirm. Only when both
 * pass is the name stored and the dialog accepted, so a cancel, a window close or a refused check
 * all leave F_ShowForm returning an empty string.
 */
#include "browser/ui/frmRename.h"

#include "controls/AccessibleTexts.h"
#include "designers/IdentifierCheck.h"
#include "startup/ObjectNames.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veld
{

frmRename::frmRename(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmRename"));
    setWindowTitle(QStringLiteral("オブジェクト名の変更"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lblOldName = new QLabel(this);
    lblOldName->setObjectName(QStringLiteral("lblOldName"));
    txtNewName = new QLineEdit(this);
    txtNewName->setObjectName(QStringLiteral("txtNewName"));
    txtNewName->setToolTip(QStringLiteral("変更後のオブジェクト名を入力して下さい"));
    cmdExe[0] = new QPushButton(QStringLiteral("変更"), this);
    cmdExe[0]->setObjectName(QStringLiteral("cmdExe0"));
    cmdExe[1] = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdExe[1]->setObjectName(QStringLiteral("cmdExe1"));
    cmdExe[0]->setDefault(true);
    connect(cmdExe[0], &QPushButton::clicked, this, &frmRename::onChange);
    connect(cmdExe[1], &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("変更前オブジェクト名"), lblOldName);
    form->addRow(QStringLiteral("変更後オブジェクト名"), txtNewName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExe[0]);
    buttons->addWidget(cmdExe[1]);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // At least 360 pixels wide, so a short layout still leaves room to type a name; the size is
    // then fixed, so the user cannot resize it.
    resize(std::max(360, sizeHint().width()), sizeHint().height());
    setFixedSize(size());
    DescribeControlsByTips(this);
}

QString frmRename::F_ShowForm(const ObjectId &object)
{
    lblOldName->setText(object.name);
    txtNewName->clear();
    // Cleared so that a name from an earlier showing of the same dialog cannot come back from this
    // one.
    m_result.clear();
    if (exec() != QDialog::Accepted)
        return {};
    return m_result;
}

void frmRename::onChange()
{
    Prompts &prompts = *m_state.services.prompts;
    const QString name = txtNewName->text();
    if (!CheckIdentifier(prompts, name, IdentifierKind::Object) ||
        !prompts.question(QStringLiteral("本当に変更しても良いですか？"))) {
        txtNewName->setFocus();
        return;
    }
    m_result = name;
    accept();
}

} // namespace veld
