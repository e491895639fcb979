/*
 * Gathers one deal from the database into a StatementPrint. The deal header is read first, then
 * the headers saved with it are sorted into goods, money and discount parts. These parts drive the
 * rest: they give the body lines, the point from which the earlier balance is worked out, and the
 * footer sums. Both public builders share one routine and differ only in where the partner's
 * identity comes from. Body rows are cut to their byte widths before they are copied to the
 * printed lines.
 */
#include "documents/statements/specdata.h"

#include "app/settings.h"
#include "deals/ledgers/balancewalk.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/text/cp949.h"

#include <QSqlQuery>

namespace kovantu::statements {

namespace {

enum class PartClass { Goods, Money, Discount, None };

// Accepts exactly one upper-case letter from A to H; an empty, longer or other kind is None, and
// place then drops the part.
PartClass classOf(const QString &kind)
{
    if (kind.size() != 1)
        return PartClass::None;
    switch (kind.at(0).unicode()) {
    case u'A': case u'B': case u'C': case u'D': return PartClass::Goods;
    case u'E': case u'F': return PartClass::Money;
    case u'G': case u'H': return PartClass::Discount;
    default: return PartClass::None;
    }
}

void place(DealParts &parts, const DealPart &part)
{
    switch (classOf(part.kind)) {
    case PartClass::Goods: parts.goods = part; break;
    case PartClass::Money: parts.money = part; break;
    case PartClass::Discount: parts.discount = part; break;
    case PartClass::None: break;
    }
}

// The side cannot be told from the class: B and C are purchase kinds while A and D, also goods,
// are not.
bool purchaseSide(const QString &kind)
{
    return kind == QLatin1String("B") || kind == QLatin1String("C") || kind == QLatin1String("F") ||
           kind == QLatin1String("H");
}

// The order mirrors the select list below, column by column. A column added or moved in one must
// be moved in the other, or values land in the wrong fields.
enum HeaderColumn {
    kDate, kNo, kCustomer, kEmployee, kKind, kSalesum, kMemo, kMaech, kCuNo, kCuCode, kCuNick, kCuSaupcode, kCuName,
    kCuDaepyo, kCuAdd1, kCuAdd2, kCuUptae, kCuJongmok, kCuTel1, kCuFax, kCuEmail, kCuEmail2, kCuNowwon, kDaName
};

// Left joins keep the deal's row when its customer or employee no longer exists; their columns are
// then null.
const QString kHeaderSql = QStringLiteral(
    "select m.cs_date, m.cs_no, m.cs_cu_no, m.cs_da_no, m.cs_gbcode_first, m.cs_salesum, m.cs_memo, m.cs_maech,"
    " c.cu_no, c.cu_code, c.cu_nick, c.cu_saupcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae,"
    " c.cu_jongmok, c.cu_tel1, c.cu_fax, c.cu_email, c.cu_email2, c.cu_nowwon, d.da_name"
    " from maechul_sum m left join customer c on (m.cs_cu_no = c.cu_no)"
    " left join damdang d on (m.cs_da_no = d.da_no) where m.cs_no = :no");

bool build(db::Database &db, const app::Settings &settings, int DealNO, StatementPrint &print, bool ownIdentity)
{
    // Saved before the reset wipes it. It is put back only near the end, so a deal that is not
    // found leaves the identity empty as well.
    TSpecifi_Header keep = print.Info;
    print = StatementPrint{};

    QSqlQuery h = db::exec(db, kHeaderSql, {{QStringLiteral(":no"), DealNO}});
    if (!h.next())
        return false;
    const auto text = [&h](int column) { return db::asText(h.value(column)); };
    const auto number = [&h](int column) { return db::asDouble(h.value(column)); };

    print.SpecDealKind = text(kKind);
    // Takes the customer number stored on the deal itself, not the joined one, so it is there even
    // when the customer is gone.
    const DealPart header{DealNO, text(kKind), number(kSalesum), text(kMemo), db::asInt(h.value(kCustomer))};
    const DealParts parts = readDealParts(db, header, text(kMaech));

    std::vector<SpecBodyRow> &body = print.dxMDBody;
    // Goods lines take precedence. The deposit line stands in only for a deal without goods; with
    // goods, the money shows in the footer alone.
    if (parts.goods.no) {
        const db::RowSet lines = db::readRows(
            db,
            QStringLiteral("select ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan,"
                           " ch_salegum, ch_salevat, ch_salesum from maechul where ch_dno = :dno"
                           " order by ch_dno, ch_no"),
            {{QStringLiteral(":dno"), parts.goods.no}});
        for (int r = 0; r < lines.rowCount(); ++r)
            body.push_back(cutBodyRow({{}, lines.string(r, 0), lines.string(r, 1), lines.string(r, 2),
                                       lines.string(r, 3), lines.real(r, 4), lines.real(r, 5), lines.real(r, 6),
                                       lines.real(r, 7), lines.real(r, 8)}));
    } else if (parts.money.no) {
        body.push_back(cutBodyRow({{}, {}, kDepositSlipLine, {}, {}, 0, 0, 0, 0, 0}));
    }
    // The discount is stored as a positive sum and negated here, so that the lines add up to the
    // footer's goods less discount.
    if (parts.discount.no)
        body.push_back(cutBodyRow({{}, {}, kDiscountLine, {}, {}, 0, 0, -parts.discount.salesum, 0,
                                   -parts.discount.salesum}));

    // The partner as stored now (the left join gives nothing for one who is gone).
    const int customer = db::asInt(h.value(kCuNo));
    // Both balances rest on this figure, which is computed from the customer as stored now and the
    // deal's start part.
    const double before = previousBalance(db, customer, parts.start());
    const double goods = parts.goods.salesum, money = parts.money.salesum, discount = parts.discount.salesum;
    TSpecifi_Footer &tail = print.Tail;
    tail.Deposit = money;
    tail.Bremain = before;
    tail.Total = goods - discount;
    // The side turns the signs. With 100000 before, goods 50000, money 30000 and discount 5000, a
    // sale gives 100000 + 50000 - 30000 - 5000 = 115000 and a purchase 100000 - 50000 + 30000 +
    // 5000 = 85000.
    tail.Cremain = purchaseSide(parts.sideKind) ? before - goods + money + discount : before + goods - money - discount;
    tail.Memo1 = settings.text(QStringLiteral("ga_newmessage1"));
    tail.Memo2 = settings.text(QStringLiteral("ga_newmessage2"));
    tail.Memo3 = parts.goods.memo + parts.money.memo + parts.discount.memo;

    TSpecifi_Header &info = print.Info;
    // Only these nine fields depend on the caller; the date, employee, mail addresses and customer
    // keys below are filled from the database in both cases.
    if (!ownIdentity) {
        info.BussNum = keep.BussNum;
        info.ComName = keep.ComName;
        info.Name = keep.Name;
        info.Addr1 = keep.Addr1;
        info.Addr2 = keep.Addr2;
        info.BCondi = keep.BCondi;
        info.BItem = keep.BItem;
        info.TelNum = keep.TelNum;
        info.FaxNum = keep.FaxNum;
    } else {
        info.BussNum = text(kCuSaupcode);
        info.ComName = text(kCuName);
        info.Name = text(kCuDaepyo);
        info.Addr1 = text(kCuAdd1);
        info.Addr2 = text(kCuAdd2);
        info.BCondi = text(kCuUptae);
        info.BItem = text(kCuJongmok);
        info.TelNum = text(kCuTel1);
        info.FaxNum = text(kCuFax);
    }
    info.WrDate = text(kDate);
    info.CaffName = text(kDaName);
    info.MailAdd = text(kCuEmail);
    info.MailAdd2 = text(kCuEmail2);
    info.cu_no = customer;
    info.cu_code = text(kCuCode);
    info.cu_nick = text(kCuNick);
    // Counts the deposit and discount lines too, so it equals the size of Print_Data.
    info.Body_Count = int(body.size());

    print.Print_Data.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        const SpecBodyRow &r = body[i];
        // Idx and sNo both count from 1 over all rows, so a discount after two goods lines is
        // number 3.
        print.Print_Data.push_back({int(i) + 1, int(i) + 1, r.m_date, r.m_code, r.m_item, r.m_type, r.m_unit, r.m_qty,
                                    r.m_price, r.m_supplyamt, r.m_taxamt, r.m_totalamt});
    }
    return true;
}

} // namespace

