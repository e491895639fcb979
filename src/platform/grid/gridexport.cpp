/*
 * Turns a grid as it stands on screen, with its column order, groups and footers, into an Excel
 * workbook or into the parts of a printed table. Both start from shownColumns, whose positions
 * become the output columns, and walk the displayed rows in order; summaries arrive indexed by
 * model column and are looked up through that list. The workbook gets numbers and booleans as
 * values and puts a group's summaries on its header row. The printout takes display texts and
 * holds those summaries back until the group ends.
 */
#include "platform/grid/gridexport.h"

#include "platform/grid/gridwidgets.h"
#include "platform/xlsx/workbook.h"

#include <QHeaderView>
#include <QRegularExpression>

namespace kovantu::grid {

// Walks the header by visual place, so columns the user has moved come out in their screen order.
// The view's leading sections have no model column and are skipped; the result holds model column
// numbers.
std::vector<int> shownColumns(const Grid &grid)
{
    std::vector<int> out;
    const QHeaderView *h = grid.header();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical >= GridViewModel::kLead && !h->isSectionHidden(logical))
            out.push_back(GridViewModel::sourceColumn(logical));
    }
    return out;
}

namespace {

// Consecutive shown columns of one band: (band, first place, count) in the shown list.
struct Span {
    int band;
    int first;
    int count;
};

// Joins neighbours only: shown columns of bands 0, 0, 1, 0 give three spans, (0, 0, 2), (1, 2, 1)
// and (0, 3, 1), so a band that is split on screen gets its caption twice. A grid without bands
// gives no spans, and so no band row.
std::vector<Span> bandSpans(const Grid &grid, const std::vector<int> &columns)
{
    std::vector<Span> spans;
    if (grid.model().bands().empty())
        return spans;
    for (int i = 0; i < int(columns.size()); ++i) {
        const int band = grid.model().column(columns[size_t(i)]).band;
        if (!spans.empty() && spans.back().band == band)
            ++spans.back().count;
        else
            spans.push_back({band, i, 1});
    }
    return spans;
}

int decimalsOf(const GridColumn &c)
{
    if (!c.numberFormatSet)
        return -1;
    switch (c.numberFormat) {
    case text::NumberFormat::format_0:
    case text::NumberFormat::FormatCurrency0:
        return 0;
    case text::NumberFormat::format_1:
    case text::NumberFormat::FormatCurrency1:
        return 1;
    case text::NumberFormat::format_2:
    case text::NumberFormat::FormatCurrency2:
    case text::NumberFormat::format_percent:
        return 2;
    case text::NumberFormat::format_3:
    case text::NumberFormat::FormatCurrency3:
        return 3;
    default:
        return -1; // the optional-decimal formats: Excel's general number
    }
}

// A summary text that is a plain number ("1,234.50", "-12") as that number and its decimals.
bool summaryNumber(const QString &text, double *value, int *decimals)
{
    // Texts with any other character, such as "Count=12", do not match and are exported as text.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9,]+(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return false;
    // The conversion does not accept thousands separators, so they go first. A text of commas
    // alone passes the pattern but is empty here; ok is then false and the caller writes it as
    // text.
    QString t = text;
    t.remove(QLatin1Char(','));
    bool ok = false;
    *value = t.toDouble(&ok);
    // Decimals are counted in the text because the number loses its trailing zeros: "1234.50" has
    // 7 characters with the point at 4, and 7 - 4 - 1 gives 2.
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    *decimals = point < 0 ? 0 : int(t.size() - point - 1);
    return ok;
}

double pixelsToCharacters(int pixels)
{
    // Takes 7 pixels for a character and never less than 2 characters: 70 pixels give 10, and 10
    // pixels give 2.
    return std::max(2.0, pixels / 7.0);
}

// ---- several summary items per cell ----
// A footer or group footer whose cells hold several items ("평균=…\n최대=…") becomes as many
// rows, line k of every cell in row k; a group header's items stay on its one line.
int summaryLineCount(const QStringList &cells)
{
    // Starts at 1, so a row whose cells are all empty still takes one output row.
    int n = 1;
    for (const QString &c : cells)
        n = std::max(n, int(c.count(QLatin1Char('\n'))) + 1);
    return n;
}

QStringList summaryLine(const QStringList &cells, int line)
{
    QStringList out;
    for (const QString &c : cells)
        out << c.split(QLatin1Char('\n')).value(line);
    return out;
}
// ---- end several summary items per cell ----

} // namespace

