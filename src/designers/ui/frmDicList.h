#pragma once
// The dictionary picker "カラム辞書リスト": one entry chosen from the column
// dictionary, modally.

#include "startup/AppState.h"

#include <QDialog>

class QPushButton;

namespace veld
{

class clsListViewEX;

class frmDicList : public QDialog
{
    Q_OBJECT
public:
    explicit frmDicList(AppState &state, QWidget *parent = nullptr);
    ~frmDicList() override;

    // The chosen entry's six cells, trimmed, joined by TAB; "" when cancelled.
    QString F_ShowForm();
    // Fills the list from the dictionary file without showing the picker.
    void load();
    QString result() const { return m_result; }
    clsListViewEX &listView() { return *m_list; }

private:
    void onChoose();

    AppState &m_state;
    QString m_result;
    clsListViewEX *m_list;
    QPushButton *cmdSelect;
    QPushButton *cmdCancel;
};

QString ShowDictionaryPicker(AppState &state, QWidget *parent);

} // namespace veld
