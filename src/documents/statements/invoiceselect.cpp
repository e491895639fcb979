/*
 * Turns one customer's deal lines of a period into a statement whose deals are marked as issued.
 * The lines and the balance at the period's end come from two queries; the user's ticks then split
 * the lines, and plain arithmetic derives the totals and both balances from that split. Print rows
 * and the list of headers are drawn from the same ticked lines, and the issue step checks them,
 * makes the statement and marks the headers. Discount amounts are negative from the query onward,
 * and the totals and balances rely on that sign.
 */
#include "documents/statements/invoiceselect.h"

#include "app/libmain.h"
#include "app/main.h"
#include "deals/entry/dealcompletion.h"
#include "documents/statements/myungse5_2.h"
#include "documents/statements/statementdispatch.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/text/datetext.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace kovantu::statements {

// The letter must match exactly, so the kind has to arrive trimmed. A letter outside A to H fails
// this test and the two below, and its row enters no total.
bool isGoodsLine(const InvoiceLine &l)
{
    return l.kind == u"A" || l.kind == u"B" || l.kind == u"C" || l.kind == u"D";
}
bool isMoneyLine(const InvoiceLine &l)
{
    return l.kind == u"E" || l.kind == u"F";
}
bool isDiscountLine(const InvoiceLine &l)
{
    return l.kind == u"G" || l.kind == u"H";
}

// A letter outside the table gives an empty QString, so its row shows a blank kind.
QString invoiceKindName(const QString &kind)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("A"), QStringLiteral("매출")}, {QStringLiteral("B"), QStringLiteral("매입")},
        {QStringLiteral("C"), QStringLiteral("반출")}, {QStringLiteral("D"), QStringLiteral("반입")},
        {QStringLiteral("E"), QStringLiteral("수금")}, {QStringLiteral("F"), QStringLiteral("지불")},
        {QStringLiteral("G"), QStringLiteral("수할")}, {QStringLiteral("H"), QStringLiteral("지할")}};
    return names.value(kind);
}

std::vector<InvoiceLine> readInvoiceLines(db::Database &db, int cuNo, const QDate &start, const QDate &end,
                                          InvoiceSide side)
{
    const bool sale = side == InvoiceSide::Sale;
    // Returns go to the side whose balance they move the same way: readPresentBalance takes back A
    // and D with a minus, B and C with a plus.
    const QString goodsKinds = sale ? QStringLiteral("('A', 'D')") : QStringLiteral("('B', 'C')");
    const QString moneyKind = sale ? QStringLiteral("'E'") : QStringLiteral("'F'");
    const QString discountKind = sale ? QStringLiteral("'G'") : QStringLiteral("'H'");
    // The three selects must keep one column order, because the loop below reads by position. A
    // money row fills only key, date, sum and kind; a discount row also gets a fixed product text
    // and the negated amount as supply value and sum, so adding it lowers a total.
    const QString sql =
        QStringLiteral("select * from ("
                       "select ch_no, ch_date, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_pr_code,"
                       " ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_gbcode_first, ch_dno from maechul"
                       " where (ch_date between :startdate and :enddate) and (ch_cu_no = :cu_no)"
                       " and (ch_gbcode_first in %1)"
                       " union all "
                       "select su_no, su_date, NULL, NULL, NULL, NULL, su_won, NULL, NULL, NULL, NULL, su_gbcode_first,"
                       " NULL from sugum where (su_date between :startdate and :enddate) and (su_cu_no = :cu_no)"
                       " and (su_gbcode_first = %2)"
                       " union all "
                       "select su_no, su_date, NULL, NULL, -su_won, NULL, -su_won, NULL, '[할인]', NULL, NULL,"
                       " su_gbcode_first, NULL from sugum where (su_date between :startdate and :enddate)"
                       " and (su_cu_no = :cu_no) and (su_gbcode_first = %3)"
                       ") inline order by ch_date, ch_gbcode_first, ch_no")
            .arg(goodsKinds, moneyKind, discountKind);
    // Both dates are inclusive, and readPresentBalance starts strictly after the end date, so a
    // deal on that day counts as a line and is not undone as a later one.
    const db::RowSet r = db::readRows(db, sql,
                                      {{QStringLiteral(":startdate"), text::dateText(start)},
                                       {QStringLiteral(":enddate"), text::dateText(end)},
                                       {QStringLiteral(":cu_no"), cuNo}});
    std::vector<InvoiceLine> lines;
    lines.reserve(size_t(r.rowCount()));
    for (int i = 0; i < r.rowCount(); ++i) {
        InvoiceLine l;
        l.no = int(r.integer(i, 0));
        // Drops whatever follows the ten date characters; invoiceMemRows later cuts month and day
        // out by position.
        l.date = r.string(i, 1).left(10);
        l.su = r.real(i, 2);
        l.dan = r.real(i, 3);
        l.gum = r.real(i, 4);
        l.vat = r.real(i, 5);
        l.sum = r.real(i, 6);
        l.code = r.string(i, 7);
        l.product = r.string(i, 8);
        l.gukuk = r.string(i, 9);
        l.danwi = r.string(i, 10);
        // A trailing blank from the column would make the kind tests fail, since they compare with
        // a single letter.
        l.kind = r.string(i, 11).trimmed();
        l.dno = int(r.integer(i, 12));
        lines.push_back(l);
    }
    return lines;
}

