/*
 * Rebuilds a stored deal in the entry state from the maechul_sum header it was opened through.
 * LoadStoredDeal reads that header, fills in the date, customer, employee and book, has
 * applyStoredKind choose the page, then passes the headers of the group to assignPart, which fills
 * the goods, money or discount part by kind. StoredHeader carries a header from either query to
 * that step. The order counts, because some loaders work on the state that earlier steps have
 * filled.
 */
#include "deals/entry/storeddeal.h"

#include "deals/entry/dealloaders.h"
#include "platform/db/query.h"

#include <QSqlQuery>

namespace kovantu::app {

using db::asInt;
using db::asText;

bool applyStoredKind(const QString &kind, const Settings &settings, DealEntryState &s, DealOpeningView &view)
{
    // One row per kind: the page to open and the letters for the goods, money and discount parts.
    // Opening through "F" shows the money page with B, F and H, the purchase side; returns have no
    // money or discount letter.
    struct KindRow {
        const char *kind;
        DealPage page;
        const char *mae, *su, *hal;
    };
    static const KindRow rows[] = {
        {"A", DealPage::Goods, "A", "E", "G"},    {"B", DealPage::Goods, "B", "F", "H"},
        {"C", DealPage::Goods, "C", "", ""},      {"D", DealPage::Goods, "D", "", ""},
        {"E", DealPage::Money, "A", "E", "G"},    {"F", DealPage::Money, "B", "F", "H"},
        {"G", DealPage::Discount, "A", "E", "G"}, {"H", DealPage::Discount, "B", "F", "H"},
    };
    for (const KindRow &r : rows) {
        if (kind != QLatin1String(r.kind))
            continue;
        s.mae_gerae = QLatin1String(r.mae);
        s.su_gerae = QLatin1String(r.su);
        s.hal_gerae = QLatin1String(r.hal);
        view.page = r.page;
        view.focus = r.page == DealPage::Goods ? productEntryBox(settings)
            : r.page == DealPage::Money        ? dealfocus::Books
                                               : dealfocus::DiscountKind;
        // Reads mae_gerae, so it must follow the assignment above.
        view.captions = captionsOfSide(s.mae_gerae);
        return true;
    }
    return false;
}

namespace {

// The columns of one header the part assignment takes; both reads select them by these names.
struct StoredHeader {
    int no = 0;
    QString kind, insdate, insid, edtdate, edtid, memo;
    bool myung = false, tax = false;
};

// Reads by column name because the two queries list their columns in different orders. The flags
// are true for exactly "Y"; a null or another letter is false.
StoredHeader storedHeader(const QSqlQuery &q)
{
    const auto text = [&q](const char *column) { return asText(q.value(QLatin1String(column))); };
    StoredHeader h;
    h.no = asInt(q.value(QStringLiteral("cs_no")));
    h.kind = text("cs_gbcode_first");
    h.insdate = text("cs_insdate");
    h.insid = text("cs_insid");
    h.edtdate = text("cs_edtdate");
    h.edtid = text("cs_edtid");
    h.memo = text("cs_memo");
    h.myung = text("cs_myung") == QLatin1String("Y");
    h.tax = text("cs_tax") == QLatin1String("Y");
    return h;
}

// Fills the part the kind belongs to; another letter changes nothing. The edited fields and their
// Old copies start out equal, so a later difference means an edit. The header's fields go in
// before the loader, which is given no header of its own, and the totals are summed after the rows
// are loaded.
void assignPart(db::Database &db, DealEntryState &s, const StoredHeader &h)
{
    const QString &k = h.kind;
    if (k == QLatin1String("A") || k == QLatin1String("B") || k == QLatin1String("C") || k == QLatin1String("D")) {
        s.MaSelectNO = h.no;
        s.MaInsDate = h.insdate;
        s.MaInsID = h.insid;
        s.MaEdtDate = h.edtdate;
        s.MaEdtID = h.edtid;
        s.edt_maememo = s.OldMaMemo = h.memo;
        s.chb_myung = s.OldMyung = h.myung;
        s.chb_tax = s.OldTax = h.tax;
        LoadGoodsLines(db, s);
        SumGoodsLines(s);
    } else if (k == QLatin1String("E") || k == QLatin1String("F")) {
        s.SuSelectNO = h.no;
        s.SuInsDate = h.insdate;
        s.SuInsID = h.insid;
        s.SuEdtDate = h.edtdate;
        s.SuEdtID = h.edtid;
        s.edt_sumemo = s.OldSuMemo = h.memo;
        LoadMoneyRows(db, s);
        SumMoneyRows(s);
    } else if (k == QLatin1String("G") || k == QLatin1String("H")) {
        s.HaSelectNO = h.no;
        s.HaInsDate = h.insdate;
        s.HaInsID = h.insid;
        s.HaEdtDate = h.edtdate;
        s.HaEdtID = h.edtid;
        s.edt_halmemo = s.OldHaMemo = h.memo;
        LoadDiscountRows(db, s);
        SumDiscountRows(s);
    }
}

} // namespace

DealOpeningView LoadStoredDeal(db::Database &db, const Settings &settings, DealEntryState &s, int selectNo, int cu_no)
{
    DealOpeningView view;
    s.InputState = QStringLiteral("edt");
    s.SelectNO = selectNo;

    // Some columns are read below by position, cs_maech as 13 for one, so a new column belongs at
    // the end of the list.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select cs_no, cs_date, cs_cucode, cs_cunick, cs_da_no, cs_dacode, cs_daname, "
                                          "cs_insdate, cs_insid, cs_edtdate, cs_edtid, cs_gbcode_first, cs_memo, "
                                          "cs_maech, cs_myung, cs_tax from maechul_sum where cs_no = :no"),
                           {{"no", selectNo}});
    if (!q.next())
        return view;
    const StoredHeader opened = storedHeader(q);

    s.maech = asText(q.value(13));
    s.dte_date = s.OldDate = asText(q.value(1));

    s.cu_no = cu_no;
    // Must run before the next two lines: the code and name stored in the header then stand, even
    // where the customer has been renamed since.
    const LoadedCustomer c = LoadCustomer(db, s, settings.taxTypeSource());
    s.edt_cucode = s.OldCucode = asText(q.value(2));
    s.edt_customer = s.OldCunick = asText(q.value(3));

    s.da_no = asInt(q.value(4));
    s.edt_dacode = s.OldDacode = asText(q.value(5));
    s.edt_damdang = s.OldDaname = asText(q.value(6));
    s.edt_da_hand = employeePhone(db, s.da_no);

    LoadCustomerBook(db, s, c.cu_bo_no);
    applyStoredKind(opened.kind, settings, s, view);

    // An empty key names no group; selecting by it could bring in unrelated headers that also have
    // an empty key.
    if (s.maech.isEmpty()) {
        assignPart(db, s, opened);
        return view;
    }
    std::vector<StoredHeader> group;
    QSqlQuery g = db::exec(db,
                           QStringLiteral("select cs_no, cs_gbcode_first, cs_insdate, cs_insid, cs_edtdate, cs_edtid, "
                                          "cs_memo, cs_myung, cs_tax from maechul_sum where cs_maech = :maech"),
                           {{"maech", s.maech}});
    // The group is read to its end first, because assignPart runs queries of its own on the same
    // database.
    while (g.next())
        group.push_back(storedHeader(g));
    for (const StoredHeader &h : group)
        assignPart(db, s, h);
    return view;
}

} // namespace kovantu::app
