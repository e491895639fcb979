/*
 * Draws and drives the parts around a grid: a banded header with filter editors, the tree view
 * with its cell delegate, a find panel, a group-by box, a footer and a row indicator. They keep
 * little state of their own; columns, sort keys, grouping and filters are asked from the shared
 * Grid, and user actions go back to it as calls or signals. Header section positions serve as the
 * common horizontal ruler, so view, summaries and footer line up. Fields travel between header and
 * group-by box as drag data. Sections below GridViewModel::kLead carry no source column and must
 * be skipped before sourceColumn is used.
 */
#include "platform/grid/gridwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace kovantu::grid {

namespace {

// Common height of one header tier: a font 16 pixels high gives 24. Band, caption and filter tiers
// all derive from it, so a font change moves them together.
int rowTierHeight(const QWidget *w)
{
    return w->fontMetrics().height() + 8;
}

// Paints one header-style cell, also used for detail captions, group chips and the indicator
// corner. Lines go on the right and bottom edges alone, so adjacent cells share one line instead
// of doubling it. The painter's pen is left changed; callers that draw on must set their own.
void drawHeaderCell(QPainter *p, const QRect &r, const QString &text, Qt::Alignment align, bool hot)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, hot ? QColor(0xFF, 0xF4, 0xD6) : QColor(0xFA, 0xFB, 0xFC));
    g.setColorAt(1, hot ? QColor(0xF7, 0xE3, 0xA8) : QColor(0xE9, 0xEC, 0xF1));
    p->fillRect(r, g);
    p->setPen(QColor(0xC3, 0xC9, 0xD3));
    p->drawLine(r.right(), r.top(), r.right(), r.bottom());
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    if (text.isEmpty())
        return;
    p->setPen(GridPalette::headerText());
    // Four pixels stay free on both sides, and the text is elided to that narrower width, so a
    // caption does not touch the cell's lines.
    const QRect tr = r.adjusted(4, 0, -4, 0);
    p->drawText(tr, int(align), p->fontMetrics().elidedText(text, Qt::ElideRight, tr.width()));
}

// Draws a small triangle at the right end of a cell, pointing up for ascending. A priority above
// zero adds its number counted from one, so priority 1 shows a 2; zero shows the bare arrow. Pen,
// font and antialiasing are restored for the caller.
void drawSortArrow(QPainter *p, const QRect &r, Qt::SortOrder order, int priority)
{
    const int cx = r.right() - 9;
    const int cy = r.center().y();
    QPainterPath path;
    if (order == Qt::AscendingOrder) {
        path.moveTo(cx - 4, cy + 2);
        path.lineTo(cx + 4, cy + 2);
        path.lineTo(cx, cy - 3);
    } else {
        path.moveTo(cx - 4, cy - 2);
        path.lineTo(cx + 4, cy - 2);
        path.lineTo(cx, cy + 3);
    }
    path.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, QColor(0x55, 0x62, 0x75));
    if (priority > 0) {
        QFont f = p->font();
        f.setPixelSize(8);
        p->setFont(f);
        p->setPen(QColor(0x55, 0x62, 0x75));
        // The number's box ends six pixels left of the arrow's centre, which leaves it clear of
        // the arrow's own four-pixel half width.
        p->drawText(QRect(cx - 14, r.top(), 8, r.height()), Qt::AlignCenter, QString::number(priority + 1));
    }
    p->restore();
}

// Packs a dragged column as the grid's address in decimal, a newline and the field name. The
// address only identifies the source grid by comparison. The caller hands the new object to a
// QDrag, which takes ownership.
QMimeData *fieldMime(const Grid *grid, const QString &field)
{
    auto *mime = new QMimeData;
    mime->setData(kFieldMime, (QString::number(quintptr(grid)) + QLatin1Char('\n') + field).toUtf8());
    return mime;
}

// Reads back what fieldMime wrote and returns an empty string for a missing format, a malformed
// payload or a drag from another grid. The drop handlers treat empty as a refusal, so columns
// cannot cross between grids.
QString droppedField(const Grid *grid, const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(kFieldMime))
        return {};
    // Exactly two parts are expected: "123\nname" gives 123 and name. A field name that itself
    // held a newline would split into more parts and be refused.
    const QStringList parts = QString::fromUtf8(mime->data(kFieldMime)).split(QLatin1Char('\n'));
    if (parts.size() != 2 || parts[0] != QString::number(quintptr(grid)))
        return {};
    return parts[1];
}

} // namespace

// ---- BandHeader ----

BandHeader::BandHeader(Grid *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setFirstSectionMovable(false);
    setStretchLastSection(false);
    setMinimumSectionSize(8);
    setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QHeaderView::sectionResized, this, &BandHeader::placeEditors);
    connect(this, &QHeaderView::geometriesChanged, this, &BandHeader::placeEditors);
    // The band check comes first because it may move the section back; the editors are then placed
    // on the final order. The whole viewport is repainted since a band caption can span more
    // sections than the move itself touched.
    connect(this, &QHeaderView::sectionMoved, this, [this](int logical, int oldVisual, int newVisual) {
        keepBandsTogether(logical, oldVisual, newVisual);
        placeEditors();
        viewport()->update();
    });
}

// One tier as soon as a single band is visible, else zero. Zero also tells paintEvent to skip the
// band captions and shifts the caption tier to the top, where the mouse handlers expect it.
int BandHeader::bandHeight() const
{
    for (const auto &b : grid_->model().bands())
        if (b.visible)
            return rowTierHeight(this);
    return 0;
}

int BandHeader::captionHeight() const
{
    return rowTierHeight(this) * grid_->recordLines(); // two-line records: a caption per line
}

int BandHeader::filterHeight() const
{
    return filterRow_ ? rowTierHeight(this) + 2 : 0;
}

// Keeps the base width and replaces the height by the sum of the tiers. With a font 16 high, a
// visible band, one-line records and the filter row shown, that is 24 + 24 + 26 = 74.
QSize BandHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(bandHeight() + captionHeight() + filterHeight());
    return s;
}

// Creates the editors the first time the row is shown and keeps them, with their text, when it is
// hidden again. The flag must be set before placeEditors, which reads it to decide between hiding
// and placing.
void BandHeader::setFilterRowVisible(bool visible)
{
    filterRow_ = visible;
    if (visible && editors_.empty())
        rebuildEditors();
    updateGeometry();
    placeEditors();
}

// Takes a source column, not a section number. Null means an index out of range or a column that
// has no editor, so callers have to check.
QWidget *BandHeader::filterEditor(int column) const
{
    return column >= 0 && column < int(editors_.size()) ? editors_[size_t(column)].data() : nullptr;
}

// Throws the old editors away and builds a new set, one slot for each source column. Columns that
// cannot be shown keep a null slot, which preserves the rule that the vector index equals the
// source column. Texts typed into the old editors are not carried over.
void BandHeader::rebuildEditors()
{
    for (auto &e : editors_)
        delete e.data();
    editors_.assign(size_t(grid_->model().columnCount()), nullptr);
    for (int c = 0; c < grid_->model().columnCount(); ++c) {
        const GridColumn &col = grid_->model().column(c);
        if (!grid_->isShowable(c))
            continue;
        // Copied because the handlers below outlive this loop: they name the column by its field
        // and do not rely on the column reference or its number.
        const QString field = col.field;
        if (col.kind == ColumnKind::Tick) {
            auto *box = new QCheckBox(viewport());
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked); // partly: no condition
            box->setObjectName(QStringLiteral("filter_") + field);
            // Connected after the initial state is set, so building the box does not itself send a
            // filter. The three states map to "1" for checked, "0" for unchecked and an empty text
            // for partly checked, which lifts the condition.
            connect(box, &QCheckBox::stateChanged, this, [this, field](int state) {
                grid_->setFilterText(field, state == Qt::Checked     ? QStringLiteral("1")
                                            : state == Qt::Unchecked ? QStringLiteral("0")
                                                                     : QString());
            });
            editors_[size_t(c)] = box;
        } else {
            auto *edit = new QLineEdit(viewport());
            edit->setFrame(false);
            edit->setObjectName(QStringLiteral("filter_") + field);
            edit->setAlignment(col.effectiveAlignment() & Qt::AlignHorizontal_Mask);
            // A box that takes no filter blends into the filter tier.
            static const QString off = QStringLiteral(" QLineEdit:disabled { background: transparent; border: none; }");
            edit->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #c3c9d3; padding: 0 2px; }") + off);
            // Each change sends the text on as the column's filter and recolours the box, yellow
            // while it holds text. The disabled rule is appended again because setStyleSheet
            // replaces the whole sheet.
            connect(edit, &QLineEdit::textChanged, this, [this, field, edit](const QString &text) {
                edit->setStyleSheet((text.isEmpty()
                                         ? QStringLiteral("QLineEdit { background: white; border: 1px solid #c3c9d3; padding: 0 2px; }")
                                         : QStringLiteral("QLineEdit { background: #fffbe0; border: 1px solid #d9b84a; padding: 0 2px; }"))
                                    + off);
                grid_->setFilterText(field, text);
            });
            editors_[size_t(c)] = edit;
        }
        // Switching filtering off disables the editor rather than removing it, so the slot and its
        // place in the filter tier remain.
        editors_[size_t(c)]->setEnabled(grid_->isFilteringEnabled() && col.filterable);
    }
    placeEditors();
}

