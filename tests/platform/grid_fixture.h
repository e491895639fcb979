/*
 * Builds the ready-filled customer grid that grid tests share, with helpers that drive it and read
 * it back. Columns, bands and rows are made separately and joined in customerGrid. The rows are
 * positional and the band numbers index the band list, so a change to one of the three usually
 * means a change to another. The helpers look columns up by field name, not by position.
 */
#pragma once

#include "platform/grid/grid.h"
#include "platform/grid/gridwidgets.h"

#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kovantu::grid::test {

// A small customer list: a hidden key, codes that look like numbers, a balance with a footer
// sum, and two columns to group by.
inline std::vector<GridColumn> customerColumns(bool banded)
{
    std::vector<GridColumn> c;
    auto add = [&](QString field, QString caption, ColumnKind kind, int band, int width = 80) {
        GridColumn col;
        col.field = field;
        col.caption = caption;
        col.kind = kind;
        // Without bands each column gets -1, to go with the empty band list that customerGrid then
        // passes. The hidden key has -1 either way.
        col.band = banded ? band : -1;
        col.width = width;
        c.push_back(col);
        // The pointer goes into the vector, and the next push_back may move the elements, so
        // finish setting up a column before adding another.
        return &c.back();
    };
    add("cu_no", "순번", ColumnKind::Number, -1)->hiddenKey = true;
    add("cu_code", "코드", ColumnKind::Text, 0, 70);
    GridColumn *nick = add("cu_nick", "거래처명", ColumnKind::Text, 0, 120);
    nick->footer = {SummaryKind::Count, "Count=#,##0"};
    nick->group = {SummaryKind::Count, "Count=#,##0"};
    add("cu_tel1", "전화번호1", ColumnKind::Text, 1, 90);
    GridColumn *won = add("cu_nowwon", "잔액", ColumnKind::Number, 2, 90);
    won->footer = {SummaryKind::Sum, "#,##0"};
    won->group = {SummaryKind::Sum, "#,##0"};
    won->negativeSummaryRed = true;
    add("kind", "구분", ColumnKind::Text, 3, 60);
    add("da_name", "담당사원", ColumnKind::Text, 3, 70);
    add("cu_saupcode", "사업자번호", ColumnKind::Text, 3, 100);
    add("cu_date", "거래시작일", ColumnKind::Date, 3, 80);
    return c;
}

inline std::vector<GridBand> customerBands()
{
    return {{"거래처"}, {"연락처"}, {"금액"}, {"관리"}};
}

inline std::vector<Record> customerRows()
{
    // Values follow the column order of customerColumns. The balances add up to 3550; grouped by
    // da_name, B003 and C004 give -500 + 300 = -200, the one negative group sum.
    return {
        {1, "000123", "삼성전자", "02-111-2222", 1000.0, "매출처", "김철수", "123-45-67890", "2024-01-05"},
        {2, "A002", "삼성물산", "02-222-3333", 2000.0, "매입처", "김철수", "220-81-12345", "2024-02-10"},
        {3, "B003", "LG전자", "031-333-4444", -500.0, "매출처", "이영희", "107-86-00001", "2023-11-30"},
        {4, "C004", "현대자동차", "02-444-5555", 300.0, "혼합처", "이영희", "101-81-22222", "2024-01-20"},
        {5, "C005", "기아", "02-555-6666", 700.0, "매출처", "김철수", "119-81-33333", "2022-05-01"},
        {6, "D006", "전자랜드", "02-666-7777", 50.0, "매입처", "박민수", "113-81-44444", "2024-03-15"},
    };
}

inline std::unique_ptr<Grid> customerGrid(bool banded = false)
{
    auto g = std::make_unique<Grid>(customerColumns(banded), banded ? customerBands() : std::vector<GridBand>{});
    g->setRows(customerRows());
    g->resize(900, 400);
    return g;
}

// The codes of the records in display order (collapsed groups included).
inline QStringList codesInOrder(const Grid &g)
{
    QStringList out;
    for (int r : g.filteredRecords())
        out << g.value(r, "cu_code").toString();
    return out;
}

// Clicks a column caption as a user does.
inline void clickCaption(Grid &g, const QString &field, Qt::KeyboardModifiers mods = {})
{
    QHeaderView *h = g.header();
    const int logical = GridViewModel::viewColumn(g.columnIndex(field));
    const int x = h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2;
    // The band strip lies above the captions, so the click lands below it, half a caption down.
    // The middle of the section also keeps clear of the edges that resize it.
    const int y = g.bandHeader()->bandHeight() + g.bandHeader()->captionHeight() / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, QPoint(x, y));
}

// The text of one page of a PDF (1-based) as a reader's tool extracts it, laid out as printed.
// A missing tool fails the test: the build machines install it.
inline QString pdfText(const QString &path, int page)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftotext is not installed (Debian package poppler-utils, scripts/install-deps.sh)";
        return {};
    }
    QProcess run;
    // The same number as first and last page limits the output to one page; the final dash sends
    // the text to standard output.
    run.start(tool, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                     QString::number(page), QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    // Catches a tool that does not start, runs past 30 seconds or exits with an error. ADD_FAILURE
    // does not leave the test, so the caller goes on with an empty string.
    if (!run.waitForFinished(30000) || run.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path.toStdString() << ": " << run.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(run.readAllStandardOutput());
}

} // namespace kovantu::grid::test
