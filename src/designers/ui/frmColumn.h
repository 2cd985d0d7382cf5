#pragma once
// The column definition dialog "カラム定義": one column's attributes in and out
// as a ColumnAttributeText.

#include "designers/ColumnAttribute.h"
#include "startup/AppState.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veld
{

class UpDownControl;

class frmColumn : public QDialog
{
    Q_OBJECT
public:
    explicit frmColumn(AppState &state, QWidget *parent = nullptr);

    // Opens modally filled from `text` ("" for a new column). The new text on
    // "登録(&R)", the given text on any other way out.
    QString F_ShowForm(const QString &text);

    // Fills the dialog without showing it; F_ShowForm's first half.
    void load(const QString &text);
    // What F_ShowForm would return now.
    QString result() const { return m_result; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTypeChanged(int index);
    void onRegister();
    void replaceLengthSpin(int lower, int upper);

    AppState &m_state;
    QString m_given;
    QString m_result;
    QLineEdit *txtFieldName;
    QComboBox *cboType;
    QLabel *lblLen;
    QLineEdit *txtLen;
    QLineEdit *txtKeta;
    QCheckBox *chkNotNull;
    QLineEdit *txtDefault;
    QCheckBox *chkUnique;
    QPushButton *cmdExe;
    QPushButton *cmdCancel;
    QPointer<UpDownControl> m_lenSpin;
    QPointer<UpDownControl> m_ketaSpin;
};

// Opens a fresh dialog over `parent`.
QString ShowColumnDialog(AppState &state, QWidget *parent, const QString &text);

} // namespace veld
