/*
 * Assembles a data grid from a record model, a view model that filters, sorts and groups it, and a
 * tree view under a banded header, and keeps these in step. Setters and header clicks change sort,
 * grouping, filter and column state; when the view model resets, captureState and restoreState
 * carry open groups, open details and the focused record across. applyColumnStates derives the
 * hidden header sections from column, band and grouping state. With a left-fixed band a second
 * tree view, sharing the selection, lies over the main one and syncFixedView keeps it aligned.
 * Column numbers are the model's; view columns are converted with viewColumn and sourceColumn.
 */
#include "platform/grid/grid.h"

#include "platform/grid/gridwidgets.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QScrollBar>
#include <QSet>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kovantu::grid {

namespace {

// A plain painted filler (the footer's left corner under the indicator).
class Filler : public QWidget {
public:
    // A child widget shows its parent's background unless autoFillBackground is on; with it Qt
    // fills the rectangle from the palette's Window colour, so no paintEvent is needed.
    Filler(QColor color, QWidget *parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
    }
};

} // namespace

// The order matters: the models come first, then the view with its header, then sizes and column
// states, and the signal connections last, so that setting up does not run the handlers. The fixed
// view copies settings from the main view and so is built after that one is complete.
Grid::Grid(std::vector<GridColumn> columns, std::vector<GridBand> bands, QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0xA9, 0xB1, 0xBD)); // the frame's line
    setPalette(pal);
    setLineWidth(1);

    // Columns and bands are moved away here; from this line on they are read through model_.
    model_ = new GridModel(std::move(columns), std::move(bands), this);
    viewModel_ = new GridViewModel(model_, this);
    view_ = new GridTreeView(this);
    view_->setObjectName(QStringLiteral("view"));
    header_ = new BandHeader(this);
    view_->setHeader(header_);
    // Setting the model creates the header sections that are sized below and the selection model
    // that currentChanged is connected to, so both steps have to wait for it.
    view_->setModel(viewModel_);
    view_->setItemDelegate(new GridDelegate(this));
    view_->setIndentation(indentation());
    view_->setPalette([this] {
        QPalette p = view_->palette();
        // setColor without a group sets the colour for every group, so the paler Inactive pair has
        // to follow it; the other way round it would be overwritten.
        p.setColor(QPalette::Highlight, QColor(0x3B, 0x7D, 0xD8));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xC5, 0xD9, 0xF1));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0x1F, 0x2D, 0x3D));
        return p;
    }());
    groupBox_ = new GroupByBox(this);
    groupBox_->hide();
    footer_ = new FooterBar(this);
    footer_->hide();
    indicator_ = new IndicatorStrip(this);
    footerCorner_ = new Filler(GridPalette::footer(), this);
    // As wide as the indicator strip, so that the footer in the next layout column starts exactly
    // under the view.
    footerCorner_->setFixedWidth(IndicatorStrip::stripWidth());
    footerCorner_->hide();
    scrollCorner_ = new Filler(GridPalette::footer(), this);
    scrollCorner_->setFixedWidth(IndicatorStrip::stripWidth());
    hscroll_ = new QScrollBar(Qt::Horizontal, this);
    hscroll_->hide();
    scrollCorner_->hide();

    // Column 0 holds the indicator and the two corner fillers, column 1 the view and what must
    // line up with it. Row 0 stays free for the find panel, which ensureFindPanel adds later; only
    // the row of the view stretches.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(groupBox_, 1, 0, 1, 2);
    layout->addWidget(indicator_, 2, 0);
    layout->addWidget(view_, 2, 1);
    layout->addWidget(footerCorner_, 3, 0);
    layout->addWidget(footer_, 3, 1);
    layout->addWidget(scrollCorner_, 4, 0);
    layout->addWidget(hscroll_, 4, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);

    // The shortcut answers while the focus is in this grid or one of its children, so two grids in
    // one window do not compete for the same key.
    auto *findKey = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QShortcut::activated, this, &Grid::showFindPanel);

    // Section 0 is the lead section that holds the tree's indentation. Its width comes from
    // updateIndent alone, so the user must not be able to drag it.
    header_->setSectionResizeMode(0, QHeaderView::Fixed);
    for (int c = 0; c < model_->columnCount(); ++c)
        header_->resizeSection(GridViewModel::viewColumn(c), model_->column(c).width);
    updateIndent();
    // Decided once, here: without a fixed band fixed_ and fixedHeader_ stay null, which is why the
    // code below tests them before use.
    if (std::any_of(model_->bands().begin(), model_->bands().end(), [](const GridBand &b) { return b.fixedLeft; }))
        buildFixedView();
    keepFixedBandsFirst();
    // Runs after the fixed view exists and its bands stand in front, because it ends in
    // syncFixedView, which copies the header's state to the fixed header.
    applyColumnStates();

    // The outer horizontal scroll bar stands under the footer and mirrors the view's own.
    QScrollBar *inner = view_->horizontalScrollBar();
    // The value is connected both ways without looping, since a scroll bar that is set to the
    // value it already has emits nothing.
    connect(inner, &QScrollBar::rangeChanged, this, &Grid::syncScrollBar);
    connect(inner, &QScrollBar::valueChanged, hscroll_, &QScrollBar::setValue);
    connect(hscroll_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(view_, &GridTreeView::geometryUpdated, this, [this] {
        syncScrollBar();
        syncFixedView();
        footer_->update();
        indicator_->update();
        header_->placeEditors();
    });
    // The indicator paints beside the rows but is a separate widget, so it has to be told when
    // scrolling, opening or closing moves them. qOverload<> picks the update() without arguments.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, indicator_, qOverload<>(&QWidget::update));
    connect(view_, &QTreeView::expanded, indicator_, qOverload<>(&QWidget::update));
    connect(view_, &QTreeView::collapsed, indicator_, qOverload<>(&QWidget::update));

    connect(header_, &BandHeader::sortClicked, this, [this](int column, Qt::KeyboardModifiers mods) {
        if (!sortingEnabled_ || !model_->column(column).sortable)
            return;
        const QString field = model_->column(column).field;
        // Ctrl takes the column out of the sort, Shift adds it or turns its direction and keeps
        // the other keys, and a plain click makes it the sort, apart from grouped columns.
        if (mods & Qt::ControlModifier) {
            auto keys = sort_;
            std::erase_if(keys, [&](const SortKey &k) { return k.field.compare(field, Qt::CaseInsensitive) == 0; });
            setSort(keys);
        } else {
            toggleSort(field, mods & Qt::ShiftModifier);
        }
    });
    connect(header_, &BandHeader::tickHeaderClicked, this, [this](int column) {
        if (!model_->isEditable(column))
            return;
        const QString field = model_->column(column).field;
        // Such a column has a tick state of its own in the header. A click flips it and writes it
        // to all records of the model, also those that the filter hides; the other tick columns
        // below touch the filtered records only.
        if (model_->column(column).headerTickToggle) {
            const bool ticked = !headerTickState(field);
            setHeaderTickState(field, ticked);
            viewModel_->beginUpdate();
            for (int r = 0; r < model_->recordCount(); ++r)
                model_->setValue(r, column, ticked);
            viewModel_->endUpdate();
            emit headerTickToggled(field, ticked);
            return;
        }
        // Ticks everything unless everything is ticked already: with 3 of 5 shown records ticked
        // the click ticks all 5, and the next click clears them. With no record shown there is
        // nothing to write.
        bool all = true;
        for (int r : viewModel_->orderedRecords())
            all = all && model_->isTicked(r, field);
        setTickedFiltered(field, !all);
    });
    connect(header_, &BandHeader::menuRequested, this, &Grid::showHeaderMenu);
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Hiding a section arrives here as a resize to 0. Storing that would lose the width with
        // which the column comes back, and the lead section has no model column to store one for.
        if (logical >= GridViewModel::kLead && size > 0)
            model_->setColumnWidth(GridViewModel::sourceColumn(logical), size);
        syncFixedView();
        footer_->update();
    });
    connect(header_, &QHeaderView::sectionMoved, this, [this](int, int oldVisual, int newVisual) {
        // A fixed band's columns stay in front: a move across the edge is undone.
        if (fixed_ && !movingSections_) {
            // Walks the shown columns from left to right; a fixed column found after a free one
            // means the edge was crossed. Fixed F1 F2 and free a: dragging a to the front gives a
            // F1 F2, which is broken at F1.
            bool seenFree = false, broken = false;
            for (int v = 0; v < header_->count() && !broken; ++v) {
                const int l = header_->logicalIndex(v);
                if (l < GridViewModel::kLead || header_->isSectionHidden(l))
                    continue;
                const bool f = isFixedColumn(GridViewModel::sourceColumn(l));
                broken = f && seenFree;
                seenFree = seenFree || !f;
            }
            if (broken) {
                // moveSection emits sectionMoved again; the flag keeps that nested call from
                // judging the undo itself.
                movingSections_ = true;
                header_->moveSection(newVisual, oldVisual);
                movingSections_ = false;
            }
        }
        syncFixedView();
        footer_->update();
        indicator_->update();
    });

    connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        // A row that stands for no record of the main model gives a negative number, and the click
        // is not reported.
        const int r = viewModel_->sourceRow(i);
        if (r >= 0)
            emit recordClicked(r);
    });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        const int r = viewModel_->sourceRow(i);
        if (r >= 0)
            emit recordDoubleClicked(r);
    });
    // The fixed view shares this selection model, so one connection serves both. It also fires
    // when the focus moves to another cell of the same row, so listeners can get the same record
    // number twice running.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        indicator_->update();
        view_->viewport()->update();
        emit currentRecordChanged(viewModel_->sourceRow(i));
    });
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &Grid::viewContextMenu);

    // Tells a reset of the records themselves from a reset of the view model by a sort or filter,
    // after which record numbers still mean the same records. captureState reads the flag and
    // clears it.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { sourceResetting_ = true; });
    // Records inserted or removed before the focused one move its index.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // Kept as first row and change in count: removing rows 3 to 5 gives {3, -3}. captureState
        // applies it to the focused record.
        recordShift_ = {first, -(last - first + 1)};
    });
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        // Two rows inserted at 4 give {4, 2}: a focus on record 4 or later moves on by 2, an
        // earlier one stays.
        recordShift_ = {first, last - first + 1};
    });
    connect(viewModel_, &QAbstractItemModel::modelAboutToBeReset, this, &Grid::captureState);
    connect(viewModel_, &QAbstractItemModel::modelReset, this, &Grid::restoreState);
    // Slots run in the order of their connection, so the columns have their new widths before the
    // next connection repaints the footer.
    connect(viewModel_, &GridViewModel::summariesChanged, this, &Grid::fitColumnsToValues);
    connect(viewModel_, &GridViewModel::summariesChanged, this, [this] {
        footer_->updateGeometry(); // its height follows the number of items per cell
        footer_->update();
        view_->viewport()->update();
    });
    connect(model_, &GridModel::columnsChanged, this, &Grid::applyColumnStates);
    connect(model_, &GridModel::columnsChanged, this, &Grid::updateUniformRows);
    connect(model_, &GridModel::valueEdited, this, [this](int row, int column) {
        // Listeners outside get the field name, which stays valid whatever the order of the
        // columns.
        emit valueEdited(row, model_->column(column).field);
    });
}