bool exportXlsx(const Grid &grid, const QString &path, QString *error)
{
    const GridModel &model = grid.model();
    const GridViewModel &vm = grid.viewModel();
    const std::vector<int> columns = shownColumns(grid);
    xlsx::WorkbookWriter book(path);
    book.addSheet(QStringLiteral("Sheet1"));

    xlsx::CellFormat headerFormat;
    headerFormat.bold = true;
    headerFormat.background = QColor(0xE9, 0xEC, 0xF1);
    headerFormat.alignment = Qt::AlignCenter;
    headerFormat.border = true;

    int row = 0;
    const auto spans = bandSpans(grid, columns);
    if (!spans.empty()) {
        for (const Span &s : spans) {
            const QString caption =
                s.band >= 0 && s.band < int(model.bands().size()) ? model.bands()[size_t(s.band)].caption : QString();
            // A caption over several columns needs a merged range; a band of one column is an
            // ordinary cell.
            if (s.count > 1)
                book.merge(row, s.first, row, s.first + s.count - 1, caption, headerFormat);
            else
                book.writeText(row, s.first, caption, headerFormat);
        }
        ++row;
    }
    for (int i = 0; i < int(columns.size()); ++i) {
        const GridColumn &c = model.column(columns[size_t(i)]);
        book.writeText(row, i, c.caption, headerFormat);
        book.setColumnWidth(i, pixelsToCharacters(grid.columnWidth(c.field)));
    }
    ++row;

    // Decimals depend on the column alone and are worked out once; each record's cell copies this
    // format and adds its own colours and weight.
    std::vector<xlsx::CellFormat> base(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const GridColumn &c = model.column(columns[i]);
        if (c.kind == ColumnKind::Number)
            base[i].decimals = decimalsOf(c);
    }
    const QColor groupFill(0xE6, 0xEC, 0xF3);
    const QColor footerFill(0xF3, 0xF5, 0xF8);

    // Writes one row of summary cells from firstColumn on. Line breaks still in a text become two
    // spaces; footers are split into lines beforehand, so this matters for group headers.
    auto writeSummaries = [&](const DisplayedRow &r, int at, const QColor &fill, int firstColumn) {
        for (int i = firstColumn; i < int(columns.size()); ++i) {
            const QString text = r.summaries.value(columns[size_t(i)]).replace(QLatin1Char('\n'), QStringLiteral("  "));
            xlsx::CellFormat f;
            f.bold = true;
            f.background = fill;
            double v = 0;
            int decimals = 0;
            if (text.isEmpty()) {
                // An empty cell is still written, so that the fill runs across the row without
                // gaps.
                book.writeBlank(at, i, f);
            } else if (summaryNumber(text, &v, &decimals)) {
                // Carries over the decimals seen in the text, so "1,234.50" becomes the number
                // 1234.5 shown with two decimals.
                f.decimals = decimals;
                book.writeNumber(at, i, v, f);
            } else {
                book.writeText(at, i, text, f);
            }
        }
    };

    for (const DisplayedRow &r : grid.displayedRows()) {
        if (r.kind == RowKind::Group) {
            xlsx::CellFormat f;
            f.bold = true;
            f.background = groupFill;
            // Two spaces per level: a group at level 2 starts after four.
            const QString indent(r.level * 2, QLatin1Char(' '));
            // The group's text takes the first cell, so a summary of the first column is appended
            // to it instead of being lost.
            const QString first = columns.empty() ? QString()
                                                  : r.summaries.value(columns.front()).replace(QLatin1Char('\n'), QStringLiteral("  "));
            book.writeText(row, 0, indent + r.groupText + (first.isEmpty() ? QString() : QStringLiteral("  ") + first), f);
            // Summaries under a column right of the first; the first holds the group's text.
            writeSummaries(r, row, groupFill, 1);
            ++row;
            continue;
        }
        if (r.kind == RowKind::GroupFooter) {
            for (int line = 0, lines = summaryLineCount(r.summaries); line < lines; ++line) {
                // The copy keeps the row's other data; just its summaries are cut down to the line
                // being written.
                DisplayedRow part = r;
                part.summaries = summaryLine(r.summaries, line);
                writeSummaries(part, row, footerFill, 0);
                ++row;
            }
            continue;
        }
        for (int i = 0; i < int(columns.size()); ++i) {
            const int column = columns[size_t(i)];
            const GridColumn &c = model.column(column);
            xlsx::CellFormat f = base[size_t(i)];
            const CellStyle s = model.styleOf(r.record, column);
            f.background = s.background;
            f.foreground = s.foreground;
            f.bold = s.bold;
            const QVariant v = model.value(r.record, column);
            switch (c.kind) {
            case ColumnKind::Number:
                if (v.isNull() || !v.isValid()) {
                    // A null in a format that has a text for null is written as 0, so the cell
                    // stays numeric; in other formats it is left blank.
                    if (c.numberFormatSet && !text::nullText(c.numberFormat).isEmpty())
                        book.writeNumber(row, i, 0, f);
                    else
                        book.writeBlank(row, i, f);
                } else {
                    const double d = v.toDouble();
                    // Percent values are held as fractions: 0.125 is written as 12.5, which goes
                    // with the two decimals decimalsOf gives.
                    book.writeNumber(row, i, c.numberFormat == text::NumberFormat::format_percent ? d * 100 : d, f);
                }
                break;
            case ColumnKind::Tick:
                // A null tick converts to false and is written as such, not as a blank.
                book.write(row, i, QVariant(v.toBool()), f);
                break;
            default:
                book.writeText(row, i, model.displayValue(column, v), f);
                break;
            }
        }
        ++row;
    }

    if (grid.isFooterVisible()) {
        // Looks at the shown columns alone: a footer text under a hidden column does not bring a
        // footer row into the sheet.
        bool any = false;
        for (int column : columns)
            any = any || !vm.footerText(column).isEmpty();
        if (any) {
            DisplayedRow footer;
            // Filled for every model column, shown or not, because writeSummaries looks texts up
            // by model column number.
            for (int c = 0; c < model.columnCount(); ++c)
                footer.summaries << vm.footerText(c);
            for (int line = 0, lines = summaryLineCount(footer.summaries); line < lines; ++line) {
                DisplayedRow part;
                part.summaries = summaryLine(footer.summaries, line);
                writeSummaries(part, row++, QColor(0xEE, 0xF0, 0xF3), 0);
            }
        }
    }
    return book.close(error);
}

