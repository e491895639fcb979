#pragma once

#include "app/registertexts.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"

#include <QString>

#include <functional>
#include <vector>

namespace kovantu::app {

class Settings;

// ---- column widths of `damdang` (CP949 bytes) ----

// The byte width of a text column the register writes ("da_name" → 30); 0 for any other.
int employeeColumnWidth(const QString &column);
// The text cut to its column's width; a column without a width keeps the text whole.
QString cutEmployeeText(const QString &column, const QString &text);

// ---- the list's words ----

// "재직자" for "I", "퇴사자" for "O", empty otherwise.
QString employeeInoutWord(const QString &inout);
// "로그인": "가능" for an in-service login account, "X" for every other row.
QString employeeLoginWord(const QString &inout, const QString &belong);
// "관리 권한": in service "최고 관리자" (A) or "권한 사용자" (U), "X" for every other row.
QString employeeTypeWord(const QString &inout, const QString &type);

// ---- what the register's writes tell ----

inline const QString kEmployeeRequired = kRegisterRequired;
inline const QString kEmployeeDuplicateCode = kRegisterDuplicateCode;
inline const QString kEmployeeSaveFailed =
    QStringLiteral("사원을 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kEmployeeDeleteFailed =
    QStringLiteral("사원을 삭제하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kEmployeeInoutFailed =
    QStringLiteral("사원의 재직/퇴사를 바꾸지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kEmployeeLoginCodeFixed = QStringLiteral(
    "로그인 계정의 코드(아이디)는 변경할 수 없습니다.\n코드(아이디)를 원래대로 되돌렸습니다.");
inline const QString kEmployeeRenameQuestion = QStringLiteral(
    "사원코드 또는 사원명을 변경하였습니다.\r기 거래된 모든 거래(매입, 매출, 수금, 지불...)의 사원코드와 사원명을 "
    "새로 입력한 것으로 변경하겠습니까?\r\r기존 거래도 변경하려면 \"Yes\"를 기존 거래는 그대로 두려면 \"No\"를 "
    "클릭하세요.");

// ---- the writes of one employee ----

// The five columns the register and the import write.
struct EmployeeValues {
    QString code, name, tel, hand, email;
};

// Whether a row already holds the code as it would be stored (cut to 20 bytes first).
bool isEmployeeCodeTaken(db::Database &db, const QString &code);
// Whether a database error is the unique index on da_code refusing a second row of one code.
bool isDuplicateEmployeeCode(const db::DbError &e);
// The keys of the rows whose da_code equals the code as it would be stored, compared exactly.
std::vector<int> employeesWithCode(db::Database &db, const QString &code);
// da_belong of employee `no`; empty when the row is gone.
QString employeeBelong(db::Database &db, int no);

// Inserts an employee record: the values (texts cut), the initial password in its hashed form,
// in service, origin "P", approved; da_type and the rights are left to the database. Returns
// the key of this very row. Runs inside the caller's transaction.
int insertEmployee(db::Database &db, const EmployeeValues &values, const QString &initialPassword);
// The same with the initial password already in its stored form (hashed before the transaction).
int insertEmployeeHashed(db::Database &db, const EmployeeValues &values, const QString &storedPassword);
// Writes the columns the user changed of employee `no`, only where each still holds what the
// window read (StaleRecord otherwise). The code of a login account ("H") is never written,
// whatever the window sends. False when there was nothing to write.
bool updateEmployeeChanges(db::Database &db, int no, std::vector<db::ColumnChange> changes);
// Writes name, telephone, mobile and e-mail of employee `no` as given (the import, which
// found the row by its code). Runs inside the caller's transaction.
void updateEmployee(db::Database &db, int no, const EmployeeValues &values);

// The rename: the code and name copies of the deal headers, goods lines and cash rows of the
// employee (cut to 20 and 30 bytes); estimates, orders and the trash keep theirs. Returns the
// rows rewritten; `step` runs after each of the three updates.
int rewriteEmployeeCopies(db::Database &db, int no, const QString &code, const QString &name,
                          const std::function<void()> &step = {});

// Whether deal headers name the employee (only those count as deals here).
bool employeeHasDeals(db::Database &db, int no);
// Deletes the row; every reference keeps its key. Refuses the only top administrator who can
// sign in (UserError), counted inside the transaction. Joins the caller's transaction.
void deleteEmployee(db::Database &db, int no);
// Sets da_inout of employee `no` from `read` to `wanted`, only while it still holds `read`
// (StaleRecord otherwise); retiring the only top administrator is refused as the delete is.
// Joins the caller's transaction.
void setEmployeeInout(db::Database &db, int no, const QString &read, const QString &wanted);

// " order by …" of an employee list by the list order setting; empty otherwise.
QString employeeListOrder(const Settings &settings);

} // namespace kovantu::app