// The models, views and helper widgets were created as QObject children of the grid or of its
// view, so Qt deletes them with it.
Grid::~Grid() = default;

QTreeView *Grid::view() const
{
    return view_;
}

QHeaderView *Grid::header() const
{
    return header_;
}

// One number for both tree views and for updateIndent; if they differed, the lead section would no
// longer fit the depth of the rows.
int Grid::indentation() const
{
    return 16;
}

// Tells whether a column can be shown at all, whatever its visible flag says: not a hidden key,
// and in a banded grid it must belong to an existing band. applyColumnStates relies on this check
// before it indexes bands with the column's band.
bool Grid::isShowable(int column) const
{
    const GridColumn &c = model_->column(column);
    if (c.hiddenKey)
        return false;
    const auto &bands = model_->bands();
    return bands.empty() || (c.band >= 0 && c.band < int(bands.size()));
}

// Takes a view column. Lead sections count as focusable here, but the two searches below look past
// them.
bool Grid::isFocusableViewColumn(int logical) const
{
    if (logical < GridViewModel::kLead)
        return true;
    const int column = GridViewModel::sourceColumn(logical);
    return column < model_->columnCount() && model_->column(column).focusable;
}

// Searches in visual order from the given view column and returns a view column, or -1 at the
// edge, without wrapping round. The step is 1 or -1; with 0 the loop would not advance.
int Grid::nextFocusViewColumn(int logical, int step) const
{
    for (int v = header_->visualIndex(logical) + step; v >= 0 && v < header_->count(); v += step) {
        const int candidate = header_->logicalIndex(v);
        if (candidate >= GridViewModel::kLead && !header_->isSectionHidden(candidate)
            && isFocusableViewColumn(candidate))
            return candidate;
    }
    return -1;
}

// Falls back in two steps: with no focusable column it gives the first section shown, and with
// none shown the first view column after the lead, so the answer is a column number in any case.
int Grid::firstFocusViewColumn() const
{
    int firstShown = -1;
    for (int v = 0; v < header_->count(); ++v) {
        const int logical = header_->logicalIndex(v);
        if (header_->isSectionHidden(logical))
            continue;
        if (firstShown < 0)
            firstShown = logical;
        if (logical >= GridViewModel::kLead && isFocusableViewColumn(logical))
            return logical;
    }
    return firstShown >= 0 ? firstShown : GridViewModel::kLead;
}

// ---- options ----

void Grid::setGroupByBoxVisible(bool visible)
{
    // Kept besides the widget's own state because a QWidget reports itself invisible for as long
    // as its window is not shown.
    groupBoxVisible_ = visible;
    groupBox_->setVisible(visible);
}

bool Grid::isGroupByBoxVisible() const
{
    return groupBoxVisible_;
}

void Grid::setFooterVisible(bool visible)
{
    footerVisible_ = visible;
    footer_->setVisible(visible);
    // The corner fills the gap under the indicator, so it is needed only while both the footer and
    // the indicator are shown. setIndicatorVisible applies the same rule from the other side.
    footerCorner_->setVisible(visible && indicatorVisible_);
}

bool Grid::isFooterVisible() const
{
    return footerVisible_;
}

void Grid::setFilterRowVisible(bool visible)
{
    header_->setFilterRowVisible(visible);
    // The fixed header lies over the main one and must be as tall, or the rows of the two views
    // would no longer line up.
    if (fixedHeader_)
        fixedHeader_->setFilterRowVisible(visible);
    // updateGeometries is a protected slot of the view, hence the call by name; it lets the view
    // make room for the header's new height.
    QMetaObject::invokeMethod(view_, "updateGeometries");
}

bool Grid::isFilterRowVisible() const
{
    return header_->isFilterRowVisible();
}

void Grid::setGroupFootersVisible(bool visible)
{
    viewModel_->setGroupFooters(visible);
    updateUniformRows();
}

// ---- several summary items per cell ----
// Rows keep one height (fast over many rows) unless a group footer holds several items.
void Grid::updateUniformRows()
{
    // Counts the active items of each group cell: one in group and one in groupMore make 2, which
    // needs a taller footer row. Without group footers the rows stay uniform whatever the columns
    // define.
    bool tall = false;
    if (viewModel_->groupFooters())
        for (const GridColumn &c : model_->columns())
            tall = tall || int(c.group.active()) + std::count_if(c.groupMore.begin(), c.groupMore.end(),
                                                                 [](const Summary &s) { return s.active(); }) > 1;
    // Nothing changes, so the full layout of the rows is spared.
    if (view_->uniformRowHeights() == !tall)
        return;
    view_->setUniformRowHeights(!tall);
    // Changing the property alone does not lay the rows out again. Both views need the same
    // setting, as they scroll by the same value.
    view_->doItemsLayout();
    if (fixed_) {
        fixed_->setUniformRowHeights(!tall);
        fixed_->doItemsLayout();
    }
}
// ---- end several summary items per cell ----

void Grid::setGroupCountFormat(const QString &format)
{
    viewModel_->setGroupCountFormat(format);
    view_->viewport()->update();
}

void Grid::setIndicatorVisible(bool visible)
{
    indicatorVisible_ = visible;
    indicator_->setVisible(visible);
    footerCorner_->setVisible(visible && footerVisible_);
    scrollCorner_->setVisible(visible && hscroll_->isVisible());
}

void Grid::setIndicatorStyle(const CellStyle &style)
{
    indicatorStyle_ = style;
    indicator_->update();
}

// Concerns the main header only. The fixed header cannot be rearranged by the user; it takes its
// order from syncFixedView.
void Grid::setColumnMoving(bool on)
{
    header_->setSectionsMovable(on);
}

void Grid::setSortingEnabled(bool on)
{
    // Governs the header clicks and the header menu. A sort already in force stays, and setSort
    // keeps working from code.
    sortingEnabled_ = on;
    header_->viewport()->update();
    if (fixedHeader_)
        fixedHeader_->viewport()->update();
}

