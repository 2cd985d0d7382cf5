/*
 * Provides a modal date and time picker that returns its result as text. clsDTPicker wraps one
 * QDateTimeEdit inside a host frame: PictureBox must run before Create, because Create parents the
 * editor and its layout on that host. frmDateTime builds two pickers, one for the date and one for
 * the time, each with a check box, and seeds both from the given text or from now. onConfirm
 * writes only the checked parts back into m_result. F_InputDateTime shows the dialog modally and
 * returns resultText, which after a cancel is still the trimmed input.
 */
#include "data/ui/frmDateTime.h"

#include "data/DateTimeText.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace veld
{

void clsDTPicker::PictureBox(QFrame *host)
{
    m_host = host;
    m_host->setFrameShape(QFrame::NoFrame);
    m_host->setMinimumHeight(m_host->fontMetrics().height() + 8);
}

void clsDTPicker::Create()
{
    // Deleting the previous editor lets Create be called again after Style changes, replacing the
    // old control with a new one.
    delete m_edit;
    // Only style 4 builds a QTimeEdit. The cast gives both branches of the conditional the common
    // base type.
    m_edit = Style == 4 ? new QTimeEdit(m_host) : static_cast<QDateTimeEdit *>(new QDateEdit(m_host));
    m_edit->setDateTimeRange(QDateTime(QDate(1, 1, 1), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // With UTC as the time spec, no local-time or daylight-saving conversion shifts the values the
    // pickers hold.
    m_edit->setTimeSpec(Qt::UTC);
    switch (Style) {
    case 0:
    case 2: m_edit->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'")); break;
    case 1:
    case 3: m_edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd")); break;
    default: m_edit->setDisplayFormat(QStringLiteral("HH:mm:ss")); break;
    }
    // Only styles 0 and 1 get a drop-down calendar; 2 to 4 use up-down arrows.
    m_edit->setCalendarPopup(Style == 0 || Style == 1);
    auto *layout = new QHBoxLayout(m_host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
}

QDateTime clsDTPicker::Value() const
{
    // Before Create there is no editor: the getter then returns an invalid QDateTime and the
    // setter does nothing.
    return m_edit ? m_edit->dateTime() : QDateTime();
}

void clsDTPicker::Value(const QDateTime &value)
{
    if (m_edit)
        m_edit->setDateTime(value);
}

void clsDTPicker::GotFocus()
{
    if (m_edit)
        m_edit->setFocus();
}

// m_result starts as the trimmed input, so a cancelled dialog hands that text back unchanged.
frmDateTime::frmDateTime(const QString &text, const QDateTime &now, QWidget *parent)
    : QDialog(parent), m_result(text.trimmed())
{
    setObjectName(QStringLiteral("frmDateTime"));
    setWindowTitle(QStringLiteral("日時入力補助画面"));
    auto *picDate = new QFrame(this);
    picDate->setObjectName(QStringLiteral("picDate"));
    auto *picTime = new QFrame(this);
    picTime->setObjectName(QStringLiteral("picTime"));
    const QString checks[2] = {QStringLiteral("日付を使用"), QStringLiteral("時間を使用")};
    const QString buttons[2] = {QStringLiteral("設定した内容を反映(&R)"), QStringLiteral("キャンセルして戻る(&X)")};
    auto *grid = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        chkUse[i] = new QCheckBox(checks[i], this);
        chkUse[i]->setObjectName(QStringLiteral("chkUse%1").arg(i));
        chkUse[i]->setChecked(true);
        chkUse[i]->setAccessibleName(checks[i]);
        grid->addWidget(chkUse[i], i, 0);
        cmdExe[i] = new QPushButton(buttons[i], this);
        cmdExe[i]->setObjectName(QStringLiteral("cmdExe%1").arg(i));
        cmdExe[i]->setAccessibleName(QString(buttons[i]).remove(QStringLiteral("(&R)")).remove(QStringLiteral("(&X)")));
    }
    grid->addWidget(picDate, 0, 1);
    grid->addWidget(picTime, 1, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdExe[0]);
    row->addWidget(cmdExe[1]);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);

    m_date.PictureBox(picDate);
    m_date.Style = 0;
    m_date.Create();
    m_time.PictureBox(picTime);
    m_time.Style = 4;
    m_time.Create();
    m_date.control()->setObjectName(QStringLiteral("dtpDate"));
    m_date.control()->setAccessibleName(QStringLiteral("日付"));
    m_time.control()->setObjectName(QStringLiteral("dtpTime"));
    m_time.control()->setAccessibleName(QStringLiteral("時間"));
    // Empty text is not parsed, and text ReadDateTimeText cannot read also falls back to now. Now
    // keeps its wall-clock date and time but is tagged as UTC, to match the pickers.
    const std::optional<QDateTime> given = m_result.isEmpty() ? std::nullopt : ReadDateTimeText(m_result);
    const QDateTime start = given ? *given : QDateTime(now.date(), now.time(), Qt::UTC);
    // Both pickers get the same start value; each shows only its own part of it.
    m_date.Value(start);
    m_time.Value(start);

    setTabOrder(chkUse[0], m_date.control());
    setTabOrder(m_date.control(), chkUse[1]);
    setTabOrder(chkUse[1], m_time.control());
    setTabOrder(m_time.control(), cmdExe[0]);
    setTabOrder(cmdExe[0], cmdExe[1]);
    cmdExe[0]->setDefault(true);
    connect(cmdExe[0], &QPushButton::clicked, this, &frmDateTime::onConfirm);
    connect(cmdExe[1], &QPushButton::clicked, this, &QDialog::reject);
}

frmDateTime::~frmDateTime() = default;

void frmDateTime::onConfirm()
{
    const QString date = WriteDateText(m_date.Value().date());
    const QString time = WriteTimeText(m_time.Value().time());
    // Example: both boxes checked gives the date text, a blank, then the time text. With only one
    // box checked, only that part is returned. With neither checked, the result is empty.
    if (chkUse[0]->isChecked() && chkUse[1]->isChecked())
        m_result = date + u' ' + time;
    else if (chkUse[0]->isChecked())
        m_result = date;
    else if (chkUse[1]->isChecked())
        m_result = time;
    else
        m_result.clear();
    accept();
}

QString F_InputDateTime(const QString &text, const QDateTime &now, QWidget *parent)
{
    frmDateTime dialog(text, now, parent);
    // The exec result is not checked: resultText tells a confirm from a cancel by its content
    // alone.
    dialog.exec();
    return dialog.resultText();
}

} // namespace veld
