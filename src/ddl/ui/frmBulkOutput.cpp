/*
 * Runs the bulk file output dialog. The user picks an owner and an object kind, checks objects in
 * a list filled from LoadObjectList, and chooses a format, an encoding and a target; onExe then
 * passes a BulkRequest to RunBulkOutput. prepare must be called before the dialog is shown, since
 * it fills the users and the first list. Row r of the list is paired with entry r of m_list.
 * m_running is shared by the stop button, reject and the keep-going hook, so closing the dialog
 * during a run only asks the run to stop.
 */
#include "ddl/ui/frmBulkOutput.h"

#include "controls/CheckListAccessibility.h"
#include "controls/AccessibleTexts.h"
#include "ddl/BulkOutput.h"
#include "ddl/ui/OutputControls.h"
#include "util/Prompts.h"
#include "util/StringHelpers.h"
#include "util/TextFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{

frmBulkOutput::frmBulkOutput(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmBulkOutput"));
    setWindowTitle(QStringLiteral("一括ファイル出力"));
    setModal(true);
    cboUser = new QComboBox(this);
    nameControl(cboUser, "cboUser", QStringLiteral("ユーザ"), QStringLiteral("オブジェクトの所有者"));
    cboKind = new QComboBox(this);
    nameControl(cboKind, "cboKind", QStringLiteral("オブジェクトの種類"));
    cboKind->addItems(BulkObjectKindTexts());
    lstObject = new QListWidget(this);
    MakeAccessibleCheckList(lstObject);
    nameControl(lstObject, "lstObject", QStringLiteral("出力対象"),
                QStringLiteral("出力するオブジェクトにチェックを付けます"));
    cmdSelect[0] = new QPushButton(QStringLiteral("全て選択"), this);
    cmdSelect[1] = new QPushButton(QStringLiteral("全て解除"), this);
    nameControl(cmdSelect[0], "cmdSelect0", cmdSelect[0]->text());
    nameControl(cmdSelect[1], "cmdSelect1", cmdSelect[1]->text());
    chkNoSchema = new QCheckBox(QStringLiteral("スキーマ名を省略する"), this);
    nameControl(chkNoSchema, "chkNoSchema", chkNoSchema->text());
    chkSepFile = new QCheckBox(QStringLiteral("各オブジェクトごとにファイルを分ける"), this);
    nameControl(chkSepFile, "chkSepFile", chkSepFile->text());
    // Separate files are the default, so the path starts out as a folder.
    chkSepFile->setChecked(true);
    cboFile = new QComboBox(this);
    nameControl(cboFile, "cboFile", QStringLiteral("出力形式"));
    cboFile->addItems(BulkOutputKindTexts());
    cboEncoding = makeEncodingCombo(this);
    fraPath = makeOutputPathBox(this, QStringLiteral("出力先のフォルダまたはファイル"), txtPath, cmdGetPath);
    QHBoxLayout *runButtons = makeOutputRunButtons(this, cmdExe, cmdStop, cmdExit);

    // Every box under its visible caption.
    const auto caption = [this](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, this);
        label->setObjectName(buddy->objectName() + QStringLiteral("Label"));
        label->setBuddy(buddy);
        return label;
    };
    auto *top = new QHBoxLayout;
    top->addWidget(caption(QStringLiteral("ユーザ(&U)"), cboUser));
    top->addWidget(cboUser, 1);
    top->addWidget(caption(QStringLiteral("オブジェクトの種類(&K)"), cboKind));
    top->addWidget(cboKind, 1);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(caption(QStringLiteral("出力形式(&F)"), cboFile));
    kinds->addWidget(cboFile, 1);
    kinds->addWidget(caption(QStringLiteral("文字コード(&E)"), cboEncoding));
    kinds->addWidget(cboEncoding, 1);
    auto *select = new QHBoxLayout;
    select->addWidget(cmdSelect[0]);
    select->addWidget(cmdSelect[1]);
    select->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lstObject);
    layout->addLayout(select);
    layout->addWidget(chkNoSchema);
    layout->addWidget(chkSepFile);
    layout->addLayout(kinds);
    layout->addWidget(fraPath);
    layout->addLayout(runButtons);

    // Changing the user reloads the list; changing the kind first settles the format choice in
    // onKind.
    connect(cboUser, &QComboBox::currentIndexChanged, this, [this] { refill(); });
    connect(cboKind, &QComboBox::currentIndexChanged, this, &frmBulkOutput::onKind);
    connect(cboFile, &QComboBox::currentIndexChanged, this, &frmBulkOutput::onFile);
    // Button 0 checks every row and button 1 clears every row; either one moves the current row to
    // the first item when there is one.
    for (int i = 0; i < 2; ++i)
        connect(cmdSelect[i], &QPushButton::clicked, this, [this, i] {
            for (int r = 0; r < lstObject->count(); ++r)
                lstObject->item(r)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
            if (lstObject->count() > 0)
                lstObject->setCurrentRow(0);
        });
    // With one file, a typed path gets the format's extension once editing ends; with separate
    // files the path is a folder and is left alone.
    connect(txtPath, &QLineEdit::editingFinished, this, [this] {
        if (!chkSepFile->isChecked())
            txtPath->setText(EnsureOutputExtension(txtPath->text(), BulkExtension(m_outputKind)));
    });
    connect(cmdGetPath, &QPushButton::clicked, this, &frmBulkOutput::onGetPath);
    connect(cmdExe, &QPushButton::clicked, this, &frmBulkOutput::onExe);
    // Stop only clears the flag; the run sees the change at its next keep-going call.
    connect(cmdStop, &QPushButton::clicked, this, [this] { m_running = false; });
    // Both Esc and this button end in reject(), which stops a run instead of closing the dialog.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 600);
    LabelNamedComboBoxes(this);
}