// The reverse of the editors' handlers: puts a filter text into the widget. For a tick column "1"
// checks the box, "0" unchecks it, and other texts, the empty one included, give the partly
// checked state. Does nothing for a column without an editor.
void BandHeader::setEditorText(int column, const QString &text)
{
    QWidget *w = filterEditor(column);
    if (!w)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        if (edit->text() != text)
            edit->setText(text); // its textChanged re-applies the same text: a no-op
    } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
        const Qt::CheckState s = text == QLatin1String("1")   ? Qt::Checked
                                 : text == QLatin1String("0") ? Qt::Unchecked
                                                              : Qt::PartiallyChecked;
        // Setting the state fires the box's handler, which sends the filter back to the grid;
        // comparing first keeps an unchanged box from starting that round trip.
        if (box->checkState() != s)
            box->setCheckState(s);
    }
}

// Lays the editors over the filter tier, below the bands and captions. Positions are in viewport
// coordinates, matching the editors' parent. Hidden sections and a hidden filter row hide the
// widget while keeping it, so its text survives.
void BandHeader::placeEditors()
{
    const int top = bandHeight() + captionHeight();
    const int h = filterHeight();
    for (size_t c = 0; c < editors_.size(); ++c) {
        QWidget *w = editors_[c].data();
        if (!w)
            continue;
        const int logical = GridViewModel::viewColumn(int(c));
        if (!filterRow_ || isSectionHidden(logical)) {
            w->hide();
            continue;
        }
        const int x = sectionViewportPosition(logical);
        const int width = sectionSize(logical);
        if (qobject_cast<QCheckBox *>(w)) {
            // A check box keeps its natural size and is centred in the cell: 16 wide in a section
            // of 100 it starts 42 pixels in.
            const QSize s = w->sizeHint();
            w->setGeometry(x + (width - s.width()) / 2, top + (h - s.height()) / 2, s.width(), s.height());
        } else {
            // The inset leaves the cell's right and bottom lines visible. In a section 100 wide
            // and a tier 26 high, the box is 97 by 23 and begins one pixel in and down.
            w->setGeometry(x + 1, top + 1, width - 3, h - 3);
        }
        w->show();
    }
}

// Walks the sections in visual order and joins neighbours of the same band into runs, each with
// its first and last visual position. Hidden sections are skipped, so they do not break a run.
// Columns with bands 0, 0, 1, 0 give three runs, and band 0 appearing twice is how
// keepBandsTogether recognises a split. Without bands the result is empty.
std::vector<BandHeader::BandRun> BandHeader::bandRuns() const
{
    std::vector<BandRun> runs;
    const auto &bands = grid_->model().bands();
    if (bands.empty())
        return runs;
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (logical < GridViewModel::kLead || isSectionHidden(logical))
            continue;
        const int band = grid_->model().column(GridViewModel::sourceColumn(logical)).band;
        if (!runs.empty() && runs.back().band == band)
            runs.back().lastVisual = v;
        else
            runs.push_back({band, v, v});
    }
    return runs;
}

// Runs after the header has already carried out a move, and judges the whole resulting order
// rather than the moved column alone. Two runs with the same band number mean that band is split.
// Negative band numbers are compared like the others.
void BandHeader::keepBandsTogether(int, int oldVisual, int newVisual)
{
    if (fixingBands_ || grid_->model().bands().empty())
        return;
    // A band keeps its columns side by side: a move that splits a band is undone.
    const auto runs = bandRuns();
    for (size_t i = 0; i < runs.size(); ++i)
        for (size_t j = i + 1; j < runs.size(); ++j)
            if (runs[i].band == runs[j].band) {
                // moveSection emits sectionMoved again, which leads back here; the flag makes that
                // inner call return at once. The section now stands at newVisual, hence the
                // swapped arguments that send it back.
                fixingBands_ = true;
                moveSection(newVisual, oldVisual);
                fixingBands_ = false;
                return;
            }
}

void BandHeader::paintCell(QPainter *painter, const QRect &rect, const QString &text, bool pressedLook) const
{
    drawHeaderCell(painter, rect, text, Qt::AlignCenter, pressedLook);
}

// Draws one section's caption cells and its strip of the filter tier. The band tier above is left
// alone for ordinary columns, because a band caption covers several sections and is painted by
// paintEvent later. Lead sections have no band or caption and get one blank cell over both tiers.
void BandHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const int bandH = bandHeight();
    const QRect caption(rect.x(), rect.y() + bandH, rect.width(), captionHeight());
    if (logicalIndex < GridViewModel::kLead) {
        drawHeaderCell(painter, QRect(rect.x(), rect.y(), rect.width(), bandH + captionHeight()), {}, Qt::AlignCenter, false);
    } else {
        const int column = GridViewModel::sourceColumn(logicalIndex);
        const auto keys = grid_->sort();
        // Two-line records: each column of the place in its line; a one-line column leaves the
        // second line an empty cell.
        const auto lines = grid_->cellLines(column);
        if (lines.size() == 1 && lines.front().lines < grid_->recordLines())
            drawHeaderCell(painter, caption, {}, Qt::AlignCenter, false);
        for (const Grid::CellLine &line : lines) {
            const GridColumn &c = grid_->model().column(line.column);
            const QRect r = grid_->lineRect(caption, line);
            drawHeaderCell(painter, r, c.caption, Qt::AlignCenter, false);
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i].field.compare(c.field, Qt::CaseInsensitive) == 0 && grid_->isSortingEnabled())
                    drawSortArrow(painter, r, keys[i].order, keys.size() > 1 ? int(i) : 0);
        }
    }
    if (filterRow_) {
        const QRect f(rect.x(), rect.y() + bandH + captionHeight(), rect.width(), filterHeight());
        painter->fillRect(f, QColor(0xF6, 0xF7, 0xF9));
        painter->setPen(QColor(0xC3, 0xC9, 0xD3));
        painter->drawLine(f.right(), f.top(), f.right(), f.bottom());
        painter->drawLine(f.left(), f.bottom(), f.right(), f.bottom());
    }
}

// Lets the header paint its sections first, then lays the band captions over the top tier. The
// painter is opened only after the base call, as a widget can have just one active painter.
void BandHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    const int bandH = bandHeight();
    if (bandH == 0)
        return;
    QPainter p(viewport());
    const auto &bands = grid_->model().bands();
    for (const BandRun &run : bandRuns()) {
        const int l1 = logicalIndex(run.firstVisual);
        const int l2 = logicalIndex(run.lastVisual);
        const int x1 = sectionViewportPosition(l1);
        // A run reaches from the left edge of its first section to the right edge of its last, so
        // the caption is centred over the whole band. A band number outside the list gets an empty
        // caption.
        const int x2 = sectionViewportPosition(l2) + sectionSize(l2);
        const QString caption = run.band >= 0 && run.band < int(bands.size()) ? bands[size_t(run.band)].caption : QString();
        drawHeaderCell(&p, QRect(x1, 0, x2 - x1, bandH), caption, Qt::AlignCenter, false);
    }
}