void Grid::setFilteringEnabled(bool on)
{
    // Disables the editors but leaves filters already set in force. The value is kept because a
    // find panel made later reads it in ensureFindPanel.
    filteringEnabled_ = on;
    for (BandHeader *h : {header_, fixedHeader_})
        if (h)
            for (int c = 0; c < model_->columnCount(); ++c)
                if (QWidget *e = h->filterEditor(c))
                    e->setEnabled(on && model_->column(c).filterable);
    if (findPanel_)
        findPanel_->setEnabled(on);
}

void Grid::setGroupingEnabled(bool on)
{
    // Leaves the present grouping alone and does not stop setGrouping; in this code it decides
    // whether the header menu offers the grouping entries.
    groupingEnabled_ = on;
}

void Grid::setContextMenu(QMenu *menu)
{
    // The pointer is stored without taking the menu over; null means no menu.
    contextMenu_ = menu;
}

void Grid::setReadOnly(bool readOnly)
{
    model_->setReadOnly(readOnly);
    view_->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed);
}

void Grid::syncScrollBar()
{
    const QScrollBar *inner = view_->horizontalScrollBar();
    // The range has to be set before the value, because a scroll bar clamps its value to the range
    // it has.
    hscroll_->setRange(inner->minimum(), inner->maximum());
    hscroll_->setPageStep(inner->pageStep());
    hscroll_->setSingleStep(inner->singleStep());
    hscroll_->setValue(inner->value());
    // An empty range such as 0 to 0 means that all columns fit, so the bar and its corner give
    // their row back to the view.
    const bool show = inner->maximum() > inner->minimum();
    hscroll_->setVisible(show);
    scrollCorner_->setVisible(show && indicatorVisible_);
}

// ---- columns ----

void Grid::applyColumnStates()
{
    const auto &bands = model_->bands();
    // The states are collected here first and applied to the header in the last loop, since the
    // pass for two-line records needs to know of all columns whether they are shown.
    std::vector<char> shownNow(size_t(model_->columnCount()), 0);
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn &col = model_->column(c);
        // A grouped column leaves the header, as its value stands in the group rows; its visible
        // flag is not touched, so it returns when the grouping ends.
        bool shown = isShowable(c) && col.visible && !grouping_.contains(col.field, Qt::CaseInsensitive);
        if (shown && !bands.empty())
            shown = bands[size_t(col.band)].visible;
        shownNow[size_t(c)] = shown;
    }
    // ---- two-line records: a column under a shown one stands in its place ----
    lowerOf_.assign(size_t(model_->columnCount()), -1);
    for (int c = 0; c < model_->columnCount(); ++c) {
        const QString &under = model_->column(c).under;
        if (under.isEmpty() || !shownNow[size_t(c)])
            continue;
        const int u = columnIndex(under);
        // The upper column must be shown, stand under no other itself and have its second line
        // free. With B and C both under A, B takes the line and loses its own section, while C
        // keeps a section of its own. If A is hidden, B gets its section back.
        if (u >= 0 && u != c && shownNow[size_t(u)] && model_->column(u).under.isEmpty() && lowerOf_[size_t(u)] < 0) {
            lowerOf_[size_t(u)] = c;
            shownNow[size_t(c)] = 0;
        }
    }
    // ---- end of two-line records ----
    for (int c = 0; c < model_->columnCount(); ++c) {
        const bool shown = shownNow[size_t(c)];
        const int logical = GridViewModel::viewColumn(c);
        // Hidden equal to shown means the header disagrees with the wanted state; sections that
        // already agree are left alone and emit nothing.
        if (header_->isSectionHidden(logical) == shown)
            header_->setSectionHidden(logical, !shown);
    }
    applyRecordLines();
    header_->updateGeometry();
    header_->placeEditors();
    header_->viewport()->update();
    QMetaObject::invokeMethod(view_, "updateGeometries");
    syncFixedView();
    if (!findText_.isEmpty())
        applyFind(); // the panel looks in the columns shown
    footer_->update();
    indicator_->update();
}

void Grid::updateIndent()
{
    // Two grouped columns and a detail give depth 3, so the lead section is 3 * 16 = 48 pixels
    // wide. At depth 0 it is hidden.
    const int depth = int(grouping_.size()) + (detail_ ? 1 : 0); // a master row's open box
    header_->setSectionHidden(0, depth == 0);
    if (depth > 0)
        header_->resizeSection(0, depth * indentation());
}

// Changes only the model's flag; the header follows when the model's columnsChanged runs
// applyColumnStates.
void Grid::setColumnVisible(const QString &field, bool visible)
{
    const int c = columnIndex(field);
    if (c >= 0)
        model_->setColumnVisible(c, visible);
}

// Reports the flag alone: a grouped column or one in a hidden band can be visible here and still
// not be on screen. isColumnShown answers that question.
bool Grid::isColumnVisible(const QString &field) const
{
    const int c = columnIndex(field);
    return c >= 0 && model_->column(c).visible;
}

bool Grid::isColumnShown(const QString &field) const
{
    const int c = columnIndex(field);
    if (c >= 0 && std::find(lowerOf_.begin(), lowerOf_.end(), c) != lowerOf_.end())
        return true; // on the second line of the column it stands under
    return c >= 0 && !header_->isSectionHidden(GridViewModel::viewColumn(c));
}

namespace {

// The cell's text margins and the focus frame on both sides.
constexpr int kCellMargins = 14;

} // namespace

// Room for a negative amount of 13 digits with its separators. fitColumnsToValues uses it, with
// the margins, as the upper limit for cell texts.
int amountTextWidth(const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("-9,999,999,999,999"));
}

int amountColumnWidth(const QFont &font)
{
    return amountTextWidth(font) + kCellMargins;
}

void Grid::fitColumnsToValues()
{
    // Setting widths below can bring on further change signals; the flag stops a second run inside
    // the first, and the rollback clears it on every way out.
    if (fitting_)
        return;
    const QScopedValueRollback guard(fitting_, true);
    const QFontMetrics cells(view_->font()), footer(footer_->font()), header(header_->font());
    const int widest = amountColumnWidth(view_->font());
    // Where every digit is as wide as the others (tabular figures, as screen fonts have them) a
    // text is as wide as itself with zeros for its digits: the thousands of amounts of a column
    // come down to a few shapes to measure.
    const QFontMetricsF digits(view_->font());
    bool evenDigits = true;
    // Measured with the view's real font: one digit of a different width turns the shortcut off,
    // and every candidate text is then measured by itself.
    for (char16_t d = u'1'; d <= u'9'; ++d)
        evenDigits = evenDigits && digits.horizontalAdvance(QChar(d)) == digits.horizontalAdvance(QChar(u'0'));
    QSet<QString> shapes;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn &column = model_->column(c);
        if (!column.fitToValues)
            continue;
        const int sum = footer.horizontalAdvance(viewModel_->footerText(c));
        int text = 0;
        qsizetype longest = 0;
        shapes.clear();
        // Takes in one displayed text: it either measures it at once or reduces it to its shape
        // for the loop further down.
        const auto consider = [&](QString shown) {
            // Texts two characters shorter than the longest cannot be wider.
            if (shown.size() + 1 < longest)
                return;
            longest = std::max(longest, shown.size());
            if (!evenDigits) {
                text = std::max(text, cells.horizontalAdvance(shown));
                return;
            }
            // Turns 1 to 9 into 0, so 1,234 and 9,876 both become 0,000 and are measured once.
            // Signs, separators and other characters stay, as their widths differ.
            for (QChar &ch : shown)
                if (ch >= u'1' && ch <= u'9')
                    ch = u'0';
            shapes.insert(std::move(shown));
        };
        // The shortcut needs all of these: a column with its own display text or without fixed
        // decimals can show a small number wider than a large one, and then each text has to be
        // looked at.
        if (evenDigits && column.kind == ColumnKind::Number && column.numberFormatSet && !column.displayText &&
            text::hasFixedDecimals(column.numberFormat)) {
            // With fixed decimals a number's text grows only with its size: the largest value of
            // each sign shows the widest, and the others need not be written out.
            double high = 0, low = 0;
            // Both extremes start at 0, so for 1200, 35 and -7 the texts of 1200 and -7 are
            // measured, and for positive amounts alone the largest and 0.
            bool shown = false, empty = false;
            for (int r = 0; r < model_->recordCount(); ++r) {
                const QVariant v = model_->value(r, c);
                // An empty value may be displayed as something other than a number, so it is noted
                // and measured separately below.
                if (v.isNull() || !v.isValid()) {
                    empty = true;
                    continue;
                }
                shown = true;
                const double d = v.toDouble();
                // A NaN or an infinity would spoil the comparison of extremes and is left out.
                if (std::isfinite(d)) {
                    high = std::max(high, d);
                    low = std::min(low, d);
                }
            }
            if (shown) {
                consider(model_->displayValue(c, high));
                consider(model_->displayValue(c, low));
            }
            if (empty)
                consider(model_->displayValue(c, QVariant()));
        } else {
            for (int r = 0; r < model_->recordCount(); ++r)
                consider(model_->displayText(r, c));
        }
        // A shape may have been collected before a longer one raised the limit, so the length is
        // tested again and only the shapes still in question are measured.
        for (const QString &shape : shapes)
            if (shape.size() + 1 >= longest)
                text = std::max(text, cells.horizontalAdvance(shape));
        // A band over this column alone is as wide as the column: its caption counts too.
        int caption = header.horizontalAdvance(column.caption);
        if (column.band >= 0 && size_t(column.band) < model_->bands().size()) {
            // Counts the columns shown in this band by adding up the truth values. With two or
            // more the caption can spread over them and no single column has to hold it.
            int shown = 0;
            for (int o = 0; o < model_->columnCount(); ++o)
                shown += model_->column(o).band == column.band && isColumnShown(model_->column(o).field);
            if (shown == 1)
                caption = std::max(caption, header.horizontalAdvance(model_->bands()[size_t(column.band)].caption));
        }
        // A sum may run past 13 digits; the footer shows it whole all the same.
        const int width = std::max({std::min(text + kCellMargins, widest), sum + kCellMargins, caption + kCellMargins});
        // Only the cell text is capped. With a cap of 140, a cell text of 180, a sum of 160 and a
        // caption of 60, the candidates are 140, 174 and 74, so the column becomes 174 wide.
        // Comparing first avoids needless resizes.
        if (width != columnWidth(column.field)) {
            model_->setColumnWidth(c, width);
            if (!header_->isSectionHidden(GridViewModel::viewColumn(c)))
                header_->resizeSection(GridViewModel::viewColumn(c), width);
        }
    }
}

