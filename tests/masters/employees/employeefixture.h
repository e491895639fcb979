/*
 * Fills a test database with employees and with the deal, trash, quote and customer rows that
 * point at them, then counts or dumps those rows so a test can tell what an operation changed. The
 * small reference tables drive the counting: they say which columns of a table hold the employee's
 * key and the copied code and name. A test derives from the bench, which opens the database first;
 * it then adds employees, gives them a history under the returned key, runs the operation and
 * looks at the rows again. Everything goes through the one connection owned by the bench's data
 * module.
 */
#pragma once

// Employees and the rows that name them, for the register, merge, delete and import tests.

#include "app/dbmdl.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QApplication>
#include <QFont>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kovantu::test {

// A row of damdang as the sign-in or the register leaves it.
inline int addEmployee(db::Database &db, const QString &code, const QString &name, const QString &belong = "P",
                       const QString &type = QString(), const QString &permission = "Y",
                       const QString &inout = "I")
{
    // Returns the new da_no, which the other helpers take as the employee's key. An empty type is
    // stored as null, not as an empty text, so the default employee has no type at all.
    return db::insertReturningKey(
        db,
        QStringLiteral("insert into damdang (da_code, da_name, da_belong, da_type, da_permission, da_inout, da_tel) "
                       "values (:c, :n, :b, :t, :p, :i, '02-000-0000')"),
        QStringLiteral("da_no"),
        {{"c", code}, {"n", name}, {"b", belong}, {"t", type.isEmpty() ? QVariant() : QVariant(type)},
         {"p", permission}, {"i", inout}});
}

// Where an employee's key and its copies of code and name stand, table by table.
struct EmployeeReference {
    const char *table, *keyColumn, *codeColumn, *nameColumn;
};
// Tests pick entries by index: 0 is the headers, 1 the lines, 2 the money rows. Reordering them
// changes what those tests check.
inline const EmployeeReference kDealReferences[] = {
    {"maechul_sum", "cs_da_no", "cs_dacode", "cs_daname"},
    {"maechul", "ch_da_no", "ch_dacode", "ch_daname"},
    {"sugum", "su_da_no", "su_dacode", "su_daname"},
};
inline const EmployeeReference kTrashReferences[] = {
    {"delmcsum", "ds_da_no", "ds_dacode", "ds_daname"},
    {"delmc", "dh_da_no", "dh_dacode", "dh_daname"},
    {"delsg", "du_da_no", "du_dacode", "du_daname"},
};
// The copied name sits in a column ending in damdang here, so the column names are spelled out and
// not built from a prefix.
inline const EmployeeReference kQuoteReferences[] = {
    {"estimate", "es_da_no", "es_dacode", "es_damdang"},
    {"balju", "ba_da_no", "ba_dacode", "ba_damdang"},
};

// Rows of `table` whose key is `key` and whose copies are `code` and `name`.
inline int rowsNaming(db::Database &db, const EmployeeReference &r, int key, const QString &code,
                      const QString &name)
{
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // constants above; the values are bound. Key, code and name must all match for a row to count.
    return db::scalarInt(db,
                         QStringLiteral("select count(*) from %1 where %2 = :k and %3 = :c and %4 = :n")
                             .arg(QLatin1String(r.table), QLatin1String(r.keyColumn), QLatin1String(r.codeColumn),
                                  QLatin1String(r.nameColumn)),
                         {{"k", key}, {"c", code}, {"n", name}});
}

// Looks at the key alone, whatever the copies say; a result of 0 shows that no row of the table
// points at the employee any more.
inline int rowsWithKey(db::Database &db, const EmployeeReference &r, int key)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from %1 where %2 = :k")
                                 .arg(QLatin1String(r.table), QLatin1String(r.keyColumn)),
                         {{"k", key}});
}

// What an employee's history holds, every row saved under `code`/`name`.
struct EmployeeHistory {
    // A count left out stays 0 and adds no rows. Designated initializers must follow this order of
    // declaration.
    int headers = 0, lines = 0, money = 0, estimates = 0, orders = 0, trashHeaders = 0, trashLines = 0,
        customers = 0;
};