// Starts a gesture and resets the flags left by the previous one. The later handlers decide from
// these flags whether it becomes a click, a section move, a resize or a drag to the group-by box.
void BandHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    pressInCaption_ = false;
    suppressClick_ = false;
    dragging_ = false;
    const int top = bandHeight();
    if (pos.y() < top || pos.y() >= top + captionHeight()) {
        event->accept(); // bands and the filter tier neither sort nor move
        return;
    }
    pressPos_ = pos;
    pressLogical_ = logicalIndexAt(pos);
    // Near a section edge the press resizes: never a click.
    for (int d : {-4, 4}) {
        const int l = logicalIndexAt(pos + QPoint(d, 0));
        if (l != pressLogical_)
            suppressClick_ = true;
    }
    pressInCaption_ = event->button() == Qt::LeftButton;
    QHeaderView::mousePressEvent(event);
}

// Turns a press in the caption tier into a field drag once the pointer is more than four pixels
// above the header. That needs grouping to be enabled, the group-by box visible and the column
// groupable; otherwise the header goes on with its own section move.
void BandHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (pressInCaption_ && !dragging_ && !suppressClick_ && (event->buttons() & Qt::LeftButton)
        && pressLogical_ >= GridViewModel::kLead && grid_->groupingEnabled_ && grid_->isGroupByBoxVisible()
        && grid_->model().column(GridViewModel::sourceColumn(pressLogical_)).groupable && pos.y() < -4) {
        // The header left upwards towards the group-by box: end the header's own move on the
        // spot it started from, then drag the column's field.
        dragging_ = true;
        suppressClick_ = true;
        // The base header already tracks the press as a section move. Moving back to the press
        // point and releasing there ends that move without a change of order. It has to be done by
        // hand, since the real release goes to the drag and does not reach the header.
        QMouseEvent back(QEvent::MouseMove, pressPos_, mapToGlobal(pressPos_), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QHeaderView::mouseMoveEvent(&back);
        QMouseEvent release(QEvent::MouseButtonRelease, pressPos_, mapToGlobal(pressPos_), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&release);
        const int column = GridViewModel::sourceColumn(pressLogical_);
        auto *drag = new QDrag(this);
        drag->setMimeData(fieldMime(grid_, grid_->model().column(column).field));
        const QRect r(sectionViewportPosition(pressLogical_), bandHeight(), sectionSize(pressLogical_), captionHeight());
        drag->setPixmap(viewport()->grab(r));
        // The hot spot is the press point within the caption picture, so the picture hangs from
        // the pointer where the column was grabbed.
        drag->setHotSpot(pressPos_ - r.topLeft());
        drag->exec(Qt::MoveAction);
        pressInCaption_ = false;
        dragging_ = false;
        return;
    }
    // Only horizontal travel counts here. With a start distance of 10, moving 10 pixels still
    // allows a click and 11 rules it out, as the section is then being moved.
    if (qAbs(pos.x() - pressPos_.x()) > QApplication::startDragDistance())
        suppressClick_ = suppressClick_ || pressInCaption_;
    QHeaderView::mouseMoveEvent(event);
}

// Decides whether the gesture was a click: a left press in the caption tier, away from the edges,
// without a longer horizontal move, and released over the same section. The base class finishes
// its own release before the signals go out, so slots that sort or change columns meet a header at
// rest.
void BandHeader::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pressInCaption_ && !suppressClick_ && event->button() == Qt::LeftButton
                       && logicalIndexAt(event->position().toPoint()) == pressLogical_;
    pressInCaption_ = false;
    QHeaderView::mouseReleaseEvent(event);
    if (!click || pressLogical_ < GridViewModel::kLead)
        return;
    int column = GridViewModel::sourceColumn(pressLogical_);
    // Two-line records: a click on the second line is one on the column standing there.
    const int lower = grid_->lowerColumn(column);
    if (lower >= 0 && pressPos_.y() >= bandHeight() + captionHeight() / 2)
        column = lower;
    // Columns with a header tick report the click for ticking and do not sort. Other columns pass
    // the modifiers on, leaving their meaning to the receiver.
    if (grid_->model().column(column).headerTick)
        emit tickHeaderClicked(column);
    else
        emit sortClicked(column, event->modifiers());
}

// Swallows double clicks on bands and the filter tier, as mousePressEvent does with presses there,
// so the base class handles them in the caption tier alone.
void BandHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int y = event->position().toPoint().y();
    if (y < bandHeight() || y >= bandHeight() + captionHeight()) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

// Reports the source column under the pointer, or -1 over a lead section or beyond the last one;
// receivers must accept -1.
void BandHeader::contextMenuEvent(QContextMenuEvent *event)
{
    const int logical = logicalIndexAt(event->pos());
    emit menuRequested(logical >= GridViewModel::kLead ? GridViewModel::sourceColumn(logical) : -1, event->globalPos());
}

// ---- GridTreeView ----

GridTreeView::GridTreeView(Grid *grid) : QTreeView(grid), grid_(grid)
{
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setAnimated(false);
    setFrameShape(QFrame::NoFrame);
    // The bar is hidden but still holds the scroll position: scrollTo reads its value and sets it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
}

// The signal follows the base call so that listeners read the new geometry. scrollContentsBy does
// the same for scrolling, which lets widgets beside the view follow it.
void GridTreeView::updateGeometries()
{
    QTreeView::updateGeometries();
    emit geometryUpdated();
}

// Bringing a cell into view can scroll sideways as well. For a fixed column in the fixed view the
// horizontal position is put back afterwards, so moving the cursor there does not shift the
// scrolling columns; vertical scrolling still takes effect.
void GridTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const int keep = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    if (grid_->fixedView() && index.isValid() && index.column() >= GridViewModel::kLead
        && grid_->isFixedColumn(GridViewModel::sourceColumn(index.column())))
        horizontalScrollBar()->setValue(keep);
}

void GridTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    emit geometryUpdated();
}

// Handles the expand boxes first, then lets the tree view process the press, and finally corrects
// the cursor if it landed in a column it may not enter. A press on a box returns before the base
// call, so it neither selects by the usual path nor opens an editor.
void GridTreeView::mousePressEvent(QMouseEvent *event)
{
    // The expand box of a group row is ours (the view draws no decoration of its own).
    const QPoint pos = event->position().toPoint();
    const QModelIndex i = indexAt(pos);
    if (i.isValid() && event->button() == Qt::LeftButton
        && RowKind(i.data(GridViewModel::RowKindRole).toInt()) == RowKind::Group) {
        const int level = i.data(GridViewModel::LevelRole).toInt();
        const int x = indentLeft() + level * indentation();
        // The whole indent step reacts, not just the drawn box: with an indent of 20, level 1
        // answers from 20 to 39 pixels right of the indent's left edge.
        if (pos.x() >= x && pos.x() < x + indentation()) {
            setCurrentIndex(i.siblingAtColumn(0));
            setExpanded(i.siblingAtColumn(0), !isExpanded(i.siblingAtColumn(0)));
            return;
        }
    }
    if (i.isValid() && event->button() == Qt::LeftButton
        && RowKind(i.data(GridViewModel::RowKindRole).toInt()) == RowKind::Data
        && model()->hasChildren(i.siblingAtColumn(0))) {
        const QRect r = visualRect(i);
        // The nine-pixel box is widened by three on each side, so an area of 15 by 15 takes the
        // click. It comes from the same function that drawRow uses, which keeps picture and target
        // together.
        if (detailBox(i, r.y(), r.height()).adjusted(-3, -3, 3, 3).contains(pos)) {
            setExpanded(i.siblingAtColumn(0), !isExpanded(i.siblingAtColumn(0)));
            return;
        }
    }
    // Remembered before the base call moves the cursor, because the column the cursor came from is
    // the preferred one when it has to be sent elsewhere in the clicked row.
    const QModelIndex before = currentIndex();
    QTreeView::mousePressEvent(event);
    // A click on a column the cursor may not enter focuses the row, not the cell.
    const QModelIndex now = currentIndex();
    if (now.isValid() && !isFocusableCell(now)) {
        const QModelIndex to = focusableSibling(now, before.isValid() ? before.column() : -1);
        // NoUpdate moves the cursor alone; the row selection made by the press stays as it is.
        if (to != now)
            selectionModel()->setCurrentIndex(to, QItemSelectionModel::NoUpdate);
    }
}

// Restricts data rows only. Group, footer and detail rows, and an invalid index, count as
// focusable so that the callers leave the cursor where the tree view put it.
bool GridTreeView::isFocusableCell(const QModelIndex &index) const
{
    if (!index.isValid() || RowKind(index.data(GridViewModel::RowKindRole).toInt()) != RowKind::Data)
        return true;
    return grid_->isFocusableViewColumn(index.column());
}

