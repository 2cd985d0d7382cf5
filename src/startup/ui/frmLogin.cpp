/*
 * Builds the login window. The profile list and its move, copy, paste and delete buttons sit on
 * the left; the selected profile's fields and save button sit in a frame on the right, with the
 * connect button below. Every read and write of profiles goes through LoginModel. After a change
 * to the file, S_FillList re-reads the settings file and rebuilds the list, and the current row
 * drives showEntry, which mirrors one profile into the fields. Connecting emits connected. Closing
 * stores the window's place, releases the database and emits closed, which
 * EndProgramWithLoginScreen turns into the end of the program.
 */
#include "startup/ui/frmLogin.h"

#include "startup/SettingsFile.h"
#include "startup/ui/WindowPlacementUi.h"

#include "controls/AccessibleTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace veld
{
namespace
{

QPushButton *button(const QString &name, const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

QLineEdit *field(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Base is the background of the text area; eventFilter uses this to colour whichever field has the
// focus.
void setFieldColour(QLineEdit *edit, const QColor &colour)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, colour);
    edit->setPalette(p);
}

// An empty slot shows a rule; a screen reader says which slot it is.
void nameEntry(QListWidgetItem *item, int index)
{
    // Other items get a null value, so the screen reader falls back on the item's own text. The
    // slot number is one-based, so row 0 is numbered 1.
    item->setData(Qt::AccessibleTextRole, item->text() == LoginModel::kEmptyEntry
                                              ? QStringLiteral("接続情報%1 (未登録)").arg(index + 1)
                                              : QVariant());
}

} // namespace

frmLogin::frmLogin(AppState &state, QWidget *parent, const IniSnapshot *startupSettings)
    : QMainWindow(parent), m_state(state), m_model(state)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(state.startup.ApplicationTitle);
    // The maximize button is removed; the window's size is also fixed further down.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint);

    auto *central = new QWidget(this);
    setCentralWidget(central);
    lstLogin = new QListWidget(central);
    lstLogin->setObjectName(QStringLiteral("lstLogin"));
    lstLogin->setToolTip(QStringLiteral("接続情報一覧"));
    lstLogin->setContextMenuPolicy(Qt::CustomContextMenu);

    cmdUp = button(QStringLiteral("cmdUp"), QStringLiteral("▲"), {}, central);
    cmdDown = button(QStringLiteral("cmdDown"), QStringLiteral("▼"), {}, central);
    cmdCopy = button(QStringLiteral("cmdCopy"), QStringLiteral("コピー"),
                     QStringLiteral("選択中の接続情報をコピーします。"), central);
    cmdPaste = button(QStringLiteral("cmdPaste"), QStringLiteral("貼り付け"),
                      QStringLiteral("接続情報を貼り付けます。"), central);
    cmdDelete =
        button(QStringLiteral("cmdDelete"), QStringLiteral("削除"), QStringLiteral("接続情報を削除します。"), central);

    fraLogin = new QGroupBox(LoginModel::frameCaption(0), central);
    fraLogin->setObjectName(QStringLiteral("fraLogin"));
    txtName = field(QStringLiteral("txtName"), fraLogin);
    txtUser = field(QStringLiteral("txtUser"), fraLogin);
    txtPass = field(QStringLiteral("txtPass"), fraLogin);
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // masked with "*"
    txtHost = field(QStringLiteral("txtHost"), fraLogin);
    chkSavePass = new QCheckBox(QStringLiteral("パスワードも保存する"), fraLogin);
    chkSavePass->setObjectName(QStringLiteral("chkSavePass"));
    chkShowPass = new QCheckBox(QStringLiteral("パスワードを隠さない"), fraLogin);
    chkShowPass->setObjectName(QStringLiteral("chkShowPass"));
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("保存"), {}, fraLogin);
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("接続"), {}, central);
    cmdOK->setDefault(true);
    // As in a dialog, Enter on a button that has the focus presses it; Enter
    // anywhere else presses the default button "接続" (keyPressEvent).
    for (QPushButton *b : {cmdUp, cmdDown, cmdCopy, cmdPaste, cmdDelete, cmdSave, cmdOK})
        b->setAutoDefault(true);

    cmdUp->setFixedWidth(32);
    cmdDown->setFixedWidth(32);
    // The arrows and the list say nothing by their captions alone.
    lstLogin->setAccessibleName(QStringLiteral("接続情報一覧"));
    cmdUp->setAccessibleName(QStringLiteral("上へ移動"));
    cmdUp->setToolTip(QStringLiteral("選択中の接続情報を上へ移動します。"));
    cmdDown->setAccessibleName(QStringLiteral("下へ移動"));
    cmdDown->setToolTip(QStringLiteral("選択中の接続情報を下へ移動します。"));
    cmdSave->setToolTip(QStringLiteral("接続情報を保存します。"));
    cmdOK->setToolTip(QStringLiteral("データベースに接続します。"));
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("接続名"), txtName);
    form->addRow(QStringLiteral("ユーザー名"), txtUser);
    form->addRow(QStringLiteral("パスワード"), txtPass);
    form->addRow(QStringLiteral("ホスト文字列"), txtHost);
    auto *frameLayout = new QVBoxLayout(fraLogin);
    frameLayout->addLayout(form);
    frameLayout->addWidget(chkSavePass);
    frameLayout->addWidget(chkShowPass);
    frameLayout->addWidget(cmdSave, 0, Qt::AlignRight);

    auto *listButtons = new QHBoxLayout;
    for (QPushButton *b : {cmdUp, cmdDown, cmdCopy, cmdPaste, cmdDelete})
        listButtons->addWidget(b);
    auto *left = new QVBoxLayout;
    left->addWidget(lstLogin);
    left->addLayout(listButtons);
    auto *right = new QVBoxLayout;
    right->addWidget(fraLogin);
    right->addStretch();
    right->addWidget(cmdOK);
    auto *top = new QHBoxLayout(central);
    top->addLayout(left, 1);
    top->addLayout(right, 1);

    QMenu *file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    // Uses the host text as currently typed, not as saved.
    file->addAction(QStringLiteral("oo4oのバージョン(&O)"), this,
                    [this] { m_model.showClientVersion(txtHost->text()); });
    file->addAction(QStringLiteral("終了(&X)"), this, &QWidget::close);
    menuBar()->addAction(QStringLiteral("オプション画面表示(&O)"), this, &frmLogin::optionsRequested);
    QMenu *help = menuBar()->addMenu(QStringLiteral("ヘルプ(&I)"));
    help->addAction(QStringLiteral("リードミー(&R)"), this,
                    [this] { m_model.openHelpFile(QStringLiteral("Readme_O.txt")); });
    help->addAction(QStringLiteral("ヘルプ(&H)"), QKeySequence(Qt::Key_F1), this,
                    [this] { m_model.openHelpFile(QStringLiteral("Help_O.txt")); });
    help->addAction(QStringLiteral("更新履歴(&A)"), this,
                    [this] { m_model.openHelpFile(QStringLiteral("History_O.txt")); });

    mnuPopup = new QMenu(this);
    mnuPopup->addAction(QStringLiteral("上へ移動(&U)"), this, [this] { onMove(true); });
    mnuPopup->addAction(QStringLiteral("下へ移動(&D)"), this, [this] { onMove(false); });
    mnuPopup->addSeparator();
    mnuPopup->addAction(QStringLiteral("コピー(&C)"), this, &frmLogin::onCopy);
    mnuPopup->addAction(QStringLiteral("貼り付け(&P)"), this, &frmLogin::onPaste);
    mnuPopup->addAction(QStringLiteral("削除"), this, &frmLogin::onDelete);

    connect(lstLogin, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1 (nothing current) is ignored, so showEntry is never asked for a negative
        // index from here.
        if (row >= 0)
            showEntry(row);
    });
    connect(lstLogin, &QListWidget::itemDoubleClicked, this, &frmLogin::onConnect);
    connect(lstLogin, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuPopup->popup(lstLogin->viewport()->mapToGlobal(pos)); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { onMove(true); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { onMove(false); });
    connect(cmdCopy, &QPushButton::clicked, this, &frmLogin::onCopy);
    connect(cmdPaste, &QPushButton::clicked, this, &frmLogin::onPaste);
    connect(cmdDelete, &QPushButton::clicked, this, &frmLogin::onDelete);
    connect(cmdSave, &QPushButton::clicked, this, &frmLogin::onSave);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::onConnect);
    connect(chkShowPass, &QCheckBox::toggled, this,
            [this](bool on) { txtPass->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });

    // Each text field reports its focus changes to eventFilter for colouring.
    for (QLineEdit *e : {txtName, txtUser, txtPass, txtHost})
        e->installEventFilter(this);

    // The settings file is read once for everything the screen shows first.
    std::optional<IniSnapshot> ownSettings;
    // A snapshot is read here only when the caller passed none. ownSettings outlives every use of
    // the reference below, all of which end with this constructor.
    if (!startupSettings)
        ownSettings.emplace(m_state.startup.SettingsFilePath);
    const IniSnapshot &settings = startupSettings ? *startupSettings : *ownSettings;
    chkSavePass->setChecked(m_model.savePassword(settings));
    // Connected only after the initial setChecked, so loading the saved state does not write it
    // back through setSavePassword.
    connect(chkSavePass, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_model.setSavePassword(on)) {
            QSignalBlocker block(chkSavePass);
            chkSavePass->setChecked(!on); // the box shows what the file holds
        }
    });
    // Selects the first entry, read from the same snapshot.
    fillList(0, settings);
    DescribeControlsByTips(this);

    // The size is fixed before the placement is restored, because RestoreWindowPlacement takes the
    // window's current size as its design size.
    resize(QSize(560, 330).expandedTo(sizeHint())); // larger when the captions need it
    setFixedSize(size());
    RestoreWindowPlacement(*this, kLoginWindow, m_state.options.SavePositions, settings);
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so it still counts as plain. With Ctrl, Shift or
    // Alt held, or while the connect button is disabled, the key goes to the base class.
    const bool plain = !event->modifiers() || event->modifiers() == Qt::KeypadModifier;
    if (enter && plain && cmdOK->isEnabled()) {
        cmdOK->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Only line edits are coloured: yellow on focus in, white on focus out. The result comes from
    // the base class, so the field still receives its focus events.
    if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::FocusIn)
            setFieldColour(edit, QColor(255, 255, 100));
        else if (event->type() == QEvent::FocusOut)
            setFieldColour(edit, Qt::white);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    // The place is stored and the database released before the base class decides on the close;
    // closed is emitted only when the close was accepted.
    StoreWindowPlacement(*this, kLoginWindow, m_state.options.SavePositions, m_state.startup.SettingsFilePath);
    m_state.db.releaseAll();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void EndProgramWithLoginScreen(frmLogin &login)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Queued, so quit runs only once the close handling has returned to the event loop.
    QObject::connect(&login, &frmLogin::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void frmLogin::S_FillList(int index)
{
    // Re-reads the settings file on each call, so the list shows what the model has just written.
    fillList(index, IniSnapshot(m_state.startup.SettingsFilePath));
}

void frmLogin::fillList(int index, const IniSnapshot &settings)
{
    {
        // Signals are blocked while the list is rebuilt, so clear and setCurrentRow do not trigger
        // showEntry for passing rows. showEntry is called once afterwards with the same snapshot.
        QSignalBlocker block(lstLogin);
        lstLogin->clear();
        lstLogin->addItems(m_model.listEntries(settings));
        for (int n = 0; n < lstLogin->count(); ++n)
            nameEntry(lstLogin->item(n), n);
        lstLogin->setCurrentRow(index);
    }
    showEntry(index, &settings);
}

int frmLogin::selectedIndex() const
{
    return lstLogin->currentRow();
}

void frmLogin::showEntry(int index, const IniSnapshot *settings)
{
    // m_wantedEntry always holds the newest request. A call made while a look-up is under way only
    // records it and returns.
    m_wantedEntry = index;
    if (m_showingEntry)
        return; // the look-up under way shows the newest selection when it returns
    m_showingEntry = true;
    int shown = index;
    // Only the first read may use the caller's snapshot. If a nested call changed m_wantedEntry
    // meanwhile, the loop reads again until the row read is the one wanted: showing 2 while 5 gets
    // selected ends with shown = 5.
    LoginFields f = settings ? m_model.fieldsOf(index, *settings) : m_model.fieldsOf(index);
    while (shown != m_wantedEntry) {
        shown = m_wantedEntry;
        f = m_model.fieldsOf(shown);
    }
    m_showingEntry = false;
    // The caption and fields are set once, from the last row read.
    fraLogin->setTitle(LoginModel::frameCaption(shown));
    txtName->setText(f.name);
    txtUser->setText(f.user);
    txtPass->setText(f.password);
    txtHost->setText(f.host);
}

LoginFields frmLogin::fields() const
{
    return {txtName->text(), txtUser->text(), txtPass->text(), txtHost->text()};
}

void frmLogin::focusField(LoginField field)
{
    switch (field) {
    case LoginField::Name: txtName->setFocus(); break;
    case LoginField::User: txtUser->setFocus(); break;
    case LoginField::Password: txtPass->setFocus(); break;
    case LoginField::Host: txtHost->setFocus(); break;
    // None and Form leave the focus where it is.
    case LoginField::None:
    case LoginField::Form: break;
    }
}

void frmLogin::onSave()
{
    const int n = selectedIndex();
    if (n < 0)
        return;
    // On a refusal the model names the field to fix.
    LoginField refused = m_model.save(n, fields(), chkSavePass->isChecked());
    if (refused != LoginField::None) {
        focusField(refused); // the fields keep what was typed
        return;
    }
    // Rebuilds the list from the file, keeping row n selected.
    S_FillList(n);
}

void frmLogin::onDelete()
{
    const int n = selectedIndex();
    // The list is rebuilt only when the model reports a removal.
    if (n >= 0 && m_model.remove(n))
        S_FillList(n);
}

void frmLogin::onCopy()
{
    // Nothing is copied when no row is selected.
    if (selectedIndex() >= 0)
        m_model.copy(selectedIndex());
}

void frmLogin::onPaste()
{
    const int n = selectedIndex();
    if (m_model.paste(n)) {
        // Only row n changes, so its fields, text and accessible name are refreshed in place.
        // nameEntry runs again because the row may have turned from an empty slot into a profile.
        showEntry(n);
        lstLogin->item(n)->setText(m_model.listEntries().at(n));
        nameEntry(lstLogin->item(n), n);
    }
}

void frmLogin::onMove(bool up)
{
    const int n = selectedIndex();
    const int moved = up ? m_model.moveUp(n) : m_model.moveDown(n);
    // moveUp and moveDown return the row's new index. An unchanged index means nothing moved, so
    // nothing is redrawn.
    if (moved != n)
        S_FillList(moved);
}

void frmLogin::onConnect()
{
    cmdOK->setText(QStringLiteral("接続中..."));
    // The caption and wait cursor show while the model connects. Both are restored before the
    // focus moves or connected is emitted, so the next screen does not open under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    LoginField refused = m_model.connect(fields(), ok);
    QApplication::restoreOverrideCursor();
    cmdOK->setText(QStringLiteral("接続"));
    // focusField(None) leaves the focus where it is.
    focusField(refused);
    if (ok)
        emit connected();
}

} // namespace veld