inline void addHistory(db::Database &db, int employee, const QString &code, const QString &name,
                       const EmployeeHistory &h)
{
    // Shared by the inserts that need just these three values; the statements with a key of their
    // own spell the list out.
    const db::Params who{{"e", employee}, {"c", code}, {"n", name}};
    // The codes are built from the employee's key, so employee 12 gets customer HC12 and product
    // HP12. A second call for the same employee would use the same codes again.
    const int cu = addCustomer(db, QStringLiteral("HC%1").arg(employee), 0);
    const int pr = addProduct(db, QStringLiteral("HP%1").arg(employee), 100);
    // Keeps the last header made: all lines and money rows hang on that one. With headers = 0 it
    // stays 0 and they are added under header 0.
    int header = 0;
    for (int i = 0; i < h.headers; ++i) {
        header = addDealHeader(db, QStringLiteral("A"), cu, 1000);
        // The call that makes the header is given no employee, so the key and the copies are
        // written afterwards. Lines and money rows follow the same two steps.
        db::execWrite(db, "update maechul_sum set cs_da_no = :e, cs_dacode = :c, cs_daname = :n where cs_no = :h",
                      {{"e", employee}, {"c", code}, {"n", name}, {"h", header}});
    }
    for (int i = 0; i < h.lines; ++i) {
        const int line = addGoodsLine(db, header, QStringLiteral("A"), cu, pr, 1, 1000);
        db::execWrite(db, "update maechul set ch_da_no = :e, ch_dacode = :c, ch_daname = :n where ch_no = :l",
                      {{"e", employee}, {"c", code}, {"n", name}, {"l", line}});
    }
    for (int i = 0; i < h.money; ++i) {
        const int row = addCashRow(db, header, QStringLiteral("C"), cu, 0, 500);
        db::execWrite(db, "update sugum set su_da_no = :e, su_dacode = :c, su_daname = :n where su_no = :r",
                      {{"e", employee}, {"c", code}, {"n", name}, {"r", row}});
    }
    for (int i = 0; i < h.estimates; ++i)
        db::execWrite(db, "insert into estimate (es_date, es_cu_no, es_da_no, es_dacode, es_damdang) "
                          "values ('2026-12-01', 0, :e, :c, :n)",
                      who);
    for (int i = 0; i < h.orders; ++i)
        db::execWrite(db, "insert into balju (ba_date, ba_cu_no, ba_da_no, ba_dacode, ba_damdang) "
                          "values ('2026-12-01', 0, :e, :c, :n)",
                      who);
    // Static, so the numbers run on over all calls and both trash tables: the first row gets
    // 70001, and no key is given twice in one run of the program.
    static int trashKey = 70000;
    for (int i = 0; i < h.trashHeaders; ++i)
        db::execWrite(db, "insert into delmcsum (ds_no, ds_da_no, ds_dacode, ds_daname) values (:k, :e, :c, :n)",
                      {{"k", ++trashKey}, {"e", employee}, {"c", code}, {"n", name}});
    for (int i = 0; i < h.trashLines; ++i)
        db::execWrite(db, "insert into delmc (dh_no, dh_dno, dh_da_no, dh_dacode, dh_daname) "
                          "values (:k, 0, :e, :c, :n)",
                      {{"k", ++trashKey}, {"e", employee}, {"c", code}, {"n", name}});
    for (int i = 0; i < h.customers; ++i) {
        const int other = addCustomer(db, QStringLiteral("HK%1-%2").arg(employee).arg(i), 0);
        // A customer carries the key without copies of code or name. Here :c is the customer's
        // key, not the employee's code.
        db::execWrite(db, "update customer set cu_da_no = :e where cu_no = :c", {{"e", employee}, {"c", other}});
    }
}

// Every value of every table a register, merge or delete may touch, to compare before and after.
inline QString employeeSnapshot(db::Database &db)
{
    QStringList out;
    // In SQL a null makes the whole concatenation null, hence the coalesce around columns that may
    // be empty. Each query is sorted, so two snapshots of unchanged data are equal as text.
    for (const char *sql :
         {"select da_no || '|' || da_code || '|' || coalesce(da_name, '') || '|' || coalesce(da_inout, '') || '|' || "
          "coalesce(da_tel, '') from damdang order by da_no",
          "select cs_no || '|' || cs_da_no || '|' || coalesce(cs_dacode, '') || '|' || coalesce(cs_daname, '') "
          "from maechul_sum order by 1",
          "select ch_no || '|' || ch_da_no || '|' || coalesce(ch_dacode, '') || '|' || coalesce(ch_daname, '') "
          "from maechul order by 1",
          "select su_no || '|' || su_da_no || '|' || coalesce(su_dacode, '') || '|' || coalesce(su_daname, '') "
          "from sugum order by 1",
          "select ds_no || '|' || ds_da_no || '|' || coalesce(ds_dacode, '') from delmcsum order by 1",
          "select dh_no || '|' || dh_da_no || '|' || coalesce(dh_dacode, '') from delmc order by 1",
          "select es_no || '|' || es_da_no || '|' || coalesce(es_dacode, '') from estimate order by 1",
          "select ba_no || '|' || ba_da_no || '|' || coalesce(ba_dacode, '') from balju order by 1",
          "select cu_no || '|' || cu_da_no from customer order by 1"}) {
        QSqlQuery q = db::exec(db, QString::fromLatin1(sql));
        while (q.next())
            out << q.value(0).toString();
    }
    return out.join(QLatin1Char('\n'));
}

// A refusal the test switches on: every delete (or update) of damdang fails in the database.
inline void failEmployeeWrites(db::Database &db, const char *event = "delete")
{
    // The exception has to exist before the trigger that names it. Both names are fixed, so one
    // database takes this call once.
    db::execDirect(db, QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    db::execDirect(db, QStringLiteral("create trigger kv_test_refuse for damdang active before %1 as "
                                      "begin exception kv_test_refuse; end")
                           .arg(QLatin1String(event)));
}

// The register's test bench: the fixture database, a data module signed in as a top
// administrator (an approved login account), a program folder of its own.
class EmployeeBench : public ::testing::Test {
protected:
    EmployeeBench()
    {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        // Comes first because db() hands out this very connection. The sort setting is then stored
        // before InfoSetting() runs.
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        db::execWrite(db(), QStringLiteral("update myinfo set ki_orderby = '코드순'"));
        dm.InfoSetting();
    }
    db::Database &db() { return dm.FDConnection1; }
    // Signs in as an approved in-service top administrator.
    int signInAdmin(const QString &code = QStringLiteral("boss"))
    {
        // Approval and in-service state come from addEmployee's defaults. The row is complete,
        // da_customer_p included, before EmployeeSetting() is called with its code.
        const int me = addEmployee(db(), code, QStringLiteral("김사장"), "H", "A");
        db::execWrite(db(), QStringLiteral("update damdang set da_customer_p = 'Y' where da_no = :n"), {{"n", me}});
        dm.EmployeeSetting(code);
        return me;
    }
    QString stored(const char *column, int no)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from damdang where da_no = :n").arg(QLatin1String(column)),
                              {{"n", no}});
    }
    int count(const QString &sql, const db::Params &p = {}) { return db::scalarInt(db(), sql, p); }

    // Members are destroyed in reverse order: the program folder goes before the temporary
    // directory it lies in, and the data module with its connection before the database.
    TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

} // namespace kovantu::test