// Picks a cell in the same row that the cursor may enter: the preferred column if it is visible
// and focusable, else the grid's first focus column. If that has no cell either, the index comes
// back unchanged. Passing -1 means no preference.
QModelIndex GridTreeView::focusableSibling(const QModelIndex &index, int preferred) const
{
    if (preferred >= GridViewModel::kLead && !header()->isSectionHidden(preferred)
        && grid_->isFocusableViewColumn(preferred))
        return index.siblingAtColumn(preferred);
    const QModelIndex first = index.siblingAtColumn(grid_->firstFocusViewColumn());
    return first.isValid() ? first : index;
}

// Lets the tree view work out the target and adjusts it when the column is not focusable. A left
// or right move within one row goes on in the same direction; a move to another row keeps the
// current column where possible.
QModelIndex GridTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const QModelIndex next = QTreeView::moveCursor(cursorAction, modifiers);
    if (!next.isValid() || isFocusableCell(next))
        return next;
    const bool sideways = (cursorAction == MoveLeft || cursorAction == MoveRight) && current.isValid()
                          && next.row() == current.row() && next.parent() == current.parent();
    if (sideways) {
        // Passes over the columns it may not enter; with none further the cursor stays.
        const int further = grid_->nextFocusViewColumn(next.column(), cursorAction == MoveRight ? 1 : -1);
        return further < 0 ? current : next.siblingAtColumn(further);
    }
    return focusableSibling(next, current.isValid() ? current.column() : -1);
}

// Left edge of the indent area, read from section 0. It follows horizontal scrolling, so the
// boxes, group texts and click areas computed from it scroll with the rows.
int GridTreeView::indentLeft() const
{
    return header()->sectionViewportPosition(0);
}

// Fills the branch area with the indent colour and omits the base call, so the style draws no
// arrows or lines there.
void GridTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &) const
{
    painter->fillRect(rect, GridPalette::indent());
}

// Draws a vertical line on the last pixel of each visible column and one along the bottom from
// fromX to the rightmost of them. Section positions are read anew for each row, so lines follow
// moved, resized and scrolled columns.
void GridTreeView::drawGridLines(QPainter *painter, const QRect &row, int fromX) const
{
    painter->save();
    painter->setPen(GridPalette::lines());
    int right = fromX;
    for (int v = 0; v < header()->count(); ++v) {
        const int l = header()->logicalIndex(v);
        if (l < GridViewModel::kLead || header()->isSectionHidden(l))
            continue;
        const int x = header()->sectionViewportPosition(l) + header()->sectionSize(l) - 1;
        painter->drawLine(x, row.top(), x, row.bottom());
        right = std::max(right, x);
    }
    painter->drawLine(fromX, row.bottom(), right, row.bottom());
    painter->restore();
}

// Sends each row kind to its painter. Group, footer and detail rows are drawn entirely by hand and
// return early; the remaining rows go through the tree view, which calls the delegate, and receive
// lines and expand box on top afterwards.
void GridTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto k = RowKind(index.data(GridViewModel::RowKindRole).toInt());
    if (k == RowKind::Group) {
        drawGroupRow(painter, option, index);
        return;
    }
    if (k == RowKind::GroupFooter) {
        drawFooterRow(painter, option, index);
        return;
    }
    if (k == RowKind::DetailCaption || k == RowKind::DetailGroup || k == RowKind::DetailRecord) {
        drawDetailRow(painter, option, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
    const int indentRight = header()->isSectionHidden(0) ? 0 : indentLeft() + header()->sectionSize(0);
    drawGridLines(painter, QRect(0, option.rect.y(), viewport()->width(), option.rect.height()), indentRight);
    // ---- two-line records: the line between a record's two lines, in the places not spanning both ----
    if (grid_->recordLines() > 1) {
        painter->save();
        painter->setPen(GridPalette::lines());
        for (int v = 0; v < header()->count(); ++v) {
            const int l = header()->logicalIndex(v);
            if (l < GridViewModel::kLead || header()->isSectionHidden(l))
                continue;
            const auto lines = grid_->cellLines(GridViewModel::sourceColumn(l));
            if (lines.size() == 1 && lines.front().lines >= grid_->recordLines())
                continue;
            const int x = header()->sectionViewportPosition(l);
            // Only the lower edge of the upper line is wanted from this rectangle; the horizontal
            // extent comes from the header. The line stops one pixel short of the column's own
            // vertical line.
            const int y = grid_->lineRect(option.rect, {lines.front().column, 0, 1}).bottom();
            painter->drawLine(x, y, x + header()->sectionSize(l) - 2, y);
        }
        painter->restore();
    }
    // ---- end of two-line records ----
    if (k == RowKind::Data && model()->hasChildren(index.siblingAtColumn(0))) {
        const QRect box = detailBox(index, option.rect.y(), option.rect.height());
        painter->save();
        painter->setPen(QColor(0x7A, 0x86, 0x99));
        painter->setBrush(Qt::white);
        painter->drawRect(box);
        painter->setPen(QColor(0x33, 0x3D, 0x4A));
        painter->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        // The horizontal stroke is already there, so adding the vertical one makes a plus for a
        // collapsed row; an expanded row keeps the minus.
        if (!isExpanded(index.siblingAtColumn(0)))
            painter->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        painter->restore();
    }
}

// Centres a 9 by 9 box in the indent step of the row's level. With a step of 20 and a row 24 high,
// level 0 gives an offset of 5 across and 7 down. Painting passes the option's rectangle and the
// mouse handler the visual one, so both need the same y and height.
QRect GridTreeView::detailBox(const QModelIndex &dataRow, int y, int height) const
{
    const int level = dataRow.data(GridViewModel::LevelRole).toInt();
    const int step = indentation();
    return QRect(indentLeft() + level * step + (step - 9) / 2, y + (height - 9) / 2, 9, 9);
}

// Paints a line of the nested detail table. Its columns are independent of the header: they stand
// side by side from the row's indent, with the widths of the detail model. Nothing is painted when
// the model has no detail or the row belongs to no block.
void GridTreeView::drawDetailRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *vm = static_cast<const GridViewModel *>(model());
    const GridDetail *detail = vm->detail();
    const GridDetail::Block *block = vm->detailBlock(index);
    if (!detail || !block)
        return;
    const GridDetail::Row line = vm->detailRow(index);
    const GridModel &m = detail->model();
    const int y = option.rect.y();
    const int h = option.rect.height();
    const int ind = indentLeft();
    const int from = ind + vm->level(index) * indentation();
    std::vector<std::pair<int, QRect>> cells; // detail column, its cell
    int right = from;
    // The cells are laid out once for all three line kinds, which keeps captions, group sums and
    // records aligned. Afterwards right holds the table's right edge.
    for (int c : detail->shownColumns()) {
        cells.emplace_back(c, QRect(right, y, m.column(c).width, h));
        right += m.column(c).width;
    }
    painter->save();
    painter->fillRect(QRect(ind, y, from - ind, h), GridPalette::indent());
    const QColor ink(0x1F, 0x2D, 0x3D);
    switch (line.kind) {
    case GridDetail::Line::Caption:
        for (const auto &[c, r] : cells)
            drawHeaderCell(painter, r, m.column(c).caption, Qt::AlignCenter, false);
        break;
    case GridDetail::Line::Group: {
        painter->fillRect(QRect(from, y, right - from, h), GridPalette::groupRow());
        QFont bold = painter->font();
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(ink);
        const QString text = detail->groupText(*block, line.index);
        const QRect tr(from + 4, y, right - from - 8, h);
        painter->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, painter->fontMetrics().elidedText(text, Qt::ElideRight, tr.width()));
        // Measured while the bold font is still set, since the group text is drawn in it. Starting
        // at 20 with a text 100 wide gives 136; a sum 40 wide whose cell ends at 170 would begin
        // at 130 and is left out.
        const int textRight = from + 4 + painter->fontMetrics().horizontalAdvance(text) + 12;
        painter->setFont(option.font);
        const QFontMetrics fm = painter->fontMetrics();
        for (const auto &[c, r] : cells) {
            bool negative = false;
            const QString sum = detail->summaryText(*block, line.index, c, &negative);
            const QRect cell = r.adjusted(4, 0, -4, 0);
            if (sum.isEmpty() || cell.right() - fm.horizontalAdvance(sum) < textRight)
                continue; // would run into the group's own text
            // Red needs a negative value and both column flags, the general one for summaries and
            // the one for groups.
            painter->setPen(negative && m.column(c).negativeSummaryRed && m.column(c).negativeGroupRed ? QColor(Qt::red) : ink);
            painter->drawText(cell, int(Qt::AlignRight | Qt::AlignVCenter), sum);
        }
        painter->setPen(GridPalette::lines());
        painter->drawLine(from, y + h - 1, right, y + h - 1);
        break;
    }
    case GridDetail::Line::Record:
        for (const auto &[c, r] : cells) {
            // For a record line the index is a row of the detail model, whereas for a group line
            // it numbers the group within the block.
            const CellStyle style = m.styleOf(line.index, c);
            if (style.background.isValid())
                painter->fillRect(r, style.background);
            painter->setPen(style.foreground.isValid() ? style.foreground : QColor(Qt::black));
            const QRect cell = r.adjusted(4, 0, -4, 0);
            const QString text = m.displayText(line.index, c);
            painter->drawText(cell, int(m.column(c).effectiveAlignment()),
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
            painter->setPen(GridPalette::lines());
            painter->drawLine(r.right(), y, r.right(), y + h - 1);
        }
        painter->setPen(GridPalette::lines());
        painter->drawLine(from, y + h - 1, right, y + h - 1);
        break;
    }
    painter->restore();
}