// Starts from the stored balance and takes back what came after the end date. With 100,000 stored,
// a later sale (A) of 30,000 and a later collection (E) of 10,000, the result is 100,000 - 30,000
// + 10,000 = 80,000.
double readPresentBalance(db::Database &db, int cuNo, const QDate &end)
{
    // The order here fixes the column indexes in the formula below: the customer number is 0, the
    // stored balance 1, and these sums follow from 2. Moving an entry means changing the formula
    // too.
    static const std::pair<const char *, const char *> later[] = {{"next_mc", "A"}, {"next_mi", "B"}, {"next_bc", "C"},
                                                                  {"next_bi", "D"}, {"next_sg", "E"}, {"next_jb", "F"},
                                                                  {"next_sh", "G"}, {"next_jh", "H"}};
    QString sql = QStringLiteral("select cu_no, cu_nowwon");
    for (const auto &[name, kind] : later)
        sql += QStringLiteral(", (select sum(cs_salesum) from maechul_sum where (cs_cu_no = :cuno)"
                              " and (cs_date > :enddate) and (cs_gbcode_first = '%1')) as %2")
                   .arg(QLatin1String(kind), QLatin1String(name));
    sql += QStringLiteral(" from customer where (cu_no = :cuno)");
    QSqlQuery q = db::exec(db, sql, {{QStringLiteral(":cuno"), cuNo}, {QStringLiteral(":enddate"), text::dateText(end)}});
    // A number without a customer row gives a balance of 0, not an error.
    if (!q.next())
        return 0;
    const auto v = [&](int i) { return db::asDouble(q.value(i)); }; // a missing sum is 0
    // The later headers undone: A 2, B 3, C 4, D 5, E 6, F 7, G 8, H 9.
    return v(1) - v(2) + v(3) - v(5) + v(4) - v(7) + v(6) - v(9) + v(8);
}

// Steps back over the ticked rows. On the sale side a balance of 80,000 with 50,000 sold and
// 20,000 collected gives 80,000 - 50,000 + 20,000 = 50,000; the purchase side swaps the signs.
// Discounts are already inside the sum.
double previousBalance(double balance, double sum, double susum, InvoiceSide side)
{
    const qint64 b = app::roundHalfEven(balance), s = app::roundHalfEven(sum), m = app::roundHalfEven(susum);
    return double(side == InvoiceSide::Sale ? b - s + m : b + s - m);
}