void Grid::setColumnWidth(const QString &field, int width)
{
    const int c = columnIndex(field);
    // Unknown fields and widths of 0 or less are ignored; hiding is the task of setColumnVisible.
    if (c < 0 || width <= 0)
        return;
    model_->setColumnWidth(c, width);
    header_->resizeSection(GridViewModel::viewColumn(c), width);
}

int Grid::columnWidth(const QString &field) const
{
    const int c = columnIndex(field);
    if (c < 0)
        return 0;
    const int logical = GridViewModel::viewColumn(c);
    // A hidden section reports 0; its width is the one it will come back with.
    return header_->isSectionHidden(logical) ? model_->column(c).width : header_->sectionSize(logical);
}

// Lists hidden columns too, in visual order, so that a saved list puts them back in their places
// through setColumnOrder.
QStringList Grid::columnOrder() const
{
    QStringList order;
    for (int v = 0; v < header_->count(); ++v) {
        const int logical = header_->logicalIndex(v);
        if (logical >= GridViewModel::kLead)
            order << model_->column(GridViewModel::sourceColumn(logical)).field;
    }
    return order;
}

void Grid::setColumnOrder(const QStringList &fields)
{
    // The named columns take, in the given order, the places the named columns hold now; the
    // others keep theirs. So a column the list lacks stays where it was designed.
    std::vector<int> named;
    // Unknown names are skipped and a repeated name counts once, at its first mention.
    for (const QString &f : fields) {
        const int c = columnIndex(f);
        if (c >= 0 && std::find(named.begin(), named.end(), c) == named.end())
            named.push_back(c);
    }
    std::vector<int> places;
    for (int c : named)
        places.push_back(header_->visualIndex(GridViewModel::viewColumn(c)));
    // Sorting the places pairs the first name with the leftmost place. Shown as A B C D and given
    // D, B: the places are 1 and 3, D goes to 1 and B to 3, and the result is A D C B.
    std::sort(places.begin(), places.end());
    std::vector<int> target(size_t(header_->count()), -1); // visual -> logical
    for (int v = 0; v < header_->count(); ++v)
        target[size_t(v)] = header_->logicalIndex(v);
    for (size_t i = 0; i < named.size(); ++i)
        target[size_t(places[i])] = GridViewModel::viewColumn(named[i]);
    // With signals on, the sectionMoved handler would see half-finished orders and could undo
    // single moves. As the view then hears of nothing either, the updates after the loop are made
    // by hand.
    const bool blocked = header_->blockSignals(true);
    // Fills the positions from the left. A section is fetched from further right into v, which
    // shifts only positions from v on, so those already filled stay correct.
    for (int v = 0; v < int(target.size()); ++v) {
        const int from = header_->visualIndex(target[size_t(v)]);
        if (from != v)
            header_->moveSection(from, v);
    }
    header_->blockSignals(blocked);
    // The list may name a free column before a fixed one; this restores the rule that fixed bands
    // stand in front.
    keepFixedBandsFirst();
    header_->placeEditors();
    header_->viewport()->update();
    view_->viewport()->update();
    syncFixedView();
    footer_->update();
}

void Grid::setBandVisible(int band, bool visible)
{
    model_->setBandVisible(band, visible);
}

bool Grid::isBandVisible(int band) const
{
    const auto &bands = model_->bands();
    // A band number out of range counts as not visible.
    return band >= 0 && band < int(bands.size()) && bands[size_t(band)].visible;
}

void Grid::showAllColumns()
{
    // The model's signals are held back so that the header is worked over once at the end and not
    // once per band and column.
    const bool blocked = model_->blockSignals(true);
    for (int b = 0; b < int(model_->bands().size()); ++b)
        model_->setBandVisible(b, true);
    for (int c = 0; c < model_->columnCount(); ++c)
        if (isShowable(c))
            model_->setColumnVisible(c, true);
    model_->blockSignals(blocked);
    applyColumnStates();
}

void Grid::buildChooser()
{
    // The popup is made once and kept, but its list is refilled at each opening, so it shows the
    // present order, captions and ticks.
    if (!chooser_) {
        auto *frame = new QFrame(this, Qt::Popup);
        frame->setObjectName(QStringLiteral("columnChooser"));
        frame->setFrameShape(QFrame::Box);
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(1, 1, 1, 1);
        auto *tree = new QTreeWidget(frame);
        tree->setObjectName(QStringLiteral("columnChooserList"));
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(!model_->bands().empty());
        layout->addWidget(tree);
        // An item carries a field name in UserRole or a band number in UserRole + 1. Column items
        // have -1 as their band and band items have no field, which tells the two apart here.
        connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
            const bool on = item->checkState(0) == Qt::Checked;
            const int band = item->data(0, Qt::UserRole + 1).toInt();
            const QString field = item->data(0, Qt::UserRole).toString();
            if (!field.isEmpty())
                setColumnVisible(field, on);
            else if (band >= 0)
                setBandVisible(band, on);
        });
        chooser_ = frame;
    }
    auto *tree = chooser_->findChild<QTreeWidget *>();
    // Filling the list sets check states, each of which emits itemChanged; unblocked, the handler
    // above would take them for the user's clicks.
    const bool blocked = tree->blockSignals(true);
    tree->clear();
    auto addColumn = [&](QTreeWidgetItem *parent, int c) {
        const GridColumn &col = model_->column(c);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, col.caption);
        item->setData(0, Qt::UserRole, col.field);
        item->setData(0, Qt::UserRole + 1, -1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, col.visible ? Qt::Checked : Qt::Unchecked);
    };
    const auto &bands = model_->bands();
    if (bands.empty()) {
        for (int v = 0; v < header_->count(); ++v) {
            const int logical = header_->logicalIndex(v);
            if (logical < GridViewModel::kLead)
                continue;
            const int c = GridViewModel::sourceColumn(logical);
            if (isShowable(c) && model_->column(c).customizable)
                addColumn(nullptr, c);
        }
    } else {
        for (int b = 0; b < int(bands.size()); ++b) {
            auto *bandItem = new QTreeWidgetItem(tree);
            bandItem->setText(0, bands[size_t(b)].caption);
            bandItem->setData(0, Qt::UserRole + 1, b);
            bandItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            bandItem->setCheckState(0, bands[size_t(b)].visible ? Qt::Checked : Qt::Unchecked);
            for (int v = 0; v < header_->count(); ++v) {
                const int logical = header_->logicalIndex(v);
                if (logical < GridViewModel::kLead)
                    continue;
                const int c = GridViewModel::sourceColumn(logical);
                if (model_->column(c).band == b && isShowable(c) && model_->column(c).customizable)
                    addColumn(bandItem, c);
            }
        }
        tree->expandAll();
    }
    tree->blockSignals(blocked);
}

