/*
 * Shows a report-style list inside a host widget through a QTableView over a ListViewModel, and
 * turns Qt events into numbered button, key and mouse signals. Settings made before Create are
 * stored in members and applied when Create builds the view; until then most calls do nothing or
 * return -1 or 0. Event filters on the host (resizing), the view (focus, keys) and its viewport
 * (mouse, tooltips) drive the signals. With deferred inserts, new rows reach the view through one
 * zero-delay publish per burst.
 */
#include "controls/clsListViewEX.h"

#include "controls/ListViewModel.h"
#include "util/Cp932.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace veld
{
namespace
{

// Left 1, right 2, middle 4; any other button gives 0.
int mouseButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Bit flags are left 1, right 2, Shift 4, Ctrl 8 and middle 16, so the left button with Ctrl gives
// 9.
int mouseStateFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= 1;
    if (buttons & Qt::RightButton)
        flags |= 2;
    if (modifiers & Qt::ShiftModifier)
        flags |= 4;
    if (modifiers & Qt::ControlModifier)
        flags |= 8;
    if (buttons & Qt::MiddleButton)
        flags |= 16;
    return flags;
}

// Shift 1, Ctrl 2, Alt 4, so Shift with Alt gives 5.
int keyShiftFlags(Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= 1;
    if (modifiers & Qt::ControlModifier)
        flags |= 2;
    if (modifiers & Qt::AltModifier)
        flags |= 4;
    return flags;
}

// 1 is right, 2 is centre, and any other value is left.
Qt::Alignment columnAlignment(int alignment)
{
    switch (alignment) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// How many of a column's longest texts (by byte length) are measured in pixels;
// with a proportional font the longest by bytes is not always the widest.
constexpr int measuredCandidates = 16;

} // namespace

clsListViewEX::clsListViewEX(QObject *parent) : QObject(parent)
{
    // Fixed-width families are listed in fallback order, ending with the generic monospace.
    m_font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"),
                        QStringLiteral("VL Gothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                        QStringLiteral("monospace")});
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setPixelSize(12);
}

clsListViewEX::~clsListViewEX()
{
    // Filters are removed and signals cut before the view is deleted, so no event from its
    // teardown reaches this object. m_view is null when the host has already destroyed the view.
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_view) {
        m_view->removeEventFilter(this);
        m_view->viewport()->removeEventFilter(this);
        m_view->disconnect(this);
        delete m_view.data();
    }
}

// Moves the resize filter to the new frame and, when a view exists, reparents the view to fill the
// frame's contents rect.
void clsListViewEX::TargetPictureBox(QWidget *frame)
{
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = frame;
    if (m_host)
        m_host->installEventFilter(this);
    if (m_view && m_host) {
        m_view->setParent(m_host);
        m_view->setGeometry(m_host->contentsRect());
        m_view->show();
    }
}

void clsListViewEX::Create()
{
    // The view is built once, and only after a host is set; later calls return at once.
    if (m_view || !m_host)
        return;
    m_model = new ListViewModel(this);
    auto *view = new QTableView(m_host);
    m_view = view;
    m_viewWidget = view;
    m_viewport = view->viewport();
    view->setFont(m_font);
    view->setModel(m_model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's line height plus 4 pixels.
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_font).height() + 4);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->viewport()->setMouseTracking(true);
    view->setGeometry(m_host->contentsRect());
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);

    // A header click is announced only while sorting by header is allowed.
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!m_noSortHeader)
            emit ColumnClick(section);
    });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                // m_lastChanged takes the bottom row of the last changed range, using the
                // deselection when nothing was selected. Deselecting rows 2 to 4 makes row 4 the
                // last changed.
                const QItemSelection &changed = selected.isEmpty() ? deselected : selected;
                if (!changed.isEmpty())
                    m_lastChanged = m_model->index(changed.last().bottom(), 0);
            });
    // Moving the current row also counts as a change.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            m_lastChanged = m_model->index(current.row(), 0);
    });

    // Settings stored before Create are applied now, in their stored state.
    GlidLine(m_gridLine);
    FullRowSelect(m_fullRowSelect);
    SingleSel(m_singleSel);
    ShowSelAlways(m_showSelAlways);
    NoSortHeader(m_noSortHeader);
    CheckBox(m_checkBox);
    applyViewStyle();
    view->show();
}

