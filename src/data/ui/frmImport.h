#pragma once
// "ファイルからデータをインポート": adds the rows of a comma- or tab-separated
// file to one table.

#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace veld
{

class frmImport : public QDialog
{
    Q_OBJECT
public:
    explicit frmImport(AppState &state, QWidget *parent = nullptr);
    // Remembers the table (its definition loaded just before) and shows the screen modally.
    void S_Init(const ObjectId &table);
    void prepare(const ObjectId &table) { m_table = table; }

protected:
    void reject() override;

private:
    void onImport();

    AppState &m_state;
    ObjectId m_table;
    bool m_running = false;
    QRadioButton *optSep[2];
    QCheckBox *chkNoOneRead;
    QComboBox *cboEncoding;
    QPushButton *cmdImport, *cmdCancel;
};

} // namespace veld