void Grid::openCustomization()
{
    buildChooser();
    // The viewport's y is the height of the header above it, so the list opens just below the
    // header at the grid's left edge.
    const QPoint at = indicator_->mapToGlobal(QPoint(0, view_->viewport()->y()));
    chooser_->resize(220, 320);
    chooser_->move(at);
    chooser_->show();
}

// ---- filter ----

void Grid::setFilterText(const QString &field, const QString &text)
{
    const int c = columnIndex(field);
    // The same text again returns here, before the editors are written or filterChanged is
    // emitted.
    if (c < 0 || viewModel_->filterText(c) == text)
        return;
    header_->setEditorText(c, text);
    if (fixedHeader_)
        fixedHeader_->setEditorText(c, text);
    viewModel_->setFilterText(c, text);
    emit filterChanged();
}

QString Grid::filterText(const QString &field) const
{
    return viewModel_->filterText(columnIndex(field));
}

// Empties the column texts and their editors in both headers. The find text and the record filter
// are separate conditions and stay in force.
void Grid::clearFilter()
{
    viewModel_->beginUpdate();
    for (int c = 0; c < model_->columnCount(); ++c) {
        header_->setEditorText(c, {});
        if (fixedHeader_)
            fixedHeader_->setEditorText(c, {});
        viewModel_->setFilterText(c, {});
    }
    viewModel_->endUpdate();
    emit filterChanged();
}

void Grid::setRecordFilter(std::function<bool(const GridModel &, int)> filter)
{
    viewModel_->setRecordFilter(std::move(filter));
    emit filterChanged();
}

// ---- sort ----

void Grid::applySortToModel()
{
    // sort_ holds field names, the view model wants column numbers; the order of the keys, most
    // important first, is kept.
    std::vector<std::pair<int, Qt::SortOrder>> keys;
    for (const SortKey &k : sort_) {
        const int c = columnIndex(k.field);
        if (c >= 0)
            keys.emplace_back(c, k.order);
    }
    viewModel_->setSortKeys(std::move(keys));
    header_->viewport()->update();
    groupBox_->update();
}

// Normalises the list before comparing: unknown fields drop out, the first key of a repeated field
// wins, and names take the model's spelling, so exact comparison works here and in toggleSort. If
// nothing differs after that, neither a sort nor a signal follows.
void Grid::setSort(const std::vector<SortKey> &keys)
{
    std::vector<SortKey> known;
    for (const SortKey &k : keys) {
        const int c = columnIndex(k.field);
        if (c < 0)
            continue;
        const QString field = model_->column(c).field;
        if (std::none_of(known.begin(), known.end(), [&](const SortKey &s) { return s.field == field; }))
            known.push_back({field, k.order});
    }
    if (known == sort_)
        return;
    sort_ = std::move(known);
    applySortToModel();
    emit sortChanged();
}

std::vector<SortKey> Grid::sort() const
{
    return sort_;
}

void Grid::toggleSort(const QString &field, bool add)
{
    const int c = columnIndex(field);
    if (c < 0)
        return;
    const QString name = model_->column(c).field;
    std::vector<SortKey> keys = sort_;
    auto it = std::find_if(keys.begin(), keys.end(), [&](const SortKey &k) { return k.field == name; });
    // With A ascending, adding B gives A, B both ascending; adding B once more turns only B to
    // descending and leaves its rank.
    if (add) {
        if (it != keys.end())
            it->order = it->order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            keys.push_back({name, Qt::AscendingOrder});
    } else {
        // Read before the erasures below, which make the iterator invalid. A column sorted
        // ascending turns to descending; any other case starts ascending.
        const Qt::SortOrder order = it != keys.end() && it->order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                        : Qt::AscendingOrder;
        // The grouped columns keep the order of their groups.
        std::erase_if(keys, [&](const SortKey &k) { return !grouping_.contains(k.field, Qt::CaseInsensitive); });
        // The clicked column may itself be grouped and so have survived the line above; removing
        // it keeps it from appearing twice. Grouped by G and sorted by G, X, a click on Y leaves
        // G, Y.
        std::erase_if(keys, [&](const SortKey &k) { return k.field == name; });
        keys.push_back({name, order});
    }
    setSort(keys);
}

// ---- grouping ----

void Grid::setGrouping(const QStringList &fields)
{
    QStringList known;
    for (const QString &f : fields) {
        const int c = columnIndex(f);
        if (c >= 0 && !known.contains(model_->column(c).field))
            known << model_->column(c).field;
    }
    // An equal list ends here, which spares the reset of the view model and the signal.
    if (known == grouping_)
        return;
    grouping_ = known;
    std::vector<int> columns;
    for (const QString &f : grouping_)
        columns.push_back(columnIndex(f));
    // The lead section gets its new width before the view model regroups; applyColumnStates
    // afterwards hides the columns now grouped and shows those released.
    updateIndent();
    viewModel_->setGroupColumns(std::move(columns));
    applyColumnStates();
    groupBox_->update();
    emit groupingChanged();
}

QStringList Grid::grouping() const
{
    return grouping_;
}

void Grid::insertGrouping(const QString &field, int position)
{
    const int c = columnIndex(field);
    if (c < 0)
        return;
    QStringList g = grouping_;
    // A field already grouped is moved: it is taken out first and the position counts in the
    // shortened list. From A, B, C, inserting A at 1 gives B, A, C. A negative or too large
    // position means the end.
    g.removeAll(model_->column(c).field);
    if (position < 0 || position > g.size())
        position = int(g.size());
    g.insert(position, model_->column(c).field);
    setGrouping(g);
}

void Grid::removeGrouping(const QString &field)
{
    const int c = columnIndex(field);
    if (c < 0)
        return;
    QStringList g = grouping_;
    g.removeAll(model_->column(c).field);
    setGrouping(g);
}

// If the detail cannot be loaded in full, nothing is opened, not even the groups.
void Grid::expandAll()
{
    // Every master row opens: their detail is read in one go, not one read per row.
    if (detail_ && model_->recordCount() > 0 && !detail_->loadAll())
        return;
    view_->expandAll();
    if (fixed_)
        fixed_->expandAll();
}

void Grid::collapseAll()
{
    view_->collapseAll();
    if (fixed_)
        fixed_->collapseAll();
}

// A negative level closes everything, 0 leaves the outermost groups open, and 1 opens the level
// beneath them as well.
void Grid::collapseToLevel(int level)
{
    // Every group closed already (as after a 조회 with none open before), and no detail to close:
    // a collapse would only lay the rows out once more.
    if (level < 0 && !detail_) {
        bool open = false;
        for (const QModelIndex &i : viewModel_->groupIndexes())
            if ((open = view_->isExpanded(i) || (fixed_ && fixed_->isExpanded(i))))
                break;
        if (!open)
            return;
    }
    // One bracket: no repaint between the collapse and the expansion.
    view_->setUpdatesEnabled(false);
    view_->collapseAll();
    if (level >= 0)
        view_->expandToDepth(level); // rows of level <= the given one open, deeper ones closed
    if (fixed_) {
        fixed_->collapseAll();
        if (level >= 0)
            fixed_->expandToDepth(level);
    }
    view_->setUpdatesEnabled(true);
    indicator_->update();
}

GridDetail *Grid::setDetail(std::vector<GridColumn> columns, const QString &masterField, const QString &detailField)
{
    // A grid has one detail for life: a later call returns the existing one and ignores its
    // arguments. The first call adds one level to the lead section.
    if (!detail_) {
        detail_ = new GridDetail(std::move(columns), masterField, detailField, this);
        viewModel_->setDetail(detail_);
        updateIndent();
    }
    return detail_;
}

void Grid::setDetailExpanded(int record, bool expanded)
{
    // A record that the filter hides has no index, and one without detail lines has no children;
    // both calls leave the view as it is.
    const QModelIndex i = viewModel_->indexOfRecord(record);
    if (i.isValid() && viewModel_->hasChildren(i))
        view_->setExpanded(i, expanded);
}

bool Grid::isDetailExpanded(int record) const
{
    const QModelIndex i = viewModel_->indexOfRecord(record);
    return i.isValid() && view_->isExpanded(i);
}

bool Grid::isGroupExpanded(const QModelIndex &groupIndex) const
{
    return view_->isExpanded(groupIndex);
}