void clsListViewEX::ViewStyle(int style)
{
    m_viewStyle = style;
    applyViewStyle();
}

void clsListViewEX::applyViewStyle()
{
    if (!m_view)
        return;
    // Style 1 shows the header and every column; any other style hides the header and every column
    // except column 0.
    const bool report = m_viewStyle == 1;
    m_view->horizontalHeader()->setVisible(report);
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_view->setColumnHidden(c, !report);
}

void clsListViewEX::GlidLine(bool on)
{
    m_gridLine = on;
    if (m_view)
        m_view->setShowGrid(on);
}

void clsListViewEX::FullRowSelect(bool on)
{
    // Only stored here; handleMouse reads it on each press.
    m_fullRowSelect = on;
}

void clsListViewEX::SingleSel(bool on)
{
    m_singleSel = on;
    if (!m_view)
        return;
    m_view->setSelectionMode(on ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    if (on) {
        // The rule holds at once: of several selected rows the first stays.
        const int first = ListItemsSelectIndex();
        // For example, with rows 3 and 7 selected, row 3 stays selected alone.
        if (first >= 0 && ListItemsSelectedCount() > 1) {
            m_view->selectionModel()->select(m_model->index(first, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
}

void clsListViewEX::ShowSelAlways(bool on)
{
    m_showSelAlways = on;
    applySelectionColours();
}

void clsListViewEX::applySelectionColours()
{
    if (!m_view)
        return;
    QPalette palette = QApplication::palette(m_view);
    if (!m_showSelAlways) {
        // Without focus, the selection is painted in the base and text colours, so it does not
        // show.
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Inactive, QPalette::Text));
    }
    m_view->setPalette(palette);
}

void clsListViewEX::NoSortHeader(bool on)
{
    m_noSortHeader = on;
    // Unclickable sections emit no sectionClicked; the lambda in Create also checks the flag.
    if (m_view)
        m_view->horizontalHeader()->setSectionsClickable(!on);
}

void clsListViewEX::CheckBox(bool on)
{
    m_checkBox = on;
    if (m_model)
        m_model->setCheckable(on);
}

void clsListViewEX::AutoRedraw(bool on)
{
    if (!m_view)
        return;
    // Turning it off defers row insertion and stops repaints; turning it on switches both back.
    m_model->setDeferInserts(!on);
    m_view->setUpdatesEnabled(on);
}

void clsListViewEX::scheduleFlush()
{
    // One pending timer serves every insert made in the same event-loop turn, so 10000 appends
    // cause a single publish.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_flushScheduled = false;
        if (m_model)
            m_model->publish();
    });
}

int clsListViewEX::ColumnHeaderAdd(int index, const QString &, int width, const QString &text, int alignment, int)
{
    if (!m_view)
        return -1;
    const int position = m_model->insertColumnAt(index, text, columnAlignment(alignment));
    // Never narrower than its caption, whatever the font.
    QHeaderView *header = m_view->horizontalHeader();
    // A requested width of 40 with a caption that needs 64 gives 64. A negative width with an
    // empty caption gives 0.
    header->resizeSection(position, std::max({0, width, text.isEmpty() ? 0 : header->sectionSizeHint(position)}));
    // Keeps a new column hidden when the view is not in report style.
    applyViewStyle();
    return position;
}

void clsListViewEX::ColumnHeaderRemove(int index)
{
    if (!m_view || index < 0)
        return;
    m_model->removeColumnAt(index);
}

void clsListViewEX::ColumnHeaderClear()
{
    if (m_view)
        m_model->clearColumns();
}

int clsListViewEX::ColumnsWidth() const
{
    if (!m_view)
        return 0;
    // The total of the header's sections plus a vertical scroll bar and both frame edges.
    return m_view->horizontalHeader()->length() + m_view->verticalScrollBar()->sizeHint().width() +
           2 * m_view->frameWidth();
}

int clsListViewEX::ColumnHeaderCount() const
{
    return m_view ? m_model->columnCount() : -1;
}

int clsListViewEX::ListItemsAdd(int index, const QString &, const QString &text, int, int)
{
    if (!m_view)
        return -1;
    const int count = m_model->rowCountAll();
    // The tag defaults to the final position. With 5 rows, index 9 appends as row 5 with tag 5,
    // and a negative index also gives tag 5.
    const int tag = (index < 0 || index > count) ? count : index;
    const int row = m_model->insertRowAt(index, text, tag);
    // Rows held back by deferral are published on the next event-loop turn.
    if (m_model->hasPending())
        scheduleFlush();
    emit ItemAdd(row);
    return row;
}

void clsListViewEX::ListItemsAddSubItem(int row, int column, const QString &text)
{
    if (m_view)
        m_model->setCell(row, column, text);
}

void clsListViewEX::ListItemsRemove(int row)
{
    if (!m_view || row < 0 || row >= m_model->rowCountAll())
        return;
    // Emitted before the removal, so handlers can still read the row.
    emit DeleteItem(row);
    m_model->removeRowAt(row);
}

void clsListViewEX::emitDeleteForAllRows()
{
    // When nothing is connected, the per-row loop over a large list is skipped.
    if (!isSignalConnected(QMetaMethod::fromSignal(&clsListViewEX::DeleteItem)))
        return;
    for (int r = 0, n = m_model->rowCountAll(); r < n; ++r)
        emit DeleteItem(r);
}

void clsListViewEX::ListItemsClear()
{
    if (!m_view)
        return;
    emitDeleteForAllRows();
    m_model->clearRows();
}

void clsListViewEX::ListItemsSelectItemClear()
{
    if (!m_view)
        return;
    std::vector<int> rows;
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Every DeleteItem goes out bottom-up and before any removal, so each index still names its
    // row.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        emit DeleteItem(r);
    m_model->removeRowSet(std::move(rows));
}

int clsListViewEX::ListItemsCount() const
{
    return m_view ? m_model->rowCountAll() : 0;
}

int clsListViewEX::ListItemsSelectedCount() const
{
    // Counts the rows whose every column is selected.
    return m_view ? int(m_view->selectionModel()->selectedRows().size()) : 0;
}

int clsListViewEX::ListItemsSelectIndex() const
{
    if (!m_view)
        return -1;
    int first = -1;
    // The smallest top among all ranges, which need not be the current row.
    for (const QItemSelectionRange &range : m_view->selectionModel()->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first;
}

QString clsListViewEX::ListItemsSelectedItem() const
{
    // The row last touched by a selection or current-row change, which need not still be selected.
    if (!m_view || !m_lastChanged.isValid())
        return {};
    return m_model->cell(m_lastChanged.row(), 0);
}

int clsListViewEX::ListItemsFind(const QString &text, int start) const
{
    if (!m_view)
        return -1;
    // Searches from the row after start, so -1 scans from row 0. It includes unpublished rows and
    // compares column 0 without regard to case.
    for (int r = std::max(start + 1, 0), n = m_model->rowCountAll(); r < n; ++r) {
        if (m_model->cellView(r, 0).compare(text, Qt::CaseInsensitive) == 0)
            return r;
    }
    return -1;
}

qint64 clsListViewEX::ListItemsTag(int row) const
{
    return m_view ? m_model->tag(row) : -1;
}

void clsListViewEX::ListItemsSetTag(int row, qint64 tag)
{
    if (m_view)
        m_model->setTag(row, tag);
}

QString clsListViewEX::ListItemsText(int row, int column) const
{
    return m_view ? m_model->cell(row, column) : QString();
}

int clsListViewEX::availableWidth() const
{
    // The vertical scroll bar that the rows just added call for is shown only
    // later: its width is kept free now, so that no column sits under it.
    int width = m_view->viewport()->width();
    QScrollBar *bar = m_view->verticalScrollBar();
    if (!bar->isVisible() && m_view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        m_view->verticalHeader()->length() > m_view->viewport()->height())
        width -= bar->sizeHint().width();
    return width;
}

void clsListViewEX::ListView_AutoHeaderSize()
{
    if (!m_view)
        return;
    // Publishing first lets the header and the scroll range reflect every row.
    m_model->publish();
    QHeaderView *header = m_view->horizontalHeader();
    const QFontMetrics metrics(m_view->font());
    // The focus-frame margin plus one pixel on each side, plus 6.
    const int margin = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 6;
    // Only column 0 carries the tick box, so only column 0 gets this width.
    const int checkWidth = m_checkBox ? m_view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_view) +
                                            m_view->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing)
                                      : 0;
    const int columns = m_model->columnCount();
    const int rows = m_model->rowCountAll();
    // The longest texts of each column by CP932 byte length are the candidates
    // for the widest: (byte length, row) heaps with the shortest on top. Rows
    // are walked one whole row at a time, in the order their texts were stored.
    using Candidates = std::vector<std::pair<qsizetype, int>>;
    std::vector<Candidates> longest(columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Candidates &heap = longest[c];
            const QStringView text = m_model->cellView(r, c);
            const bool full = qsizetype(heap.size()) == measuredCandidates;
            // A UTF-16 unit is taken as at most 2 bytes. With the shortest candidate at 20 bytes,
            // a 10-unit text is skipped without being measured.
            if (full && text.size() * 2 <= heap.front().first)
                continue; // cannot reach the shortest candidate
            const qsizetype bytes = cp932::byteLength(text);
            if (!full) {
                heap.emplace_back(bytes, r);
                std::push_heap(heap.begin(), heap.end(), std::greater<>());
            } else if (bytes > heap.front().first) {
                std::pop_heap(heap.begin(), heap.end(), std::greater<>());
                heap.back() = {bytes, r};
                std::push_heap(heap.begin(), heap.end(), std::greater<>());
            }
        }
    }
    int usedByOthers = 0;
    for (int c = 0; c < columns; ++c) {
        // Starts from what the caption needs, so the header text always fits.
        int width = header->sectionSizeHint(c);
        for (const auto &candidate : longest[c]) {
            const int w =
                metrics.horizontalAdvance(m_model->cell(candidate.second, c)) + margin + (c == 0 ? checkWidth : 0);
            width = std::max(width, w);
        }
        // The last column takes whatever width remains. An available width of 500 with 300 used by
        // the others makes it at least 200; hidden columns are not counted.
        if (c == columns - 1)
            width = std::max(width, availableWidth() - usedByOthers);
        else if (!m_view->isColumnHidden(c))
            usedByOthers += width;
        header->resizeSection(c, width);
    }
}