// Ticked rows feed the totals. Unticked rows are taken back out of the present balance, which
// leaves it as if only the ticked ones had happened. On the sale side 100,000 with unticked goods
// of 30,000 and an unticked discount of -1,000 gives 100,000 - 30,000 + 1,000 = 71,000.
InvoiceTotals recalculate(const std::vector<InvoiceLine> &lines, double presentBalance, InvoiceSide side)
{
    InvoiceTotals t;
    double goods = 0, money = 0, discount = 0;
    double openGoods = 0, openMoney = 0, openDiscount = 0;
    for (const InvoiceLine &l : lines) {
        ++t.rows;
        if (l.ticked) {
            ++t.ticked;
            if (isGoodsLine(l)) {
                goods += l.sum;
                t.sumgum += l.gum;
                t.sumvat += l.vat;
            } else if (isMoneyLine(l)) {
                money += l.sum;
            } else if (isDiscountLine(l)) {
                discount += l.sum;
            }
        } else if (isGoodsLine(l)) {
            openGoods += l.sum;
        } else if (isMoneyLine(l)) {
            openMoney += l.sum;
        } else if (isDiscountLine(l)) {
            openDiscount += l.sum;
        }
    }
    t.sum = goods + discount;
    // The query gives a discount row the same amount as supply value and sum and no VAT, so the
    // discount goes into the supply total and leaves the VAT total alone.
    t.sumgum += discount;
    t.susum = money;
    // openDiscount is negative, so subtracting it on the sale side raises the balance, just as
    // taking back a collection does.
    t.balance = side == InvoiceSide::Sale ? presentBalance - openGoods + openMoney - openDiscount
                                          : presentBalance + openGoods - openMoney + openDiscount;
    t.lbalance = previousBalance(t.balance, t.sum, t.susum, side);
    return t;
}

std::vector<int> invoiceHeaders(const std::vector<InvoiceLine> &lines)
{
    std::vector<int> headers;
    // Money and discount rows carry no header number, so a ticked one must not add a 0 to the list
    // of headers to mark.
    for (const InvoiceLine &l : lines)
        if (l.ticked && isGoodsLine(l))
            headers.push_back(l.dno);
    // std::unique drops only neighbouring duplicates, so the sort has to come first: 7, 5, 7
    // becomes 5, 7.
    std::sort(headers.begin(), headers.end());
    headers.erase(std::unique(headers.begin(), headers.end()), headers.end());
    return headers;
}

std::vector<InvoiceMemRow> invoiceMemRows(const std::vector<InvoiceLine> &lines)
{
    std::vector<InvoiceMemRow> rows;
    for (const InvoiceLine &l : lines) {
        // Money rows get no printed line; they reach the statement only through the money total.
        if (!l.ticked || !(isGoodsLine(l) || isDiscountLine(l)))
            continue;
        InvoiceMemRow m;
        m.m_code = l.code;
        m.m_product = l.product;
        m.m_gukuk = l.gukuk;
        m.m_danwi = l.danwi;
        m.m_su = l.su;
        m.m_dan = l.dan;
        // Counted from 0, characters 5 and 6 of the date are the month, 8 and 9 the day.
        m.m_wol = l.date.mid(5, 2);
        m.m_il = l.date.mid(8, 2);
        m.m_salesum = l.sum;
        m.m_salegum = l.gum;
        m.m_salevat = l.vat;
        m.discount = isDiscountLine(l);
        rows.push_back(m);
    }
    return rows;
}

