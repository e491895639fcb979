/*
 * Turns a customer's stored deal lines into what an invoice window takes over. The caller kind
 * settles the tax class, class and side shape one select, and its rows become lines carrying a
 * tick. The ticked lines are then totalled, their deal numbers collected, and the result packed
 * into a paper transfer of at most four slots or an electronic one of at most sixteen rows. A
 * transfer is a plain value worked out in full before anything is written, and a refusal travels
 * inside it as text. No state is kept between calls.
 */
#include "invoices/dealload/dealloader.h"

#include "app/picking.h"
#include "app/settings.h"
#include "invoices/paper/invoiceamounts.h"
#include "invoices/paper/invoicerecords.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"


#include <algorithm>
#include <cmath>

namespace kovantu::invoices {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to this file.
const QString kNothingToTransfer = QStringLiteral("넘겨갈 데이터가 없습니다. 다시 조회 후 작업을 진행하세요.");
const QString kIssuedMark = QStringLiteral("발행");
const QString kListingModeQuestion = QStringLiteral("변경된 [세금]계산서 거래 목록 표기 방법을 저장하겠습니까?");

namespace {

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString monthOf(const QString &date)
{
    // Counts on "yyyy-mm-dd" by position: "2024-03-15" gives "03" here and "15" in dayOf. A text
    // that ends before the position gives an empty string.
    return date.mid(5, 2);
}

QString dayOf(const QString &date)
{
    return date.mid(8, 2);
}

// Half to even, as every header amount is stored.
double wholeHalfEven(double v)
{
    // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
    // gives 4, where std::round would give 3 and 4.
    return std::nearbyint(v);
}

// The pointers lead into the caller's vector, so they hold only while that vector lives and is not
// resized. The order of the lines is kept, which makes the first entry the one that names a
// summary.
std::vector<const DealLine *> tickedLines(const std::vector<DealLine> &lines)
{
    std::vector<const DealLine *> out;
    for (const DealLine &l : lines)
        if (l.ticked)
            out.push_back(&l);
    return out;
}

// Names the first product and counts the others: "A" with three ticked lines becomes "A 외2". Both
// callers reach it with at least two lines, so the number does not fall to 0.
QString summaryName(const DealLine &first, int count)
{
    return first.product + QStringLiteral(" 외") + QString::number(count - 1);
}

} // namespace

LoadCaller loadCallerOf(const QString &tag)
{
    // The match is exact and case-sensitive; an unknown or empty tag ends as None, which has no
    // invoice window.
    if (tag == u"Tax")
        return LoadCaller::Tax;
    if (tag == u"TaxE")
        return LoadCaller::TaxE;
    if (tag == u"Hiworks")
        return LoadCaller::Hiworks;
    if (tag == u"HiworksE")
        return LoadCaller::HiworksE;
    return LoadCaller::None;
}

QString callerClassName(LoadCaller caller)
{
    switch (caller) {
    case LoadCaller::Tax: return QStringLiteral("TTax_f");
    case LoadCaller::TaxE: return QStringLiteral("TTaxE_f");
    case LoadCaller::Hiworks: return QStringLiteral("THiworks_f");
    case LoadCaller::HiworksE: return QStringLiteral("THiworksE_f");
    case LoadCaller::None: break;
    }
    return {};
}

bool isElectronic(LoadCaller caller)
{
    return caller == LoadCaller::Hiworks || caller == LoadCaller::HiworksE;
}

bool isBill(LoadCaller caller)
{
    return caller == LoadCaller::TaxE || caller == LoadCaller::HiworksE;
}

QString dataKindFor(LoadCaller caller, bool zeroRated)
{
    // None must leave first: it is not a bill, so it would otherwise fall through to "IO" or "Z".
    if (caller == LoadCaller::None)
        return {};
    // A bill is tax-free whatever the zero-rated choice says, so zeroRated is not looked at here.
    if (isBill(caller))
        return QStringLiteral("N");
    return zeroRated ? QStringLiteral("Z") : QStringLiteral("IO");
}

QString taxClassCaption(const QString &dataKind)
{
    if (dataKind == u"IO")
        return QStringLiteral("과세(포함, 별도)");
    if (dataKind == u"Z")
        return QStringLiteral("영세");
    if (dataKind == u"N")
        return QStringLiteral("면세");
    return {};
}

QString taxTypeText(QStringView letter)
{
    if (letter == u"I")
        return QStringLiteral("포함");
    if (letter == u"O")
        return QStringLiteral("별도");
    if (letter == u"N")
        return QStringLiteral("면세");
    if (letter == u"Z")
        return QStringLiteral("영세");
    if (letter == u"E")
        return QStringLiteral("없음");
    return {};
}

QString dealLinesStatement(const DealLineQuery &query)
{
    // The select list must keep the order of DealLineColumn, because the rows are read by those
    // positions. cs_tax comes from a subquery and not a join, so a line whose deal has no header
    // row is still returned.
    QString sql = QStringLiteral("select ch_date, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_salesu, ch_saledan,"
                                 " ch_salegum, ch_salevat, ch_salesum, ch_vat, ch_dno,"
                                 " (select cs_tax from maechul_sum where cs_no = ch_dno) cs_tax from maechul"
                                 " where (ch_cu_no = :cu_no) and (ch_date between :startdate and :enddate)");
    // The classes and sides are fixed words of this program, never typed text.
    if (query.dataKind == u"IO")
        sql += QStringLiteral(" and (ch_vat in ('I', 'O'))");
    else if (query.dataKind == u"Z")
        sql += QStringLiteral(" and (ch_vat = 'Z')");
    else if (query.dataKind == u"N")
        sql += QStringLiteral(" and (ch_vat = 'N')");
    // Any other side, such as -1, adds no condition and leaves the side open.
    if (query.side == 0)
        sql += QStringLiteral(" and (ch_gbcode_first in ('A', 'D'))");
    else if (query.side == 1)
        sql += QStringLiteral(" and (ch_gbcode_first in ('B', 'C'))");
    // The order decides which ticked line comes first, and with it the product, spec and, for an
    // electronic row, the date of a summary.
    sql += QStringLiteral(" order by ch_date, ch_no");
    return sql;
}

std::shared_ptr<const db::RowSet> QueryDealLines(db::Database &db, const DealLineQuery &query)
{
    return std::make_shared<const db::RowSet>(db::readRows(db, dealLinesStatement(query),
                                                           {{QStringLiteral(":cu_no"), query.cu_no},
                                                            {QStringLiteral(":startdate"), query.startdate},
                                                            {QStringLiteral(":enddate"), query.enddate}}));
}

bool lineIssued(const db::RowSet &rows, int row)
{
    return rows.text(row, ColIssued) == u"Y";
}

std::vector<DealLine> dealLinesOf(const db::RowSet &rows)
{
    std::vector<DealLine> out;
    out.reserve(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        DealLine l;
        // Ten characters are the date alone; a time part behind it would be cut off.
        l.date = rows.text(r, ColDate).left(10).toString();
        l.code = rows.string(r, ColCode);
        l.product = rows.string(r, ColPummyung);
        l.gukuk = rows.string(r, ColGukuk);
        l.su = rows.real(r, ColSu);
        l.dan = rows.real(r, ColDan);
        l.gum = rows.real(r, ColGum);
        l.vat = rows.real(r, ColVat);
        l.sum = rows.real(r, ColSum);
        l.taxType = taxTypeText(rows.text(r, ColVatType));
        l.dno = int(rows.integer(r, ColDno));
        l.issued = lineIssued(rows, r);
        l.ticked = !l.issued;
        out.push_back(std::move(l));
    }
    return out;
}

QString TickedTotals::countText() const
{
    // Three ticked lines out of 1,200 read as "3/1,200".
    return text::formatNumber(ticked, 0) + QLatin1Char('/') + text::formatNumber(rows, 0);
}

TickedTotals SumTickedLines(const std::vector<DealLine> &lines)
{
    TickedTotals t;
    std::vector<double> gum, vat, sum;
    for (const DealLine &l : lines) {
        if (!l.ticked)
            continue;
        gum.push_back(l.gum);
        vat.push_back(l.vat);
        sum.push_back(l.sum);
        ++t.ticked;
    }
    // Decimal sums, so a summary line rounds what the lines add up to, not a binary residue.
    t.gum = decimalSum(gum);
    t.vat = decimalSum(vat);
    t.sum = decimalSum(sum);
    // Counts the unticked lines too, so a caller must pass them in even though they add nothing to
    // the sums.
    t.rows = int(lines.size());
    return t;
}

QStringList CollectDealNumbers(const std::vector<DealLine> &lines)
{
    QStringList out;
    // Remembers the previous key, which saves a call for neighbouring lines of one deal. Keys
    // running 7, 7, 9, 7 reach addToTaxList as 7, 9, 7, so a key that returns later is left for
    // that function to deal with.
    int last = -1;
    for (const DealLine &l : lines)
        if (l.ticked && l.dno != last) {
            addToTaxList(out, l.dno);
            last = l.dno;
        }
    return out;
}

ListingMode listingModeOf(const QString &seBring)
{
    return seBring == u"..외" ? ListingMode::Summary : ListingMode::List;
}

QString listingModeSetting(ListingMode mode)
{
    return mode == ListingMode::Summary ? QStringLiteral("..외") : QStringLiteral("LIST");
}

bool saveListingMode(db::Database &db, ListingMode mode)
{
    try {
        db::withTransaction(db, [&] { app::updateSettings(db, {{QStringLiteral("se_bring"), listingModeSetting(mode)}}); });
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString tooManyRowsText(bool bill)
{
    const QString document = bill ? QStringLiteral("전자계산서") : QStringLiteral("전자세금계산서");
    return QStringLiteral("한 번에 %1를 발급할 수 있는 품목의 개수는 최대 16개까지입니다.\r\r"
                          "하단 거래 목록 항목을 [...외]로 변경하거나 발급할 품목의 개수를 16개 이내로 지정하세요.")
        .arg(document);
}

PaperTransfer paperTransfer(const std::vector<DealLine> &lines, ListingMode mode, const QDate &writingDate, bool bill)
{
    PaperTransfer t;
    const std::vector<const DealLine *> ticked = tickedLines(lines);
    // Leaves before any field is filled, so a refused transfer carries no deal numbers or totals.
    if (ticked.empty()) {
        t.refusal = kNothingToTransfer;
        return t;
    }
    const TickedTotals totals = SumTickedLines(lines);
    t.taxList = CollectDealNumbers(lines);
    // A bill has no supply and tax parts: both stay 0 and the total carries the whole amount.
    t.handgum = bill ? 0 : totals.gum;
    t.handvat = bill ? 0 : totals.vat;
    t.handsum = totals.sum;
    t.applyAmount = mode == ListingMode::List;
    const int n = int(ticked.size());
    const QString month = twoDigits(writingDate.month()), day = twoDigits(writingDate.day());
    // The caller passes month and day, since a listed line keeps its deal date while a lone line
    // in Summary mode takes the writing date.
    const auto lineSlot = [&](const DealLine &l, const QString &m, const QString &d) {
        PaperSlot s;
        s.month = m;
        s.day = d;
        s.item = l.product;
        s.gukuk = l.gukuk;
        s.su = l.su;
        s.dan = l.dan;
        s.won = bill ? l.sum : l.gum;
        s.vat = bill ? 0 : l.vat;
        return s;
    };
    // Up to four lines are listed one by one. A fifth sends List mode to the summary branch below:
    // five lines become one slot named "A 외4" with the summed amount, while applyAmount stays
    // true.
    if (mode == ListingMode::List && n <= 4) {
        for (const DealLine *l : ticked)
            t.filled.push_back(lineSlot(*l, monthOf(l->date), dayOf(l->date)));
    } else if (n == 1) {
        t.filled.push_back(lineSlot(*ticked[0], month, day));
    } else {
        // Quantity and price are left at 0, because a slot that stands for several products has no
        // single value for either.
        PaperSlot s;
        s.month = month;
        s.day = day;
        s.item = summaryName(*ticked[0], n);
        s.gukuk = ticked[0]->gukuk;
        s.won = bill ? totals.sum : totals.gum;
        s.vat = bill ? 0 : totals.vat;
        t.filled.push_back(s);
    }
    return t;
}

int monthMismatchCount(const std::vector<DealLine> &lines, const QDate &writingDate)
{
    // Two digits, to match the text cut from the deal date. Only the month is compared: with a
    // writing date of 2024-03-05 a line of 2024-02-27 counts, while one of 2023-03-31 does not.
    const QString month = twoDigits(writingDate.month());
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const DealLine &l) { return l.ticked && monthOf(l.date) != month; }));
}