// Shared by group and footer rows. Goes through the visible columns, and fromX is the left limit a
// single-line summary must not cross: the end of the group text in a group row, the end of the
// indent in a footer. The pen is the colour for values that are not shown red.
void GridTreeView::drawSummaries(QPainter *painter, int y, int height, const QModelIndex &index, int fromX,
                                 const QColor &pen) const
{
    // Summaries stand in their columns; one that would run into the group's own text moves to
    // the right of its cell, and is left out when even there it would not fit.
    const auto *vm = static_cast<const GridViewModel *>(model());
    const QModelIndex row = index.siblingAtColumn(0);
    const QFontMetrics fm = painter->fontMetrics();
    for (int v = 0; v < header()->count(); ++v) {
        const int l = header()->logicalIndex(v);
        if (l < GridViewModel::kLead || header()->isSectionHidden(l))
            continue;
        const QRect place(header()->sectionViewportPosition(l) + 4, y, header()->sectionSize(l) - 8, height);
        // Two-line records: the summary of each column of the place in its line.
        for (const Grid::CellLine &line : grid_->cellLines(GridViewModel::sourceColumn(l))) {
            const int column = line.column;
            const auto items = vm->summaryItems(row, column);
            if (items.empty())
                continue;
            const QRect cell = grid_->lineRect(place, line);
            const GridColumn &c = vm->source()->column(column);
            if (items.size() > 1 && vm->kind(row) == RowKind::GroupFooter) {
                // A group footer's items stand one under another, as in the grid's footer.
                const int step = fm.lineSpacing();
                // Centres the block of lines in the cell: three items with a spacing of 16 in a
                // cell 60 high start 6 pixels down.
                int top = cell.top() + (cell.height() - step * int(items.size())) / 2;
                const Qt::Alignment lineAlign = (c.effectiveAlignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
                for (const auto &item : items) {
                    painter->setPen(c.negativeSummaryRed && c.negativeGroupRed && item.negative ? QColor(Qt::red) : pen);
                    painter->drawText(QRect(cell.left(), top, cell.width(), step), int(lineAlign),
                                      fm.elidedText(item.text, Qt::ElideLeft, cell.width()));
                    top += step;
                }
                continue;
            }
            // A group row has one line: several items stand side by side there, unless the group
            // footers show them one under another already.
            if (items.size() > 1 && vm->groupFooters())
                continue;
            QStringList parts;
            for (const auto &item : items)
                parts << item.text;
            const QString text = parts.join(QStringLiteral("  "));
            Qt::Alignment align = c.effectiveAlignment();
            const int width = fm.horizontalAdvance(text);
            // Finds where the text would start under the column's own alignment. For a cell from
            // 100 to 179 and a left-aligned text 30 wide that is 100. With fromX at 120 it moves
            // right and starts at 149, which fits; with fromX at 160 it is left out.
            int left = align & Qt::AlignRight ? cell.right() - width : (align & Qt::AlignHCenter ? cell.center().x() - width / 2 : cell.left());
            if (left < fromX) {
                align = Qt::AlignRight | Qt::AlignVCenter;
                left = cell.right() - width;
                if (left < fromX)
                    continue;
            }
            const bool red = c.negativeSummaryRed && c.negativeGroupRed && vm->summaryNegative(row, column);
            painter->setPen(red ? QColor(Qt::red) : pen);
            // Eliding on the left keeps the end of the text, so the last digits of a number stay
            // readable in a narrow column.
            painter->drawText(cell, int(align), fm.elidedText(text, Qt::ElideLeft, cell.width()));
        }
    }
}

// Paints a group row across the full width: indent, bar, expand box, bold text and then the
// summaries. The bar reaches the rightmost section or the viewport's edge, whichever lies further,
// so no gap remains beside narrow columns.
void GridTreeView::drawGroupRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *vm = static_cast<const GridViewModel *>(model());
    const int level = vm->level(index);
    const int y = option.rect.y();
    const int h = option.rect.height();
    const int ind = indentLeft();
    const int step = indentation();
    int right = ind;
    for (int v = 0; v < header()->count(); ++v) {
        const int l = header()->logicalIndex(v);
        if (!header()->isSectionHidden(l))
            right = std::max(right, header()->sectionViewportPosition(l) + header()->sectionSize(l));
    }
    right = std::max(right, viewport()->width());
    painter->save();
    painter->fillRect(QRect(ind, y, level * step, h), GridPalette::indent());
    const QRect area(ind + level * step, y, right - ind - level * step, h);
    // Compares row and parent instead of the indexes themselves, because the cursor may stand in
    // another column of the same row.
    const bool current = currentIndex().isValid() && currentIndex().row() == index.row()
                         && currentIndex().parent() == index.parent();
    painter->fillRect(area, current ? palette().highlight().color() : GridPalette::groupRow());
    // The expand box where the tree view takes clicks on the decoration.
    const QRect box(ind + level * step + (step - 9) / 2, y + (h - 9) / 2, 9, 9);
    painter->setPen(QColor(0x7A, 0x86, 0x99));
    painter->setBrush(Qt::white);
    painter->drawRect(box);
    painter->setPen(QColor(0x33, 0x3D, 0x4A));
    painter->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
    if (!isExpanded(index))
        painter->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    const int textLeft = ind + (level + 1) * step + 4;
    const QColor ink = current ? palette().highlightedText().color() : QColor(0x1F, 0x2D, 0x3D);
    QFont bold = painter->font();
    bold.setBold(true);
    // The inner save confines the bold font to the group text; drawSummaries measures and paints
    // with the font the painter had before.
    painter->save();
    painter->setFont(bold);
    painter->setPen(ink);
    const QString text = vm->groupText(index);
    const QRect tr(textLeft, y, right - textLeft - 4, h);
    painter->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, painter->fontMetrics().elidedText(text, Qt::ElideRight, tr.width()));
    // The full text width is used even when the text was elided, so a long group text pushes out
    // the summaries it would cover. The 12 pixels are the gap kept before the first one.
    const int textRight = textLeft + painter->fontMetrics().horizontalAdvance(text) + 12;
    painter->restore();
    drawSummaries(painter, y, h, index, textRight, ink);
    painter->setPen(GridPalette::lines());
    painter->drawLine(area.left(), y + h - 1, right, y + h - 1);
    painter->restore();
}

void GridTreeView::drawFooterRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *vm = static_cast<const GridViewModel *>(model());
    const int level = vm->level(index);
    const int y = option.rect.y();
    const int h = option.rect.height();
    const int ind = indentLeft();
    const int step = indentation();
    // The footer starts one step deeper than its group's bar: with a step of 20, level 0 begins 20
    // pixels in, under the group's text rather than its box.
    const int from = ind + (level + 1) * step;
    painter->save();
    painter->fillRect(QRect(ind, y, from - ind, h), GridPalette::indent());
    painter->fillRect(QRect(from, y, viewport()->width() - from, h), GridPalette::groupFooter());
    drawSummaries(painter, y, h, index, from, QColor(0x1F, 0x2D, 0x3D));
    painter->setPen(GridPalette::lines());
    painter->drawLine(from, y, viewport()->width(), y);
    painter->drawLine(from, y + h - 1, viewport()->width(), y + h - 1);
    painter->restore();
}