report::TableReport gridReport(const Grid &grid, const QString &title, const report::PageFrame &frame)
{
    GridPrintout p = gridPrintout(grid);
    return report::TableReport(frame, title, std::move(p.columns), std::move(p.bands), std::move(p.rows));
}

GridPrintout gridPrintout(const Grid &grid)
{
    const GridModel &model = grid.model();
    const GridViewModel &vm = grid.viewModel();
    const std::vector<int> columns = shownColumns(grid);

    // Only the leading run of key columns is repeated on further column pages.
    const bool keysMarked = std::any_of(columns.begin(), columns.end(),
                                        [&](int column) { return model.column(column).printKey; });
    std::vector<report::TableColumn> tableColumns;
    bool leading = true;
    for (int column : columns) {
        const GridColumn &c = model.column(column);
        // Without marks, a column qualifies by standing in the first two places and being neither
        // a number nor a tick.
        const bool key = keysMarked ? c.printKey
                                    : tableColumns.size() < 2 && c.kind != ColumnKind::Number && c.kind != ColumnKind::Tick;
        // Once a column fails, the rest fail too: marks on the columns at 0, 1 and 3 repeat just 0
        // and 1, and text, number, text repeats the first alone.
        leading = leading && key;
        tableColumns.push_back({c.caption, c.effectiveAlignment(), leading});
    }
    std::vector<report::TableBand> bands;
    for (const Span &s : bandSpans(grid, columns)) {
        const QString caption =
            s.band >= 0 && s.band < int(model.bands().size()) ? model.bands()[size_t(s.band)].caption : QString();
        bands.push_back({caption, s.first, s.count});
    }

    // Brings summaries from model column order into shown order, the order the report's cells have
    // to follow.
    auto summaryCells = [&](const DisplayedRow &r) {
        QStringList cells;
        for (int column : columns)
            cells << r.summaries.value(column);
        return cells;
    };
    auto hasSummary = [](const DisplayedRow &r) {
        return std::any_of(r.summaries.begin(), r.summaries.end(), [](const QString &s) { return !s.isEmpty(); });
    };

    // A group header prints as one spanning line; the summaries it carries on screen follow
    // as the group's closing row (unless the grid shows group footers of its own).
    const bool ownFooters = vm.groupFooters();
    std::vector<report::TableRow> rows;
    // Works as a stack with the innermost group last, so closing from the back prints inner
    // summaries before outer ones.
    std::vector<std::pair<int, QStringList>> pending; // (level, summary cells) of open groups
    // A summary row whose cells hold several items prints as that many rows.
    auto pushSummaryRows = [&](report::TableRow summary) {
        // Copied first, because the loop overwrites summary.cells with one line at a time.
        const QStringList cells = summary.cells;
        for (int line = 0, lines = summaryLineCount(cells); line < lines; ++line) {
            summary.cells = summaryLine(cells, line);
            summary.continued = line > 0;
            rows.push_back(summary);
        }
    };
    // Closes the open groups at this level and deeper. With levels 0 and 1 open, a new header at
    // level 1 closes just the old level 1, while one at level 0 closes level 1 and then level 0.
    auto closeGroups = [&](int level) {
        while (!pending.empty() && pending.back().first >= level) {
            report::TableRow footer;
            footer.kind = report::TableRow::GroupFooter;
            footer.level = pending.back().first;
            footer.cells = pending.back().second;
            pushSummaryRows(std::move(footer));
            pending.pop_back();
        }
    };
    // Groups have levels 0 to depth - 1, so records stand one level below the innermost group.
    const int depth = int(grid.grouping().size());
    for (const DisplayedRow &r : grid.displayedRows()) {
        if (r.kind == RowKind::Group) {
            // Has to come before the new header is added, or the previous group's summaries would
            // print beneath it.
            closeGroups(r.level);
            report::TableRow header;
            header.kind = report::TableRow::GroupHeader;
            header.level = r.level;
            header.cells << r.groupText;
            rows.push_back(std::move(header));
            // With group footers in the grid, the same summaries arrive as rows of their own and
            // would print twice if held here as well.
            if (!ownFooters && hasSummary(r))
                pending.emplace_back(r.level, summaryCells(r));
            continue;
        }
        if (r.kind == RowKind::GroupFooter) {
            report::TableRow footer;
            footer.kind = report::TableRow::GroupFooter;
            footer.level = r.level;
            footer.cells = summaryCells(r);
            pushSummaryRows(std::move(footer));
            continue;
        }
        report::TableRow detail;
        detail.level = depth;
        for (int column : columns)
            detail.cells << model.displayText(r.record, column);
        // The row's look comes from its first shown cell's rule.
        if (!columns.empty()) {
            const CellStyle s = model.styleOf(r.record, columns.front());
            detail.background = s.background;
            detail.foreground = s.foreground;
            detail.bold = s.bold;
        }
        rows.push_back(std::move(detail));
    }
    // No header follows the last groups, so their summaries are still pending and have to go out
    // before the footer.
    closeGroups(0);
    if (grid.isFooterVisible()) {
        report::TableRow summary;
        summary.kind = report::TableRow::Summary;
        bool any = false;
        for (int column : columns) {
            summary.cells << vm.footerText(column);
            any = any || !summary.cells.back().isEmpty();
        }
        // A footer with no text under any shown column prints no row.
        if (any)
            pushSummaryRows(std::move(summary));
    }
    return GridPrintout{std::move(tableColumns), std::move(bands), std::move(rows)};
}

} // namespace kovantu::grid