StatementPrint selectiveTemplateStatement(const app::Settings &settings, const InvoiceSelection &sel)
{
    StatementPrint print;
    print.SpecDealKind = sel.side == InvoiceSide::Sale ? QStringLiteral("A") : QStringLiteral("B");
    for (const InvoiceMemRow &r : sel.dxMemData1)
        print.dxMDBody.push_back(cutBodyRow({r.m_wol + QLatin1Char('/') + r.m_il + QLatin1Char(' '), r.m_code,
                                             r.m_product, r.m_gukuk, r.m_danwi, r.m_su, r.m_dan, r.m_salegum,
                                             r.m_salevat, r.m_salesum}));
    TSpecifi_Header &h = print.Info;
    h.WrDate = sel.dte_date;
    h.BussNum = sel.med_saupcode;
    h.ComName = sel.edt_name;
    h.Name = sel.edt_daepyo;
    h.Addr1 = sel.edt_add1;
    h.Addr2 = sel.edt_add2;
    h.BCondi = sel.edt_uptae;
    h.BItem = sel.edt_jongmok;
    h.TelNum = sel.edt_tel1;
    h.FaxNum = sel.edt_fax;
    h.CaffName = sel.edt_employee;
    h.MailAdd = sel.edt_email;
    h.MailAdd2 = sel.edt_email2;
    // Text that is not a number gives customer number 0.
    h.cu_no = sel.edt_cuno.toInt();
    h.cu_code = sel.edt_code;
    h.cu_nick = sel.edt_cu;
    h.Body_Count = int(print.dxMDBody.size());
    // Built from the finished body rows and not from the selection, so both tables print the same
    // text; the row numbers start at 1.
    for (size_t i = 0; i < print.dxMDBody.size(); ++i) {
        const SpecBodyRow &r = print.dxMDBody[i];
        print.Print_Data.push_back({int(i) + 1, int(i) + 1, r.m_date, r.m_code, r.m_item, r.m_type, r.m_unit,
                                    r.m_qty, r.m_price, r.m_supplyamt, r.m_taxamt, r.m_totalamt});
    }
    TSpecifi_Footer &t = print.Tail;
    t.Deposit = sel.ced_susum;
    t.Total = sel.ced_sum;
    t.Bremain = sel.edt_lbalance;
    t.Cremain = sel.edt_balance;
    t.Memo1 = settings.text(QStringLiteral("ga_newmessage1"));
    t.Memo2 = settings.text(QStringLiteral("ga_newmessage2"));
    t.Memo3 = sel.edt_memo;
    return print;
}

std::vector<int> issueInvoiceSelection(db::Database &db, const app::Settings &settings,
                                       const InvoiceSelection &selection, const std::vector<int> &headers,
                                       QWidget *parent, const std::function<void()> &marked)
{
    // A ticked discount row alone does not make a statement; at least one goods row is needed.
    const bool anyGoods = std::any_of(selection.dxMemData1.begin(), selection.dxMemData1.end(),
                                      [](const InvoiceMemRow &r) { return !r.discount; });
    if (!anyGoods || headers.empty())
        throw UserError(kNothingTicked);
    // The layout checks stand before the try block, so each refusal keeps its own message and
    // nothing has been made or marked yet.
    const app::StatementLayout layout = settings.statementLayout();
    if (layout == app::StatementLayout::Old45Plain)
        throw UserError(kSelectiveLayoutRefused);
    const StatementWindow window = statementWindow(layout);
    if (window != StatementWindow::Myungse5 && window != StatementWindow::TemplateStatement)
        throw UserError(app::kStatementLayoutUnknown);
    const bool templates = window == StatementWindow::TemplateStatement;
    const app::PrintMethod method = settings.statementPrintMethod(templates);
    const bool print = method == app::PrintMethod::PrintAtOnce;

    // From here on a std::exception of whatever cause reaches the caller as the one failure
    // message, which the window tells apart from the refusals by its text.
    try {
        std::unique_ptr<MadeStatement> statement;
        if (templates) {
            TemplateStatementJob job;
            job.SelectNO = 0;
            job.layout = layout;
            job.method = method;
            job.printer = settings.text(QStringLiteral("ga_newprinter"));
            job.parent = parent;
            // The job holds a pointer, not a copy, so the selection must stay alive while the hook
            // uses it.
            job.selection = &selection;
            statement = statementWindowHooks().templateStatement(job);
        } else {
            // The shared tag is set first because its value is handed to readSelectiveStatement in
            // the next statement.
            app::callerTags.PrintCallerMode =
                print ? QStringLiteral("InvoiceSelect_Print") : QStringLiteral("InvoiceSelect_Preview");
            statement = madeBandStatement(std::make_unique<Tmyungse5_2_f>(readSelectiveStatement(
                                              settings, selection, app::callerTags.PrintCallerMode)),
                                          print, parent);
        }
        // The opener shows the marks once they are in, before the statement shows.
        deliverMarked(db, *statement, [&] { markIssued(db, headers); }, marked);
    } catch (const std::exception &) {
        throw UserError(kStatementIssueFailed);
    }
    return headers;
}

} // namespace kovantu::statements