void clsListViewEX::ListView_SortItem(int column, int sortKey, int sortType)
{
    if (!m_view || column < 0 || column >= m_model->columnCount())
        return;
    // sortType 1 sorts numbers, 2 sorts dates, and anything else sorts text; a nonzero sortKey
    // sorts descending.
    ListSortType type = ListSortType::Text;
    if (sortType == 1)
        type = ListSortType::Number;
    else if (sortType == 2)
        type = ListSortType::Date;
    m_model->sortByColumn(column, type, sortKey != 0);
}

QString clsListViewEX::ListView_GetItemText(int row, int column) const
{
    return ListItemsText(row, column);
}

void clsListViewEX::ListView_SetItemText(int row, int column, const QString &text)
{
    if (m_view)
        m_model->setCell(row, column, text);
}

int clsListViewEX::ListView_FindItemParam(qint64 tag, int start) const
{
    return m_view ? m_model->findTag(tag, start) : -1;
}

void clsListViewEX::LV_SetFocus()
{
    // Focus ends on the view whenever one exists.
    if (m_host)
        m_host->setFocus();
    if (m_view)
        m_view->setFocus();
}

void clsListViewEX::LV_SetIndex(int row)
{
    if (!m_view || row < 0 || row >= m_model->rowCountAll() || m_model->columnCount() == 0)
        return;
    // The row is published first so that its model index reaches the view.
    m_model->publish();
    const QItemSelection rowSelection(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    // Single selection replaces the selection; otherwise the row is added to it.
    m_view->selectionModel()->select(rowSelection,
                                     m_singleSel ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
    m_view->viewport()->repaint();
}

void clsListViewEX::LV_Scroll()
{
    if (!m_view)
        return;
    const int row = ListItemsSelectIndex();
    // Scrolls the first selected row to the top; nothing happens when no row is selected.
    if (row >= 0)
        m_view->scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
}

int clsListViewEX::ItemTopIndex() const
{
    if (!m_view)
        return -1;
    // rowAt gives -1 for an empty list, which reads as 0.
    return std::max(0, m_view->rowAt(0));
}

bool clsListViewEX::itemChecked(int row) const
{
    // False when there is no model.
    return m_model && m_model->isChecked(row);
}

void clsListViewEX::setItemChecked(int row, bool on)
{
    if (m_model)
        m_model->setChecked(row, on);
}

bool clsListViewEX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        // Keeps the view filling the host; returning false lets the host handle the resize too.
        if (m_view)
            m_view->setGeometry(m_host->contentsRect());
        return false;
    }
    if (!m_viewWidget || !watched)
        return false;
    // Every viewport event goes to handleMouse, which decides whether to consume it.
    if (watched == m_viewport.data())
        return handleMouse(event);
    if (watched == m_viewWidget.data()) {
        switch (event->type()) {
        case QEvent::FocusIn: emit SetFocus(); break;
        case QEvent::FocusOut: emit KillFocus(); break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return handleKey(event);
        default: break;
        }
    }
    return false;
}

