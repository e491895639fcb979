#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace kovantu::app {

// The 74 right columns of damdang, in the order every rights writer binds them: 11 areas of
// four, the two settings columns, 12 report pairs, then the four single flags.
const QStringList &rightColumns();

// Right columns shown as a box (ticked only on exactly "Y"): every one except the four
// single flags and the three statement copies.
bool isSingleFlag(const QString &column);      // da_specification, da_view, da_total, da_purchaseprice
bool isStatementCopy(const QString &column);   // da_specification_i/_e/_p follow da_specification

inline const QString kRoleAdministrator = QStringLiteral("A");
inline const QString kRoleUser = QStringLiteral("U");

// "로그인 유형 : …" for the status bar, empty for a role it does not know.
QString roleStatusText(const QString &role);

// The last-administrator rule: true when the approved, in-service top administrators who can
// sign in are exactly the one row daNo, so taking it out of that set must be refused.
bool isLastAdministrator(db::Database &db, int daNo);

// The same rule inside the write's own transaction, where it holds against another computer:
// the rows of the set are locked first, so of two transactions each taking one administrator
// out, the later meets an update conflict when it reaches them, is repeated by
// db::withTransaction and then counts what the other committed. Throws UserError(`refusal`)
// when daNo is the only one. Call it before the write, inside the transaction.
void refuseLastAdministrator(db::Database &db, int daNo, const QString &refusal);

inline const QString kLastAdminNoDelete = QStringLiteral(
    "선택한 사원은 프로그램에 로그인 가능한 재직자중 최고관리자 권한을 가진 유일한 사용자로 삭제할 수 없습니다.");
inline const QString kLastAdminNoRetire = QStringLiteral(
    "선택한 사원은 프로그램에 로그인 가능한 재직자중 최고관리자 권한을 가진 유일한 사용자로 퇴사자로 변경할 수 없습니다.");
inline const QString kLastAdminNoDemote = QStringLiteral(
    "선택한 사원은 프로그램에 로그인 가능한 재직자중 최고관리자 권한을 가진 유일한 사용자로 권한사용자가 될 수 없습니다.");

} // namespace kovantu::app