void Grid::captureState()
{
    // Runs while the old indexes are still valid. Afterwards they are gone, so groups are
    // remembered by key and details by the text of their master value.
    expandedKeys_.clear();
    // setGrouping replaces grouping_ before the view model regroups, so grouping_ can be empty
    // while the old groups still stand; either one is reason enough to look.
    if (!grouping_.isEmpty() || viewModel_->groupColumns().size() > 0)
        for (const QModelIndex &i : viewModel_->groupIndexes())
            if (view_->isExpanded(i))
                expandedKeys_.insert(viewModel_->groupKey(i));
    // Open details are kept by their master key: a run reads the same products anew.
    if (detail_) {
        expandedMasters_.clear();
        const int key = columnIndex(detail_->masterField());
        for (int r : viewModel_->orderedRecords())
            if (view_->isExpanded(viewModel_->indexOfRecord(r)))
                expandedMasters_.insert(model_->value(r, key).toString());
    }
    // New records (a reload) have other indexes: the focus does not carry over to them.
    currentBeforeReset_ = sourceResetting_ ? -1 : currentRecord();
    // Continues the example {3, -3}: a focus on 4 lies within 3 to 5 and is lost, one on 8 becomes
    // 5, one on 2 stays. A shift of 0 means no rows came or went.
    const auto [at, by] = recordShift_;
    if (by < 0 && currentBeforeReset_ >= at && currentBeforeReset_ < at - by)
        currentBeforeReset_ = -1; // the focused record itself went
    else if (by != 0 && currentBeforeReset_ >= at)
        currentBeforeReset_ += by;
    // Shift and reset mark hold for one reset only; left standing they would move the focus again
    // at the next sort.
    recordShift_ = {0, 0};
    sourceResetting_ = false;
    stateCaptured_ = true;
}

void Grid::restoreState()
{
    // Acts only on a state that captureState has just taken, and uses it once.
    if (!stateCaptured_)
        return;
    stateCaptured_ = false;
    if (!expandedKeys_.isEmpty())
        for (const QModelIndex &i : viewModel_->groupIndexes())
            if (expandedKeys_.contains(viewModel_->groupKey(i)))
                view_->setExpanded(i, true);
    // The set is filled only where a detail exists, so detail_ is not null in here.
    if (!expandedMasters_.isEmpty()) {
        const int key = columnIndex(detail_->masterField());
        // Captures by value apart from the grid itself, because a copy of it may run later from
        // the event loop, when this call has returned.
        const auto reopen = [this, key](const QSet<QString> &masters) {
            for (int r : viewModel_->orderedRecords())
                if (masters.contains(model_->value(r, key).toString()))
                    view_->setExpanded(viewModel_->indexOfRecord(r), true);
        };
        // Collects the master values of the open rows still present, so that their details come in
        // a single read. Masters that vanished or are filtered out ask for nothing.
        std::vector<QVariant> open;
        if (detail_->hasSource())
            for (int r : viewModel_->orderedRecords())
                if (const QVariant k = model_->value(r, key); expandedMasters_.contains(k.toString()))
                    open.push_back(k);
        if (open.size() > detail_->loadAtMost()) {
            // Too many for a read here, inside the refresh: the long read, with its gauge and
            // cancel, comes once the refresh is over, and then they open.
            QMetaObject::invokeMethod(
                this, [this, reopen, masters = expandedMasters_] {
                    if (detail_ && detail_->loadAll())
                        reopen(masters);
                },
                Qt::QueuedConnection);
        } else {
            // Read before the rows open, so that opening them does not start one read per row.
            detail_->load(open);
            reopen(expandedMasters_);
        }
    }
    if (currentBeforeReset_ >= 0) {
        const int column = isFocusableViewColumn(GridViewModel::kLead) ? GridViewModel::kLead : firstFocusViewColumn();
        const QModelIndex i = viewModel_->indexOfRecord(currentBeforeReset_, column);
        bool open = i.isValid();
        // Checks every parent up to the root. scrollTo opens closed parents, so without this check
        // a refresh would open a group the user had closed; the focus is then not restored.
        for (QModelIndex p = i.parent(); open && p.isValid(); p = p.parent())
            open = view_->isExpanded(p);
        if (open) {
            view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view_->scrollTo(i); // the focused record stays in sight after a sort or a filter
        }
    }
    footer_->update();
    indicator_->update();
}

// ---- rows ----

std::vector<DisplayedRow> Grid::displayedRows() const
{
    // Walks the tree depth first, as it stands on screen: a closed group gives one row and hides
    // what is under it. The count reserved covers the records; group and detail rows can go beyond
    // it.
    std::vector<DisplayedRow> rows;
    rows.reserve(size_t(viewModel_->filteredCount()));
    const int columns = model_->columnCount();
    const auto walkDetail = [&](const QModelIndex &master) {
        const int n = viewModel_->rowCount(master);
        for (int r = 0; r < n; ++r) {
            const QModelIndex i = viewModel_->index(r, 0, master);
            const GridDetail::Block *block = viewModel_->detailBlock(i);
            const GridDetail::Row line = viewModel_->detailRow(i);
            DisplayedRow row;
            row.kind = viewModel_->kind(i);
            row.level = viewModel_->level(i);
            row.master = viewModel_->detailMaster(i);
            // For a detail line the record number belongs to the detail's own model and not to the
            // main one; row.master tells which main record it hangs under.
            if (line.kind == GridDetail::Line::Record) {
                row.record = line.index;
            } else if (line.kind == GridDetail::Line::Group) {
                row.groupText = detail_->groupText(*block, line.index);
                row.count = block->groupSize(line.index);
                for (int c = 0; c < detail_->model().columnCount(); ++c)
                    row.summaries << detail_->summaryText(*block, line.index, c);
            }
            rows.push_back(std::move(row));
        }
    };
    // A std::function, because the lambda calls itself for groups within groups.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int n = viewModel_->rowCount(parent);
        for (int r = 0; r < n; ++r) {
            const QModelIndex i = viewModel_->index(r, 0, parent);
            DisplayedRow row;
            row.kind = viewModel_->kind(i);
            row.level = viewModel_->level(i);
            if (row.kind == RowKind::Data) {
                row.record = viewModel_->sourceRow(i);
                row.hasDetail = detail_ && viewModel_->hasChildren(i);
                row.expanded = row.hasDetail && view_->isExpanded(i);
                // Copied out because the next line moves the row away.
                const bool open = row.expanded;
                rows.push_back(std::move(row));
                if (open)
                    walkDetail(i);
                continue;
            }
            // Group rows and group footers share these fields, one summary text per model column;
            // only the group row itself has a caption and can be open.
            row.groupColumn = viewModel_->groupColumn(i);
            row.groupValue = viewModel_->groupValue(i);
            row.count = viewModel_->groupRecordCount(i);
            for (int c = 0; c < columns; ++c)
                row.summaries << viewModel_->summaryText(i, c);
            if (row.kind == RowKind::Group) {
                row.groupText = viewModel_->groupText(i);
                row.expanded = view_->isExpanded(i);
            }
            // Decided before the row is moved into the list. Footers have nothing under them.
            const bool recurse = row.kind == RowKind::Group && row.expanded;
            rows.push_back(std::move(row));
            if (recurse)
                walk(i);
        }
    };
    walk({});
    return rows;
}

std::vector<int> Grid::tickedRecords(const QString &field, bool filteredOnly) const
{
    if (!filteredOnly)
        return model_->tickedRecords(field);
    // In display order and limited to the records the filter lets through, whereas the model's own
    // list above knows nothing of the filter.
    std::vector<int> out;
    for (int r : viewModel_->orderedRecords())
        if (model_->isTicked(r, field))
            out.push_back(r);
    return out;
}

void Grid::setTickedFiltered(const QString &field, bool ticked)
{
    const int c = columnIndex(field);
    if (c < 0)
        return;
    // A copy taken before the first write: a new tick could change which records pass the filter
    // or their order, and the loop must finish the list it started with.
    const std::vector<int> records = viewModel_->orderedRecords();
    viewModel_->beginUpdate();
    for (int r : records)
        model_->setValue(r, c, ticked);
    viewModel_->endUpdate();
}

bool Grid::headerTickState(const QString &field) const
{
    // Only cleared fields are stored, in lower case, so a field starts as ticked. The first click
    // on a headerTickToggle column therefore clears its records.
    return !headerTickCleared_.contains(field.toLower());
}

void Grid::setHeaderTickState(const QString &field, bool ticked)
{
    if (ticked)
        headerTickCleared_.remove(field.toLower());
    else
        headerTickCleared_.insert(field.toLower());
}