bool clsListViewEX::handleMouse(QEvent *event)
{
    // Positions are reported in the view's coordinates, which include the header and frame offset.
    const auto toListPoint = [this](const QPointF &viewportPos) {
        return m_view->viewport()->mapTo(m_view, viewportPos.toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A double-click also emits MouseDown, and then DBClick for the left button.
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint p = toListPoint(e->position());
        emit MouseDown(mouseButtonCode(e->button()), mouseStateFlags(e->buttons(), e->modifiers()), p.x(), p.y());
        // Click and RightClick fire on release only after this filter saw the matching press.
        if (e->button() == Qt::LeftButton)
            m_leftPressed = true;
        else if (e->button() == Qt::RightButton)
            m_rightPressed = true;
        if (event->type() == QEvent::MouseButtonDblClick && e->button() == Qt::LeftButton)
            emit DBClick();
        if (!m_fullRowSelect) {
            const QModelIndex at = m_view->indexAt(e->position().toPoint());
            // Swallowing the press stops the view from selecting through other columns; MouseDown
            // and DBClick have already gone out.
            if (at.isValid() && at.column() != 0)
                return true; // only column 0 takes the selection
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint p = toListPoint(e->position());
        emit MouseMove(mouseStateFlags(e->buttons(), e->modifiers()), p.x(), p.y());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint p = toListPoint(e->position());
        emit MouseUp(mouseButtonCode(e->button()), mouseStateFlags(e->buttons(), e->modifiers()), p.x(), p.y());
        if (e->button() == Qt::LeftButton && m_leftPressed) {
            m_leftPressed = false;
            emit Click();
        } else if (e->button() == Qt::RightButton && m_rightPressed) {
            m_rightPressed = false;
            emit RightClick();
        }
        return false;
    }
    case QEvent::ToolTip: {
        auto *e = static_cast<QHelpEvent *>(event);
        const int row = m_view->rowAt(e->pos().y());
        QString tip;
        // Handlers fill the tip through the pointer; an empty result hides any tip.
        if (row >= 0)
            emit NotifyInfoTip(&tip, row);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(e->globalPos(), tip, m_view->viewport());
        // Consumed so that the view shows no tip of its own.
        return true;
    }
    default: return false;
    }
}

bool clsListViewEX::handleKey(QEvent *event)
{
    auto *e = static_cast<QKeyEvent *>(event);
    const int shift = keyShiftFlags(e->modifiers());
    if (event->type() == QEvent::KeyRelease) {
        // Releases from auto-repeat are dropped, while every repeated press still emits KeyDown.
        if (!e->isAutoRepeat())
            emit KeyUp(e->key(), shift);
        return false;
    }
    emit KeyDown(e->key(), shift);
    emit NotifyKeyDown(e->key());
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        emit ReturnKey();
    const QString typed = e->text();
    // toUcs4 joins a surrogate pair into one code point.
    if (!typed.isEmpty())
        emit KeyPress(int(typed.toUcs4().value(0)));
    // Returning false lets the view still navigate and handle the key.
    return false;
}

} // namespace veld
