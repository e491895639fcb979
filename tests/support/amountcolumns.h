#pragma once

// Whether a grid's amount columns are in view: each section inside the viewport without
// scrolling sideways, and the widest text it shows (values and footer) whole in its width.

#include "platform/grid/grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

#include <gtest/gtest.h>

namespace kovantu::test {

inline void expectAmountColumnsInView(const grid::Grid &g, const QStringList &fields)
{
    QTreeView *view = g.view();
    QHeaderView *header = view->header();
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    const QFontMetrics cells(view->font());
    for (const QString &field : fields) {
        SCOPED_TRACE(field.toStdString());
        const int c = g.columnIndex(field);
        ASSERT_GE(c, 0);
        const int section = grid::GridViewModel::viewColumn(c);
        ASSERT_FALSE(header->isSectionHidden(section));
        const int left = header->sectionViewportPosition(section), width = header->sectionSize(section);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + width, view->viewport()->width()) << "past the right edge";
        int widest = 0;
        for (int r = 0; r < g.recordCount(); ++r)
            widest = std::max(widest, cells.horizontalAdvance(g.model().displayText(r, c)));
        EXPECT_GT(widest, 0);
        EXPECT_LE(widest + 6, width) << "the widest value does not fit";
        // The footer draws its text inside a framed box a few pixels narrower than the cell.
        EXPECT_LE(cells.horizontalAdvance(g.footerText(field)) + 12, width) << "the footer does not fit";
    }
}

} // namespace kovantu::test
