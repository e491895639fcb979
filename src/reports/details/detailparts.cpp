/*
 * Makes the grid columns and cell rules that the detail reports share. One table, kExtension,
 * holds the field, caption, width and source of each customer extension column, and
 * customerExtensionColumns and customerExtensionCells both walk it, so a column and its cell carry
 * the same field name. Summaries are left for the caller to add.
 */
#include "reports/details/detailparts.h"

namespace kovantu::reports::detail {

namespace {

struct Extension {
    const char *field, *caption;
    int width;
    const char *source;
};
// The row order sets the order of the columns in the band and also of the customer select in
// goodsdetail.cpp, which is built from the cell sources. A source added here is needed in the
// joined report queries as well, as they list the cu_ columns themselves.
const Extension kExtension[] = {
    {"cxGrid1TV1saupcode", "사업자번호", 100, "cu_saupcode"},  {"cxGrid1TV1subcode", "종사업장번호", 80, "cu_subcode"},
    {"cxGrid1TV1cuname", "상호", 160, "cu_name"},              {"cxGrid1TV1daepyo", "대표", 120, "cu_daepyo"},
    {"cxGrid1TV1add1", "주소1", 250, "cu_cadd1"},              {"cxGrid1TV1add2", "주소2", 200, "cu_cadd2"},
    {"cxGrid1TV1uptae", "업태", 160, "cu_uptae"},              {"cxGrid1TV1jongmok", "종목", 160, "cu_jongmok"},
    {"cxGrid1TV1tel1", "전화1", 90, "cu_tel1"},                {"cxGrid1TV1tel2", "전화2", 90, "cu_tel2"},
    {"cxGrid1TV1fax", "Fax", 90, "cu_fax"},                    {"cxGrid1TV1cudamdang", "담당1", 60, "cu_cudamdang"},
    {"cxGrid1TV1handphon", "휴대폰1", 90, "cu_handphon"},      {"cxGrid1TV1email", "e-mail1", 160, "cu_email"},
    {"cxGrid1TV1cudamdang2", "담당2", 60, "cu_cudamdang2"},    {"cxGrid1TV1handphon2", "휴대폰2", 90, "cu_handphon2"},
    {"cxGrid1TV1email2", "e-mail2", 160, "cu_email2"},
};

} // namespace

QStringList names(std::initializer_list<const char *> latin1)
{
    QStringList out;
    for (const char *n : latin1)
        out << QString::fromLatin1(n);
    return out;
}

grid::GridColumn column(const char *field, const QString &caption, int band, int width, grid::ColumnKind kind)
{
    grid::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.band = band;
    c.width = width;
    c.kind = kind;
    return c;
}

grid::GridColumn hiddenColumn(const char *field, const QString &caption, bool key)
{
    grid::GridColumn c = column(field, caption, -1, 80, key ? grid::ColumnKind::Number : grid::ColumnKind::Text);
    c.visible = false;
    c.customizable = false;
    c.hiddenKey = key;
    // A key identifies a row and is not an amount, so it goes without a number format.
    if (key)
        c.numberFormatSet = false;
    return c;
}

std::vector<grid::GridColumn> customerExtensionColumns(int band)
{
    std::vector<grid::GridColumn> out;
    for (const Extension &e : kExtension)
        out.push_back(column(e.field, s(e.caption), band, e.width));
    return out;
}

std::vector<CellRule> customerExtensionCells()
{
    std::vector<CellRule> out;
    for (const Extension &e : kExtension)
        out.push_back({QString::fromLatin1(e.field), {QString::fromLatin1(e.source)}, {}});
    return out;
}

} // namespace kovantu::reports::detail
