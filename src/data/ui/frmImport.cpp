/*
 * Runs a file import into one table. The dialog collects the separator, the header option and the
 * encoding, then asks for a file and passes an ImportRequest to ImportFile. During the import, the
 * keepGoing hook pumps events, so Esc or the cancel button reach reject(). While m_running is set,
 * reject() clears it to stop the import instead of closing the dialog. The table must be set
 * through S_Init or prepare before the user clicks import, because onImport reads m_table.
 */
#include "data/ui/frmImport.h"

#include "controls/AccessibleTexts.h"
#include "data/Import.h"
#include "ddl/ui/OutputControls.h"
#include "util/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace veld
{

frmImport::frmImport(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("ファイルからデータをインポート"));
    setModal(true);
    auto *fraSep = new QGroupBox(QStringLiteral("ファイルの形式"), this);
    nameControl(fraSep, "fraSep", fraSep->title());
    optSep[0] = new QRadioButton(QStringLiteral("カンマ区切りのCSVファイル"), fraSep);
    optSep[1] = new QRadioButton(QStringLiteral("タブ区切りのTXTファイル"), fraSep);
    nameControl(optSep[0], "optSep0", optSep[0]->text());
    nameControl(optSep[1], "optSep1", optSep[1]->text());
    // The CSV option is the default.
    optSep[0]->setChecked(true);
    chkNoOneRead = new QCheckBox(QStringLiteral("１行目はヘッダなので読み込まない"), this);
    nameControl(chkNoOneRead, "chkNoOneRead", chkNoOneRead->text());
    cboEncoding = makeEncodingCombo(this);
    cmdImport = new QPushButton(QStringLiteral("インポート(&I)"), this);
    nameControl(cmdImport, "cmdImport", QStringLiteral("インポート"),
                QStringLiteral("ファイルを選んでインポートします"));
    cmdImport->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
    nameControl(cmdCancel, "cmdCancel", QStringLiteral("キャンセル"),
                QStringLiteral("画面を閉じます。インポート中は中断します (Esc)"));

    auto *sepLayout = new QVBoxLayout(fraSep);
    sepLayout->addWidget(optSep[0]);
    sepLayout->addWidget(optSep[1]);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraSep);
    layout->addWidget(chkNoOneRead);
    auto *encoding = new QHBoxLayout;
    auto *encodingLabel = new QLabel(QStringLiteral("文字コード(&E)"), this);
    encodingLabel->setObjectName(QStringLiteral("cboEncodingLabel"));
    encodingLabel->setBuddy(cboEncoding);
    encoding->addWidget(encodingLabel);
    encoding->addWidget(cboEncoding, 1);
    layout->addLayout(encoding);
    layout->addLayout(buttons);

    connect(cmdImport, &QPushButton::clicked, this, &frmImport::onImport);
    connect(cmdCancel, &QPushButton::clicked, this, &frmImport::reject);
    LabelNamedComboBoxes(this);
}

void frmImport::S_Init(const ObjectId &table)
{
    prepare(table);
    exec();
}

void frmImport::reject()
{
    // While an import runs, Esc and the cancel button stop it.
    if (m_running) {
        // Clearing the flag makes the next keepGoing call return false. The dialog stays open, so
        // a second Esc after the import ends closes it.
        m_running = false;
        return;
    }
    QDialog::reject();
}

void frmImport::onImport()
{
    // This one choice drives both the file filter and the separator character.
    const bool tab = optSep[1]->isChecked();
    const FileFilter filter = {tab ? std::pair{QStringLiteral("TXTファイル (*.txt)"), QStringLiteral("*.txt")}
                                   : std::pair{QStringLiteral("CSVファイル (*.csv)"), QStringLiteral("*.csv")}};
    const QString path = F_GetFileDialog(*m_state.services.prompts, true, filter, QDir::currentPath(),
                                         QStringLiteral("ファイルのオープン"), {}, false);
    // A cancelled file dialog leaves the screen as it was.
    if (path.isEmpty())
        return;
    ImportRequest request;
    request.table = m_table;
    request.path = path;
    request.separator = tab ? u'\t' : u',';
    request.skipHeader = chkNoOneRead->isChecked();
    request.encoding = encodingOf(cboEncoding);
    ImportHooks hooks;
    // processEvents lets the cancel button and Esc be handled between rows. The returned flag is
    // what tells ImportFile whether to go on.
    hooks.keepGoing = [this] {
        QApplication::processEvents();
        return m_running;
    };
    // Disabling the import button stops a second import from starting while events are pumped
    // during the first one. The cancel button is relabelled for the import's duration.
    cmdImport->setEnabled(false);
    cmdCancel->setText(QStringLiteral("中断(ESC)"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The flag is set right before the import and cleared right after it. Outside that span,
    // reject() closes the dialog as usual.
    m_running = true;
    ImportFile(m_state, request, hooks);
    m_running = false;
    QApplication::restoreOverrideCursor();
    cmdCancel->setText(QStringLiteral("キャンセル(&C)"));
    cmdImport->setEnabled(true);
}

} // namespace veld
