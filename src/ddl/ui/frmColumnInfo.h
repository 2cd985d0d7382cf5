#pragma once
// The column information screen "カラム情報一覧": the columns of the current
// table definition, and adding them to the column dictionary.

#include "startup/AppState.h"

#include <QDialog>

namespace veld
{

class clsListViewEX;

class frmColumnInfo : public QDialog
{
    Q_OBJECT
public:
    explicit frmColumnInfo(AppState &state, QWidget *parent = nullptr);
    ~frmColumnInfo() override;

    // Fills the list from the current table definition (without showing).
    void fill();
    clsListViewEX &listView() { return *m_list; }
    void onToDictionary();

private:
    AppState &m_state;
    clsListViewEX *m_list;
};

// Builds the list from the current table definition and shows the screen modally.
void S_DispInfo(AppState &state, QWidget *parent);

} // namespace veld
