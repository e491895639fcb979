/*
 * Searches the products on sale and hands the chosen one to the window that asked for it. A search
 * goes from fill through searchProducts and productFindQuery into the grid; a choice goes from
 * choose through pickOf to writeProductPick. The caller tag in callerTags.ProductFindCaller steers
 * both halves: it can change the sort order, and it decides which window and fields receive the
 * product. It must therefore be set before the picker searches or chooses. For invoice windows a
 * unit price is worked out on the way and kept in Price, qty and TaxKind.
 */
#include "masters/products/productfind.h"

#include "masters/products/productrecord.h"
#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include <cmath>

namespace kovantu::app {

namespace {

// These names tie the column definitions to prepareShow and pickOf, which look the columns up by
// them.
const QString F_NO = QStringLiteral("pfGrid1TV1NO");
const QString F_CODE = QStringLiteral("pfGrid1TV1CODE");
const QString F_PUMMYUNG = QStringLiteral("pfGrid1TV1PUMMYUNG");
const QString F_GUKUK = QStringLiteral("pfGrid1TV1GUKUK");
const QString F_DANWI = QStringLiteral("pfGrid1TV1DANWI");
const QString F_NOWSU = QStringLiteral("pfGrid1TV1NOWSU");
const QString F_SAFEQTY = QStringLiteral("pfGrid1TV1SAFEQTY");
const QString F_PBNAME = QStringLiteral("pfGrid1TV1PBNAME");
const QString F_INPRICE = QStringLiteral("pfGrid1TV1INPRICE");
const QString F_TAX = QStringLiteral("pfGrid1TV1TAX");
// Holds the tax letter as stored, while F_TAX holds the word shown for it. pickOf needs the
// letter, because the invoice code compares it with "I".
const QString F_TAXCODE = QStringLiteral("pfGrid1TV1과세구분");
// Position i belongs to the price level letter at position i, an order that prepareShow and pickOf
// rely on.
const QString F_OUTPRICE[6] = {
    QStringLiteral("pfGrid1TV1OUTPRICEA"), QStringLiteral("pfGrid1TV1OUTPRICEB"), QStringLiteral("pfGrid1TV1OUTPRICEC"),
    QStringLiteral("pfGrid1TV1OUTPRICED"), QStringLiteral("pfGrid1TV1OUTPRICEE"), QStringLiteral("pfGrid1TV1OUTPRICEF")};

// These callers take product codes as the two ends of a range, which is why their lists may be
// sorted by code even when the user's setting says by name.
bool isStockRangeCaller(const QString &caller)
{
    return caller == QLatin1String("PresentInventoryStart") || caller == QLatin1String("PresentInventoryEnd");
}

bool isRangeCaller(const QString &caller)
{
    return isStockRangeCaller(caller) || caller == QLatin1String("ReportProduct6Start") ||
           caller == QLatin1String("ReportProduct6End");
}

} // namespace

// ---------------------------------------------------------------- the list

ProductFindQuery productFindQuery(ProductFindList list, const QString &text, ListOrder order, const QString &caller)
{
    // Builds the statement and its parameters without touching the database.
    ProductFindQuery q;
    // searchProducts reads these columns by position, 0 for pr_no up to 15 for pr_tex, so a change
    // in their order has to be made there too. The left join keeps products that have no matching
    // category.
    q.sql = QStringLiteral("select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_nowsu, "
                           "p.pr_safesu, b.pb_name, p.pr_outprice, p.pr_outprice_b, p.pr_outprice_c, "
                           "p.pr_outprice_d, p.pr_outprice_e, p.pr_outprice_f, p.pr_inprice, p.pr_tex "
                           "from product p left join pr_bunryu b on p.pr_pb_no = b.pb_no "
                           "where p.pr_inout = :onsale");
    q.params.emplace_back(QStringLiteral("onsale"), kProductOnSale);
    // An empty text matches every row, those whose searched columns are null included.
    if (list != ProductFindList::All && !text.isEmpty()) {
        // "containing" finds the text anywhere in the column and ignores case. The text is bound
        // as a parameter, so quotes or wildcard characters typed by the user have no special
        // meaning.
        q.sql += list == ProductFindList::ByCode
                     ? QStringLiteral(" and p.pr_code containing :text")
                     : QStringLiteral(" and (p.pr_pummyung containing :text or p.pr_gukuk containing :text "
                                      "or p.pr_danwi containing :text)");
        q.params.emplace_back(QStringLiteral("text"), text);
    }
    // This matters only under ListOrder::ByName. For "ReportProduct6Start" the full list is then
    // sorted by name but a search by code or item is sorted by product code; for
    // "PresentInventoryStart" both are sorted by product code.
    const bool codeRange = list == ProductFindList::All ? isStockRangeCaller(caller) : isRangeCaller(caller);
    switch (order) {
    case ListOrder::ByCode:
        q.sql += QStringLiteral(" order by p.pr_code");
        break;
    case ListOrder::ByName:
        q.sql += codeRange ? QStringLiteral(" order by p.pr_code")
                           : QStringLiteral(" order by p.pr_pummyung, p.pr_gukuk");
        break;
    // Without an order clause the rows come in whatever order the database returns them.
    case ListOrder::Other:
        break;
    }
    return q;
}

// Turns each result row into a grid record whose values stand in the order of productColumns().
std::vector<grid::Record> searchProducts(db::Database &db, ProductFindList list, const QString &text,
                                         ListOrder order, const QString &caller)
{
    const ProductFindQuery query = productFindQuery(list, text, order, caller);
    const db::RowSet q = db::readRows(db, query.sql, query.params);
    std::vector<grid::Record> rows;
    rows.reserve(size_t(q.rowCount()));
    for (int at = 0; at < q.rowCount(); ++at) {
        const QString tex = q.string(at, 15);
        // The record has no field names, only positions: these 8 values, then 7 prices, then the
        // tax word and the tax letter make the 17 columns of the grid.
        grid::Record r{int(q.integer(at, 0)), q.string(at, 1), q.string(at, 2), q.string(at, 3),
                       q.string(at, 4),       q.real(at, 5),   q.real(at, 6),   q.string(at, 7)};
        r.reserve(17);
        // Columns 8 to 13 are the six sale prices and 14 is the purchase price.
        for (int i = 8; i <= 14; ++i)
            r.push_back(q.real(at, i));
        r.push_back(taxTypeListWord(tex));
        r.push_back(tex);
        rows.push_back(std::move(r));
    }
    return rows;
}

// ---------------------------------------------------------------- the invoice price

InvoiceLinePrice invoiceLinePrice(db::Database &db, const Settings &settings, const ProductPick &product,
                                  int customerNo, InvoiceSide side)
{
    // There are two sources for the price: the customer's latest line for this product, if the
    // settings ask for it, and otherwise the product's own prices.
    const bool purchase = side == InvoiceSide::Purchase;
    if (settings.salePriceSource() == PriceSource::Previous) {
        // The sorted expression keeps the engine on the customer and product's index.
        QSqlQuery q = db::exec(db,
                               QStringLiteral("select first 1 ch_saledan, ch_salesu, ch_vat from maechul "
                                              "where ch_cu_no = :cu and ch_pr_no = :pr and ch_gbcode_first = :kind "
                                              "order by ch_date || '' desc, ch_no desc"),
                               {{QStringLiteral("cu"), customerNo},
                                {QStringLiteral("pr"), product.pr_no},
                                {QStringLiteral("kind"), purchase ? QStringLiteral("B") : QStringLiteral("A")}});
        // A customer without an earlier line for this product falls through to the product's own
        // prices below.
        if (q.next())
            return {db::asDouble(q.value(0)), db::asDouble(q.value(1)), db::asText(q.value(2))};
    }
    InvoiceLinePrice p;
    p.TaxKind = product.pr_tex;
    if (purchase) {
        p.Price = product.pr_inprice;
    } else {
        // The customer's class picks one of the six sale prices. A purchase skips this query,
        // since there is only one purchase price.
        const QString level = db::scalarText(db, QStringLiteral("select cu_class from customer where cu_no = :cu"),
                                             {{QStringLiteral("cu"), customerNo}});
        // "A", an unknown letter and no customer all take the first price.
        const qsizetype at = level.isEmpty() ? -1 : kPriceLevelLetters.indexOf(level);
        // A letter at position 2 takes outprice[2]. An unknown letter gives -1 from indexOf and so
        // ends at outprice[0].
        p.Price = product.outprice.at(size_t(at > 0 ? at : 0));
    }
    return p;
}

// For example 0.5 times 5 is 2.5 and gives 2, while 0.5 times 7 is 3.5 and gives 4.
double paperBillLineAmount(double price, double quantity)
{
    // std::nearbyint rounds by the current mode, which the program leaves at its default:
    // to nearest, halves to even.
    return std::nearbyint(price * quantity);
}

// ---------------------------------------------------------------- write-back

namespace {

// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 is written as 0.3, and
// 1200.0 appears as 1200 without trailing zeros. From 1e15 upwards the text switches to exponent
// form.
QString number(double v)
{
    return QString::number(v, 'g', 15);
}

// Reads a field of another window by object name, whether it is an edit, a combo box or a label. A
// missing widget gives an empty text, because qobject_cast accepts null.
QString textOf(QWidget *window, const QString &name)
{
    QWidget *w = window->findChild<QWidget *>(name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return {};
}

// A window without this radio button counts as not ticked.
bool ticked(QWidget *window, const QString &name)
{
    auto *r = window->findChild<QRadioButton *>(name);
    return r && r->isChecked();
}

// Only the exact text "매입" means a purchase. Any other text, and a window without cmb_gubun,
// counts as a sale.
InvoiceSide sideOf(QWidget *window)
{
    return textOf(window, QStringLiteral("cmb_gubun")) == QStringLiteral("매입") ? InvoiceSide::Purchase
                                                                                : InvoiceSide::Sale;
}

// The customer comes from the window's "cu_no" property. If the window has no such property,
// toInt() gives 0, and the price is looked up for customer 0.
InvoiceLinePrice priceFor(Tdbmdl_f &dm, QWidget *window, const ProductPick &p)
{
    return invoiceLinePrice(dm.FDConnection1, Settings(dm.InfoData1), p, window->property("cu_no").toInt(),
                            sideOf(window));
}

// Line 1 to 4 of a paper form: date, item, spec, quantity 1 and the unit price.
void writePaperLine(const PickWriter &w, int line, const ProductPick &p, double price)
{
    const QString month = QStringLiteral("edt_date%1%2").arg(line).arg(1);
    const QString day = QStringLiteral("edt_date%1%2").arg(line).arg(2);
    // A month or day already typed on the line is kept; only a blank one is filled from the date
    // at the head of the form.
    if (textOf(w.window(), month).trimmed().isEmpty())
        w.text(month, textOf(w.window(), QStringLiteral("edt_month")));
    if (textOf(w.window(), day).trimmed().isEmpty())
        w.text(day, textOf(w.window(), QStringLiteral("edt_day")));
    w.text(QStringLiteral("edt_jaepum%1").arg(line), p.pr_pummyung);
    w.text(QStringLiteral("edt_gukuk%1").arg(line), p.pr_gukuk);
    // The quantity is 1 even if the price came from an earlier line with another quantity.
    w.text(QStringLiteral("edt_su%1").arg(line), QStringLiteral("1"));
    w.text(QStringLiteral("ced_dan%1").arg(line), number(price));
}

// The focused item row of an electronic form; an empty tax word leaves the row's as it is.
void writeElectronicRow(const PickWriter &w, const ProductPick &p, const InvoiceLinePrice &price,
                        const QString &taxWord)
{
    const QString grid = QStringLiteral("hwGrid1TV1");
    // Unlike the paper forms, this row takes price.qty, so with the previous-price setting the
    // quantity of the customer's last line comes along.
    std::vector<std::pair<QString, QVariant>> values{{QStringLiteral("hwGrid1TV1품명"), p.pr_pummyung},
                                                     {QStringLiteral("hwGrid1TV1규격"), p.pr_gukuk},
                                                     {QStringLiteral("hwGrid1TV1수량"), price.qty},
                                                     {QStringLiteral("hwGrid1TV1단가"), price.Price}};
    if (!taxWord.isEmpty())
        values.emplace_back(QStringLiteral("hwGrid1TV1과세구분"), taxWord);
    if (!w.focusedRow(grid, values))
        return; // no row to take the product
    // Both calculations need the values just written, so they run only after focusedRow has
    // succeeded. The cursor then goes to the quantity, the value most likely to be changed next.
    w.call(QStringLiteral("CalcInGrid"));
    w.call(QStringLiteral("CalcTaxAll"));
    w.editFocusedCell(grid, QStringLiteral("hwGrid1TV1수량"));
}

// The letter selects one of two parallel sets of fields: with removed set, the code goes to
// edt_dcode and the key to NoDelete, otherwise to edt_rcode and NoRemain.
void writeMerge(const PickWriter &w, const ProductPick &p, bool removed)
{
    const QString s = removed ? QStringLiteral("d") : QStringLiteral("r");
    w.formValue(removed ? QStringLiteral("NoDelete") : QStringLiteral("NoRemain"), p.pr_no);
    w.text(QStringLiteral("edt_%1code").arg(s), p.pr_code);
    w.text(QStringLiteral("edt_%1pummyung").arg(s), p.pr_pummyung);
    w.text(QStringLiteral("edt_%1gukuk").arg(s), p.pr_gukuk);
    w.text(QStringLiteral("edt_%1danwi").arg(s), p.pr_danwi);
}

// Choosing a start also sets the end, so the range first covers just that one product. Choosing an
// end moves only the end and leaves the start alone.
void writeRangeBound(const PickWriter &w, const ProductPick &p, bool start)
{
    if (start) {
        w.formValue(QStringLiteral("StartCode"), p.pr_code);
        w.text(QStringLiteral("startproduct"), p.pr_pummyung);
    }
    w.formValue(QStringLiteral("EndCode"), p.pr_code);
    w.text(QStringLiteral("endproduct"), p.pr_pummyung);
    // The rows listed so far belong to the earlier bounds, so they are cleared instead of standing
    // under the new ones.
    w.emptyList(QStringLiteral("cxGrid1TV1"));
}

// Caller tag -> the window class it names.
QString productTargetClass(const QString &tag)
{
    // The table is built once, on the first call. A tag that is not in it gives an empty class
    // name, which writeProductPick answers with false.
    static const QHash<QString, QString> classes = [] {
        QHash<QString, QString> c;
        for (int line = 1; line <= 5; ++line) {
            c.insert(QStringLiteral("Tax_%1").arg(line), QStringLiteral("TTax_f"));
            c.insert(QStringLiteral("TaxE_%1").arg(line), QStringLiteral("TTaxE_f"));
        }
        c.insert(QStringLiteral("Hiworks"), QStringLiteral("THiworks_f"));
        c.insert(QStringLiteral("HiworksE"), QStringLiteral("THiworksE_f"));
        c.insert(QStringLiteral("ProductMergeD"), QStringLiteral("TProductMerge_f"));
        c.insert(QStringLiteral("ProductMergeR"), QStringLiteral("TProductMerge_f"));
        c.insert(QStringLiteral("PresentInventoryStart"), QStringLiteral("TPresentInventory_f"));
        c.insert(QStringLiteral("PresentInventoryEnd"), QStringLiteral("TPresentInventory_f"));
        c.insert(QStringLiteral("ReportProduct6Start"), QStringLiteral("TReportProduct6_f"));
        c.insert(QStringLiteral("ReportProduct6End"), QStringLiteral("TReportProduct6_f"));
        return c;
    }();
    return classes.value(tag);
}

// The item line of "Tax_1" to "Tax_4" or "TaxE_1" to "TaxE_4"; 5 for the summary; 0 otherwise.
int invoiceLine(const QString &tag)
{
    // Exactly one character may follow the first underscore. "Tax_3" has the underscore at 3 and a
    // size of 5, so it gives 3; "Tax_12" is too long and gives 0, as does a character that is not
    // a digit from 1 to 5.
    const qsizetype bar = tag.indexOf(QLatin1Char('_'));
    if (bar < 0 || tag.size() != bar + 2)
        return 0;
    const int line = tag.at(bar + 1).digitValue();
    return line >= 1 && line <= 5 ? line : 0;
}

} // namespace

// Finds the target window by its tag and writes the product in the form that window expects. False
// means the tag is unknown or no such window was found; nothing has been written then and
// *priceOut is untouched.
bool writeProductPick(Tdbmdl_f &dm, const QString &tag, const ProductPick &p, InvoiceLinePrice *priceOut)
{
    const QString cls = productTargetClass(tag);
    QWidget *window = cls.isEmpty() ? nullptr : pickWindow(cls);
    if (!window)
        return false;
    const PickWriter w(window);
    const bool paper = cls == QLatin1String("TTax_f") || cls == QLatin1String("TTaxE_f");
    const int line = paper ? invoiceLine(tag) : 0;

    // The summary line takes the product name only. No price is looked up, so *priceOut stays as
    // the caller set it although the result is true.
    if (paper && line == 5) {
        w.text(QStringLiteral("edt_jaepum"), p.pr_pummyung);
        w.focus(QStringLiteral("ced_hap"));
        return true;
    }
    if (paper || tag == QLatin1String("Hiworks") || tag == QLatin1String("HiworksE")) {
        const InvoiceLinePrice price = priceFor(dm, window, p);
        if (priceOut)
            *priceOut = price;
        // The line's own calculation runs before ApplyAmount, so that the latter finds the new
        // amount in place.
        if (cls == QLatin1String("TTax_f")) {
            writePaperLine(w, line, p, price.Price);
            w.call(QStringLiteral("CalcForTax%1").arg(line));
            w.call(QStringLiteral("ApplyAmount"));
            w.focus(QStringLiteral("edt_su%1").arg(line));
        } else if (cls == QLatin1String("TTaxE_f")) {
            writePaperLine(w, line, p, price.Price);
            // The amount for quantity 1 is written directly here, where the TTax_f branch has the
            // window calculate it through CalcForTax.
            w.text(QStringLiteral("ced_won%1").arg(line), number(paperBillLineAmount(price.Price, 1)));
            w.call(QStringLiteral("ApplyAmount"));
            w.focus(QStringLiteral("edt_su%1").arg(line));
        } else if (tag == QLatin1String("Hiworks")) {
            // With neither radio button ticked the word stays empty and the row keeps its tax
            // type. With rdo_kind_a, the letter "I" gives "포함" and every other letter "별도".
            QString taxWord;
            if (ticked(window, QStringLiteral("rdo_kind_b")))
                taxWord = QStringLiteral("영세");
            else if (ticked(window, QStringLiteral("rdo_kind_a")))
                taxWord = price.TaxKind == QLatin1String("I") ? QStringLiteral("포함") : QStringLiteral("별도");
            writeElectronicRow(w, p, price, taxWord);
        } else {
            // This form gets "면세" whatever the product's own tax letter is.
            writeElectronicRow(w, p, price, QStringLiteral("면세"));
        }
        return true;
    }
    // The tags left at this point are the two merge sides and the four range ends, so whatever is
    // not a merge is a range bound.
    if (tag == QLatin1String("ProductMergeD") || tag == QLatin1String("ProductMergeR"))
        writeMerge(w, p, tag == QLatin1String("ProductMergeD"));
    else
        writeRangeBound(w, p, tag.endsWith(QLatin1String("Start")));
    return true;
}

// ---------------------------------------------------------------- the window

namespace {

grid::GridColumn textColumn(const QString &field, const char *caption, int width)
{
    return PickerDialog::listColumn(field, QString::fromUtf8(caption), width);
}

grid::GridColumn numberColumn(const QString &field, const char *caption, int width)
{
    grid::GridColumn c = textColumn(field, caption, width);
    c.kind = grid::ColumnKind::Number;
    return c;
}

// The order has to match the records of searchProducts value by value. A column inserted here
// without its value there would shift everything after it.
std::vector<grid::GridColumn> productColumns()
{
    std::vector<grid::GridColumn> cols{PickerDialog::keyColumn(F_NO, QStringLiteral("순번")),
                                       textColumn(F_CODE, "코드", 80),
                                       textColumn(F_PUMMYUNG, "품명", 150),
                                       textColumn(F_GUKUK, "규격", 90),
                                       textColumn(F_DANWI, "단위", 50),
                                       numberColumn(F_NOWSU, "재고", 64),
                                       numberColumn(F_SAFEQTY, "적정재고", 64),
                                       textColumn(F_PBNAME, "분류명", 80)};
    // These captions stand only until prepareShow puts in the price level names from the settings.
    const char *captions[6] = {"출고가A", "출고가B", "출고가C", "출고가D", "출고가E", "출고가F"};
    for (int i = 0; i < 6; ++i)
        cols.push_back(numberColumn(F_OUTPRICE[i], captions[i], 72));
    cols.push_back(numberColumn(F_INPRICE, "입고가", 72));
    cols.push_back(textColumn(F_TAX, "과세구분", 60));
    cols.push_back(PickerDialog::keyColumn(F_TAXCODE));
    return cols;
}

// format_0 to format_3 for 0 to 3 decimals; no decimals setting leaves the plain number.
void setDecimals(grid::Grid *g, const QString &field, std::optional<int> decimals)
{
    // The number of decimals is used directly as the index, so it must lie between 0 and 3.
    static const text::NumberFormat formats[] = {text::NumberFormat::format_0, text::NumberFormat::format_1,
                                                 text::NumberFormat::format_2, text::NumberFormat::format_3};
    // The flag is written in both cases, so a column that had a format on an earlier showing loses
    // it once the setting is gone.
    g->model().updateColumn(g->columnIndex(field), [&](grid::GridColumn &c) {
        c.numberFormatSet = decimals.has_value();
        if (decimals)
            c.numberFormat = formats[*decimals];
    });
}

} // namespace

// The order counts: prepareShow and acFiindPartExecute take index 1 to mean the search by code.
QStringList TProductFind_f::searchModes()
{
    return {QStringLiteral("품목"), QStringLiteral("코드")};
}

TProductFind_f::TProductFind_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : PickerDialog(dm, folder,
                   {QStringLiteral("ProductFind_f"), QStringLiteral("품목 찾기"), QStringLiteral("pfGrid1"),
                    QStringLiteral("ProductFind.ini"), 200, QSize(1200, 520)},
                   productColumns(), parent),
      pfGrid1(list())
{
    cmb_find = new QComboBox(this);
    cmb_find->setObjectName(QStringLiteral("cmb_find"));
    cmb_find->addItems(searchModes());
    // The box goes directly after the search text, wherever the base dialog has placed that, and
    // the tab order below follows the same sequence.
    searchBar()->insertWidget(searchBar()->indexOf(edt_find) + 1, cmb_find);
    setTabOrder(edt_find, cmb_find);
    acExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    // A shortcut works only for an action that belongs to a widget, so the action is added to the
    // window itself.
    addAction(acExit);
}

// Applies the current settings to the search bar and the grid. They are read afresh on each call,
// so a change made since the last showing takes effect.
void TProductFind_f::prepareShow()
{
    const Settings settings(dm_.InfoData1);
    // This is only a hint to the input method; other characters can still be typed.
    edt_find->setInputMethodHints(settings.customerSearchLanguage() == InputLanguage::English ? Qt::ImhPreferLatin
                                                                                              : Qt::ImhNone);
    cmb_find->setCurrentIndex(settings.customerSearchStart() == SearchStart::Code ? 1 : 0);
    for (int i = 0; i < 6; ++i) {
        const QString name = settings.priceLevelName(kPriceLevelLetters.at(i));
        pfGrid1->model().updateColumn(pfGrid1->columnIndex(F_OUTPRICE[i]),
                                      [&](grid::GridColumn &c) { c.caption = name; });
    }
    setDecimals(pfGrid1, F_NOWSU, settings.quantityDecimals());
    // The minimum stock is shown without decimals whatever the quantity setting says, unlike the
    // current stock above.
    setDecimals(pfGrid1, F_SAFEQTY, 0);
    for (const QString &f : F_OUTPRICE)
        setDecimals(pfGrid1, f, settings.priceDecimals());
    setDecimals(pfGrid1, F_INPRICE, settings.priceDecimals());
}

void TProductFind_f::acFindAllExecute()
{
    fill(ProductFindList::All);
}

// Index 1 searches the code; any other index, including no selection, searches name, specification
// and unit.
void TProductFind_f::acFiindPartExecute()
{
    fill(cmb_find->currentIndex() == 1 ? ProductFindList::ByCode : ProductFindList::ByItem);
}

// The text is passed on for the full list too, where productFindQuery ignores it. The lambda
// refers to local variables, so fillList has to run it before this method returns.
void TProductFind_f::fill(ProductFindList which)
{
    const QString text = edt_find->text();
    const ListOrder order = Settings(dm_.InfoData1).listOrder();
    fillList([&] { return searchProducts(dm_.FDConnection1, which, text, order, callerTags.ProductFindCaller); });
}

// Rebuilds the product from the grid's record without a new query, so its prices are those of the
// last search.
ProductPick TProductFind_f::pickOf(int record) const
{
    const auto text = [&](const QString &field) { return pfGrid1->value(record, field).toString(); };
    ProductPick p;
    p.pr_no = pfGrid1->value(record, F_NO).toInt();
    p.pr_code = text(F_CODE);
    p.pr_pummyung = text(F_PUMMYUNG);
    p.pr_gukuk = text(F_GUKUK);
    p.pr_danwi = text(F_DANWI);
    for (int i = 0; i < 6; ++i)
        p.outprice.at(size_t(i)) = pfGrid1->value(record, F_OUTPRICE[i]).toDouble();
    p.pr_inprice = pfGrid1->value(record, F_INPRICE).toDouble();
    p.pr_tex = text(F_TAXCODE);
    return p;
}

void TProductFind_f::choose(int record)
{
    pr_SelLine = record;
    InvoiceLinePrice price;
    // Picks that look up no price, such as the summary line, a merge side or a range end, leave
    // this quantity of 0 in place.
    price.qty = 0;
    // If no window took the product, Price, qty and TaxKind keep the values of the previous
    // choice, while pr_SelLine already names the new row.
    if (writeProductPick(dm_, callerTags.ProductFindCaller, pickOf(record), &price)) {
        Price = price.Price;
        qty = price.qty;
        TaxKind = price.TaxKind;
    }
}

} // namespace kovantu::app
