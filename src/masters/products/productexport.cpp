/*
 * Turns the filtered product list into a workbook laid out for the product import. One column
 * table drives all three steps, the headers, the row values and the cell types, so they agree by
 * position. Callers build the headers and rows first and then pass both to the writer.
 */
#include "masters/products/productexport.h"

#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"

namespace kovantu::app {

// The order of the entries is the column order of the sheet, so moving one moves its header,
// values and cell type together.
const std::vector<ProductImportColumn> &productImportColumns()
{
    using K = ProductImportColumn;
    static const std::vector<ProductImportColumn> columns{
        {"코드", "pr_code", K::KeptText},
        {"품명", "pr_pummyung", K::Text},
        {"규격", "pr_gukuk", K::Text},
        {"단위", "pr_danwi", K::Text},
        {"입고가", "pr_inprice", K::Number},
        {nullptr, "pr_outprice", K::Number},
        {nullptr, "pr_outprice_b", K::Number},
        {nullptr, "pr_outprice_c", K::Number},
        {nullptr, "pr_outprice_d", K::Number},
        {nullptr, "pr_outprice_e", K::Number},
        {nullptr, "pr_outprice_f", K::Number},
        {"기초재고", "pr_su", K::Number},
        {"기초재고단가", "pr_baseprice", K::Number},
        {"적정재고", "pr_safesu", K::Number},
        {"과세구분 포함:I, 별도:O, 면세:N, 영세:Z, 없음:E", "pr_tex", K::Text},
        {"메모", "pr_memo", K::Text},
        {"바코드", "pr_barcode", K::KeptText},
        {"분류코드", "pb_code", K::KeptText},
        {"분류명", "pb_name", K::Text},
        {"현재고", "pr_nowsu", K::Number},
    };
    return columns;
}

QStringList productImportHeaders(const QStringList &priceNames)
{
    // The counter advances only at columns without a fixed header: the sixth column takes
    // priceNames[0], the eleventh priceNames[5]. A list that is too short gives empty headers.
    QStringList headers;
    int price = 0;
    for (const ProductImportColumn &c : productImportColumns())
        headers << (c.header ? QString::fromUtf8(c.header) : priceNames.value(price++));
    return headers;
}

ProductImportRows productImportRows(const grid::Grid &list, const std::function<void(int)> &progress)
{
    const std::vector<ProductImportColumn> &columns = productImportColumns();
    ProductImportRows rows;
    for (int record : list.filteredRecords()) {
        std::vector<QVariant> row;
        row.reserve(columns.size());
        for (const ProductImportColumn &column : columns) {
            // An empty or non-numeric value becomes 0 in a Number column and an empty string in a
            // text column.
            const QVariant v = list.value(record, QString::fromLatin1(column.field));
            if (column.kind == ProductImportColumn::Number)
                row.emplace_back(v.toDouble());
            else
                row.emplace_back(v.toString());
        }
        rows.push_back(std::move(row));
        if (progress)
            progress(int(rows.size()));
    }
    return rows;
}

bool writeProductImportWorkbook(const QString &path, const QStringList &headers, const ProductImportRows &rows,
                                QString *error)
{
    const std::vector<ProductImportColumn> &columns = productImportColumns();
    xlsx::WorkbookWriter book(path);
    book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < int(columns.size()); ++c)
        book.writeText(0, c, headers.value(c));
    // Sheet row 0 holds the headers, so rows[0] goes to sheet row 1. A row shorter than the column
    // table leaves its last cells unwritten.
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(columns.size()) && c < int(rows[r].size()); ++c) {
            const QVariant &v = rows[r][c];
            // Numbers are written even when they are 0, while an empty text writes no cell at all.
            // Text and KeptText are handled alike here, both as string cells.
            if (columns[c].kind == ProductImportColumn::Number)
                book.writeNumber(r + 1, c, v.toDouble());
            else if (const QString text = v.toString(); !text.isEmpty())
                book.writeText(r + 1, c, text);
        }
    }
    // The writes above are not checked one by one; success or failure is taken from close() alone.
    return book.close(error);
}

} // namespace kovantu::app