// Callers take a negative number as no record focused, as on a group row.
int Grid::currentRecord() const
{
    return viewModel_->sourceRow(view_->currentIndex());
}

void Grid::focusRecord(int record)
{
    const QModelIndex i = viewModel_->indexOfRecord(record, firstFocusViewColumn());
    // A record that the filter hides has no index; the focus then stays where it was.
    if (!i.isValid())
        return;
    // Opens all parents first, so the record can be seen; restoreState, by contrast, leaves closed
    // groups closed.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        view_->expand(p);
    view_->selectionModel()->clearSelection();
    view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(i);
}

void Grid::revealRecord(int record)
{
    const std::vector<int> shown = filteredRecords();
    // The column filters are given up only when they might be what hides the record; a record
    // already shown leaves them untouched.
    if (std::find(shown.begin(), shown.end(), record) == shown.end())
        clearFilter();
    focusRecord(record);
}

void Grid::commitOpenEditor()
{
    // The grid opens no persistent editors: a widget at the current cell is its open editor.
    const QModelIndex at = view_->currentIndex();
    if (QWidget *editor = at.isValid() ? view_->indexWidget(at) : nullptr) {
        QAbstractItemDelegate *delegate = view_->itemDelegateForIndex(at);
        // The commit has to come before the close, which discards the editor and the text in it.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool Grid::focusFirstShown()
{
    const std::vector<int> shown = filteredRecords();
    if (shown.empty())
        return false;
    focusRecord(shown.front());
    return true;
}

bool Grid::focusNextCell()
{
    const QModelIndex current = view_->currentIndex();
    // Group rows have no cells to step through. The step stays within the row: false after the
    // last focusable column tells the caller to go on to another row itself.
    if (!current.isValid() || viewModel_->kind(current) != RowKind::Data)
        return false;
    const int next = nextFocusViewColumn(current.column(), 1);
    if (next < 0)
        return false;
    // NoUpdate leaves the selection as it is, since the row does not change and is selected as a
    // whole.
    view_->selectionModel()->setCurrentIndex(current.siblingAtColumn(next), QItemSelectionModel::NoUpdate);
    return true;
}

QString Grid::currentField() const
{
    const QModelIndex current = view_->currentIndex();
    // The lead section belongs to no column, so it answers with an empty name.
    if (!current.isValid() || current.column() < GridViewModel::kLead)
        return {};
    return model_->column(GridViewModel::sourceColumn(current.column())).field;
}

QString Grid::footerText(const QString &field) const
{
    return viewModel_->footerText(columnIndex(field));
}

// ---- menus ----

void Grid::viewContextMenu(const QPoint &pos)
{
    // The row under the pointer becomes current before the menu opens, so its entries act on the
    // row that was clicked. A click on empty space keeps the current row.
    const QModelIndex i = view_->indexAt(pos);
    if (i.isValid())
        view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (contextMenu_)
        contextMenu_->popup(view_->viewport()->mapToGlobal(pos));
}

void Grid::showHeaderMenu(int column, const QPoint &globalPos)
{
    // The menu lives on the stack: exec returns only after it has closed. The entries capture the
    // field name by value.
    QMenu menu(this);
    if (column >= 0) {
        const QString field = model_->column(column).field;
        if (sortingEnabled_ && model_->column(column).sortable) {
            // The two sort entries replace the whole sort by this column; the third removes this
            // column and keeps the others.
            menu.addAction(QStringLiteral("오름차순 정렬"), this, [this, field] { setSort({{field, Qt::AscendingOrder}}); });
            menu.addAction(QStringLiteral("내림차순 정렬"), this, [this, field] { setSort({{field, Qt::DescendingOrder}}); });
            menu.addAction(QStringLiteral("정렬 해제"), this, [this, field] {
                auto keys = sort_;
                std::erase_if(keys, [&](const SortKey &k) { return k.field == field; });
                setSort(keys);
            });
            menu.addSeparator();
        }
        if (groupingEnabled_) {
            if (model_->column(column).groupable)
                menu.addAction(QStringLiteral("이 열로 그룹"), this, [this, field] { insertGrouping(field); });
            menu.addAction(groupBoxVisible_ ? QStringLiteral("그룹 상자 감추기") : QStringLiteral("그룹 상자 보이기"), this,
                           [this] { setGroupByBoxVisible(!groupBoxVisible_); });
            menu.addSeparator();
        }
        if (model_->column(column).customizable)
            menu.addAction(QStringLiteral("이 열 감추기"), this, [this, field] { setColumnVisible(field, false); });
        menu.addAction(QStringLiteral("열 너비 맞춤"), this, [this, column] {
            view_->resizeColumnToContents(GridViewModel::viewColumn(column));
        });
    }
    // The only entry for a click beside the columns, where the number is negative; it also brings
    // back columns that were hidden.
    menu.addAction(QStringLiteral("열 선택"), this, &Grid::openCustomization);
    menu.exec(globalPos);
}

void Grid::showFooterMenu(int column, const QPoint &globalPos)
{
    const GridColumn &c = model_->column(column);
    QMenu menu(this);
    auto add = [&](const QString &caption, SummaryKind kind) {
        QAction *a = menu.addAction(caption, this, [this, column, kind] {
            // The format goes with the kind, as one written for a sum would not suit a count.
            model_->updateColumn(column, [kind](GridColumn &col) {
                col.footer.kind = kind;
                col.footer.format.clear();
            });
        });
        a->setCheckable(true);
        a->setChecked(c.footer.kind == kind);
    };
    // Sum, smallest, largest and average need numbers; the other columns get the count and none.
    if (c.kind == ColumnKind::Number) {
        add(QStringLiteral("합계"), SummaryKind::Sum);
        add(QStringLiteral("최소값"), SummaryKind::Min);
        add(QStringLiteral("최대값"), SummaryKind::Max);
        add(QStringLiteral("평균"), SummaryKind::Average);
    }
    add(QStringLiteral("개수"), SummaryKind::Count);
    add(QStringLiteral("없음"), SummaryKind::None);
    menu.exec(globalPos);
}

// ---- find panel ----

void Grid::ensureFindPanel()
{
    if (findPanel_)
        return;
    // Made on first use: grids that never search carry no panel and no buttons.
    findPanel_ = new FindPanel(this);
    findPanel_->hide();
    // setFilteringEnabled may have been called before the panel existed, so its setting is applied
    // now.
    findPanel_->setEnabled(filteringEnabled_);
    // Row 0 was left free by the constructor, whose layout is a QGridLayout, so the cast holds.
    // The panel spans the indicator and the view.
    static_cast<QGridLayout *>(layout())->addWidget(findPanel_, 0, 0, 1, 2);
}

void Grid::setFindPanelMode(FindPanelMode mode)
{
    findMode_ = mode;
    // Manual mode starts closed, also when the panel was open before the call.
    findManualOpen_ = false;
    const bool shown = mode == FindPanelMode::Always;
    if (mode != FindPanelMode::Never)
        ensureFindPanel();
    if (findPanel_) {
        findPanel_->setClosable(mode == FindPanelMode::Manual);
        findPanel_->setVisible(shown);
    }
    // A panel out of sight must not go on filtering, or records would be missing with no visible
    // cause. hideFindPanel clears the text for the same reason.
    if (!shown)
        setFindText({});
}

bool Grid::isFindPanelShown() const
{
    // Answers from the mode and not from the widget, which counts as invisible until its window is
    // shown.
    return findMode_ == FindPanelMode::Always || (findMode_ == FindPanelMode::Manual && findManualOpen_);
}

void Grid::showFindPanel()
{
    if (findMode_ == FindPanelMode::Never)
        return;
    ensureFindPanel();
    // In the mode Always the panel is on screen already, so the call only moves the focus into it.
    if (findMode_ == FindPanelMode::Manual) {
        findManualOpen_ = true;
        findPanel_->show();
    }
    findPanel_->edit()->setFocus();
}

void Grid::hideFindPanel()
{
    if (findMode_ != FindPanelMode::Manual)
        return;
    findManualOpen_ = false;
    if (findPanel_)
        findPanel_->hide();
    setFindText({});
    view_->setFocus();
}

QLineEdit *Grid::findEdit() const
{
    return findPanel_ ? findPanel_->edit() : nullptr;
}

void Grid::setFindText(const QString &text)
{
    if (findPanel_ && findPanel_->edit()->text() != text)
        findPanel_->edit()->setText(text); // comes back here through textChanged
    // When setText above has come back here, the inner call has stored and applied the text; the
    // outer one stops, so filterChanged is emitted once.
    if (text == findText_)
        return;
    findText_ = text;
    applyFind();
    emit filterChanged();
}

void Grid::applyFind()
{
    // Columns out of sight and tick columns are left out, so that a hit can be seen on screen.
    // applyColumnStates calls this again when the set of shown columns changes.
    std::vector<int> columns;
    if (!findText_.isEmpty())
        for (int c = 0; c < model_->columnCount(); ++c)
            if (isColumnShown(model_->column(c).field) && model_->column(c).kind != ColumnKind::Tick)
                columns.push_back(c); // a column on a record's second line included
    viewModel_->setFindText(findText_, std::move(columns));
}

// ---- fixed bands ----

bool Grid::isFixedColumn(int column) const
{
    const auto &bands = model_->bands();
    const int band = model_->column(column).band;
    // A column without a band, numbered below 0, is never fixed.
    return band >= 0 && band < int(bands.size()) && bands[size_t(band)].fixedLeft;
}

QTreeView *Grid::fixedView() const
{
    return fixed_;
}

int Grid::fixedWidth() const
{
    if (!fixed_)
        return 0;
    // Includes the lead section while it is shown, since the fixed view draws the tree's
    // indentation too.
    int width = 0;
    for (int l = 0; l < fixedHeader_->count(); ++l)
        if (!fixedHeader_->isSectionHidden(l))
            width += fixedHeader_->sectionSize(l);
    return width;
}

void Grid::keepFixedBandsFirst()
{
    if (!fixed_)
        return;
    // A stable partition of the visual order: fixed columns (in band order, then their own
    // order) first, the lead column stays where it is.
    std::vector<int> fixedOrder;
    for (int b = 0; b < int(model_->bands().size()); ++b)
        for (int v = 0; v < header_->count(); ++v) {
            const int l = header_->logicalIndex(v);
            if (l >= GridViewModel::kLead && model_->column(GridViewModel::sourceColumn(l)).band == b
                && isFixedColumn(GridViewModel::sourceColumn(l)))
                fixedOrder.push_back(l);
        }
    // Flag and blocked signals together keep the sectionMoved handler from undoing moves that pass
    // through a mixed order.
    movingSections_ = true;
    const bool blocked = header_->blockSignals(true);
    for (size_t i = 0; i < fixedOrder.size(); ++i) {
        // Each fixed column is fetched to the next place from the left. From a F1 b F2, F1 moves
        // in front of a, then F2 behind F1: F1 F2 a b, with a and b in their old order.
        const int from = header_->visualIndex(fixedOrder[i]);
        const int to = int(i) + GridViewModel::kLead;
        if (from != to)
            header_->moveSection(from, to);
    }
    header_->blockSignals(blocked);
    movingSections_ = false;
}

void Grid::buildFixedView()
{
    fixed_ = new GridTreeView(this);
    fixed_->setObjectName(QStringLiteral("fixedView"));
    // As a child of the main view it can lie over that view's left edge, header included, at
    // position 0, 0.
    fixed_->setParent(view_);
    fixedHeader_ = new BandHeader(this);
    fixedHeader_->setObjectName(QStringLiteral("fixedHeader"));
    fixedHeader_->setSectionsMovable(false);
    fixed_->setHeader(fixedHeader_);
    fixed_->setModel(viewModel_);
    // Has to follow setModel, which installs a selection model of its own. Sharing one makes the
    // current row and selection the same in both views without copying.
    fixed_->setSelectionModel(view_->selectionModel());
    fixed_->setItemDelegate(view_->itemDelegate());
    fixed_->setIndentation(indentation());
    fixed_->setPalette(view_->palette());
    // The bars are hidden but still carry the scroll position; the connections below tie the
    // vertical one to that of the main view.
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setEditTriggers(view_->editTriggers());
    fixed_->setContextMenuPolicy(Qt::CustomContextMenu);
    fixedEdge_ = new Filler(QColor(192, 192, 192), view_);
    fixedEdge_->setObjectName(QStringLiteral("fixedEdge"));

    QScrollBar *mine = fixed_->verticalScrollBar();
    QScrollBar *main = view_->verticalScrollBar();
    connect(main, &QScrollBar::rangeChanged, mine, &QScrollBar::setRange);
    connect(main, &QScrollBar::valueChanged, mine, &QScrollBar::setValue);
    // Lets the mouse wheel over the fixed part scroll the main view too. The circle ends at the
    // first bar that already has the value.
    connect(mine, &QScrollBar::valueChanged, main, &QScrollBar::setValue);
    // Tied both ways, so a group opened on either side opens on the other; expanding a row that is
    // already open emits nothing and ends the exchange.
    connect(view_, &QTreeView::expanded, fixed_, &QTreeView::expand);
    connect(view_, &QTreeView::collapsed, fixed_, &QTreeView::collapse);
    connect(fixed_, &QTreeView::expanded, view_, &QTreeView::expand);
    connect(fixed_, &QTreeView::collapsed, view_, &QTreeView::collapse);
    connect(fixed_, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        const int r = viewModel_->sourceRow(i);
        if (r >= 0)
            emit recordClicked(r);
    });
    connect(fixed_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        const int r = viewModel_->sourceRow(i);
        if (r >= 0)
            emit recordDoubleClicked(r);
    });
    connect(fixed_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // viewContextMenu expects main viewport coordinates, hence the detour over the screen
        // position.
        viewContextMenu(view_->viewport()->mapFromGlobal(fixed_->viewport()->mapToGlobal(pos)));
    });
    // Passed on as signals of the main header, so that the handlers connected there serve both
    // headers.
    connect(fixedHeader_, &BandHeader::sortClicked, header_, &BandHeader::sortClicked);
    connect(fixedHeader_, &BandHeader::tickHeaderClicked, header_, &BandHeader::tickHeaderClicked);
    connect(fixedHeader_, &BandHeader::menuRequested, header_, &BandHeader::menuRequested);
    connect(fixedHeader_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Takes over only what the user drags: resizes made by syncFixedView carry the flag, and
        // hiding a section reports 0.
        if (!syncingFixed_ && size > 0 && header_->sectionSize(logical) != size)
            header_->resizeSection(logical, size);
    });
    fixed_->show();
    fixedEdge_->show();
    fixed_->setUniformRowHeights(view_->uniformRowHeights()); // several summary items per cell
}

