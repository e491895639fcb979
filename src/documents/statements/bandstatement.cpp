/*
 * Builds the printable data of one band statement: readBandStatement takes a header number, reads
 * its deal group, customer and goods lines, and returns a BandStatement whose cells are already
 * formatted as text. Settings are read first, then the receiver, the group's parts, the balances
 * and footer boxes, and last the rows, which pullRows cuts into pages. Later steps rely on what
 * earlier ones stored: the part numbers decide both where the balance walk starts and which rows
 * are printed. Page totals are summed from the formatted cells, so they agree with the printed
 * figures.
 */
#include "documents/statements/bandstatement.h"

#include "app/libmain.h"
#include "deals/ledgers/balancewalk.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/text/cp949.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

#include <algorithm>

namespace kovantu::statements {

namespace {

using app::PrintOption;

constexpr QSizeF kDesignedStampMm(10.8, 11.4);

QString amountText(double v)
{
    return text::formatNumber(v, 0);
}

// A printed amount cell read back as a number: "," removed; empty or unreadable is 0.
double shownAmount(const QString &cell)
{
    bool ok = false;
    // The minus sign survives, so a page with the cells "12,000" and "-500" totals 11500.
    const double v = QString(cell).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

bool isGoodsKind(const QString &k)
{
    return k == u"A" || k == u"B" || k == u"C" || k == u"D";
}
bool isMoneyKind(const QString &k)
{
    return k == u"E" || k == u"F";
}
bool isDiscountKind(const QString &k)
{
    return k == u"G" || k == u"H";
}
// Cuts across the three classes above: B and C are goods, F is money and H is discount.
bool isPurchaseKind(const QString &k)
{
    return k == u"B" || k == u"C" || k == u"F" || k == u"H";
}

// The rows the report pulls one by one: every page of a goods part holds exactly R rows (the
// lines, then the discount row, then empty rows); a statement without goods is one page.
std::vector<BandPage> pullRows(const std::vector<BandRow> &lines, bool goods, bool money, bool discount,
                               const BandRow &moneyRow, const BandRow &discountRow, int R)
{
    std::vector<BandPage> pages;
    std::vector<BandRow> withoutGoods;
    if (money)
        withoutGoods.push_back(moneyRow);
    if (discount)
        withoutGoods.push_back(discountRow);
    const int L = int(lines.size());
    // cnt counts rows over the whole statement, so cnt % R == 0 marks the top of a page. With R =
    // 15, 15 lines and a discount, row 15 is the discount and opens page 2, rows 16 to 29 stay
    // empty, and row 30 ends the loop.
    for (int cnt = 0;; ++cnt) {
        BandRow row;
        bool newPage = false;
        if (goods) {
            // The end test must come last: a line or the discount row can also fall on the top of
            // a page, and testing first would cut the statement off there.
            if (cnt < L)
                row = lines[size_t(cnt)];
            else if (cnt == L && discount)
                row = discountRow;
            else if (cnt % R == 0)
                break;
            newPage = cnt % R == 0;
        } else {
            // Without goods the money row comes first, then the discount, and empty rows fill the
            // page up to R.
            if (withoutGoods.empty() || cnt >= R)
                break;
            if (cnt < int(withoutGoods.size()))
                row = withoutGoods[size_t(cnt)];
            newPage = cnt == 0;
        }
        if (newPage || pages.empty())
            pages.emplace_back();
        pages.back().rows.push_back(row);
    }
    // Goods with neither lines nor a discount, or a statement with no part, leave the loop before
    // a page is made; callers still get one, without rows.
    if (pages.empty())
        pages.emplace_back();
    return pages;
}

// Party is filled by position, so these columns must stay in the order of its fields.
Party businessParty(const app::Settings &s)
{
    return {s.text(QStringLiteral("my_saup")),   s.text(QStringLiteral("my_name")),
            s.text(QStringLiteral("my_daepyo")), s.text(QStringLiteral("my_add1")),
            s.text(QStringLiteral("my_add2")),   s.text(QStringLiteral("my_uptae")),
            s.text(QStringLiteral("my_jongmok"))};
}

// Each side falls back on its own: blank, unreadable, zero or negative text gives the fallback, so
// a blank width becomes 10.8 while a stored height of "12" is kept.
double millimetres(const app::Settings &s, const QString &column, double fallback)
{
    bool ok = false;
    const double v = s.text(column).trimmed().toDouble(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

void addPageTotals(std::vector<BandPage> &pages, bool vatTotals)
{
    for (BandPage &page : pages) {
        // A page without rows keeps its totals empty, while a page with rows is summed, its blank
        // cells counting as 0.
        if (page.rows.empty())
            continue;
        double sum = 0, vat = 0;
        for (const BandRow &row : page.rows) {
            sum += shownAmount(row.amount);
            vat += shownAmount(row.vat);
        }
        page.amountTotal = amountText(sum);
        if (vatTotals)
            page.vatTotal = amountText(vat);
    }
}

void readStatementSettings(BandStatement &st, const app::Settings &settings)
{
    // A margin that is not a whole number reads as 0 rather than stopping the print.
    st.message1 = settings.text(QStringLiteral("ga_gerae_message"));
    st.message2 = settings.text(QStringLiteral("ga_gerae_message2"));
    st.topMm = settings.wholeNumber(QStringLiteral("ga_top1")).value_or(0);
    st.leftMm = settings.wholeNumber(QStringLiteral("ga_left1")).value_or(0);
    st.paper = settings.text(QStringLiteral("ga_newpaper"));
    st.business = businessParty(settings);
    if (settings.uses(app::UseOption::StatementStamp)) {
        const QByteArray jpeg = settings.stamp(app::Stamp::Statement);
        // Decoding writes straight into st.stamp, so the other branch puts a null image back. The
        // printed size is set only for an image that loaded.
        if (!jpeg.isEmpty() && st.stamp.loadFromData(jpeg))
            st.stampMm = QSizeF(millimetres(settings, QStringLiteral("do_myung_width"), kDesignedStampMm.width()),
                                millimetres(settings, QStringLiteral("do_myung_height"), kDesignedStampMm.height()));
        else
            st.stamp = QImage();
    }
}

int rowsPerPage(BandLayout layout)
{
    return layout == BandLayout::Myungse5 ? 15 : 45;
}

CallerMode callerMode(const QString &printCallerMode)
{
    static const QStringList callers{QStringLiteral("Deal"), QStringLiteral("DealManagement"),
                                     QStringLiteral("PeriodManagement"), QStringLiteral("BatchInvioce")};
    CallerMode m;
    // Splits at the last underscore: "DealManagement_Preview" gives the caller "DealManagement"
    // and the ending "Preview".
    const qsizetype cut = printCallerMode.lastIndexOf(QLatin1Char('_'));
    // Covers both a missing underscore (-1) and one with nothing before it (0).
    if (cut <= 0)
        return m;
    const QString caller = printCallerMode.left(cut);
    const QString ending = printCallerMode.mid(cut + 1);
    if (!callers.contains(caller) || (ending != u"Print" && ending != u"Preview"))
        return m;
    // The flags are set only once both halves have matched exactly, case included, so an unknown
    // value returns with all three false.
    m.known = true;
    m.print = ending == u"Print";
    m.dealEntry = caller == u"Deal";
    return m;
}

QString receiverBoxName(const QString &name)
{
    return app::ReplaceAllText(name, QStringLiteral(" "), QString());
}

// A Korean syllable takes two bytes in CP949, so ten syllables (20 bytes) keep the normal font and
// eleven (22) take the small one.
bool receiverNameIsLong(const QString &name)
{
    return text::cp949Width(receiverBoxName(name)) > 20;
}

BandStatement readBandStatement(db::Database &db, const app::Settings &settings, BandLayout layout,
                                const QString &printCallerMode, int selectNo,
                                const std::optional<ReceiverEdits> &dealEntry)
{
    BandStatement st;
    st.layout = layout;
    st.rows = rowsPerPage(layout);
    st.mode = callerMode(printCallerMode);
    // Number 0 stands for no header: the reads below then find nothing, but the settings, messages
    // and stamp are still filled in.
    st.SelectNO = st.mode.known ? selectNo : 0;

    readStatementSettings(st, settings);

    // The chosen header with its customer and employee.
    QSqlQuery h = db::exec(
        db,
        QStringLiteral("select m.cs_date, m.cs_cu_no, m.cs_gbcode_first, m.cs_salesum, m.cs_memo, m.cs_maech,"
                       " c.cu_saupcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok,"
                       " c.cu_tel1, c.cu_tel2, c.cu_nowwon, d.da_name"
                       " from maechul_sum m left join customer c on m.cs_cu_no = c.cu_no"
                       " left join damdang d on m.cs_da_no = d.da_no where m.cs_no = :no"),
        {{QStringLiteral(":no"), st.SelectNO}});
    const bool found = st.SelectNO != 0 && h.next();
    // The indexes follow the select list above, from 0 for cs_date to 16 for da_name. A column
    // inserted in the middle shifts every later one, including those read through h.value
    // directly.
    const auto col = [&](int i) { return found ? db::asText(h.value(i)) : QString(); };
    st.cu_no = found ? db::asInt(h.value(1)) : 0;
    st.myungse_date = col(0);
    const double nowwon = found ? db::asDouble(h.value(15)) : 0;
    st.employee = col(16);

    // The receiver: the customer row, or the deal entry's edits as they stand.
    QString tel1 = col(13), tel2 = col(14);
    Party customer{col(6), col(7), col(8), col(9), col(10), col(11), col(12)};
    // Both conditions are needed: a "Deal_…" caller that passes no edits gets the customer row.
    // Edits replace all the particulars and both telephone numbers, even where an edit is empty.
    if (st.mode.dealEntry && dealEntry) {
        customer = dealEntry->party;
        tel1 = dealEntry->tel1;
        tel2 = dealEntry->tel2;
    }
    // Kept because the telephone line prints the name with its spaces, while the box prints it
    // without them.
    const QString storedName = customer.name;
    customer.name = receiverBoxName(storedName);
    st.receiverNameSmall = receiverNameIsLong(storedName);
    st.receiver = customer;
    // The line depends on tel1 alone. The 45-row layout shows just that number, unless the
    // receiver comes from the deal entry; the other cases show the name and both numbers.
    if (!tel1.trimmed().isEmpty()) {
        if (layout == BandLayout::Myungse2 && !(st.mode.dealEntry && dealEntry))
            st.receiverTel = QStringLiteral("Tel : ") + tel1;
        else
            st.receiverTel = storedName + QStringLiteral(" Tel : ") + tel1 + QStringLiteral(", ") + tel2;
    }

    // The deal group: each part by its class, a later one replacing an earlier one.
    struct Part {
        int no;
        QString kind;
        double salesum;
        QString memo;
    };
    std::vector<Part> parts;
    if (found) {
        const QString maech = col(5);
        // Headers with the same cs_maech form one deal. A header where it is empty stands alone
        // and is taken from the row already read.
        if (!maech.isEmpty()) {
            const db::RowSet g = db::readRows(db,
                                              QStringLiteral("select cs_no, cs_gbcode_first, cs_salesum, cs_memo"
                                                             " from maechul_sum where cs_maech = :maech order by cs_no"),
                                              {{QStringLiteral(":maech"), maech}});
            for (int r = 0; r < g.rowCount(); ++r)
                parts.push_back({int(g.integer(r, 0)), g.string(r, 1), g.real(r, 2), g.string(r, 3)});
        } else {
            parts.push_back({st.SelectNO, col(2), db::asDouble(h.value(3)), col(4)});
        }
    }
    // The part with the lowest cs_no gives the deal its kind, even when SelectNO is another part
    // of the group.
    if (!parts.empty())
        st.DealKind = parts.front().kind;
    QString startKind;
    // If the group holds goods parts 101 and 105, the statement shows 105. A class without a part
    // keeps number 0, which the steps below read as absent.
    for (const Part &p : parts) {
        if (isGoodsKind(p.kind)) {
            st.select_no_mae = p.no;
            st.select_won_mae = p.salesum;
            st.select_memo_mae = p.memo;
        } else if (isMoneyKind(p.kind)) {
            st.select_no_su = p.no;
            st.select_won_su = p.salesum;
            st.select_memo_su = p.memo;
        } else if (isDiscountKind(p.kind)) {
            st.select_no_hal = p.no;
            st.select_won_hal = p.salesum;
            st.select_memo_hal = p.memo;
        }
    }
    st.purchase = isPurchaseKind(st.DealKind);
    if (st.purchase && layout == BandLayout::Myungse5) {
        st.message1.clear();
        st.message2.clear();
    }

    // The start part and the balance before the deal: the walk undoes it and every later header.
    const int start = st.select_no_mae ? st.select_no_mae : st.select_no_su ? st.select_no_su : st.select_no_hal;
    // Without a start part the customer's stored balance is used unchanged, or 0 when no header
    // was found.
    st.previousBalance = nowwon;
    if (start != 0) {
        // The start part need not be the first of the group, so its kind is looked up by number
        // and not taken from DealKind.
        for (const Part &p : parts)
            if (p.no == start)
                startKind = p.kind;
        const double startTotal = start == st.select_no_mae ? st.select_won_mae
                                : start == st.select_no_su  ? st.select_won_su
                                                            : st.select_won_hal;
        // Removing the start header's own effect turns the balance just after it into the one just
        // before: 150000 after a header with an effect of 50000 means the deal began at 100000.
        st.previousBalance = ledgers::balanceAfterHeader(db, st.cu_no, start)
                             - ledgers::balanceEffect(startKind, startTotal);
    }

    // The footer boxes.
    const double goods = st.select_won_mae, cash = st.select_won_su, discount = st.select_won_hal;
    // A purchase moves the balance the opposite way. From 100000, with goods of 50000, cash of
    // 30000 and a discount of 1000, a sale ends at 119000 and a purchase at 81000.
    const double present = st.purchase ? st.previousBalance - goods + cash + discount
                                       : st.previousBalance + goods - cash - discount;
    // The options blank the printed text only; the amounts behind it are worked out regardless, so
    // hiding one box does not change another.
    st.deposit = settings.prints(PrintOption::OldDeposit) ? amountText(cash) : QString();
    st.total = settings.prints(PrintOption::OldSupply) ? amountText(goods - discount) : QString();
    st.receivable = settings.prints(PrintOption::OldReceivable) ? amountText(st.previousBalance) : QString();
    st.present = settings.prints(PrintOption::OldPresentBalance) ? amountText(present) : QString();
    st.message3 = st.select_memo_mae + st.select_memo_su + st.select_memo_hal;

    // The rows.
    const bool printCode = settings.prints(PrintOption::OldCode);
    const bool printPrice = settings.prints(PrintOption::OldPrice);
    const bool printAmounts = settings.prints(PrintOption::OldSupply);
    // Decides between one column holding the line total and separate amount and VAT columns. The
    // page totals below must get the same choice, or a VAT total would appear with no VAT cells
    // above it.
    const bool lineTotals = settings.statementAmountColumn(false) == app::AmountColumn::Total;
    const int quantityDecimals = settings.quantityDecimals().value_or(0);
    const int priceDecimals = settings.priceDecimals().value_or(0);
    std::vector<BandRow> lines;
    if (st.select_no_mae != 0) {
        const db::RowSet l = db::readRows(
            db,
            QStringLiteral("select ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan,"
                           " ch_salegum, ch_salevat, ch_salesum from maechul where ch_dno = :dno order by ch_no"),
            {{QStringLiteral(":dno"), st.select_no_mae}});
        for (int r = 0; r < l.rowCount(); ++r) {
            BandRow row;
            row.kind = BandRow::Kind::Line;
            // Numbered by position in ch_no order, so the printed numbers have no gaps.
            row.no = QString::number(r + 1);
            row.text = printCode ? l.string(r, 0) + QLatin1Char(' ') + l.string(r, 1) : l.string(r, 1);
            if (!l.text(r, 2).isEmpty())
                row.text += QStringLiteral(" - ") + l.string(r, 2);
            if (!l.text(r, 3).isEmpty())
                row.text += QStringLiteral(" - ") + l.string(r, 3);
            row.quantity = text::formatNumber(l.real(r, 4), quantityDecimals);
            // A price or amount that is switched off stays an empty cell, and an empty amount adds
            // nothing to the page total.
            if (printPrice)
                row.price = text::formatNumber(l.real(r, 5), priceDecimals);
            if (printAmounts) {
                if (lineTotals) {
                    row.amount = amountText(l.real(r, 8));
                } else {
                    row.amount = amountText(l.real(r, 6));
                    row.vat = amountText(l.real(r, 7));
                }
            }
            lines.push_back(row);
        }
    }
    BandRow moneyRow;
    moneyRow.kind = BandRow::Kind::Money;
    // This row carries no amount, so a deposit never enters the page total; its figure belongs to
    // the footer box.
    moneyRow.text = QStringLiteral("[입금표] 아래 입금액 확인하세요.");
    BandRow discountRow;
    discountRow.kind = BandRow::Kind::Discount;
    discountRow.text = QStringLiteral("[할인]");
    // The sign in front makes the page total subtract the discount when the cell is read back.
    discountRow.amount = QStringLiteral("-") + amountText(discount);

    const bool hasGoods = st.select_no_mae != 0;
    const bool hasDiscount = st.select_no_hal != 0;
    // The money row is used only when there are no goods; beside goods, the deposit shows in the
    // footer alone.
    st.pages = pullRows(lines, hasGoods, st.select_no_su != 0, hasDiscount, moneyRow, discountRow, st.rows);
    addPageTotals(st.pages, !lineTotals);
    if (hasGoods) {
        // The discount takes a row of its own, as in pullRows. Rounding up with 15 rows a page, 15
        // rows give 29 / 15 = 1 page and 16 give 30 / 15 = 2. Without goods the count keeps its
        // default of 1.
        const int n = int(lines.size()) + (hasDiscount ? 1 : 0);
        // A goods part without lines still prints one page, and says so.
        st.pageCount = std::max(1, (n + st.rows - 1) / st.rows);
    }
    return st;
}

} // namespace kovantu::statements
