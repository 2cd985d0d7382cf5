#pragma once
// The date-time input helper: a small modal dialog with a calendar date and an
// up-down time, returning the pick as text.

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QDateTimeEdit;
class QFrame;
class QPushButton;
class QTimeEdit;

namespace veld
{

// One picker field filling its host frame. Style: 0 long date with a drop-down
// calendar, 1 short date with a calendar, 2 long date with up-down arrows, 3
// short date with arrows, 4 time with arrows. The range covers every DATE
// value, the year 1 to 9999.
class clsDTPicker
{
public:
    void PictureBox(QFrame *host);
    int Style = 0;
    void Create();
    QDateTime Value() const;
    void Value(const QDateTime &value);
    QDateTimeEdit *control() const { return m_edit; }
    void GotFocus();

private:
    QFrame *m_host = nullptr;
    QDateTimeEdit *m_edit = nullptr;
};

class frmDateTime : public QDialog
{
    Q_OBJECT
public:
    // `text` is the field's text; the pickers open at the date it holds, or at
    // the current date and time when it holds none.
    frmDateTime(const QString &text, const QDateTime &now, QWidget *parent = nullptr);
    ~frmDateTime() override;

    // The trimmed given text until the user confirms a pick.
    QString resultText() const { return m_result; }
    clsDTPicker &datePicker() { return m_date; }
    clsDTPicker &timePicker() { return m_time; }

private:
    void onConfirm();

    QString m_result;
    clsDTPicker m_date;
    clsDTPicker m_time;
    QCheckBox *chkUse[2];
    QPushButton *cmdExe[2];
};

// Shows the helper modally and returns its result text.
QString F_InputDateTime(const QString &text, const QDateTime &now, QWidget *parent);

} // namespace veld
