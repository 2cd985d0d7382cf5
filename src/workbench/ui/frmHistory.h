#pragma once
// The SQL history screen "SQL文実行履歴": picks a statement of the connection's
// history for the SQL box, or deletes entries.

#include "startup/AppState.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace veld
{

class frmHistory : public QDialog
{
    Q_OBJECT
public:
    frmHistory(AppState &state, const QString &currentText, QWidget *parent = nullptr);

    // The chosen entry's text, or the text given when nothing was chosen.
    const QString &chosenText() const { return m_result; }

    // Shows the screen modally and returns chosenText().
    static QString F_LoadForm(AppState &state, const QString &currentText, QWidget *parent = nullptr);

private:
    void showEntry();
    void choose();
    void deleteEntry();

    AppState &m_state;
    QString m_result;
    QListWidget *lstData;
    QPlainTextEdit *txtSQL;
    QPushButton *cmdExe[3];
};

} // namespace veld