void frmBulkOutput::prepare()
{
    // The saved bulk folder is used only if it still exists; otherwise the program's folder is
    // used.
    txtPath->setText(F_ExistFolder(m_state.options.BulkOutputFolder) ? m_state.options.BulkOutputFolder
                                                                     : m_state.startup.ProgramFolder);
    const UserList users = LoadUserList(m_state);
    // Signals stay blocked while the users are filled, so the list is loaded once by the refill
    // below rather than once for every index change.
    const QSignalBlocker block(cboUser);
    cboUser->clear();
    cboUser->addItems(users.entries);
    const int login = users.entries.indexOf(m_state.connection.LoginUser);
    // The login user is preferred; users.selected is the fallback when that name is not among the
    // entries.
    cboUser->setCurrentIndex(login >= 0 ? login : users.selected);
    refill();
}

void frmBulkOutput::refill()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The all-users entry is passed to the loader as the owner "*".
    const QString owner = cboUser->currentText() == kAllUsers ? QStringLiteral("*") : cboUser->currentText();
    // m_list is replaced together with the list rows; onExe pairs row r with m_list.objects[r] and
    // m_list.rows[r].
    m_list = LoadObjectList(m_state, BulkKindPosition(cboKind->currentIndex()), {owner, true});
    lstObject->clear();
    for (const QStringList &row : m_list.rows) {
        // The item text is the row's first column, trimmed. Every item starts unchecked, so a
        // refill drops all checks.
        auto *item = new QListWidgetItem(row.value(0).trimmed(), lstObject);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    QApplication::restoreOverrideCursor();
}

void frmBulkOutput::onKind()
{
    // Only the first two kinds offer a format choice; any other kind forces kBulkCreateSql and
    // locks the box.
    const bool designs = cboKind->currentIndex() < 2;
    if (!designs)
        cboFile->setCurrentIndex(kBulkCreateSql);
    cboFile->setEnabled(designs);
    refill();
}

void frmBulkOutput::onFile()
{
    m_outputKind = cboFile->currentIndex();
    cboEncoding->setEnabled(m_outputKind != kBulkDesignXlsx && m_outputKind != kBulkAllDataQuick);
    // With one file, the extension follows the format; a folder path is left as typed.
    if (!chkSepFile->isChecked())
        txtPath->setText(ReplaceOutputExtension(txtPath->text(), BulkExtension(m_outputKind)));
}