// ---- FindPanel ----

FindPanel::FindPanel(Grid *grid) : QWidget(grid), grid_(grid)
{
    setObjectName(QStringLiteral("findPanel"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, GridPalette::box());
    setPalette(pal);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(4);
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("findClose"));
    closeButton->setText(QStringLiteral("×"));
    closeButton->setAutoRaise(true);
    close_ = closeButton;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("findEdit"));
    edit_->setPlaceholderText(QStringLiteral("검색어 입력..."));
    auto *find = new QPushButton(QStringLiteral("찾기"), this);
    find->setObjectName(QStringLiteral("findButton"));
    auto *clear = new QPushButton(QStringLiteral("지우기"), this);
    clear->setObjectName(QStringLiteral("findClear"));
    row->addWidget(closeButton);
    row->addWidget(edit_, 1);
    row->addWidget(find);
    row->addWidget(clear);
    connect(edit_, &QLineEdit::textChanged, grid_, &Grid::setFindText);
    connect(edit_, &QLineEdit::returnPressed, grid_, [this] { grid_->setFindText(edit_->text()); });
    connect(find, &QPushButton::clicked, grid_, [this] { grid_->setFindText(edit_->text()); });
    connect(clear, &QPushButton::clicked, edit_, &QLineEdit::clear);
    connect(closeButton, &QToolButton::clicked, grid_, &Grid::hideFindPanel);
    // With nothing typed there is nothing to find or to clear.
    find->setEnabled(false);
    clear->setEnabled(false);
    connect(edit_, &QLineEdit::textChanged, this, [find, clear](const QString &text) {
        find->setEnabled(!text.isEmpty());
        clear->setEnabled(!text.isEmpty());
    });
    // The panel starts without a close button; a later setClosable(true) brings it in.
    setClosable(false);
}

// Hides and disables the button together, so the state of one does not contradict the other.
void FindPanel::setClosable(bool closable)
{
    close_->setVisible(closable);
    close_->setEnabled(closable);
}

// ---- GridDelegate ----

GridDelegate::GridDelegate(Grid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

// Paints nothing in the lead sections, which belong to the tree view's indent. A place shared by
// several columns is painted in two passes, a background for the whole place and then one paintOne
// for each line; a single column filling the place goes straight to paintOne.
void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() < GridViewModel::kLead)
        return;
    // ---- two-line records: the place's background over the whole height, then each line ----
    if (grid_->recordLines() > 1) {
        const auto lines = grid_->cellLines(GridViewModel::sourceColumn(index.column()));
        // cellLines must return at least one entry here, because front() is read whenever the size
        // is not above one. A lone column shorter than the record also takes this path, so the
        // rest of its place gets a background.
        if (lines.size() > 1 || lines.front().lines < grid_->recordLines()) {
            QStyleOptionViewItem back = option;
            initStyleOption(&back, index);
            back.text.clear();
            back.icon = QIcon();
            back.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            back.state &= ~QStyle::State_HasFocus;
            const QWidget *w = option.widget;
            (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &back, painter, w);
            for (const Grid::CellLine &line : lines) {
                QStyleOptionViewItem part = option;
                part.rect = grid_->lineRect(option.rect, line);
                // The sibling index switches to the column standing on that line, so its own text,
                // kind and colours are used inside its part of the rectangle.
                paintOne(painter, part, index.siblingAtColumn(GridViewModel::viewColumn(line.column)));
            }
            return;
        }
    }
    paintOne(painter, option, index);
}

// Paints one column's value in the given rectangle, with the focus frame removed. Images and ticks
// have the style draw an empty item first for background and selection, then add their own picture
// on top; other kinds are left to the standard delegate.
void GridDelegate::paintOne(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    opt.state &= ~QStyle::State_HasFocus;
    const GridColumn &c = grid_->model().column(GridViewModel::sourceColumn(index.column()));
    if (c.kind == ColumnKind::Image) {
        // The cell's own background and selection, then the picture in place of the word.
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        // A value without a picture yields null, and the cell then shows just its background.
        if (const CellImage *image = c.imageOf(index.data(Qt::EditRole))) {
            // At most 16 pixels, less in a low row so that one pixel stays free above and below: a
            // cell 12 high gets a picture of 10.
            const int side = std::min(16, opt.rect.height() - 2);
            const QRect at(opt.rect.center().x() - side / 2, opt.rect.center().y() - side / 2, side, side);
            image->icon.paint(painter, at, Qt::AlignCenter,
                              (opt.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal);
        }
        return;
    }
    if (c.kind != ColumnKind::Tick) {
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    initStyleOption(&opt, index);
    const bool checked = opt.checkState == Qt::Checked;
    // The style would put its check mark at the side of the item, so that feature is removed and
    // the mark is drawn again in the middle. The state has been read above from the filled option.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    QStyleOptionViewItem box = opt;
    const int s = 13;
    box.rect = QRect(opt.rect.center().x() - s / 2, opt.rect.center().y() - s / 2, s, s);
    // The state is built from scratch, so selection and hover do not affect the look of the check
    // box.
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
}

// Works out the row height from the font and, for group footers, from the number of items.
// Requires that the index comes from a GridViewModel, as the footer branch casts the model without
// testing it.
QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style's hint fits the text so tightly that underscores and descenders lose their
    // last pixels; a row takes the font's line spacing and some air, whatever the font is.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).lineSpacing() + kRowPadding));
    // A group footer grows to the cell with the most summary items.
    if (index.column() >= GridViewModel::kLead
        && RowKind(index.data(GridViewModel::RowKindRole).toInt()) == RowKind::GroupFooter) {
        // Every column of the row counts, so that the fixed view's rows match the main view's.
        const auto *vm = static_cast<const GridViewModel *>(index.model());
        size_t lines = 1;
        for (int c = 0; c < vm->source()->columnCount(); ++c)
            lines = std::max(lines, vm->summaryItems(index, c).size());
        if (lines > 1)
            size.setHeight(std::max(size.height(), QFontMetrics(option.font).lineSpacing() * int(lines) + kRowPadding));
    }
    // Comes last, so it scales the finished height, a grown footer's included; multiplying earlier
    // would let the maximum above swallow part of it.
    size.setHeight(size.height() * grid_->recordLines()); // two-line records
    return size;
}

// Toggles tick cells directly, without opening an editor: a left release inside the cell, Space or
// Select. Columns of another kind and ticks that cannot be edited go to the standard handling. The
// result is true only for a swallowed double click or when the model accepted the new state.
bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (index.column() < GridViewModel::kLead)
        return false;
    const int column = GridViewModel::sourceColumn(index.column());
    const GridColumn &c = grid_->model().column(column);
    if (c.kind != ColumnKind::Tick || !grid_->model().isEditable(column))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // a double click is two toggles' worth of clicks: take only the releases
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// Returns null where no editor may open: lead sections, columns that cannot be edited, and ticks,
// which editorEvent toggles. A column with an item list gets a combo box, others a line edit with
// the column's alignment and, if set, its length limit.
QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (index.column() < GridViewModel::kLead)
        return nullptr;
    const int column = GridViewModel::sourceColumn(index.column());
    const GridColumn &c = grid_->model().column(column);
    if (!grid_->model().isEditable(column) || c.kind == ColumnKind::Tick)
        return nullptr;
    if (!c.items.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->addItems(c.items);
        // The stored values go along as item data. The loop stops at the shorter of the two lists,
        // so surplus items have no data and setModelData falls back to their text.
        for (int i = 0; i < c.itemValues.size() && i < combo->count(); ++i)
            combo->setItemData(i, c.itemValues.at(i));
        return combo;
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (c.maxLength > 0)
        edit->setMaxLength(c.maxLength);
    edit->setAlignment(c.effectiveAlignment() & Qt::AlignHorizontal_Mask);
    return edit;
}

// Fills the editor from the model. Without stored values a combo is matched by the displayed text,
// with them by the edit value.
void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int column = GridViewModel::sourceColumn(index.column());
        // Items that store values are found by the stored value, so equal texts stay apart.
        const int i = grid_->model().column(column).itemValues.isEmpty()
                          ? combo->findText(index.data(Qt::DisplayRole).toString())
                          : combo->findData(v);
        combo->setCurrentIndex(std::max(i, 0)); // a value outside the list takes the first item
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const int column = GridViewModel::sourceColumn(index.column());
        // Numbers are written with up to 15 significant digits, without grouping or padding:
        // 1234.50 becomes 1234.5, and 0.1 does not turn into a long binary fraction. A null number
        // skips this, as it would otherwise appear as 0.
        edit->setText(grid_->model().column(column).kind == ColumnKind::Number && !v.isNull()
                          ? QString::number(v.toDouble(), 'g', 15)
                          : v.toString());
    }
}

