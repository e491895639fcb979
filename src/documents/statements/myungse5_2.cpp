/*
 * Builds the whole BandStatement of a selective issue in one function, from the settings and the
 * window's selection. The settings are read first, then the selection fills the partner, the
 * balances and the message over them. One loop then lays the ticked lines out in pages of a fixed
 * row count, and the totals are added once the rows stand. The print options decide which texts
 * stay empty, so a switched-off figure is a blank and not a zero.
 */
#include "documents/statements/myungse5_2.h"

#include "platform/text/numberformat.h"

#include <algorithm>

namespace kovantu::statements {

BandStatement readSelectiveStatement(const app::Settings &settings, const InvoiceSelection &sel,
                                     const QString &printCallerMode)
{
    using app::PrintOption;
    BandStatement st;
    st.layout = BandLayout::Myungse5;
    st.rows = rowsPerPage(st.layout);
    // Only the two caller words count as known. Any other value leaves both flags false, which is
    // not a print.
    st.mode.known = printCallerMode == u"InvoiceSelect_Print" || printCallerMode == u"InvoiceSelect_Preview";
    st.mode.print = printCallerMode == u"InvoiceSelect_Print";
    readStatementSettings(st, settings);

    st.receiver = {sel.med_saupcode, receiverBoxName(sel.edt_name), sel.edt_daepyo, sel.edt_add1, sel.edt_add2,
                   sel.edt_uptae, sel.edt_jongmok};
    st.receiverNameSmall = receiverNameIsLong(sel.edt_name);
    st.employee = sel.edt_employee + QLatin1Char('*');
    // A blank telephone number, spaces included, leaves receiverTel unset, so no lone " Tel : "
    // label appears.
    if (!sel.edt_tel1.trimmed().isEmpty())
        st.receiverTel = sel.edt_name + QStringLiteral(" Tel : ") + sel.edt_tel1;
    st.purchase = sel.side == InvoiceSide::Purchase;
    st.DealKind = st.purchase ? QStringLiteral("B") : QStringLiteral("A");
    // Must come after readStatementSettings, so that a purchase statement carries neither message
    // whatever the settings hold.
    if (st.purchase) {
        st.message1.clear();
        st.message2.clear();
    }
    st.monthDayColumn = true;
    st.monthDayPrinted = settings.prints(PrintOption::OldLineDate);

    const auto whole = [](double v) { return text::formatNumber(v, 0); };
    st.total = settings.prints(PrintOption::OldSupply) ? whole(sel.ced_sum) : QString();
    st.deposit = settings.prints(PrintOption::OldDeposit) ? whole(sel.ced_susum) + QLatin1Char('*') : QString();
    st.receivable = settings.prints(PrintOption::OldReceivable) ? whole(sel.edt_lbalance) : QString();
    st.present = settings.prints(PrintOption::OldPresentBalance) ? whole(sel.edt_balance) + QLatin1Char('*') : QString();
    // Kept as a number whatever the print options say; only the formatted texts above obey them.
    st.previousBalance = sel.edt_lbalance;
    st.message3 = sel.edt_memo;
    st.myungse_date = sel.dte_date;

    const bool printCode = settings.prints(PrintOption::OldCode);
    const bool printPrice = settings.prints(PrintOption::OldPrice);
    const bool printAmounts = settings.prints(PrintOption::OldSupply);
    // With the Total column a line shows m_salesum alone and its vat stays empty; otherwise
    // m_salegum and m_salevat are shown apart.
    const bool lineTotals = settings.statementAmountColumn(false) == app::AmountColumn::Total;
    const int quantityDecimals = settings.quantityDecimals().value_or(0);
    const int priceDecimals = settings.priceDecimals().value_or(0);

    // Every page holds R rows: the ticked lines, then empty rows to the end of the last page.
    int number = 0;
    const int n = int(sel.dxMemData1.size());
    // Runs on past n until the page is full: with 15 rows and 17 lines it stops at 30, leaving 13
    // empty rows on page two. With no lines it does not run at all.
    for (int cnt = 0; cnt < n || cnt % st.rows != 0; ++cnt) {
        if (cnt % st.rows == 0)
            st.pages.emplace_back();
        BandRow row;
        if (cnt < n) {
            const InvoiceMemRow &m = sel.dxMemData1[size_t(cnt)];
            row.monthDay = m.m_wol + QLatin1Char('/') + m.m_il;
            if (m.discount) {
                // As the band statements print a deal's discount: no number, the amount alone.
                row.kind = BandRow::Kind::Discount;
                row.text = QStringLiteral("[할인]");
                if (printAmounts)
                    row.amount = whole(lineTotals ? m.m_salesum : m.m_salegum);
            } else {
                row.kind = BandRow::Kind::Line;
                // Counted outside the page loop and only here, so numbers run on across pages and
                // skip discounts: line, discount, line gives 1, blank, 2.
                row.no = QString::number(++number);
                // The parts that are present are joined in order, for example "A1 Bolt - M8 - EA";
                // an empty m_gukuk or m_danwi takes its dash with it.
                row.text = printCode ? m.m_code + QLatin1Char(' ') + m.m_product : m.m_product;
                if (!m.m_gukuk.isEmpty())
                    row.text += QStringLiteral(" - ") + m.m_gukuk;
                if (!m.m_danwi.isEmpty())
                    row.text += QStringLiteral(" - ") + m.m_danwi;
                row.quantity = text::formatNumber(m.m_su, quantityDecimals);
                if (printPrice)
                    row.price = text::formatNumber(m.m_dan, priceDecimals);
                if (printAmounts) {
                    if (lineTotals) {
                        row.amount = whole(m.m_salesum);
                    } else {
                        row.amount = whole(m.m_salegum);
                        row.vat = whole(m.m_salevat);
                    }
                }
            }
        }
        st.pages.back().rows.push_back(row);
    }
    // An empty selection still gets one page, which matches the minimum of 1 in pageCount.
    if (st.pages.empty())
        st.pages.emplace_back();
    addPageTotals(st.pages, !lineTotals);
    // Rounds up: 17 lines at 15 rows give (17 + 14) / 15 = 2, the number of pages the loop made.
    st.pageCount = std::max(1, (n + st.rows - 1) / st.rows);
    return st;
}

} // namespace kovantu::statements
