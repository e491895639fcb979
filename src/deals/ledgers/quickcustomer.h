#pragma once

// The quick customer editor of the ledger by customer: what its "저장" checks and writes, and
// the code it proposes on "등록". Widget-free; the window hands over what its panel shows.

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QString>

#include <optional>

namespace kovantu::ledgers {

inline const QString kQuickRequired =
    QStringLiteral("입력해야 할 곳이 모두 입력되지 않았습니다.\n [*] 가 있는 곳은 모두 입력하여야 합니다.");
inline const QString kQuickDuplicateCode =
    QStringLiteral("코드 중복입니다.\n코드를 확인하고 새로운 코드로 등록하세요.");
inline const QString kQuickNoCustomer =
    QStringLiteral("수정할 거래처를 거래처LIST에서 먼저 선택하세요.");
inline const QString kQuickSaveFailed =
    QStringLiteral("거래처를 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kQuickChangedElsewhere = QStringLiteral(
    "다른 컴퓨터에서 그사이 이 거래처를 변경하였거나 삭제하였으므로 저장하지 않았습니다.");

// What the panel shows, texts as typed (the write cuts them to their CP949 widths).
struct QuickCustomerFields {
    QString code, name, nick, daepyo, saupcode, subcode, uptae, jongmok;
    QString cpost, cadd1, cadd2, tel1, tel2, fax;
    QString cudamdang, handphon, email, cudamdang2, handphon2, email2, memo;
    QString clas = QStringLiteral("A"); // PriceLevel A..F
    QString tax = QStringLiteral("I");  // TaxType
    QString gubun = QStringLiteral("O"); // CustomerKind
    int da_no = 0;
    double won = 0;     // 기초액
    double safewon = 0; // 적정액
    QString date;       // registration date, yyyy-mm-dd
};

// The registration number as stored: the masked box's text, or empty when no digit was typed
// (the bare mask "--" would otherwise travel into statements and invoices).
QString storedBusinessNumber(const QString &masked);

// The customer columns the panel writes, in the insert's order, with their stored values.
db::Params quickCustomerColumns(const QuickCustomerFields &f);

// Whether a customer other than `self` holds the code as it would be stored (cut to 20 bytes).
bool quickCodeTakenByOther(db::Database &db, const QString &code, int self = 0);

enum class QuickSaveStatus { Saved, MissingRequired, DuplicateCode, NoCustomer, Failed };

struct QuickSaveOutcome {
    QuickSaveStatus status = QuickSaveStatus::Failed;
    QString message; // the sentence to show; empty once saved
    QString focus;   // the panel field to focus ("edt_code"), or empty
    int cu_no = 0;   // the saved customer's key (the new one's from its insert)
    bool saved() const { return status == QuickSaveStatus::Saved; }
};

// "저장" of a new customer: the required fields, a code no customer holds, then one insert in
// one transaction (cu_nowwon = cu_won, cu_inout "I"). Nothing is written unless it says Saved.
QuickSaveOutcome insertQuickCustomer(db::Database &db, const QuickCustomerFields &now);

// "저장" of the customer `cu_no` as loaded (`read`, what the panel showed after loading): the
// required fields, the code held by no other customer, then only the columns the user changed,
// and only where they still hold what was read; every other column (the money book, the home
// address, …) and the present balance stay as stored. A customer key of 0 refuses.
QuickSaveOutcome updateQuickCustomer(db::Database &db, int cu_no, const QuickCustomerFields &read,
                                     const QuickCustomerFields &now);

// The code "등록" proposes: NextFreeCode over the customers, seeded by the focused list row's
// code (nullopt when the list is empty), "채움" as fill mode.
QString proposeCustomerCode(db::Database &db, const std::optional<QString> &focusedCode, bool fill);

} // namespace kovantu::ledgers
