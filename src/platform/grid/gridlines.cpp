// Two-line records: a column standing under another on a record's second line, and columns
// spanning both lines. The grid keeps one model row per record; only the places change.

#include "platform/grid/grid.h"
#include "platform/grid/gridwidgets.h"

#include <algorithm>

namespace kovantu::grid {

int Grid::lowerColumn(int column) const
{
    return column >= 0 && column < int(lowerOf_.size()) ? lowerOf_[size_t(column)] : -1;
}

void Grid::setColumnLineCount(const QString &field, int lines)
{
    const int c = columnIndex(field);
    lines = std::clamp(lines, 1, 2);
    if (c < 0 || model_->column(c).lineCount == lines)
        return;
    model_->updateColumn(c, [lines](GridColumn &col) { col.lineCount = lines; });
}

int Grid::columnLineCount(const QString &field) const
{
    const int c = columnIndex(field);
    return c < 0 ? 0 : model_->column(c).lineCount;
}

std::vector<Grid::CellLine> Grid::cellLines(int column) const
{
    if (recordLines_ < 2)
        return {{column, 0, 1}};
    if (const int lower = lowerColumn(column); lower >= 0)
        return {{column, 0, 1}, {lower, 1, 1}};
    return {{column, 0, model_->column(column).lineCount >= 2 ? 2 : 1}};
}

QRect Grid::lineRect(const QRect &cell, const CellLine &line) const
{
    const int lines = std::max(1, recordLines_);
    const int top = cell.top() + cell.height() * line.line / lines;
    const int bottom = cell.top() + cell.height() * std::min(lines, line.line + line.lines) / lines;
    return QRect(cell.left(), top, cell.width(), bottom - top);
}

void Grid::applyRecordLines()
{
    int lines = 1;
    for (int c = 0; c < model_->columnCount() && lines < 2; ++c)
        if (!header_->isSectionHidden(GridViewModel::viewColumn(c))
            && (lowerColumn(c) >= 0 || model_->column(c).lineCount >= 2))
            lines = 2;
    if (lines == recordLines_)
        return;
    recordLines_ = lines;
    // Every row takes the new height at once (the view lays out rows of one height).
    header_->updateGeometry();
    if (fixedHeader_)
        fixedHeader_->updateGeometry();
    footer_->updateGeometry();
    view_->doItemsLayout();
    if (fixed_)
        fixed_->doItemsLayout();
}

} // namespace kovantu::grid
