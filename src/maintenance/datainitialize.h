#pragma once

#include "platform/db/database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace kovantu::app {

inline const QString kInitializeQuestion = QStringLiteral(
    "정말로 데이터 초기화 작업를 진행 하시겠습니까?만약의 사태에 대비하여 초기화 작업전 데이터 백업을 "
    "먼저 해두시기를 권장합니다.");
inline const QString kInitializeDone =
    QStringLiteral("작업 완료!!!   데이터 초기화를 성공적으로 완료 하였습니다.");
inline const QString kInitializeFailed = QStringLiteral("오류!!!   데이터 초기화에 실패하였습니다.");
// The run is committed, but these generators (%1) keep their numbers.
inline const QString kInitializeDoneGeneratorsLeft = QStringLiteral(
    "작업 완료!!!   데이터 초기화를 완료 하였습니다.\n다만 다음 번호 생성기는 되돌리지 못하여 새로 등록하는 자료가 "
    "이전 번호에 이어서 번호를 받습니다: %1");

// The ten groups in the order a run handles them.
enum class InitGroup {
    Deals, CashBook, TaxDocuments, Estimates, Orders, BusinessIdentity, Customers, Products, Employees,
    Books
};
inline constexpr int kInitGroupCount = 10;
using InitChoice = std::array<bool, kInitGroupCount>;

struct InitGroupInfo {
    const char *box;     // the check box
    const char *caption;
};
const InitGroupInfo &initGroupInfo(InitGroup group);

struct InitOutcome {
    // The run is committed; these generators could not be set back and keep their numbers.
    QStringList generatorsLeft;
};

// Empties the chosen groups in one transaction and logs the run as employee `employeeNo`;
// `step` runs after each of the ten groups, chosen or not. Every key that other tables hold
// to a deleted master is set to 0 (special prices of deleted customers and products go), so
// a new master's key names nothing old. Only once the run is committed are the emptied
// tables' generators set back, each to the largest key its table still holds: generators
// ignore roll-backs, so a failed run leaves every one as it was. Throws db::DbError when the
// run is rolled back; a reset failing after the commit is told in the outcome.
InitOutcome runDataInitialize(db::Database &db, const InitChoice &choice, int employeeNo, const QDateTime &now,
                              const std::function<void()> &step = {});

// GE_SUGUM back to 0 when sugum holds no row at all; done after every run, failed or not.
// Throws db::DbError.
void resetCashGeneratorIfEmpty(db::Database &db);

} // namespace kovantu::app