QString monthQuestionText(int count)
{
    return QStringLiteral("[세금]계산서에 반영할 데이터 중 작성일자의 월과 거래일자의 월이 다른 데이터가 %1건 있습니다.\r"
                          "거래일자의 월을 작성일자의 월로 변경하여 반영하겠습니까?\r\r"
                          "작성일자에 맞춤 = [Yes], List 그대로 = [No]")
        .arg(count);
}

ElectronicTransfer electronicTransfer(const std::vector<DealLine> &lines, ListingMode mode, const QDate &writingDate,
                                      bool writingMonth, bool bill)
{
    ElectronicTransfer t;
    const std::vector<const DealLine *> ticked = tickedLines(lines);
    const int n = int(ticked.size());
    // Only List mode can pass the limit: 17 ticked lines are refused there but fold into one row
    // in Summary mode.
    if (mode == ListingMode::List && n > 16) {
        t.refusal = tooManyRowsText(bill);
        return t;
    }
    t.taxList = CollectDealNumbers(lines);
    // The answer replaces the day as well as the month. For a line of 2024-02-27 and a writing
    // date of 2024-03-05, Yes gives "03" and "05", No gives "02" and "27".
    const auto dated = [&](ElectronicRow &r, const DealLine &l) {
        r.wol = writingMonth ? writingDate.toString(QStringLiteral("MM")) : monthOf(l.date);
        r.il = writingMonth ? writingDate.toString(QStringLiteral("dd")) : dayOf(l.date);
    };
    const auto lineRow = [&](const DealLine &l) {
        ElectronicRow r;
        dated(r, l);
        r.pummyung = l.product;
        r.gukuk = l.gukuk;
        r.su = l.su;
        r.dan = l.dan;
        r.taxType = l.taxType;
        r.gum = l.gum;
        if (!bill) {
            r.vat = l.vat;
            r.sum = l.sum;
        }
        return r;
    };
    // A single ticked line stays an ordinary row in Summary mode too, keeping its quantity, price
    // and tax type.
    if (mode == ListingMode::List || n == 1) {
        for (const DealLine *l : ticked)
            t.rows.push_back(lineRow(*l));
    } else if (n > 1) {
        const TickedTotals totals = SumTickedLines(lines);
        ElectronicRow r;
        // The summary takes its date from the first ticked line unless the writing date was
        // chosen.
        dated(r, *ticked[0]);
        r.pummyung = summaryName(*ticked[0], n);
        r.gukuk = ticked[0]->gukuk;
        r.taxType = bill ? QStringLiteral("면세") : QStringLiteral("별도");
        // Rounded once, after summing: lines of 10.4 and 10.4 give 21, where rounding each first
        // would give 20.
        r.gum = wholeHalfEven(totals.gum);
        if (!bill) {
            r.vat = wholeHalfEven(totals.vat);
            r.sum = wholeHalfEven(totals.sum);
        }
        t.rows.push_back(r);
    }
    return t;
}

void applyElectronicTransfer(app::PickTarget &target, const ElectronicTransfer &transfer, bool bill)
{
    if (!transfer.refusal.isEmpty())
        return;
    target.setFormValue(QStringLiteral("taxList"), transfer.taxList);
    QVariantList rows;
    for (const ElectronicRow &r : transfer.rows) {
        QVariantMap m{{QStringLiteral("wol"), r.wol},           {QStringLiteral("il"), r.il},
                      {QStringLiteral("pummyung"), r.pummyung}, {QStringLiteral("gukuk"), r.gukuk},
                      {QStringLiteral("su"), r.su},             {QStringLiteral("dan"), r.dan},
                      {QStringLiteral("taxType"), r.taxType},   {QStringLiteral("gum"), r.gum}};
        // The keys are left out for a bill, not sent as 0.
        if (!bill) {
            m.insert(QStringLiteral("vat"), r.vat);
            m.insert(QStringLiteral("sum"), r.sum);
        }
        rows << m;
    }
    target.setFormValue(QStringLiteral("hwGrid1TV1"), rows);
    // Comes last, because the totals are to be worked out from the rows just handed over.
    target.callMethod(QStringLiteral("CalcTaxAll"));
}

} // namespace kovantu::invoices
