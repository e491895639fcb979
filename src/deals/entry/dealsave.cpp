#include "deals/entry/dealsave.h"

#include "app/libmain.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"


namespace kovantu::app {

using db::Params;
using text::cutCp949;

const QString kDealSaveEmptyRefused = QStringLiteral(
    "매출, 수금, 할인 내역이 모두 비어 있어 저장하지 않았습니다. 거래를 지우려면 삭제를 사용하세요.");

DealStamp DealStamp::now()
{
    return of(QDate::currentDate(), LoginItem.customerID);
}

DealStamp DealStamp::of(const QDate &day, const QString &loginId)
{
    return {day.toString(QStringLiteral("yyyy-MM-dd")), loginId.left(dealwidth::LoginIdCharacters)};
}

namespace {

QString yn(bool ticked)
{
    return ticked ? QStringLiteral("Y") : QStringLiteral("N");
}

// The columns every header shares; the part adds its own before the insert.
void commonHeaderColumns(const DealHeader &h, QStringList &cols, Params &p)
{
    cols << "cs_date" << "cs_cu_no" << "cs_da_no" << "cs_detail" << "cs_salesum" << "cs_gbcode_first"
         << "cs_memo" << "cs_maech" << "cs_cucode" << "cs_cunick" << "cs_dacode" << "cs_daname";
    p.insert(p.end(), {{"cs_date", h.date},
                       {"cs_cu_no", h.cu_no},
                       {"cs_da_no", h.da_no},
                       {"cs_detail", h.detail},
                       {"cs_salesum", h.salesum},
                       {"cs_gbcode_first", h.kind},
                       {"cs_memo", cutCp949(h.memo, dealwidth::Memo)},
                       {"cs_maech", h.maech},
                       {"cs_cucode", cutCp949(h.cucode, dealwidth::CustomerCode)},
                       {"cs_cunick", cutCp949(h.cunick, dealwidth::CustomerName)},
                       {"cs_dacode", cutCp949(h.dacode, dealwidth::EmployeeCode)},
                       {"cs_daname", cutCp949(h.daname, dealwidth::EmployeeName)}});
    if (h.writeStamps) {
        cols << "cs_insdate" << "cs_insid" << "cs_edtdate" << "cs_edtid";
        p.insert(p.end(), {{"cs_insdate", h.insdate},
                           {"cs_insid", h.insid.left(dealwidth::LoginIdCharacters)},
                           {"cs_edtdate", h.edtdate},
                           {"cs_edtid", h.edtid.left(dealwidth::LoginIdCharacters)}});
    }
}

int insertHeader(db::Database &db, const QStringList &cols, const Params &p)
{
    QStringList binds;
    for (const QString &c : cols)
        binds << QLatin1Char(':') + c;
    return db::insertReturningKey(db,
                                  QStringLiteral("insert into maechul_sum (%1) values (%2)")
                                      .arg(cols.join(QStringLiteral(", ")), binds.join(QStringLiteral(", "))),
                                  QStringLiteral("cs_no"), p);
}

} // namespace

int InsertGoodsHeader(db::Database &db, const DealHeader &header)
{
    QStringList cols;
    Params p;
    commonHeaderColumns(header, cols, p);
    cols << "cs_supplyamt" << "cs_vatamt" << "cs_myung" << "cs_tax";
    p.insert(p.end(), {{"cs_supplyamt", header.supplyamt},
                       {"cs_vatamt", header.vatamt},
                       {"cs_myung", yn(header.myung)},
                       {"cs_tax", yn(header.tax)}});
    return insertHeader(db, cols, p);
}

int InsertMoneyHeader(db::Database &db, const DealHeader &header)
{
    QStringList cols;
    Params p;
    commonHeaderColumns(header, cols, p);
    return insertHeader(db, cols, p);
}

int InsertDiscountHeader(db::Database &db, const DealHeader &header)
{
    return InsertMoneyHeader(db, header);
}

void InsertGoodsLines(db::Database &db, const DealHeader &h, int dno, const std::vector<GoodsLine> &lines,
                      const QString &workKind)
{
    static const QString insert = QStringLiteral(
        "insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, "
        "ch_pr_danwi, ch_da_no, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, "
        "ch_gbcode_first, ch_dno, ch_maech, ch_cucode, ch_cunick, ch_dacode, ch_daname) values (:date, :cu, "
        ":pr, :code, :name, :spec, :unit, :da, :su, :dan, :gum, :vat, :sum, :taxtype, :kind, :dno, :maech, "
        ":cucode, :cunick, :dacode, :daname)");
    const QString cucode = cutCp949(h.cucode, dealwidth::CustomerCode);
    const QString cunick = cutCp949(h.cunick, dealwidth::CustomerName);
    const QString dacode = cutCp949(h.dacode, dealwidth::EmployeeCode);
    const QString daname = cutCp949(h.daname, dealwidth::EmployeeName);
    const bool estimate = workKind == QLatin1String("EstimateSale");
    const bool order = workKind == QLatin1String("OrderBuy");
    for (const GoodsLine &l : lines) {
        db::execWrite(db, insert,
                      {{"date", h.date},
                       {"cu", h.cu_no},
                       {"pr", l.prno},
                       {"code", cutCp949(l.code, dealwidth::ProductCode)},
                       {"name", cutCp949(l.pummyung, dealwidth::ProductName)},
                       {"spec", cutCp949(l.gukuk, dealwidth::Specification)},
                       {"unit", cutCp949(l.danwi, dealwidth::Unit)},
                       {"da", h.da_no},
                       {"su", l.su},
                       {"dan", l.dan},
                       {"gum", l.gum},
                       {"vat", l.vat},
                       {"sum", l.sum},
                       {"taxtype", l.prvat.left(1)},
                       {"kind", h.kind},
                       {"dno", dno},
                       {"maech", h.maech},
                       {"cucode", cucode},
                       {"cunick", cunick},
                       {"dacode", dacode},
                       {"daname", daname}});
        if (l.edno > 0 && estimate)
            db::execWrite(db, QStringLiteral("update es_detail set ed_state = 'Y', ed_nab_date = :d where ed_no = :no"),
                          {{"d", h.date}, {"no", l.edno}});
        else if (l.edno > 0 && order)
            db::execWrite(db,
                          QStringLiteral("update ba_detail set bad_state = 'Y', bad_nab_date = :d where bad_no = :no"),
                          {{"d", h.date}, {"no", l.edno}});
    }
}

namespace {

const QString kSugumInsert = QStringLiteral(
    "insert into sugum (su_date, su_cu_no, su_da_no, su_won, su_gbcode_first, su_gbcode_last, su_gmcode, "
    "su_bo_no, su_bocode, su_boname, su_dno, su_maech, su_cucode, su_cunick, su_dacode, su_daname) values "
    "(:date, :cu, :da, :won, :kind, :last, :gm, :bo, :bocode, :boname, :dno, :maech, :cucode, :cunick, :dacode, "
    ":daname)");

Params sugumCommon(const DealHeader &h, int dno, int gmcode)
{
    return {{"date", h.date},
            {"cu", h.cu_no},
            {"da", h.da_no},
            {"kind", h.kind},
            {"gm", gmcode},
            {"dno", dno},
            {"maech", h.maech},
            {"cucode", cutCp949(h.cucode, dealwidth::CustomerCode)},
            {"cunick", cutCp949(h.cunick, dealwidth::CustomerName)},
            {"dacode", cutCp949(h.dacode, dealwidth::EmployeeCode)},
            {"daname", cutCp949(h.daname, dealwidth::EmployeeName)}};
}

} // namespace

void InsertMoneyRows(db::Database &db, const DealHeader &h, int dno, const std::vector<MoneyRow> &rows)
{
    const int gm = h.kind == QLatin1String("E") ? 1 : h.kind == QLatin1String("F") ? 3 : 0;
    for (const MoneyRow &r : rows) {
        Params p = sugumCommon(h, dno, gm);
        p.insert(p.end(), {{"won", r.sum},
                           {"last", QVariant(QMetaType::fromType<QString>())},
                           {"bo", r.bono},
                           {"bocode", cutCp949(r.bookscode, dealwidth::BookCode)},
                           {"boname", cutCp949(r.books, dealwidth::BookName)}});
        db::execWrite(db, kSugumInsert, p);
    }
}

void InsertDiscountRows(db::Database &db, const DealHeader &h, int dno, const std::vector<DiscountRow> &rows)
{
    const int gm = h.kind == QLatin1String("G") ? 4 : h.kind == QLatin1String("H") ? 2 : 0;
    const QVariant none(QMetaType::fromType<QString>());
    for (const DiscountRow &r : rows) {
        Params p = sugumCommon(h, dno, gm);
        p.insert(p.end(), {{"won", r.sum},
                           {"last", r.gbcodefirst.left(1)},
                           {"bo", 0},
                           {"bocode", none},
                           {"boname", none}});
        db::execWrite(db, kSugumInsert, p);
    }
}

namespace {

// Single-value reads, so the state can be taken inside a save's prepared transaction.
QString deliveryState(db::Database &db, const QString &table, const QString &stateColumn, const QString &keyColumn,
                      int no)
{
    const QString count = QStringLiteral("select count(*) from %1 where %2 = :no").arg(table, keyColumn);
    const int n = db::scalarInt(db, count, {{"no", no}});
    const int y = db::scalarInt(db, count + QStringLiteral(" and %1 = 'Y'").arg(stateColumn), {{"no", no}});
    return y == 0 ? QStringLiteral("N") : y == n ? QStringLiteral("Y") : QStringLiteral("M");
}

} // namespace

void UpdateEstimateState(db::Database &db, int es_no)
{
    const QString state = deliveryState(db, QStringLiteral("es_detail"), QStringLiteral("ed_state"),
                                        QStringLiteral("ed_dno"), es_no);
    db::execWrite(db, QStringLiteral("update estimate set es_state = :state where es_no = :no"),
                  {{"state", state}, {"no", es_no}});
}

void UpdateOrderState(db::Database &db, int ba_no)
{
    const QString state = deliveryState(db, QStringLiteral("ba_detail"), QStringLiteral("bad_state"),
                                        QStringLiteral("bad_dno"), ba_no);
    db::execWrite(db, QStringLiteral("update balju set ba_state = :state where ba_no = :no"),
                  {{"state", state}, {"no", ba_no}});
}

namespace {

// Held stamps of one part, as the state names them.
struct PartStamps {
    QString insdate, insid, edtdate, edtid;
};

// A stored header this save deletes or updates must still be there; otherwise another computer
// rewrote or deleted the deal since it was opened.
void expectFound(int rows, int no)
{
    if (rows != 1)
        throw db::StaleRecord(QStringLiteral("maechul_sum"), no, false);
}

// The in-place path: memos and issued boxes only. Gives the edit stamps written per part.
struct InPlaceResult {
    bool ma = false, su = false, ha = false;
};

InPlaceResult saveInPlace(db::Database &db, const DealEntryState &s, const DealStamp &stamp)
{
    InPlaceResult r;
    if (s.MaSelectNO != 0) {
        const bool memo = s.edt_maememo != s.OldMaMemo;
        const bool boxes = s.chb_myung != s.OldMyung || s.chb_tax != s.OldTax;
        Params p{{"no", s.MaSelectNO}};
        QString sets;
        if (memo) {
            sets = QStringLiteral("cs_memo = :memo, cs_edtdate = :edtdate, cs_edtid = :edtid");
            p.insert(p.end(), {{"memo", cutCp949(s.edt_maememo, dealwidth::Memo)},
                               {"edtdate", stamp.date},
                               {"edtid", stamp.id.left(dealwidth::LoginIdCharacters)}});
            r.ma = true;
        }
        if (boxes) {
            if (!sets.isEmpty())
                sets += QStringLiteral(", ");
            sets += QStringLiteral("cs_myung = :myung, cs_tax = :tax");
            p.insert(p.end(), {{"myung", yn(s.chb_myung)}, {"tax", yn(s.chb_tax)}});
        }
        if (!sets.isEmpty())
            expectFound(db::execWrite(db, QStringLiteral("update maechul_sum set %1 where cs_no = :no").arg(sets), p),
                        s.MaSelectNO);
    }
    auto memoOnly = [&](int no, const QString &memo, const QString &old, bool &written) {
        if (no == 0 || memo == old)
            return;
        expectFound(db::execWrite(db,
                                  QStringLiteral("update maechul_sum set cs_memo = :memo, cs_edtdate = :edtdate, "
                                                 "cs_edtid = :edtid where cs_no = :no"),
                                  {{"memo", cutCp949(memo, dealwidth::Memo)},
                                   {"edtdate", stamp.date},
                                   {"edtid", stamp.id.left(dealwidth::LoginIdCharacters)},
                                   {"no", no}}),
                    no);
        written = true;
    };
    memoOnly(s.SuSelectNO, s.edt_sumemo, s.OldSuMemo, r.su);
    memoOnly(s.HaSelectNO, s.edt_halmemo, s.OldHaMemo, r.ha);
    return r;
}

// What a rewrite leaves for the state once it committed.
struct RewriteResult {
    int ma = 0, su = 0, ha = 0;
    QString maech;
    PartStamps maStamps, suStamps, haStamps;
};

PartStamps stampsFor(int selectNo, const QString &editCheck, bool headerUnchanged, const PartStamps &held,
                     const DealStamp &stamp)
{
    const QString user = stamp.id.left(dealwidth::LoginIdCharacters);
    if (selectNo == 0)
        return {stamp.date, user, QString(), QString()};
    if (editCheck != QLatin1String("yes") && headerUnchanged)
        return held;
    return {held.insdate, held.insid, stamp.date, user};
}

RewriteResult rewrite(db::Database &db, const DealEntryState &s, const DealStamp &stamp)
{
    if (s.InputState == QLatin1String("edt"))
        for (int no : {s.MaSelectNO, s.SuSelectNO, s.HaSelectNO})
            if (no != 0)
                expectFound(db::execWrite(db, QStringLiteral("delete from maechul_sum where cs_no = :no"), {{"no", no}}),
                            no);

    RewriteResult r;
    r.ma = s.MaSelectNO;
    r.su = s.SuSelectNO;
    r.ha = s.HaSelectNO;
    r.maech = s.maech;
    r.maStamps = {s.MaInsDate, s.MaInsID, s.MaEdtDate, s.MaEdtID};
    r.suStamps = {s.SuInsDate, s.SuInsID, s.SuEdtDate, s.SuEdtID};
    r.haStamps = {s.HaInsDate, s.HaInsID, s.HaEdtDate, s.HaEdtID};

    const bool g = !s.maGrid1TV1.empty();
    const bool m = !s.suGrid1TV1.empty();
    const bool d = !s.haGrid1TV1.empty();
    const bool grouped = int(g) + int(m) + int(d) >= 2;
    const bool unchanged = s.headerUnchanged();
    bool first = true;

    auto header = [&](const QString &kind, const QString &detail, double salesum, const QString &memo,
                      const PartStamps &stamps) {
        DealHeader h;
        h.date = s.dte_date;
        h.cu_no = s.cu_no;
        h.da_no = s.da_no;
        h.detail = detail;
        h.salesum = salesum;
        h.kind = kind;
        h.memo = memo;
        h.maech = r.maech;
        h.cucode = s.edt_cucode;
        h.cunick = s.edt_customer;
        h.dacode = s.edt_dacode;
        h.daname = s.edt_damdang;
        h.insdate = stamps.insdate;
        h.insid = stamps.insid;
        h.edtdate = stamps.edtdate;
        h.edtid = stamps.edtid;
        return h;
    };
    // The first header of a grouped deal gives the group key of everything after it.
    auto groupKey = [&](int key, DealHeader &h) {
        if (grouped && first) {
            r.maech = s.dte_date + QString::number(key);
            h.maech = r.maech;
            expectFound(db::execWrite(db, QStringLiteral("update maechul_sum set cs_maech = :maech where cs_no = :no"),
                                      {{"maech", r.maech}, {"no", key}}),
                        key);
        }
        first = false;
    };

    // Stored parts not written again are gone; their keys and stamps with them.
    if (s.InputState == QLatin1String("edt")) {
        if (!g && r.ma != 0) {
            r.ma = 0;
            r.maStamps = {};
        }
        if (!m && r.su != 0) {
            r.su = 0;
            r.suStamps = {};
        }
        if (!d && r.ha != 0) {
            r.ha = 0;
            r.haStamps = {};
        }
    }

    if (g) {
        const PartStamps st = stampsFor(s.MaSelectNO, s.MaEditCheck, unchanged, r.maStamps, stamp);
        DealHeader h = header(s.mae_gerae, goodsSummary(s.maGrid1TV1), s.ced_mae_sum, s.edt_maememo, st);
        h.supplyamt = s.ced_sumgum;
        h.vatamt = s.ced_sumvat;
        h.myung = s.chb_myung;
        h.tax = s.chb_tax;
        r.ma = InsertGoodsHeader(db, h);
        r.maStamps = st;
        groupKey(r.ma, h);
        InsertGoodsLines(db, h, r.ma, s.maGrid1TV1, s.WorkKind);
    }
    if (m) {
        const PartStamps st = stampsFor(s.SuSelectNO, s.SuEditCheck, unchanged, r.suStamps, stamp);
        DealHeader h = header(s.su_gerae, moneySummary(s.suGrid1TV1), s.ced_su_sum, s.edt_sumemo, st);
        r.su = InsertMoneyHeader(db, h);
        r.suStamps = st;
        groupKey(r.su, h);
        InsertMoneyRows(db, h, r.su, s.suGrid1TV1);
    }
    if (d) {
        const PartStamps st = stampsFor(s.HaSelectNO, s.HaEditCheck, unchanged, r.haStamps, stamp);
        DealHeader h = header(s.hal_gerae, discountSummary(s.haGrid1TV1), s.ced_hal_sum, s.edt_halmemo, st);
        r.ha = InsertDiscountHeader(db, h);
        r.haStamps = st;
        groupKey(r.ha, h);
        InsertDiscountRows(db, h, r.ha, s.haGrid1TV1);
    }
    return r;
}

void passedDocumentState(db::Database &db, const DealEntryState &s)
{
    if (s.WorkKind == QLatin1String("EstimateSale"))
        UpdateEstimateState(db, s.SelectNO);
    else if (s.WorkKind == QLatin1String("OrderBuy"))
        UpdateOrderState(db, s.SelectNO);
}

} // namespace

void SaveDeal(db::Database &db, DealEntryState &s, const DealStamp &stamp)
{
    const bool edit = s.InputState == QLatin1String("edt");
    const bool inPlace = edit && s.MaEditCheck == QLatin1String("no") && s.SuEditCheck == QLatin1String("no")
                      && s.HaEditCheck == QLatin1String("no") && s.headerUnchanged();
    if (inPlace) {
        InPlaceResult r;
        db::withPreparedTransaction(db, [&] { r = saveInPlace(db, s, stamp); });
        const QString id = stamp.id.left(dealwidth::LoginIdCharacters);
        if (r.ma) {
            s.MaEdtDate = stamp.date;
            s.MaEdtID = id;
        }
        if (r.su) {
            s.SuEdtDate = stamp.date;
            s.SuEdtID = id;
        }
        if (r.ha) {
            s.HaEdtDate = stamp.date;
            s.HaEdtID = id;
        }
        return;
    }

    const bool empty = s.maGrid1TV1.empty() && s.suGrid1TV1.empty() && s.haGrid1TV1.empty();
    if (empty && edit && (s.MaSelectNO != 0 || s.SuSelectNO != 0 || s.HaSelectNO != 0))
        throw UserError(kDealSaveEmptyRefused);

    RewriteResult r;
    db::withPreparedTransaction(db, [&] {
        r = rewrite(db, s, stamp);
        passedDocumentState(db, s);
    });
    s.MaSelectNO = r.ma;
    s.SuSelectNO = r.su;
    s.HaSelectNO = r.ha;
    s.maech = r.maech;
    s.MaInsDate = r.maStamps.insdate;
    s.MaInsID = r.maStamps.insid;
    s.MaEdtDate = r.maStamps.edtdate;
    s.MaEdtID = r.maStamps.edtid;
    s.SuInsDate = r.suStamps.insdate;
    s.SuInsID = r.suStamps.insid;
    s.SuEdtDate = r.suStamps.edtdate;
    s.SuEdtID = r.suStamps.edtid;
    s.HaInsDate = r.haStamps.insdate;
    s.HaInsID = r.haStamps.insid;
    s.HaEdtDate = r.haStamps.edtdate;
    s.HaEdtID = r.haStamps.edtid;
}

} // namespace kovantu::app