// Writes the editor's content through the model. A combo gives the item's stored value if it has
// one, else its text. A line edit hands over plain text, even for number columns, so conversion
// and refusal are up to the model.
void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QVariant stored = combo->currentData();
        model->setData(index, stored.isValid() ? stored : QVariant(combo->currentText()), Qt::EditRole);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
    }
}

// ---- GroupByBox ----

GroupByBox::GroupByBox(Grid *grid) : QWidget(grid), grid_(grid)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("groupByBox"));
}

QSize GroupByBox::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 18);
}

// Computes the chips' places in grouping order; painting, hit testing and drop positions all use
// it, so they agree. Captions 40 and 60 wide give chips of 70 and 90, at x 8 and 92. A field
// without a column shows its own name. The result is as long as the grouping list, which callers
// index in parallel.
std::vector<QRect> GroupByBox::chipRects() const
{
    std::vector<QRect> rects;
    int x = 8;
    const int h = fontMetrics().height() + 8;
    const int y = (height() - h) / 2;
    for (const QString &field : grid_->grouping()) {
        const int c = grid_->columnIndex(field);
        const QString caption = c >= 0 ? grid_->model().column(c).caption : field;
        // The extra 30 pixels hold the text inset on the left and the sort arrow at the right end.
        const int w = fontMetrics().horizontalAdvance(caption) + 30;
        rects.emplace_back(x, y, w, h);
        x += w + 14;
    }
    return rects;
}

void GroupByBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), GridPalette::box());
    p.setPen(QColor(0xC3, 0xC9, 0xD3));
    p.drawLine(0, height() - 1, width(), height() - 1);
    const QStringList groups = grid_->grouping();
    if (groups.isEmpty()) {
        p.setPen(QColor(0x6B, 0x75, 0x84));
        p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("그룹으로 묶을 열의 머리글을 여기로 끌어 놓으세요"));
    }
    const auto rects = chipRects();
    const auto keys = grid_->sort();
    for (size_t i = 0; i < rects.size(); ++i) {
        const QRect &r = rects[i];
        if (i > 0) {
            p.setPen(QColor(0x7A, 0x86, 0x99));
            const QRect &prev = rects[i - 1];
            p.drawLine(prev.right() + 1, r.center().y(), r.left() - 1, r.center().y());
        }
        const int c = grid_->columnIndex(groups[int(i)]);
        drawHeaderCell(&p, r, c >= 0 ? grid_->model().column(c).caption : groups[int(i)],
                       Qt::AlignLeft | Qt::AlignVCenter, int(i) == pressed_);
        p.setPen(QColor(0xA0, 0xA8, 0xB5));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // A group without a sort key is shown as ascending, which is why the first click on it in
        // mouseReleaseEvent adds a descending key.
        Qt::SortOrder order = Qt::AscendingOrder;
        for (const SortKey &k : keys)
            if (k.field.compare(groups[int(i)], Qt::CaseInsensitive) == 0)
                order = k.order;
        drawSortArrow(&p, r, order, 0);
    }
    if (dropAt_ >= 0) {
        int x = 6;
        if (!rects.empty())
            x = dropAt_ < int(rects.size()) ? rects[size_t(dropAt_)].left() - 7 : rects.back().right() + 7;
        p.setPen(QPen(QColor(0xD0, 0x40, 0x20), 2));
        p.drawLine(x, 4, x, height() - 5);
    }
}

int GroupByBox::chipAt(const QPoint &pos) const
{
    const auto rects = chipRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos))
            return int(i);
    return -1;
}

// Turns a pointer position into a place in the grouping, by chip centres and x alone. With chips
// centred at 42 and 136, x 30 gives 0, x 100 gives 1 and x 200 gives 2, the place after the last.
int GroupByBox::insertPosition(const QPoint &pos) const
{
    const auto rects = chipRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (pos.x() < rects[i].center().x())
            return int(i);
    return int(rects.size());
}

void GroupByBox::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton ? chipAt(event->position().toPoint()) : -1;
    pressPos_ = event->position().toPoint();
    update();
}

// Starts dragging a chip once the pointer has travelled the platform's start distance. The field
// and rectangle are taken first, because clearing pressed_ loses the chip's number.
void GroupByBox::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed_ < 0 || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    const QString field = grid_->grouping().value(pressed_);
    const QRect r = chipRects()[size_t(pressed_)];
    // Cleared before the drag runs, so the picture shows the chip in its normal colours and a
    // release afterwards is not taken for a click.
    pressed_ = -1;
    update();
    auto *drag = new QDrag(this);
    drag->setMimeData(fieldMime(grid_, field));
    drag->setPixmap(grab(r));
    drag->setHotSpot(pressPos_ - r.topLeft());
    // Dropped back into the box it moves; dropped anywhere else the grouping is removed.
    if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction)
        grid_->removeGrouping(field);
}

// Counts as a click when the button is released over the chip it was pressed on; a started drag
// has already reset pressed_. The grid receives the whole key list back, so keys of other columns
// keep their order and place.
void GroupByBox::mouseReleaseEvent(QMouseEvent *event)
{
    const int chip = chipAt(event->position().toPoint());
    if (pressed_ >= 0 && chip == pressed_) {
        // A click flips the order of the groups.
        const QString field = grid_->grouping().value(chip);
        auto keys = grid_->sort();
        bool found = false;
        for (SortKey &k : keys)
            if (k.field.compare(field, Qt::CaseInsensitive) == 0) {
                k.order = k.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
                found = true;
            }
        if (!found)
            keys.push_back({field, Qt::DescendingOrder});
        grid_->setSort(keys);
    }
    pressed_ = -1;
    update();
}

