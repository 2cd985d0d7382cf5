#pragma once
// The view designer "ビュー作成画面": page 1 names the view and ticks the
// login user's tables and views (with aliases); page 2 edits the proposed
// query and runs or shows CREATE VIEW.

#include "designers/ViewDesign.h"
#include "startup/AppState.h"

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace veld
{

class frmCreateVW : public QDialog
{
    Q_OBJECT
public:
    // `refreshList` is told the kind position of an object created.
    explicit frmCreateVW(AppState &state, std::function<void(int)> refreshList = {}, QWidget *parent = nullptr);

    bool onSecondPage() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    void buildMenus(QLayout *layout);
    void setPage(int page);
    std::vector<ViewTableItem> tableItems() const;
    void uncheckAll();
    void giveAlias();
    void next();
    void insertText(const QString &text);
    void clearQuery();
    void build(bool run);

    AppState &m_state;
    std::function<void(int)> m_refreshList;
    QStackedWidget *m_pages;
    QLineEdit *txtViewName;
    QListWidget *lstTable, *lstFieldV;
    QComboBox *cboPaste;
    QLabel *lblCreate;
    QPlainTextEdit *txtCreate;
    QPushButton *cmdUncheck, *cmdAlias, *cmdNext, *cmdBack, *cmdClear, *cmdCreate, *cmdShow, *cmdExit;
    QAction *mnuNext, *mnuBack, *mnuCreate, *mnuShow;
    QMenu *mnuEdit;
};

} // namespace veld
