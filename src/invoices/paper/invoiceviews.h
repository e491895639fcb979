#pragma once

// What the paper windows and pages read of the tax invoice and bill registers and of the paper
// batch issue. A register inherits InvoiceRegisterView beside its widget class and registers its
// open instance with app::setPickWindow under its class name ("TTaxManagement_f",
// "TTaxEManagement_f"); tests use fakes.

#include "app/picking.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kovantu::invoices {

// One row of a register's document list (taGrid1TV1), members named after its columns.
struct RegisterDocRow {
    int no = 0;                 // 번호: te_no / bi_no
    QString bun1, bun2;         // 번호1, 번호2
    QString date;               // 작성일자 "yyyy-mm-dd"
    QString gubun;              // 매입매출 "매출" / "매입"
    QString saup;               // 사업자번호 ddd-dd-ddddd
    QString subcode, name, captain, add1, add2, uptae, jongmok;
    QString damdang, tel, email, damdang2, tel2, email2;
    double gum = 0, vat = 0, sum = 0; // 공급가액, 세액, 합계액 (a bill: 공급가액 only)
    double money = 0, moneycheck = 0, bill = 0, uncollect = 0;
    QString yc;     // 영수청구 "영수" / "청구"
    QString bigo;   // 비고
    QString kind;   // 계산서종류 "일반" / "영세" (empty: none stored)
    QString method; // 발급방법, the IssueMethod letter
};

// One row of the register's item list (taGrid2TV1) of the clicked document.
struct RegisterItemRow {
    QString wol, il, product, gukuk;
    double su = 0, dan = 0, gum = 0, vat = 0, sum = 0;
    QString bigo;
};

class InvoiceRegisterView {
public:
    virtual ~InvoiceRegisterView() = default;
    // The selected document (SelectNO, the row Tax_SelLine / TaxE_SelLine); nullopt when none.
    virtual std::optional<RegisterDocRow> selectedDocument() const = 0;
    // The item rows of that document, in their stored order.
    virtual std::vector<RegisterItemRow> items() const = 0;
    // Reads the register again for its period (on the connection the caller's save runs on).
    virtual void dbRefresh() = 0;
    // Recomputes the summary panel from the listed rows that pass the list's filter.
    virtual void FilterValueToEdit() {}
};

// The open register of that class; null when none is open.
inline InvoiceRegisterView *invoiceRegisterView(const QString &className)
{
    return dynamic_cast<InvoiceRegisterView *>(app::pickWindow(className));
}

// One row of the paper batch issue's list (taGrid1TV1) at PrintRow. Amounts the batch grid
// holds no value for are nullopt.
struct BatchPrintRow {
    QString bun1, bun2;
    QDate date;
    QString saup, name, captain, add1, add2, uptae, jongmok;
    QString pummyung; // 품명: the first item, or it with " 외 " and the count of the others
    double gum = 0, vat = 0, sum = 0;
    QString yc; // "영수" / "청구"
    std::optional<double> money, moneycheck, bill, uncollect;
    QString bigo;
};

} // namespace kovantu::invoices