// Offers ungrouping for the chip under the pointer and the commands for all groups if there are
// some. With no grouping the menu stays empty and is not opened. The actions name the field, not
// the chip's number.
void GroupByBox::contextMenuEvent(QContextMenuEvent *event)
{
    const int chip = chipAt(event->pos());
    QMenu menu(this);
    if (chip >= 0) {
        const QString field = grid_->grouping().value(chip);
        menu.addAction(QStringLiteral("그룹 해제"), this, [this, field] { grid_->removeGrouping(field); });
    }
    if (!grid_->grouping().isEmpty()) {
        menu.addAction(QStringLiteral("모든 그룹 해제"), this, [this] { grid_->clearGrouping(); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("그룹 펼침"), this, [this] { grid_->expandAll(); });
        menu.addAction(QStringLiteral("그룹 접기"), this, [this] { grid_->collapseAll(); });
    }
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

// Accepts only fields of this grid. A drag not accepted on entry brings no move or drop events to
// the box.
void GroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedField(grid_, event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
}

// Keeps the insertion mark under the pointer; leaving the box or dropping resets it to -1, which
// hides it.
void GroupByBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (droppedField(grid_, event->mimeData()).isEmpty())
        return;
    dropAt_ = insertPosition(event->position().toPoint());
    event->acceptProposedAction();
    update();
}

void GroupByBox::dragLeaveEvent(QDragLeaveEvent *)
{
    dropAt_ = -1;
    update();
}

// Handles both a column from the header and a chip moved within the box. Accepting the action is
// what tells the chip's own drag that it landed here; otherwise mouseMoveEvent would remove the
// grouping.
void GroupByBox::dropEvent(QDropEvent *event)
{
    const QString field = droppedField(grid_, event->mimeData());
    dropAt_ = -1;
    if (field.isEmpty())
        return;
    int at = insertPosition(event->position().toPoint());
    const int old = grid_->grouping().indexOf(field);
    // With groups A, B, C and A dropped behind C, the position is 3 and the old place 0, so A goes
    // to 2, the end of the list once it has been taken out.
    if (old >= 0 && old < at)
        --at; // removing it first shifts the later places
    event->acceptProposedAction();
    grid_->insertGrouping(field, at);
    update();
}

// ---- FooterBar ----

FooterBar::FooterBar(Grid *grid) : QWidget(grid), grid_(grid)
{
    setObjectName(QStringLiteral("footer"));
}

// With a font height and spacing of 16 and three items in the fullest column, one-line records
// give 16 + 32 + 6 + 6 = 60. For two-line records the 54 of one line doubles, giving 114. An empty
// footer still has room for one line.
QSize FooterBar::sizeHint() const
{
    // As tall as the cell with the most items, on each line of a two-line record.
    int lines = 1;
    for (const GridColumn &c : grid_->model().columns()) {
        const int n = int(c.footer.active())
                      + int(std::count_if(c.footerMore.begin(), c.footerMore.end(), [](const Summary &s) { return s.active(); }));
        lines = std::max(lines, n);
    }
    return QSize(100, (fontMetrics().height() + (lines - 1) * fontMetrics().lineSpacing() + 6) * grid_->recordLines() + 6);
}

// Paints the summary cells under the main view's columns, reading positions from its header.
// Number columns are right-aligned whatever their own setting, and several items share the cell as
// a centred block.
void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), GridPalette::footer());
    p.setPen(QColor(0xC3, 0xC9, 0xD3));
    p.drawLine(0, 0, width(), 0);
    const QHeaderView *h = grid_->header();
    const GridViewModel &vm = grid_->viewModel();
    // The fixed bands' cells stay put; the others scroll and pass under them.
    const int fixedRight = grid_->fixedWidth();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (l < GridViewModel::kLead || h->isSectionHidden(l))
            continue;
        const int placed = GridViewModel::sourceColumn(l);
        const bool fixed = grid_->isFixedColumn(placed);
        // A fixed column uses its position without the scroll offset, so it stays in place; the
        // others use the scrolled one.
        const int x = fixed ? h->sectionPosition(l) : h->sectionViewportPosition(l);
        const QRect place(x + 1, 3, h->sectionSize(l) - 3, height() - 6);
        // Two-line records: the footer of each column of the place in its line.
        for (const Grid::CellLine &line : grid_->cellLines(placed)) {
            const int column = line.column;
            const auto items = vm.footerItems(column);
            if (items.empty())
                continue;
            // The clip is chosen anew for each cell because fixed and scrolling columns may
            // alternate in the loop. Scrolling cells are cut at the fixed bands' right edge; the
            // maximum keeps the width from going negative when the bar is narrower than those
            // bands.
            if (fixed)
                p.setClipping(false);
            else
                p.setClipRect(QRect(fixedRight, 0, std::max(0, width() - fixedRight), height()));
            const QRect cell = grid_->lineRect(place, line);
            p.fillRect(cell, QColor(0xFB, 0xFC, 0xFD));
            p.setPen(QColor(0xB5, 0xBC, 0xC8));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            const GridColumn &c = grid_->model().column(column);
            const QRect tr = cell.adjusted(4, 0, -4, 0);
            Qt::Alignment align = c.effectiveAlignment();
            if (c.kind == ColumnKind::Number)
                align = Qt::AlignRight | Qt::AlignVCenter;
            // Several items stand one under another, the block centred in the cell.
            const int step = p.fontMetrics().lineSpacing();
            int top = tr.top() + (tr.height() - step * int(items.size())) / 2;
            for (const auto &item : items) {
                // Red here depends on the column's general summary flag alone; group rows and
                // group footers ask for the group flag too.
                p.setPen(c.negativeSummaryRed && item.negative ? QColor(Qt::red) : QColor(0x1F, 0x2D, 0x3D));
                const QRect lineRect(tr.left(), top, tr.width(), step);
                p.drawText(lineRect, int(align), p.fontMetrics().elidedText(item.text, Qt::ElideLeft, tr.width()));
                top += step;
            }
        }
    }
}

// Finds the column through the header by x alone, so the whole height of the bar answers. Lead
// sections and the space beyond the last column open no menu.
void FooterBar::contextMenuEvent(QContextMenuEvent *event)
{
    const int logical = grid_->header()->logicalIndexAt(event->pos().x());
    if (logical >= GridViewModel::kLead)
        grid_->showFooterMenu(GridViewModel::sourceColumn(logical), event->globalPos());
}

// ---- IndicatorStrip ----

IndicatorStrip::IndicatorStrip(Grid *grid) : QWidget(grid), grid_(grid)
{
    setFixedWidth(stripWidth());
    setObjectName(QStringLiteral("indicator"));
    setToolTip(QStringLiteral("열 보이기/감추기"));
}

QSize IndicatorStrip::sizeHint() const
{
    return QSize(stripWidth(), 100);
}

// Mirrors the view's rows as a strip of cells beside it and marks the current row with an arrow.
// It keeps no row list: each paint walks the view from its first visible row downwards, so it has
// to be repainted whenever the view scrolls or its cursor moves.
void IndicatorStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QTreeView *view = grid_->view();
    const int headerH = view->header()->isHidden() ? 0 : view->header()->height();
    const CellStyle style = grid_->indicatorStyle();
    const QColor back = style.background.isValid() ? style.background : QColor(0xE9, 0xEC, 0xF1);
    p.fillRect(rect(), back);
    // The corner: the band and column chooser button.
    drawHeaderCell(&p, QRect(0, 0, width(), headerH), {}, Qt::AlignCenter, false);
    p.setPen(QColor(0x55, 0x62, 0x75));
    const int cy = headerH / 2;
    for (int i = -1; i <= 1; ++i)
        p.drawLine(4, cy + i * 3, width() - 6, cy + i * 3);
    // The rows.
    const QHeaderView *h = view->header();
    int column = -1;
    // Looks for the first visible section, since indexAt and visualRect need a shown column to
    // find a row. With every section hidden no rows are drawn.
    for (int v = 0; v < h->count() && column < 0; ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            column = h->logicalIndex(v);
    if (column < 0)
        return;
    const int viewportTop = view->viewport()->y();
    // One pixel inside the viewport also catches a top row that is partly scrolled out; the clip
    // set below keeps its upper part off the corner button.
    QModelIndex index = view->indexAt(QPoint(h->sectionViewportPosition(column) + 1, 1));
    const QModelIndex current = view->currentIndex();
    p.setClipRect(QRect(0, viewportTop, width(), view->viewport()->height()));
    while (index.isValid()) {
        const QRect r = view->visualRect(index.siblingAtColumn(column));
        if (r.isEmpty() || r.top() > view->viewport()->height())
            break;
        // Row rectangles are relative to the view's viewport, so its top is added to reach the
        // strip's own coordinates. This fits as long as strip and view begin at the same height.
        const QRect cell(0, viewportTop + r.top(), width(), r.height());
        p.setPen(QColor(0xC3, 0xC9, 0xD3));
        p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        if (current.isValid() && current.row() == index.row() && current.parent() == index.parent()) {
            QPainterPath path;
            const int x = 4, y = cell.center().y();
            path.moveTo(x, y - 4);
            path.lineTo(x + 5, y);
            path.lineTo(x, y + 4);
            path.closeSubpath();
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(path, QColor(0x33, 0x3D, 0x4A));
            p.restore();
        }
        index = view->indexBelow(index);
    }
}

// A press level with the header opens the column chooser; below it, the row at that height becomes
// current. Below the last row nothing happens.
void IndicatorStrip::mousePressEvent(QMouseEvent *event)
{
    const QTreeView *view = grid_->view();
    const int y = event->position().toPoint().y();
    if (y < view->viewport()->y()) {
        grid_->openCustomization();
        return;
    }
    const QHeaderView *h = view->header();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (h->isSectionHidden(l))
            continue;
        const QModelIndex i = view->indexAt(QPoint(h->sectionViewportPosition(l) + 1, y - view->viewport()->y()));
        if (i.isValid())
            grid_->view()->setCurrentIndex(i);
        // One visible section is enough to identify the row, so the loop ends after the first,
        // whether or not a row was found there.
        return;
    }
}

} // namespace kovantu::grid
