/*
 * Builds and fills the controls the table design screens share. SetupDesignList sets a list's
 * look, and SetupAttributeList adds six headers on top of it. The row functions move
 * ColumnAttributes in and out through cells() and fromCells(), always six cells in header order.
 * AcceptDialogColumn turns the column dialog's text into a row after a duplicate-name check.
 * CaptionButton and named label controls for the keyboard and for assistive tools.
 */
#include "designers/ui/TableDesignUi.h"

#include "controls/clsListViewEX.h"
#include "util/Prompts.h"

#include <QTableView>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>

#include <algorithm>

namespace veld
{

QPushButton *CaptionButton(QWidget *parent, const char *objectName, const QString &caption)
{
    QString accessible = caption;
    // The "(&X)" group goes first, then any lone '&', so "終了(&X)" reads "終了" and "&Save" reads
    // "Save".
    accessible.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(u'&');
    return named(new QPushButton(caption, parent), objectName, accessible);
}

void CloseOnEscape(QWidget *window)
{
    // The shortcut is a child of the window, so it is destroyed with it.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(esc, &QShortcut::activated, window, &QWidget::close);
}

QFrame *ColumnListFrame(QWidget *parent, int minimumWidth, int minimumHeight)
{
    auto *frame = named(new QFrame(parent), "picLV", QStringLiteral("カラム一覧"));
    frame->setMinimumSize(minimumWidth, minimumHeight);
    return frame;
}

void SetupDesignList(clsListViewEX &list, QWidget *host, bool sortable)
{
    list.TargetPictureBox(host);
    list.Create();
    list.ViewStyle(1);
    list.FullRowSelect(true);
    list.GlidLine(true);
    list.SingleSel(true);
    list.ShowSelAlways(true);
    list.NoSortHeader(!sortable);
}

void ConnectColumnList(clsListViewEX &list, QObject *receiver, const std::function<void()> &onChange)
{
    list.view()->setAccessibleName(QStringLiteral("カラム一覧"));
    QObject::connect(&list, &clsListViewEX::DBClick, receiver, onChange);
    // The lambda holds the list by reference; with receiver as context, the connection ends when
    // receiver is destroyed.
    QObject::connect(&list, &clsListViewEX::Click, receiver, [&list] { list.LV_SetFocus(); });
}

QHBoxLayout *TemplateButtonRow(QWidget *parent, std::initializer_list<const char *> labels,
                               const std::function<QString(const QString &label)> &templateText,
                               const std::function<void(const QString &label)> &onClick)
{
    auto *row = new QHBoxLayout;
    for (const char *label : labels) {
        const QString text = QLatin1String(label);
        // The temporary QByteArray lives to the end of the call, so "lbl" + "PK" gives the object
        // name "lblPK".
        auto *t = CaptionButton(parent, (QByteArray("lbl") + label).constData(), text);
        t->setToolTip(templateText(text));
        t->setAccessibleDescription(templateText(text));
        t->setFlat(true);
        // onClick and text are copied into the lambda, since the caller's function object may be
        // gone by the time the button is clicked.
        QObject::connect(t, &QPushButton::clicked, parent, [onClick, text] { onClick(text); });
        row->addWidget(t);
    }
    row->addStretch();
    return row;
}

std::optional<ColumnAttributes> AcceptDialogColumn(Prompts &prompts, const QString &result,
                                                   const std::function<bool(const QString &name)> &taken)
{
    // A text that does not parse gives nothing, without a warning; the name test runs only on a
    // parsed column.
    std::optional<ColumnAttributes> a = ParseColumnAttributeText(result);
    if (a && taken(a->name)) {
        prompts.warning(QStringLiteral("既に同名のカラムが設定されています！"));
        return std::nullopt;
    }
    return a;
}

void SetupAttributeList(clsListViewEX &list, QWidget *host, bool sortable)
{
    SetupDesignList(list, host, sortable);
    // These six headers match the six cells that AttributeRow, SetAttributeRow and
    // AppendAttributeRow read and write by index 0 to 5.
    list.ColumnHeaderAdd(-1, {}, 170, QStringLiteral("カラム名"), 0);
    list.ColumnHeaderAdd(-1, {}, 150, QStringLiteral("データ型"), 0);
    list.ColumnHeaderAdd(-1, {}, 80, QStringLiteral("サイズ"), 1);
    list.ColumnHeaderAdd(-1, {}, 45, QStringLiteral("NULL"), 2);
    list.ColumnHeaderAdd(-1, {}, 100, QStringLiteral("DEFAULT"), 2);
    list.ColumnHeaderAdd(-1, {}, 45, QStringLiteral("一意"), 2);
    FitFrameToColumns(list, host);
}

void FitFrameToColumns(const clsListViewEX &list, QWidget *host)
{
    // Takes the larger width, so the frame never shrinks below an earlier minimum.
    host->setMinimumWidth(std::max(host->minimumWidth(), list.ColumnsWidth()));
}

ColumnAttributes AttributeRow(const clsListViewEX &list, int row)
{
    QStringList cells;
    for (int c = 0; c < 6; ++c)
        cells << list.ListItemsText(row, c);
    return ColumnAttributes::fromCells(cells);
}

std::vector<ColumnAttributes> AttributeRows(const clsListViewEX &list)
{
    std::vector<ColumnAttributes> rows;
    for (int r = 0; r < list.ListItemsCount(); ++r)
        rows.push_back(AttributeRow(list, r));
    return rows;
}

void SetAttributeRow(clsListViewEX &list, int row, const ColumnAttributes &a)
{
    const QStringList cells = a.cells();
    for (int c = 0; c < 6; ++c)
        list.ListView_SetItemText(row, c, cells[c]);
}

int AppendAttributeRow(clsListViewEX &list, const ColumnAttributes &a)
{
    const QStringList cells = a.cells();
    // The name goes in as the item text, and cells 1 to 5 as its subitems; the returned index is
    // the new row's.
    const int row = list.ListItemsAdd(-1, {}, cells[0]);
    for (int c = 1; c < 6; ++c)
        list.ListItemsAddSubItem(row, c, cells[c]);
    return row;
}

void RemoveRowKeepingPlace(clsListViewEX &list, int row)
{
    if (row < 0)
        return;
    list.ListItemsRemove(row);
    const int count = list.ListItemsCount();
    // In five rows, removing row 4 selects the new last row 3, while removing row 1 selects row 1,
    // the former row 2. A list left empty gets no selection.
    if (count > 0)
        list.LV_SetIndex(std::min(row, count - 1));
}

void SortAttributeList(clsListViewEX &list, int column)
{
    // Column 2 is "サイズ", the only one sorted with type 1. The stored SortOrder flips after each
    // sort, so the next click reverses it.
    const int type = column == 2 ? 1 : 0;
    if (list.SortOrder() == 1) {
        list.ListView_SortItem(column, 0, type);
        list.SortOrder(0);
    } else {
        list.ListView_SortItem(column, 1, type);
        list.SortOrder(1);
    }
}

} // namespace veld
