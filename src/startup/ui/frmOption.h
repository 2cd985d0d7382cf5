#pragma once
// The options screen: four flags, four default folders and the Oracle client
// library's folder.

#include "startup/OptionsModel.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace veld
{

class frmOption : public QDialog
{
    Q_OBJECT
public:
    explicit frmOption(AppState &state, QWidget *parent = nullptr);

private:
    void onSave();
    OptionsModel m_model;
    QCheckBox *chkNoMSG, *chkComma, *chkTrace, *chkSavePos;
    QLineEdit *txtPath[4];
    QLineEdit *txtOciLib;
    QPushButton *cmdGetFolder[4];
    QPushButton *cmdSet[2];
};

} // namespace veld
