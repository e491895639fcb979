#include "app/dealtrashcopy.h"

#include "app/libmain.h"
#include "platform/db/query.h"

namespace kovantu::app {
namespace {

// Which headers a copy takes (a condition on maechul_sum s), and the customer key its copies
// carry. The scope picks fixed fragments; the key is always bound. Details are joined to their
// headers by their header key, so the engine reads them along that key's index; the kind is
// compared as an expression, as the kind's own index would read most headers of that kind.
struct ScopeSql {
    const char *headers; // condition on maechul_sum
    const char *customer; // the customer key of the copies
};

ScopeSql scopeSql(TrashCopyScope scope)
{
    if (scope == TrashCopyScope::Customer)
        return {"s.cs_cu_no = :key", "0"};
    return {"s.cs_no = :key", "s.cs_cu_no"};
}

} // namespace

TrashStamp TrashStamp::now()
{
    return of(QDate::currentDate(), LoginItem.customerID);
}

TrashStamp TrashStamp::of(const QDate &day, const QString &loginId)
{
    return {day.toString(QStringLiteral("yyyy-MM-dd")), loginId.left(20)};
}

int copyDealsToTrash(db::Database &db, TrashCopyScope scope, int key, const TrashStamp &stamp)
{
    const ScopeSql s = scopeSql(scope);
    const QString where = QString::fromLatin1(s.headers);
    const QString customer = QString::fromLatin1(s.customer);
    const int headers = db::execWrite(
        db,
        QStringLiteral(
            "insert into delmcsum (ds_no, ds_date, ds_cu_no, ds_da_no, ds_detail, ds_supplyamt, ds_vatamt, "
            "ds_salesum, ds_gbcode_first, ds_memo, ds_maech, ds_myung, ds_tax, ds_cucode, ds_cunick, ds_dacode, "
            "ds_daname, ds_insdate, ds_insid, ds_edtdate, ds_edtid, ds_deldate, ds_delid, ds_businessnumber) "
            "select cs_no, cs_date, %1, cs_da_no, cs_detail, cs_supplyamt, cs_vatamt, cs_salesum, "
            "cs_gbcode_first, cs_memo, cs_maech, cs_myung, cs_tax, cs_cucode, cs_cunick, cs_dacode, cs_daname, "
            "cs_insdate, cs_insid, cs_edtdate, cs_edtid, cast(:deldate as varchar(10)), "
            "cast(:delid as varchar(20)), cs_businessnumber from maechul_sum s where %2 order by cs_no")
            .arg(customer, where),
        {{"deldate", stamp.deldate}, {"delid", stamp.delid.left(20)}, {"key", key}});
    if (headers == 0)
        return 0;
    const db::Params k{{"key", key}};
    db::execWrite(
        db,
        QStringLiteral(
            "insert into delmc (dh_no, dh_date, dh_cu_no, dh_pr_no, dh_pr_code, dh_pr_pummyung, dh_pr_gukuk, "
            "dh_pr_danwi, dh_da_no, dh_salesu, dh_saledan, dh_salegum, dh_salevat, dh_salesum, dh_vat, "
            "dh_gbcode_first, dh_dno, dh_maech, dh_cucode, dh_cunick, dh_dacode, dh_daname) "
            "select ch_no, ch_date, %1, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, "
            "ch_da_no, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, ch_gbcode_first, "
            "ch_dno, ch_maech, ch_cucode, ch_cunick, ch_dacode, ch_daname from maechul_sum s "
            "join maechul m on m.ch_dno = s.cs_no "
            "where %2 and s.cs_gbcode_first || '' in ('A', 'B', 'C', 'D') order by m.ch_no")
            .arg(QString(customer).replace(QLatin1String("s.cs_"), QLatin1String("m.ch_")), where),
        k);
    db::execWrite(
        db,
        QStringLiteral(
            "insert into delsg (du_no, du_date, du_cu_no, du_da_no, du_won, du_gbcode_first, du_gbcode_last, "
            "du_gmcode, du_bo_no, du_bocode, du_boname, du_dno, du_maech, du_cucode, du_cunick, du_dacode, "
            "du_daname) "
            "select su_no, su_date, %1, su_da_no, su_won, su_gbcode_first, su_gbcode_last, su_gmcode, "
            "su_bo_no, su_bocode, su_boname, su_dno, su_maech, su_cucode, su_cunick, su_dacode, su_daname "
            "from maechul_sum s join sugum u on u.su_dno = s.cs_no "
            "where %2 and s.cs_gbcode_first || '' in ('E', 'F', 'G', 'H') order by u.su_no")
            .arg(QString(customer).replace(QLatin1String("s.cs_"), QLatin1String("u.su_")), where),
        k);
    return headers;
}

} // namespace kovantu::app