void Grid::syncFixedView()
{
    // The steps below resize and move sections, whose signals lead back here; the flag lets one
    // run finish.
    if (!fixed_ || syncingFixed_)
        return;
    syncingFixed_ = true;
    const int n = header_->count();
    for (int l = 0; l < n; ++l) {
        const bool mainHidden = header_->isSectionHidden(l);
        // The lead section is shown as well, because groups are opened and closed in it. Free
        // columns are hidden here and appear in the main view only.
        const bool show = !mainHidden && (l < GridViewModel::kLead || isFixedColumn(GridViewModel::sourceColumn(l)));
        if (fixedHeader_->isSectionHidden(l) == show)
            fixedHeader_->setSectionHidden(l, !show);
        if (show && fixedHeader_->sectionSize(l) != header_->sectionSize(l))
            fixedHeader_->resizeSection(l, header_->sectionSize(l));
    }
    // Hidden sections are put in order too, so that both headers agree on all positions.
    for (int v = 0; v < n; ++v) {
        const int l = header_->logicalIndex(v);
        const int at = fixedHeader_->visualIndex(l);
        if (at != v)
            fixedHeader_->moveSection(at, v);
    }
    fixedHeader_->placeEditors();
    const int width = fixedWidth();
    const int height = header_->height() + view_->viewport()->height();
    // The lead section alone does not justify a fixed view. With a lead of 32 pixels and every
    // fixed column hidden, the width is 32 too, so view and edge disappear.
    const bool any = width > (header_->isSectionHidden(0) ? 0 : header_->sectionSize(0));
    fixed_->setVisible(any);
    fixedEdge_->setVisible(any);
    if (any) {
        // Covers the header and the rows but not the main view's horizontal scroll bar; the edge
        // is one pixel wide and stands right beside it.
        fixed_->setGeometry(0, 0, width, height);
        fixedEdge_->setGeometry(width, 0, 1, height);
        // Range first, since the value would otherwise be clamped to the old range and the rows
        // would stand at different heights.
        fixed_->verticalScrollBar()->setRange(view_->verticalScrollBar()->minimum(), view_->verticalScrollBar()->maximum());
        fixed_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
        fixed_->raise();
        fixedEdge_->raise();
    }
    syncingFixed_ = false;
}

} // namespace kovantu::grid
