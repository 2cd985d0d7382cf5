#pragma once
// The text display screen "SQL文": a read-only text with saving of the whole
// text, shown modally.

#include "startup/AppState.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace veld
{

class frmSQLView : public QDialog
{
    Q_OBJECT
public:
    explicit frmSQLView(AppState &state, QWidget *parent = nullptr);

    // Keeps the whole text and shows it, cut when it is too long; a non-empty
    // title replaces the caption.
    void setText(const QString &text, const QString &title);
    const QString &fullText() const { return m_fullText; }

private:
    AppState &m_state;
    QString m_fullText;
    QPlainTextEdit *txtSQL;
    QPushButton *cmdSave;
    QPushButton *cmdExit;
};

// Shows `text` in the text display screen modally.
void S_Display(AppState &state, const QString &text, const QString &title, QWidget *parent = nullptr);

} // namespace veld
