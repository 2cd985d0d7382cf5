/*
 * Dialog of the SQL screen. It has a box for a statement, a read-only result box, buttons for
 * files, history and saving, and combo boxes that paste templates or convert the selection. run
 * hands the box text to RunSqlText and keeps a query result in m_result with the flag m_hasResult.
 * Both resultText and saveResult read this pair, and each run and the result-clear button reset it
 * first. Templates and conversions come from TextConversion and history from frmHistory, and the
 * assist window frmTextCopy is created on first use. Closing by any route passes through done,
 * which stores the window placement, saves the history and closes the assist window.
 */
#include "workbench/ui/frmExeSQL.h"

#include "controls/AccessibleTexts.h"
#include "controls/TextBoxEdit.h"
#include "startup/ui/WindowPlacementUi.h"
#include "util/Prompts.h"
#include "util/TextFile.h"
#include "workbench/SqlHistory.h"
#include "workbench/TextConversion.h"
#include "workbench/ui/frmHistory.h"
#include "workbench/ui/frmTextCopy.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veld
{
namespace
{

// The design size, also the smallest: 10995 x 7050 twips.
constexpr int kDesignWidth = 733;
// 10995 / 15 = 733 and 7050 / 15 = 470, at fifteen twips to a pixel.
constexpr int kDesignHeight = 470;

} // namespace

frmExeSQL::frmExeSQL(AppState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmExeSQL"));
    setWindowTitle(QStringLiteral("SQL文実行画面"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    buildControls();
    // The design size is applied before the stored placement is restored, so a saved position and
    // size win over it. The minimum size keeps the window from shrinking below the design size.
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kDesignWidth, kDesignHeight);
    RestoreWindowPlacement(*this, kSqlWindow, m_state.options.SavePositions, m_state.startup.SettingsFilePath);
    txtSQL->setFocus();
    // Runs after buildControls, since the combo boxes must exist before they can be labelled.
    LabelNamedComboBoxes(this);
}

frmExeSQL::~frmExeSQL()
{
    delete m_assist.data();
}

void frmExeSQL::buildControls()
{
    // lblSub 0, 1 and 2 label the result box, the SQL box and the template combo, and the same
    // texts name those controls for accessibility.
    const QString labels[3] = {QStringLiteral("実行結果"), QStringLiteral("SQL文"), QStringLiteral("SQL文例")};
    for (int i = 0; i < 3; ++i) {
        lblSub[i] = new QLabel(labels[i], this);
        lblSub[i]->setObjectName(QStringLiteral("lblSub%1").arg(i));
    }
    cboSQL = new QComboBox(this);
    DescribeControl(cboSQL, QStringLiteral("cboSQL"), labels[2], QStringLiteral("SQL文の例を貼り付けます"));
    cboSQL->addItems(SqlTemplateItems());
    cmdAssist = new QPushButton(QStringLiteral("SQL文入力支援画面の表示"), this);
    DescribeControl(cmdAssist, QStringLiteral("cmdAssist"), cmdAssist->text(),
                    QStringLiteral("オブジェクト名やカラム名を貼り付ける画面を表示します"));
    chkColumn = new QCheckBox(QStringLiteral("SELECT文の場合、結果の１行目にカラム名を表示する"), this);
    DescribeControl(chkColumn, QStringLiteral("chkColumn"), chkColumn->text());
    // Checked by default, so queries show field names unless the user turns it off; its state is
    // read at each run.
    chkColumn->setChecked(true);
    cboText = new QComboBox(this);
    DescribeControl(cboText, QStringLiteral("cboText"), QStringLiteral("SQL 文編集"),
                    QStringLiteral("選択した文字を変換します"));
    cboText->addItems(ConversionItems());
    txtSQL = new QPlainTextEdit(this);
    DescribeControl(txtSQL, QStringLiteral("txtSQL"), labels[1]);
    txtSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab inserts a tab character into the statement instead of moving focus.
    txtSQL->setTabChangesFocus(false);
    lblSub[1]->setBuddy(txtSQL);
    lblSub[2]->setBuddy(cboSQL);
    txtResult = new QPlainTextEdit(this);
    DescribeControl(txtResult, QStringLiteral("txtResult"), labels[0]);
    txtResult->setReadOnly(true);
    txtResult->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtResult->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: rgb(212, 208, 200); }"));
    lblSub[0]->setBuddy(txtResult);

    // The three arrays are parallel: index i gives cmdExe[i] its caption, its accessible name
    // without the mnemonic, and its tip.
    const QString captions[8] = {QStringLiteral("ファイルを開く(&O)"),
                                 QStringLiteral("SQLクリア"),
                                 QStringLiteral("実行(&E)"),
                                 QStringLiteral("結果クリア"),
                                 QStringLiteral("結果保存(テキスト)(&S)"),
                                 QStringLiteral("結果保存(CSV)(&C)"),
                                 QStringLiteral("終了(&X)"),
                                 QStringLiteral("履歴(&H)")};
    const QString names[8] = {QStringLiteral("ファイルを開く"),
                              QStringLiteral("SQLクリア"),
                              QStringLiteral("実行"),
                              QStringLiteral("結果クリア"),
                              QStringLiteral("結果保存(テキスト)"),
                              QStringLiteral("結果保存(CSV)"),
                              QStringLiteral("終了"),
                              QStringLiteral("履歴")};
    const QString tips[8] = {QStringLiteral("SQLファイルを読み込みます"),
                             QStringLiteral("SQL文を消去します"),
                             QStringLiteral("SQL文を実行します"),
                             QStringLiteral("実行結果を消去します"),
                             QStringLiteral("実行結果をテキストファイルに保存します"),
                             QStringLiteral("実行結果をCSVファイルに保存します"),
                             QStringLiteral("SQL文実行画面を閉じます"),
                             QStringLiteral("実行したSQL文の履歴から選択します")};
    for (int i = 0; i < 8; ++i) {
        cmdExe[i] = new QPushButton(captions[i], this);
        DescribeControl(cmdExe[i], QStringLiteral("cmdExe%1").arg(i), names[i], tips[i]);
        // With autoDefault off, no button becomes the dialog's default when it has focus, so Enter
        // does not press one.
        cmdExe[i]->setAutoDefault(false);
    }

    auto *top = new QHBoxLayout;
    top->addWidget(lblSub[2]);
    top->addWidget(cboSQL, 1);
    top->addWidget(cmdAssist);
    auto *sqlHead = new QHBoxLayout;
    sqlHead->addWidget(lblSub[1]);
    sqlHead->addWidget(chkColumn);
    sqlHead->addStretch();
    sqlHead->addWidget(cboText);
    auto *sqlButtons = new QHBoxLayout;
    // The SQL row shows open, clear, history and run in that order, so cmdExe[7] sits before
    // cmdExe[2]. The tab order below follows this layout.
    for (int i : {0, 1, 7, 2})
        sqlButtons->addWidget(cmdExe[i]);
    sqlButtons->addStretch();
    auto *resultButtons = new QHBoxLayout;
    for (int i = 3; i <= 6; ++i)
        resultButtons->addWidget(cmdExe[i]);
    resultButtons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(sqlHead);
    layout->addWidget(txtSQL, 1);
    layout->addLayout(sqlButtons);
    layout->addWidget(lblSub[0]);
    layout->addWidget(txtResult, 2);
    layout->addLayout(resultButtons);

    setTabOrder(cboSQL, cmdAssist);
    setTabOrder(cmdAssist, chkColumn);
    setTabOrder(chkColumn, cboText);
    setTabOrder(cboText, txtSQL);
    setTabOrder(txtSQL, cmdExe[0]);
    setTabOrder(cmdExe[0], cmdExe[1]);
    setTabOrder(cmdExe[1], cmdExe[7]);
    setTabOrder(cmdExe[7], cmdExe[2]);
    setTabOrder(cmdExe[2], txtResult);
    for (int i = 3; i <= 6; ++i)
        setTabOrder(i == 3 ? static_cast<QWidget *>(txtResult) : cmdExe[i - 1], cmdExe[i]);

    // activated fires on every user choice, even of the item already shown, so a template or
    // conversion can be applied again.
    connect(cboSQL, &QComboBox::activated, this, &frmExeSQL::insertTemplate);
    connect(cboText, &QComboBox::activated, this, &frmExeSQL::convertSelection);
    connect(cmdAssist, &QPushButton::clicked, this, &frmExeSQL::showAssist);
    connect(cmdExe[0], &QPushButton::clicked, this, &frmExeSQL::openFile);
    // SQL clear empties the statement box only; the stored result stays.
    connect(cmdExe[1], &QPushButton::clicked, txtSQL, &QPlainTextEdit::clear);
    connect(cmdExe[2], &QPushButton::clicked, this, &frmExeSQL::run);
    connect(cmdExe[3], &QPushButton::clicked, this, [this] {
        // Clearing the stored result together with the box makes both save buttons report that
        // there is no result.
        m_hasResult = false;
        m_result = {};
        txtResult->clear();
    });
    connect(cmdExe[4], &QPushButton::clicked, this, [this] { saveResult(false); });
    connect(cmdExe[5], &QPushButton::clicked, this, [this] { saveResult(true); });
    // Closing through reject still reaches done, where the history is saved.
    connect(cmdExe[6], &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdExe[7], &QPushButton::clicked, this, &frmExeSQL::showHistory);
}

QString frmExeSQL::resultText() const
{
    // Empty unless the last run stored a query result; the text is rebuilt from m_result rather
    // than read from the result box.
    return m_hasResult ? QueryResultText(m_result) : QString();
}

void frmExeSQL::run()
{
    // Because the state is reset before the run, a failed or empty run leaves nothing to save.
    m_hasResult = false;
    m_result = {};
    txtResult->clear();
    const QString boxText = BoxText(*txtSQL);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SqlRunOutcome outcome = RunSqlText(m_state, boxText, chkColumn->isChecked());
    // The wait cursor is restored before the empty-input warning below.
    QApplication::restoreOverrideCursor();
    if (outcome.empty) {
        m_state.services.prompts->warning(QStringLiteral("SQL文を入力して下さい！"));
        txtSQL->setFocus();
        return;
    }
    if (outcome.hasResult) {
        // Only a result that hasResult marks is kept; moving it avoids copying up to 1,000 rows.
        m_result = std::move(outcome.query);
        m_hasResult = true;
    }
    SetBoxText(*txtResult, outcome.display);
    if (outcome.errorPosition >= 0) {
        // errorPosition counts in boxText, whose line breaks are CR LF pairs, so the caret is
        // placed by that offset rather than by a plain editor position.
        SetCaretAtCrLfOffset(*txtSQL, outcome.errorPosition);
        txtSQL->setFocus();
    }
}

void frmExeSQL::insertTemplate(int index)
{
    // Index 0 is the prompt item and pastes nothing.
    if (index <= 0)
        return;
    InsertBeforeSelection(*txtSQL, SqlTemplateText(index));
    txtSQL->setFocus();
}

void frmExeSQL::convertSelection(int index)
{
    QTextCursor cursor = txtSQL->textCursor();
    if (index <= 0 || !cursor.hasSelection())
        return;
    // The start is kept because insertText leaves the cursor after the new text, and the converted
    // text's length may differ: ガ becomes ｶﾞ.
    const int start = cursor.selectionStart();
    // The selection's own line breaks come back as U+2029; keep them as LF.
    const QString selected = cursor.selectedText().replace(QChar(0x2029), u'\n');
    // The combo index is cast directly, so ConversionItems must list the conversions in the enum's
    // order, 1 to 6.
    const QString converted = ConvertText(selected, static_cast<TextConversion>(index));
    cursor.insertText(converted);
    cursor.setPosition(start);
    // Selecting the converted text again lets a further conversion apply to it at once.
    cursor.setPosition(start + int(converted.size()), QTextCursor::KeepAnchor);
    txtSQL->setTextCursor(cursor);
    txtSQL->setFocus();
}

void frmExeSQL::openFile()
{
    const QString path = F_GetFileDialog(*m_state.services.prompts, true,
                                         {{QStringLiteral("SQLファイル (*.sql)"), QStringLiteral("*.sql")},
                                          {QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("*.txt")},
                                          {QStringLiteral("すべてのファイル(*.*)"), QStringLiteral("*.*")}},
                                         QDir::currentPath(), QStringLiteral("ファイルのオープン"), QString(), false);
    if (path.isEmpty())
        return;
    QString error;
    const QString text = F_GetTextB(path, true, error);
    // Any text read is loaded. An empty result is reported as the read error when there is one, or
    // else as an empty file.
    if (!text.isEmpty()) {
        SetBoxText(*txtSQL, text);
        return;
    }
    if (!error.isEmpty())
        m_state.services.prompts->warning(error);
    else
        m_state.services.prompts->information(QStringLiteral("ファイルの中身がありません。"));
}

void frmExeSQL::saveResult(bool csv)
{
    if (!m_hasResult) {
        m_state.services.prompts->warning(QStringLiteral("実行結果がありません。"));
        return;
    }
    // Both choices offer all files as a second filter, and the default extension below follows the
    // same choice.
    const FileFilter filter = csv ? FileFilter{{QStringLiteral("CSVファイル (*.csv)"), QStringLiteral("*.csv")},
                                               {QStringLiteral("すべてのファイル"), QStringLiteral("*.*")}}
                                  : FileFilter{{QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("*.txt")},
                                               {QStringLiteral("すべてのファイル"), QStringLiteral("*.*")}};
    const QString path = F_GetFileDialog(*m_state.services.prompts, false, filter, QDir::currentPath(),
                                         QStringLiteral("テキストに名前を付けて保存"),
                                         csv ? QStringLiteral("csv") : QStringLiteral("txt"), false);
    if (path.isEmpty())
        return;
    // The file is built from m_result; the text format is the same TAB-separated form that the
    // result box shows.
    const QString text = csv ? QueryResultCsv(m_result) : QueryResultText(m_result);
    const QString error = F_WriteText(path, text, false, true);
    if (!error.isEmpty())
        m_state.services.prompts->warning(error);
    else
        m_state.services.prompts->information(QStringLiteral("出力しました。"));
}

void frmExeSQL::showHistory()
{
    // frmHistory receives the current statement, and the text it returns always replaces the box
    // content.
    SetBoxText(*txtSQL, frmHistory::F_LoadForm(m_state, BoxText(*txtSQL), this));
    txtSQL->setFocus();
}

void frmExeSQL::showAssist()
{
    // The assist window is created on first use and reused for later clicks.
    if (!m_assist)
        m_assist = new frmTextCopy(m_state, this);
    m_assist->S_ShowForm(txtSQL);
}

void frmExeSQL::done(int result)
{
    // done runs for accept, for reject and for closing the window, so the placement and the
    // history are stored however the dialog ends.
    StoreWindowPlacement(*this, kSqlWindow, m_state.options.SavePositions, m_state.startup.SettingsFilePath);
    const QString error = SaveSqlHistory(m_state);
    if (!error.isEmpty())
        m_state.services.prompts->warning(QStringLiteral("SQL文の履歴を保存できませんでした。\n") + error);
    if (m_assist)
        m_assist->close();
    QDialog::done(result);
}

} // namespace veld
