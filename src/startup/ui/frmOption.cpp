/*
 * Builds the modal options dialog: four switches, four folder paths and the client-library folder,
 * all filled from OptionsModel::current(). Each folder button asks the model for a folder and puts
 * the choice into its box. Saving gathers every control into OptionValues and hands it to
 * OptionsModel::save. A refusal moves the focus to the box at fault and keeps the dialog open;
 * success accepts it.
 */
#include "startup/ui/frmOption.h"

#include "controls/AccessibleTexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veld
{
namespace
{

QCheckBox *check(const char *name, const QString &caption, const QString &tip, bool on, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setToolTip(tip);
    c->setChecked(on);
    return c;
}

} // namespace

frmOption::frmOption(AppState &state, QWidget *parent) : QDialog(parent), m_model(state)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("オプション設定画面"));
    // Title bar with a close button only, with no minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    const OptionValues v = m_model.current();
    chkNoMSG =
        check("chkNoMSG", QStringLiteral("一部の確認メッセージを表示しない"),
              QStringLiteral("一部の確認メッセージを表示しない場合はチェックを入れてください"), v.noMessages, this);
    chkComma =
        check("chkComma", QStringLiteral("数値型のカラムはカンマ付表示する"),
              QStringLiteral("数値型のカラムはカンマ付表示する場合はチェックを入れてください"), v.commaNumbers, this);
    chkTrace = check("chkTrace", QStringLiteral("SQL文トレース機能をオン"),
                     QStringLiteral("SQLトレース機能をオンにする場合はチェックを入れてください"), v.traceOn, this);
    chkSavePos =
        check("chkSavePos", QStringLiteral("一部画面の位置とサイズを保存する"),
              QStringLiteral("一部画面の位置とサイズを保存する場合はチェックを入れてください"), v.savePositions, this);

    auto *grid = new QGridLayout;
    // Each folder takes two grid rows: the label at row 2i across both columns, and the box and
    // button at row 2i + 1. The four folders fill rows 0 to 7, so the client-library folder
    // follows at rows 8 and 9.
    for (int i = 0; i < 4; ++i) {
        const QString caption = OptionsModel::folderLabel(i);
        auto *label = new QLabel(caption, this);
        txtPath[i] = new QLineEdit(v.folders[i], this);
        txtPath[i]->setObjectName(QStringLiteral("txtPath%1").arg(i));
        txtPath[i]->setToolTip(caption);
        cmdGetFolder[i] = new QPushButton(QStringLiteral("..."), this);
        cmdGetFolder[i]->setObjectName(QStringLiteral("cmdGetFolder%1").arg(i));
        cmdGetFolder[i]->setToolTip(QStringLiteral("フォルダ選択画面を表示します"));
        label->setBuddy(txtPath[i]);
        cmdGetFolder[i]->setAccessibleName(caption + QStringLiteral("の選択"));
        grid->addWidget(label, i * 2, 0, 1, 2);
        grid->addWidget(txtPath[i], i * 2 + 1, 0);
        grid->addWidget(cmdGetFolder[i], i * 2 + 1, 1);
        // i is captured by value, so each button fills its own box. An empty result leaves the box
        // unchanged.
        connect(cmdGetFolder[i], &QPushButton::clicked, this, [this, i] {
            if (auto folder = m_model.chooseFolder(i))
                txtPath[i]->setText(*folder);
        });
    }
    // Empty: the client library is looked for on the usual library path.
    const QString ociLabel = QStringLiteral("Oracleクライアント(libclntsh.so)のフォルダ(空欄は通常の検索)");
    auto *lblOciLib = new QLabel(ociLabel, this);
    txtOciLib = new QLineEdit(v.ociLibraryFolder, this);
    txtOciLib->setObjectName(QStringLiteral("txtOciLib"));
    txtOciLib->setToolTip(ociLabel);
    lblOciLib->setBuddy(txtOciLib);
    auto *cmdGetOciLib = new QPushButton(QStringLiteral("..."), this);
    cmdGetOciLib->setObjectName(QStringLiteral("cmdGetOciLib"));
    cmdGetOciLib->setToolTip(QStringLiteral("フォルダ選択画面を表示します"));
    cmdGetOciLib->setAccessibleName(ociLabel + QStringLiteral("の選択"));
    grid->addWidget(lblOciLib, 8, 0, 1, 2);
    grid->addWidget(txtOciLib, 9, 0);
    grid->addWidget(cmdGetOciLib, 9, 1);
    connect(cmdGetOciLib, &QPushButton::clicked, this, [this] {
        // Index 4 asks the model for the client-library folder, after the path indices 0 to 3.
        if (auto folder = m_model.chooseFolder(4))
            txtOciLib->setText(*folder);
    });

    cmdSet[0] = new QPushButton(QStringLiteral("設定(&S)"), this);
    cmdSet[0]->setObjectName(QStringLiteral("cmdSet0"));
    cmdSet[0]->setToolTip(QStringLiteral("設定内容を保存します(Alt+S)"));
    cmdSet[1] = new QPushButton(QStringLiteral("戻る(&X)"), this);
    cmdSet[1]->setObjectName(QStringLiteral("cmdSet1"));
    cmdSet[1]->setToolTip(QStringLiteral("前画面に戻ります(Alt+X)"));
    connect(cmdSet[0], &QPushButton::clicked, this, &frmOption::onSave);
    // reject closes the dialog without saving anything.
    connect(cmdSet[1], &QPushButton::clicked, this, &QDialog::reject); // Esc as well

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSet[0]);
    buttons->addWidget(cmdSet[1]);
    auto *layout = new QVBoxLayout(this);
    for (QCheckBox *c : {chkNoMSG, chkComma, chkTrace, chkSavePos})
        layout->addWidget(c);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // At least 480 pixels wide, then fixed at that size.
    resize(std::max(480, sizeHint().width()), sizeHint().height());
    setFixedSize(size());
    DescribeControlsByTips(this);
}

void frmOption::onSave()
{
    OptionValues v{chkNoMSG->isChecked(),
                   chkComma->isChecked(),
                   chkTrace->isChecked(),
                   chkSavePos->isChecked(),
                   {txtPath[0]->text(), txtPath[1]->text(), txtPath[2]->text(), txtPath[3]->text()},
                   txtOciLib->text()};
    // kSaved means the values were written. kOciFolderBox points at the client-library box, and
    // kNotWritten moves the focus nowhere. Any other value is used as an index into txtPath, so it
    // must lie in 0 to 3.
    const int refused = m_model.save(v);
    if (refused != OptionsModel::kSaved) {
        if (refused == OptionsModel::kOciFolderBox)
            txtOciLib->setFocus();
        else if (refused != OptionsModel::kNotWritten)
            txtPath[refused]->setFocus();
        // On a refusal the dialog stays open with what was typed.
        return;
    }
    // The boxes are set from v.folders, as it stands after save, before the dialog closes with
    // accept.
    for (int i = 0; i < 4; ++i)
        txtPath[i]->setText(v.folders[i]);
    accept();
}

} // namespace veld