// Widths are bytes, not characters: a Hangul syllable takes two in CP949, so the 70 of an item
// hold 35 of them. The amounts pass through untouched.
SpecBodyRow cutBodyRow(SpecBodyRow row)
{
    row.m_date = text::cutCp949(row.m_date, specwidth::Date);
    row.m_code = text::cutCp949(row.m_code, specwidth::Code);
    row.m_item = text::cutCp949(row.m_item, specwidth::Item);
    row.m_type = text::cutCp949(row.m_type, specwidth::Type);
    row.m_unit = text::cutCp949(row.m_unit, specwidth::Unit);
    return row;
}

const DealPart &DealParts::start() const
{
    // A part number of 0 means the part is absent. With no part at all this returns the empty
    // discount part, whose number 0 previousBalance recognises.
    return goods.no ? goods : money.no ? money : discount;
}

DealParts readDealParts(db::Database &db, const DealPart &header, const QString &maech)
{
    DealParts parts;
    // Without a group key there is nothing to look up: the header is its own deal and gives the
    // side as well.
    if (maech.isEmpty()) {
        place(parts, header);
        parts.sideKind = header.kind;
        return parts;
    }
    // In key order: the first header is the side's, a later one of a class wins. The plan keeps
    // the engine off a walk of every header in key order.
    const db::RowSet rows = db::readRows(
        db,
        QStringLiteral("select cs_no, cs_gbcode_first, cs_salesum, cs_memo, cs_cu_no from maechul_sum"
                       " where cs_maech = :maech plan sort (maechul_sum index (ix_maechul_sum_cs_maech))"
                       " order by cs_no"),
        {{QStringLiteral(":maech"), maech}});
    // For headers 10 of kind A, 11 of E and 12 of F, sideKind is A, goods is 10 and money is 12,
    // as the later one replaces 11.
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (r == 0)
            parts.sideKind = rows.string(r, 1);
        place(parts, {int(rows.integer(r, 0)), rows.string(r, 1), rows.real(r, 2), rows.string(r, 3),
                      int(rows.integer(r, 4))});
    }
    return parts;
}

double previousBalance(db::Database &db, int customer, const DealPart &start)
{
    if (customer == 0)
        return 0;
    if (start.no == 0 || start.customer != customer)
        return ledgers::presentBalance(db, customer);
    // Takes the part's own effect off again: if the balance after the header is 150000 and the
    // effect is 50000, the deal began at 100000.
    return ledgers::balanceAfterHeader(db, customer, start.no) - ledgers::balanceEffect(start.kind, start.salesum);
}

bool SpecData(db::Database &db, const app::Settings &settings, int DealNO, StatementPrint &print)
{
    return build(db, settings, DealNO, print, true);
}

bool SpecDataCust(db::Database &db, const app::Settings &settings, int DealNO, StatementPrint &print)
{
    return build(db, settings, DealNO, print, false);
}

} // namespace kovantu::statements
