#pragma once
// The SQL input assistance screen "SQL文入力支援画面": a small window above all
// others that pastes object and column names into the SQL box without
// blocking the SQL screen.

#include "startup/AppState.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace veld
{

class frmTextCopy : public QDialog
{
    Q_OBJECT
public:
    explicit frmTextCopy(AppState &state, QWidget *parent = nullptr);

    // Fills the selectors and shows the screen, without blocking, above all others.
    void S_ShowForm(QPlainTextEdit *target);

    void done(int result) override;

private:
    void fillObjects();
    void fillColumns();
    void onUserChanged();
    void onKindChanged();
    void paste(QComboBox *list);

    AppState &m_state;
    QPointer<QPlainTextEdit> m_target;
    bool m_filling = false;
    QComboBox *cboUser, *cboKind, *cboObject, *cboColumn;
    QCheckBox *chkSysTBL;
    QPushButton *cmdPaste[2];
    QPushButton *cmdExit;
};

} // namespace veld
