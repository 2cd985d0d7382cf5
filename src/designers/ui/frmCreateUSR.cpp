/*
 * Collects the user creation form, normalises it and runs CREATE USER, then GRANT CONNECT when
 * asked. The constructor builds the controls and binds three checkboxes through govern, so each
 * optional box stays greyed until its checkbox is ticked. create reads every control into a
 * UserCreationInput, trims it and writes the trimmed values back. It lets CheckUserCreation refuse
 * the input and focus the box at fault, then traces and executes the statements in order. The
 * grant is tried only once CREATE USER has succeeded.
 */
#include "designers/ui/frmCreateUSR.h"

#include "controls/TextBoxEdit.h"
#include "designers/UserCreation.h"
#include "startup/SqlTraceLog.h"
#include "startup/StatementExecution.h"
#include "util/Prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{
namespace
{

// Background of a governed box while its checkbox is ticked; the grey one below marks the box as
// not in use, and govern switches between the two.
const QString kEnabledStyle = QStringLiteral("background-color: rgb(255, 255, 255);");
const QString kDisabledStyle = QStringLiteral("background-color: rgb(200, 200, 200);");

} // namespace

frmCreateUSR::frmCreateUSR(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmCreateUSR"));
    setWindowTitle(QStringLiteral("ユーザ作成画面"));

    // Both helpers parent each control to the dialog, which therefore owns and deletes it, and
    // give it a name and accessible text through DescribeControl.
    auto line = [this](const QString &name, const QString &accessible) {
        auto *e = new QLineEdit(this);
        DescribeControl(e, name, accessible);
        return e;
    };
    auto check = [this](const QString &name, const QString &caption) {
        auto *c = new QCheckBox(caption, this);
        DescribeControl(c, name, caption);
        return c;
    };
    txtUserName = line(QStringLiteral("txtUserName"), QStringLiteral("ユーザ名"));
    txtPassword = line(QStringLiteral("txtPassword"), QStringLiteral("パスワード"));
    txtPassword2 = line(QStringLiteral("txtPassword2"), QStringLiteral("パスワード（確認）"));
    // Both password boxes mask what is typed; create still reads the plain text of each.
    for (QLineEdit *box : {txtPassword, txtPassword2}) {
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    }
    chkDefTbs = check(QStringLiteral("chkDefTbs"), QStringLiteral("デフォルト表領域名を指定"));
    txtDefTbs = line(QStringLiteral("txtDefTbs"), QStringLiteral("デフォルト表領域名"));
    chkTmpTbs = check(QStringLiteral("chkTmpTbs"), QStringLiteral("一時表領域名を指定"));
    txtTmpTbs = line(QStringLiteral("txtTmpTbs"), QStringLiteral("一時表領域名"));
    chkUseQuota = check(QStringLiteral("chkUseQuota"), QStringLiteral("領域の割当を指定"));
    lblSample = new QLabel(QStringLiteral("書式 QUOTA {割当サイズ [K | M] | UNLIMITED} ON 表領域名"), this);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    txtQuota = new QPlainTextEdit(this);
    DescribeControl(txtQuota, QStringLiteral("txtQuota"), QStringLiteral("領域の割当"), lblSample->text());
    txtQuota->setTabChangesFocus(true);
    txtQuota->setMaximumHeight(70);
    chkPassExp = check(QStringLiteral("chkPassExp"), QStringLiteral("PASSWORD EXPIRE を指定"));
    txtProfile = line(QStringLiteral("txtProfile"), QStringLiteral("プロファイル"));
    // The profile starts as DEFAULT and CONNECT is granted unless the user unticks chkGrantCon.
    txtProfile->setText(QStringLiteral("DEFAULT"));
    chkGrantCon = check(QStringLiteral("chkGrantCon"), QStringLiteral("CONNECT 権限を与える"));
    chkGrantCon->setChecked(true);
    cmdCreate = new QPushButton(QStringLiteral("作成開始"), this);
    DescribeControl(cmdCreate, QStringLiteral("cmdCreate"), QStringLiteral("作成開始"),
                    QStringLiteral("ユーザを作成します"));
    // With auto-default off on both buttons, pressing Enter in a field presses neither button, so
    // Enter never starts creation or closes the dialog.
    cmdCreate->setAutoDefault(false);
    cmdExit = new QPushButton(QStringLiteral("終了"), this);
    DescribeControl(cmdExit, QStringLiteral("cmdExit"), QStringLiteral("終了"));
    cmdExit->setAutoDefault(false);

    auto *grid = new QGridLayout;
    // row advances after each full row; chkUseQuota shares its row with the format sample, and the
    // quota box takes the following row in the second column.
    int row = 0;
    auto labelled = [&](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    };
    labelled(QStringLiteral("ユーザ名(&N)"), txtUserName);
    labelled(QStringLiteral("パスワード(&P)"), txtPassword);
    labelled(QStringLiteral("パスワード（確認）(&W)"), txtPassword2);
    grid->addWidget(chkDefTbs, row, 0);
    grid->addWidget(txtDefTbs, row++, 1);
    grid->addWidget(chkTmpTbs, row, 0);
    grid->addWidget(txtTmpTbs, row++, 1);
    grid->addWidget(chkUseQuota, row, 0);
    grid->addWidget(lblSample, row++, 1);
    grid->addWidget(txtQuota, row++, 1);
    grid->addWidget(chkPassExp, row++, 0, 1, 2);
    labelled(QStringLiteral("プロファイル(&R)"), txtProfile);
    grid->addWidget(chkGrantCon, row++, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Ticking a checkbox enables and focuses its box, and unticking greys it again but keeps its
    // text, which create still reads and passes on together with the flag.
    govern(chkDefTbs, txtDefTbs);
    govern(chkTmpTbs, txtTmpTbs);
    govern(chkUseQuota, txtQuota);
    // User names are shown in upper case as soon as editing ends; create reads this upper-cased
    // text.
    connect(txtUserName, &QLineEdit::editingFinished, this,
            [this] { txtUserName->setText(txtUserName->text().toUpper()); });
    connect(cmdCreate, &QPushButton::clicked, this, &frmCreateUSR::create);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    txtUserName->setFocus();
}

void frmCreateUSR::govern(QCheckBox *check, QWidget *box)
{
    auto apply = [box](bool on) {
        box->setEnabled(on);
        box->setStyleSheet(on ? kEnabledStyle : kDisabledStyle);
        if (on)
            box->setFocus();
    };
    // The starting state is set directly because toggled fires only on a change, and each governed
    // checkbox starts unticked.
    box->setEnabled(false);
    box->setStyleSheet(kDisabledStyle);
    connect(check, &QCheckBox::toggled, this, apply);
}

void frmCreateUSR::create()
{
    UserCreationInput in;
    in.userName = txtUserName->text();
    in.password = txtPassword->text();
    in.passwordAgain = txtPassword2->text();
    in.useDefaultTablespace = chkDefTbs->isChecked();
    in.defaultTablespace = txtDefTbs->text();
    in.useTemporaryTablespace = chkTmpTbs->isChecked();
    in.temporaryTablespace = txtTmpTbs->text();
    in.useQuota = chkUseQuota->isChecked();
    in.quota = BoxText(*txtQuota);
    in.passwordExpire = chkPassExp->isChecked();
    in.profile = txtProfile->text();
    in.grantConnect = chkGrantCon->isChecked();
    in = TrimUserCreationInput(in);
    // The trimmed values are written back so the boxes show exactly what is checked and put into
    // the statement.
    txtUserName->setText(in.userName);
    txtPassword->setText(in.password);
    txtPassword2->setText(in.passwordAgain);
    txtDefTbs->setText(in.defaultTablespace);
    txtTmpTbs->setText(in.temporaryTablespace);
    SetBoxText(*txtQuota, in.quota);
    txtProfile->setText(in.profile);

    // On a refusal CheckUserCreation names the field at fault, focus moves to its box and nothing
    // is executed.
    if (const std::optional<UserField> field = CheckUserCreation(*m_state.services.prompts, in)) {
        // Indexed by int(UserField), so this array's order must follow the enumerators' values;
        // the second password box comes last, not next to the first.
        QWidget *boxes[] = {txtUserName, txtPassword, txtDefTbs, txtTmpTbs, txtQuota, txtProfile, txtPassword2};
        boxes[int(*field)]->setFocus();
        return;
    }
    const QString create = BuildCreateUserStatement(in);
    TraceStatement(m_state, create, TraceLocation::UserCreation); // the trace masks the password
    QString error;
    qint64 rows = 0;
    // If CREATE USER fails nothing more runs, so no grant is attempted.
    if (!ExecuteStatement(m_state, create, error, false, rows))
        return;
    if (!in.grantConnect) {
        m_state.services.prompts->information(QStringLiteral("ユーザを作成しました。"));
        return;
    }
    // The grant runs only after the user was created; if it fails, the message says the user
    // exists without CONNECT rather than reporting a failure.
    const QString grant = BuildGrantConnectStatement(in);
    TraceStatement(m_state, grant, TraceLocation::UserCreation);
    if (ExecuteStatement(m_state, grant, error, false, rows))
        m_state.services.prompts->information(QStringLiteral("ユーザを作成しました。"));
    else
        m_state.services.prompts->information(
            QStringLiteral("ユーザは作成しましたが、CONNECT 権限を与えることは出来ませんでした。"));
}

} // namespace veld