void frmBulkOutput::onGetPath()
{
    // With separate files the path is a folder, so a folder picker opens at the current path.
    if (chkSepFile->isChecked()) {
        const QString folder =
            F_GetFolder(*m_state.services.prompts, QStringLiteral("フォルダを選択してください"), txtPath->text());
        if (!folder.isEmpty())
            txtPath->setText(folder);
        return;
    }
    // The result is used as the dialog's start folder when F_ExistFolder accepts it; otherwise the
    // current directory is used.
    const QString folder = F_GetFolder(txtPath->text());
    const QString ext = BulkExtension(m_outputKind);
    const QString path = F_GetFileDialog(*m_state.services.prompts, false, {{BulkFilterText(m_outputKind), u'*' + ext}},
                                         F_ExistFolder(folder) ? folder : QDir::currentPath(),
                                         QStringLiteral("ファイル出力先"), ext.mid(1), false);
    if (!path.isEmpty()) {
        txtPath->setText(path);
        // Remembered so that onExe skips its own overwrite question for this exact path.
        m_confirmedPath = path;
    }
}

void frmBulkOutput::setRunning(bool running)
{
    m_running = running;
    // Every input is locked during a run and unlocked afterwards; cboFile is then locked again for
    // any kind past the first two.
    for (QWidget *w :
         std::initializer_list<QWidget *>{cboUser, cboKind, cboFile, cboEncoding, lstObject, cmdSelect[0], cmdSelect[1],
                                          chkNoSchema, chkSepFile, txtPath, cmdGetPath, cmdExe, cmdExit})
        w->setEnabled(!running);
    if (!running)
        cboFile->setEnabled(cboKind->currentIndex() < 2);
    // The run and stop buttons swap, so only one of them shows at a time.
    cmdExe->setVisible(!running);
    cmdStop->setVisible(running);
}

void frmBulkOutput::onExe()
{
    BulkRequest request;
    request.objectKind = cboKind->currentIndex();
    request.outputKind = m_outputKind;
    request.noSchema = chkNoSchema->isChecked();
    request.separateFiles = chkSepFile->isChecked();
    request.path = txtPath->text().trimmed();
    request.encoding = encodingOf(cboEncoding);
    // The loop stops at the shorter of the list and m_list.objects, so a row without a matching
    // object is never sent. Each checked row sends its object, its text row and its table entry.
    for (int r = 0; r < lstObject->count() && std::size_t(r) < m_list.objects.size(); ++r)
        if (lstObject->item(r)->checkState() == Qt::Checked)
            request.items.push_back({m_list.objects[std::size_t(r)].object, m_list.rows[std::size_t(r)],
                                     m_list.objects[std::size_t(r)].table});
    bool focusPath = false;
    // On refusal, the validator reports through focusPath whether the path was the cause, and if
    // so the path box gets focus.
    if (!ValidateBulkOutput(m_state, request, &focusPath)) {
        if (focusPath)
            txtPath->setFocus();
        return;
    }
    // Writing request.path back shows any change the validator made to it.
    txtPath->setText(request.path);
    // One file replaces a typed path's file only when the user agrees (the
    // save dialog has asked already for a path it gave).
    if (!request.separateFiles && F_ExistFile(request.path) && request.path != m_confirmedPath &&
        !m_state.services.prompts->destructiveQuestion(request.path +
                                                       QStringLiteral("は既に存在します。\r\n上書きしますか？")))
        return;
    // From here on the screen stays locked, with the stop button shown, until the finished hook
    // runs.
    setRunning(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showOutputProgress(m_progress, this, fraPath, cmdExe, 200);
    BulkHooks hooks;
    // m_running is a member and so outlives the run; stop, Esc and reject all clear it.
    hooks.keepGoing = keepGoingWhile(m_running);
    hooks.progress = [this](int percent) { m_progress.Value(percent); };
    // finished records whether RunBulkOutput called the hook; if it did not, onExe calls it below,
    // so the screen is unlocked even when the run returns without calling it.
    bool finished = false;
    // The closing message finds the screen at rest: no 中断, no bar, the usual pointer.
    hooks.finished = [this, &finished] {
        m_progress.Destroy();
        QApplication::restoreOverrideCursor();
        setRunning(false);
        finished = true;
    };
    RunBulkOutput(m_state, request, hooks);
    if (!finished)
        hooks.finished();
}

void frmBulkOutput::reject()
{
    // During a run, Esc or the window's close only clears m_running; the dialog stays open until
    // the run stops and the user closes it again.
    if (m_running) {
        m_running = false;
        return;
    }
    QDialog::reject();
}

} // namespace veld
