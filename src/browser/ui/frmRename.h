#pragma once
// The rename dialog: asks for the new name of an object.

#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veld
{

class frmRename : public QDialog
{
    Q_OBJECT
public:
    frmRename(AppState &state, QWidget *parent = nullptr);
    // Shows the dialog modally for `object`; the new name as typed, or "" when
    // cancelled.
    QString F_ShowForm(const ObjectId &object);

private:
    void onChange();
    AppState &m_state;
    QLabel *lblOldName;
    QLineEdit *txtNewName;
    QPushButton *cmdExe[2];
    QString m_result;
};

} // namespace veld
