/*
 * Empties chosen groups of tables and sets their key generators back. A static table describes
 * each group: its check box, its SQL statements and the generators to reset. The run goes through
 * that table in order inside one transaction, collecting generator names on the way, and touches
 * the generators only after the commit. A second table maps a generator to the table and key
 * column whose largest key decides the new value. The cash generator belongs to no group and has
 * its own reset, which the caller runs separately.
 */
#include "maintenance/datainitialize.h"

#include "maintenance/maintenancelog.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDebug>

#include <vector>

namespace kovantu::app {
namespace {

// Both names are pasted into the SQL text, since identifiers cannot be bound as parameters, so
// they have to be fixed literals.
struct KeyColumn {
    const char *table, *column;
};

// The statements run in the order listed. The generators are only noted during the transaction; an
// empty list means the group resets none.
struct GroupWork {
    InitGroupInfo info;
    std::vector<const char *> statements;  // deletes, then the key columns set to 0
    std::vector<const char *> generators;
};

// Every column that holds a deleted master's key is set to 0 here, the copies of codes and
// names stay: a key left behind would be inherited by the next master the reset generator
// numbers the same.
const std::vector<GroupWork> &groups()
{
    // The position in this list is the value of InitGroup, so both must keep the same order and
    // length: Customers is 6 and finds the chb_customer entry. An entry inserted on one side only
    // would make a tick run another group's statements. The "<> 0" conditions spare rows that hold
    // no key from a needless update. The chb_myinfo entry deletes nothing and only blanks fields.
    static const std::vector<GroupWork> all{
        {{"chb_deal", "거래 LIST (매입, 매출, 수금, 지불, 할인)"},
         {"delete from maechul_sum", "delete from product_edit", "delete from delmcsum"},
         {"GE_MAECHUL_SUM", "GE_MAECHUL", "GE_PRODUCT_EDIT"}},
        {{"chb_expense", "금전출납 LIST (수입, 지출)"},
         {"delete from sugum where su_gbcode_first in ('I', 'J', 'K', 'L')"},
         {}},
        {{"chb_tax", "[세금]계산서 발행 LIST (종이 발행 내역만)"},
         {"delete from tex where te_method = 'P'", "delete from bil where bi_method = 'P'"},
         {"GE_BIL", "GE_BILDETAIL", "GE_TEX", "GE_TEXDETAIL"}},
        {{"chb_estimate", "견적서 발행 LIST"}, {"delete from estimate"}, {"GE_ESTIMATE", "GE_ES_DETAIL"}},
        {{"chb_order", "발주서 발행 LIST"}, {"delete from balju"}, {"GE_BALJU", "GE_BA_DETAIL"}},
        {{"chb_myinfo", "자사정보"},
         {"update myinfo set my_name = '', my_saup = '', my_uptae = '', my_jongmok = '', my_daepyo = '', "
          "my_post = '', my_add1 = '', my_add2 = '', my_tel = '', my_fax = '', my_money = 0"},
         {}},
        {{"chb_customer", "거래처 LIST"},
         {// zeroed, two special prices of one product and side would collide
          "delete from assignmentprice where ap_cuno <> 0", "delete from customer",
          "update maechul_sum set cs_cu_no = 0 where cs_cu_no <> 0",
          "update maechul set ch_cu_no = 0 where ch_cu_no <> 0",
          "update sugum set su_cu_no = 0 where su_cu_no <> 0",
          "update estimate set es_cu_no = 0 where es_cu_no <> 0",
          "update balju set ba_cu_no = 0 where ba_cu_no <> 0",
          "update delmcsum set ds_cu_no = 0 where ds_cu_no <> 0",
          "update delmc set dh_cu_no = 0 where dh_cu_no <> 0",
          "update delsg set du_cu_no = 0 where du_cu_no <> 0"},
         {"GE_CUSTOMER"}},
        {{"chb_product", "품목 LIST"},
         {"delete from assignmentprice where ap_prno <> 0", "delete from product",
          "update maechul set ch_pr_no = 0 where ch_pr_no <> 0",
          "update product_edit set pe_pr_no = 0 where pe_pr_no <> 0",
          "update es_detail set ed_pr_no = 0 where ed_pr_no <> 0",
          "update ba_detail set bad_pr_no = 0 where bad_pr_no <> 0",
          "update delmc set dh_pr_no = 0 where dh_pr_no <> 0"},
         {"GE_PRODUCT"}},
        {{"chb_damdang", "담당자 LIST"},
         {"delete from damdang", "update customer set cu_da_no = 0 where cu_da_no <> 0",
          "update maechul_sum set cs_da_no = 0 where cs_da_no <> 0",
          "update maechul set ch_da_no = 0 where ch_da_no <> 0",
          "update sugum set su_da_no = 0 where su_da_no <> 0",
          "update estimate set es_da_no = 0 where es_da_no <> 0",
          "update balju set ba_da_no = 0 where ba_da_no <> 0",
          "update delmcsum set ds_da_no = 0 where ds_da_no <> 0",
          "update delmc set dh_da_no = 0 where dh_da_no <> 0",
          "update delsg set du_da_no = 0 where du_da_no <> 0"},
         {"GE_DAMDANG"}},
        {{"chb_books", "장부 LIST"},
         {"delete from books", "update customer set cu_bo_no = 0 where cu_bo_no <> 0",
          "update sugum set su_bo_no = 0 where su_bo_no <> 0",
          "update sugum set su_lbo_no = 0 where su_lbo_no <> 0",
          "update sugum set su_write_no = 0 where su_write_no <> 0",
          "update delsg set du_bo_no = 0 where du_bo_no <> 0"},
         {"GE_BOOKS"}},
    };
    return all;
}

// The table and key each reset generator numbers.
const KeyColumn &keyOf(const QString &generator)
{
    // Each generator named in groups() needs an entry here, or its reset fails after the deletes
    // are committed. GE_SUGUM is in no group; resetCashGeneratorIfEmpty asks for it.
    static const std::vector<std::pair<const char *, KeyColumn>> keys{
        {"GE_MAECHUL_SUM", {"maechul_sum", "cs_no"}}, {"GE_MAECHUL", {"maechul", "ch_no"}},
        {"GE_PRODUCT_EDIT", {"product_edit", "pe_no"}}, {"GE_BIL", {"bil", "bi_no"}},
        {"GE_BILDETAIL", {"bildetail", "bd_no"}},      {"GE_TEX", {"tex", "te_no"}},
        {"GE_TEXDETAIL", {"texdetail", "de_no"}},      {"GE_ESTIMATE", {"estimate", "es_no"}},
        {"GE_ES_DETAIL", {"es_detail", "ed_no"}},      {"GE_BALJU", {"balju", "ba_no"}},
        {"GE_BA_DETAIL", {"ba_detail", "bad_no"}},     {"GE_CUSTOMER", {"customer", "cu_no"}},
        {"GE_PRODUCT", {"product", "pr_no"}},          {"GE_DAMDANG", {"damdang", "da_no"}},
        {"GE_BOOKS", {"books", "bo_no"}},              {"GE_SUGUM", {"sugum", "su_no"}},
    };
    // The loop binds by reference to the static list, so the returned key outlives the call; a
    // copied element would leave the caller with a dangling reference.
    for (const auto &[name, key] : keys)
        if (generator == QLatin1String(name))
            return key;
    // Thrown as a DbError so that runDataInitialize handles an unknown name like a failed reset:
    // it lists the generator and carries on with the next.
    throw db::DbError(QStringLiteral("no table for generator ") + generator);
}

// Down to the largest key its table holds, never below: the next key is always new.
void restartAfterLargestKey(db::Database &db, const QString &generator)
{
    const KeyColumn &key = keyOf(generator);
    // An empty table has no maximum, and coalesce turns that into 0. A table that keeps rows, such
    // as tex with its documents not issued on paper, gives its real maximum: a largest te_no of 57
    // sets GE_TEX to 57.
    const qint64 largest = db::scalarInt(
        db, QStringLiteral("select coalesce(max(%1), 0) from %2").arg(QLatin1String(key.column), QLatin1String(key.table)));
    // The number is written into the text because this statement takes no bound parameters.
    db::execDirect(db, QStringLiteral("SET GENERATOR %1 TO %2").arg(generator).arg(largest));
}

} // namespace

// The reference stays valid until the program ends, as the list is static. The index is not
// range-checked, so the group must be one of the enum's values.
const InitGroupInfo &initGroupInfo(InitGroup group)
{
    return groups()[size_t(group)].info;
}

InitOutcome runDataInitialize(db::Database &db, const InitChoice &choice, int employeeNo, const QDateTime &now,
                              const std::function<void()> &step)
{
    QStringList reset;
    db::withTransaction(db, [&] {
        // Starting empty keeps the list right even if the lambda is run more than once; names from
        // an earlier pass would otherwise be reset twice.
        reset.clear();
        for (int g = 0; g < kInitGroupCount; ++g) {
            if (choice[size_t(g)]) {
                for (const char *statement : groups()[size_t(g)].statements)
                    db::execWrite(db, QString::fromUtf8(statement));
                for (const char *generator : groups()[size_t(g)].generators)
                    reset << QString::fromLatin1(generator);
            }
            // Called outside the test for a chosen group, so a gauge of kInitGroupCount steps
            // fills up even when only one box is ticked.
            if (step)
                step();
        }
        // Written inside the transaction, so the log entry is kept or rolled back together with
        // the deletes.
        writeMaintenanceLog(db, employeeNo, QStringLiteral("Initialize"), now);
    });
    // The deletes stand: a reset that fails leaves its generator counting on, the others go on.
    InitOutcome outcome;
    for (const QString &generator : reset) {
        try {
            restartAfterLargestKey(db, generator);
        } catch (const db::DbError &e) {
            qWarning().noquote() << generator << "was not set back after the initialisation:" << e.text();
            outcome.generatorsLeft << generator;
        }
    }
    return outcome;
}

// One remaining row is enough to leave the generator alone, even if its number is far above the
// largest su_no. Once the count is 0, the maximum read by restartAfterLargestKey is 0 too.
void resetCashGeneratorIfEmpty(db::Database &db)
{
    if (db::scalarInt(db, QStringLiteral("select count(*) from sugum")) == 0)
        restartAfterLargestKey(db, QStringLiteral("GE_SUGUM"));
}

} // namespace kovantu::app
