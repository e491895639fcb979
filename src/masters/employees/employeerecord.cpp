/*
 * Holds the writes and lookups for employee rows in damdang and the words the list shows for their
 * state. Text passes through the column cut before it is stored or compared as a code, so a
 * duplicate check and the insert see the same value. Inserts and change-only updates go through
 * the shared register helpers with the table description below, while the import's update and the
 * copy rewrite run their own statements. Deleting and retiring open a transaction, ask the
 * last-administrator check first and write only if it lets them through.
 */
#include "masters/employees/employeerecord.h"

#include "access/passwords.h"
#include "access/rights.h"
#include "app/importwindow.h"
#include "app/registerrecord.h"
#include "app/settings.h"
#include "platform/db/transaction.h"
#include "platform/text/cp949.h"

#include <QHash>

namespace kovantu::app {

namespace {

// A register save never writes the key; the rights, the role and the password are other windows'.
const RegisterTable &employeeTable()
{
    // Built on the first call and shared afterwards, so the insert and the change-only update work
    // from one description of the table.
    static const RegisterTable t{QStringLiteral("damdang"), QStringLiteral("da_no"),
                                 {QStringLiteral("da_no"), QStringLiteral("da_bimil"), QStringLiteral("da_type"),
                                  QStringLiteral("da_belong"), QStringLiteral("da_permission"),
                                  QStringLiteral("da_inout")},
                                 cutEmployeeText};
    return t;
}

// The order matters: updateEmployee drops the first entry, so da_code has to stay at the front.
db::Params employeeParams(const EmployeeValues &v)
{
    return {{QStringLiteral("da_code"), cutEmployeeText(QStringLiteral("da_code"), v.code)},
            {QStringLiteral("da_name"), cutEmployeeText(QStringLiteral("da_name"), v.name)},
            {QStringLiteral("da_tel"), cutEmployeeText(QStringLiteral("da_tel"), v.tel)},
            {QStringLiteral("da_hand"), cutEmployeeText(QStringLiteral("da_hand"), v.hand)},
            {QStringLiteral("da_email"), cutEmployeeText(QStringLiteral("da_email"), v.email)}};
}

} // namespace

// The lookup ignores case: "DA_NAME" and "da_name" both give 30, and an unlisted column such as
// da_type gives 0.
int employeeColumnWidth(const QString &column)
{
    static const QHash<QString, int> w{{QStringLiteral("da_code"), 20}, {QStringLiteral("da_name"), 30},
                                       {QStringLiteral("da_tel"), 30},  {QStringLiteral("da_hand"), 30},
                                       {QStringLiteral("da_email"), 40}};
    return w.value(column.toLower(), 0);
}

QString cutEmployeeText(const QString &column, const QString &text)
{
    const int w = employeeColumnWidth(column);
    // A width of 0 means no limit here, not an empty result.
    return w > 0 ? text::cutCp949(text, w) : text;
}

QString employeeInoutWord(const QString &inout)
{
    if (inout == QLatin1String("I"))
        return QStringLiteral("재직자");
    if (inout == QLatin1String("O"))
        return QStringLiteral("퇴사자");
    // A null or unexpected letter ends up here and shows as an empty cell.
    return {};
}

QString employeeLoginWord(const QString &inout, const QString &belong)
{
    // Both letters are needed: a retired employee with "H" still shows "X", and so does one in
    // service with "P".
    return inout == QLatin1String("I") && belong == QLatin1String("H") ? QStringLiteral("가능") : QStringLiteral("X");
}

QString employeeTypeWord(const QString &inout, const QString &type)
{
    // Retirement wins over the role, so a retired "A" falls through to "X".
    if (inout == QLatin1String("I")) {
        if (type == QLatin1String("A"))
            return QStringLiteral("최고 관리자");
        if (type == QLatin1String("U"))
            return QStringLiteral("권한 사용자");
    }
    return QStringLiteral("X");
}

bool isEmployeeCodeTaken(db::Database &db, const QString &code)
{
    // The code is cut before comparing: a 25-byte ASCII code is looked up by its first 20 bytes,
    // which is the value an insert would store.
    QSqlQuery q = db::exec(db, QStringLiteral("select first 1 da_no from damdang where da_code = :code"),
                           {{QStringLiteral("code"), cutEmployeeText(QStringLiteral("da_code"), code)}});
    return q.next();
}

bool isDuplicateEmployeeCode(const db::DbError &e)
{
    // -803: a unique index refused the row; damdang has one unique index of its own.
    return e.nativeCode() == QLatin1String("-803") || e.text().contains(QLatin1String("UQ_DAMDANG_DA_CODE"));
}

std::vector<int> employeesWithCode(db::Database &db, const QString &code)
{
    return importKeysWithCode(db, QStringLiteral("damdang"), QStringLiteral("da_no"), QStringLiteral("da_code"),
                              cutEmployeeText(QStringLiteral("da_code"), code));
}

QString employeeBelong(db::Database &db, int no)
{
    return db::scalarText(db, QStringLiteral("select da_belong from damdang where da_no = :no"),
                          {{QStringLiteral("no"), no}});
}

int insertEmployee(db::Database &db, const EmployeeValues &values, const QString &initialPassword)
{
    // The hash is made here, so this form spends the hashing time inside the caller's transaction;
    // a caller that hashed beforehand uses insertEmployeeHashed directly.
    return insertEmployeeHashed(db, values, hashPassword(initialPassword));
}

int insertEmployeeHashed(db::Database &db, const EmployeeValues &values, const QString &storedPassword)
{
    // The second list holds what the user does not type: the stored password and the starting
    // letters. "P" keeps the new employee from counting as a login account until da_belong becomes
    // "H".
    return insertRegisterRow(db, employeeTable(), employeeParams(values),
                             {{QStringLiteral("da_bimil"), storedPassword},
                              {QStringLiteral("da_inout"), QStringLiteral("I")},
                              {QStringLiteral("da_belong"), QStringLiteral("P")},
                              {QStringLiteral("da_permission"), QStringLiteral("Y")}});
}

bool updateEmployeeChanges(db::Database &db, int no, std::vector<db::ColumnChange> changes)
{
    // Read inside the transaction: a sign-in may have taken the record over meanwhile.
    if (employeeBelong(db, no) == QLatin1String("H"))
        std::erase_if(changes, [](const db::ColumnChange &c) {
            // Column names are compared without regard to case, so "DA_CODE" is dropped as well.
            return c.column.compare(QLatin1String("da_code"), Qt::CaseInsensitive) == 0;
        });
    // If the code was the only change of a login account, the list is empty by now and the result
    // tells the caller that nothing was written.
    return updateRegisterRow(db, employeeTable(), no, std::move(changes));
}

void updateEmployee(db::Database &db, int no, const EmployeeValues &values)
{
    db::Params p = employeeParams(values);
    // Works only because employeeParams puts da_code first; the statement below has no placeholder
    // for it.
    p.erase(p.begin()); // the code found the row and stays as it is
    p.emplace_back(QStringLiteral("no"), no);
    db::execWrite(db,
                  QStringLiteral("update damdang set da_name = :da_name, da_tel = :da_tel, da_hand = :da_hand, "
                                 "da_email = :da_email where da_no = :no"),
                  p);
}

int rewriteEmployeeCopies(db::Database &db, int no, const QString &code, const QString &name,
                          const std::function<void()> &step)
{
    // One set of values serves all three statements, cut as in damdang so that the copies match
    // the employee's own row.
    const db::Params p{{QStringLiteral("no"), no},
                       {QStringLiteral("code"), cutEmployeeText(QStringLiteral("da_code"), code)},
                       {QStringLiteral("name"), cutEmployeeText(QStringLiteral("da_name"), name)}};
    int rows = 0;
    for (const char *sql : {"update maechul_sum set cs_dacode = :code, cs_daname = :name where cs_da_no = :no",
                            "update maechul set ch_dacode = :code, ch_daname = :name where ch_da_no = :no",
                            "update sugum set su_dacode = :code, su_daname = :name where su_da_no = :no"}) {
        // Adds up over the tables: 3 deal headers, 12 goods lines and 2 cash rows return 17.
        rows += db::execWrite(db, QString::fromLatin1(sql), p);
        if (step)
            step();
    }
    return rows;
}

bool employeeHasDeals(db::Database &db, int no)
{
    // One matching header is enough for the answer, so the read stops at the first.
    QSqlQuery q = db::exec(db, QStringLiteral("select first 1 cs_no from maechul_sum where cs_da_no = :no"),
                           {{QStringLiteral("no"), no}});
    return q.next();
}

void deleteEmployee(db::Database &db, int no)
{
    db::Transaction tx(db);
    // Has to run before the delete and inside this transaction; when it throws, the commit is
    // never reached and the row stays.
    refuseLastAdministrator(db, no, kLastAdminNoDelete);
    db::execWrite(db, QStringLiteral("delete from damdang where da_no = :no"), {{QStringLiteral("no"), no}});
    tx.commit();
}

void setEmployeeInout(db::Database &db, int no, const QString &read, const QString &wanted)
{
    // The check and the write share one transaction, so the count of administrators and the new
    // letter belong together.
    db::Transaction tx(db);
    if (wanted == QLatin1String("O"))
        refuseLastAdministrator(db, no, kLastAdminNoRetire);
    // Passing both the letter read and the letter wanted lets the update notice that another
    // computer changed it meanwhile.
    db::updateChangedColumns(db, QStringLiteral("damdang"), QStringLiteral("da_no"), no,
                             {{QStringLiteral("da_inout"), read, wanted}});
    tx.commit();
}

QString employeeListOrder(const Settings &settings)
{
    switch (settings.listOrder()) {
    case ListOrder::ByCode:
        return QStringLiteral(" order by da_code");
    case ListOrder::ByName:
        return QStringLiteral(" order by da_name");
    case ListOrder::Other:
        break;
    }
    // The other setting adds no order clause, so the rows come in whatever order the database
    // returns them.
    return {};
}

} // namespace kovantu::app
