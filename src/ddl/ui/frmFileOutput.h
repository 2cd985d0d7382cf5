#pragma once
// "ファイル出力": one table or view to a file: its data (CSV, TXT, a
// workbook), its design document, its CREATE script or its data as INSERT
// statements.

#include "controls/clsPrgBar.h"

#include <QProgressBar>
#include "startup/AppState.h"
#include "startup/ObjectNames.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace veld
{

class frmFileOutput : public QDialog
{
    Q_OBJECT
public:
    explicit frmFileOutput(AppState &state, QWidget *parent = nullptr);
    // Prepares the screen for a table or view whose definition was loaded
    // just before, with the opener's WHERE condition ("" for none).
    void prepare(const ObjectId &table, const QString &whereText);
    // prepare(), then shows the screen modally.
    void S_Init(const ObjectId &table, const QString &whereText);
    // True while an export runs (the stop button is shown).
    bool isRunning() const { return m_running; }

protected:
    void reject() override;

private:
    void onKind(int kind);
    void onFileType(int type);
    void onGetPath();
    void onExe();
    void run();
    void setBusy(bool busy);
    int kind() const;

    AppState &m_state;
    ObjectId m_table;
    int m_fileType = 0;
    bool m_running = false;
    QString m_confirmedPath; // chosen in the save dialog, which asked before overwriting
    clsPrgBar m_progress;

    QGroupBox *fraKind, *fraFileType, *fraHeader, *fraLine, *fraWhere, *fraPath;
    QRadioButton *optKind[4], *optFileType[5], *optHeader[2], *optLine[2];
    QCheckBox *chkPrg;
    QComboBox *cboEncoding;
    QListWidget *lstField;
    QLabel *lblSelect, *lblWhere;
    QPlainTextEdit *txtWhere;
    QLineEdit *txtPath;
    QPushButton *cmdGetPath, *cmdExe, *cmdStop, *cmdExit;
};

// Opens the screen for a table or view whose definition is loaded, with an
// optional WHERE condition (the data browser passes its condition box's text).
void S_ShowFileOutput(AppState &state, const ObjectId &table, const QString &whereText = {}, QWidget *parent = nullptr);

} // namespace veld
