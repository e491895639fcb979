#pragma once

// The selective statement issue (TInvoiceSelect_f) without its widgets: one customer's goods
// lines, money and discount rows of a period on one side, the balance estimate before and after
// the ticked rows, and the issue that marks the ticked lines' headers and prints them.

#include "app/settings.h"
#include "documents/statements/specdata.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kovantu::statements {

inline const QString kNothingTicked = QStringLiteral(
    "발급할 거래가 한 개도 선택되지 않았습니다. 거래를 먼저 선택하고 작업을 진행하세요.");
// The 45-line layout has no selective form; the item named is one the settings list offers.
inline const QString kSelectiveLayoutRefused = QStringLiteral(
    "[구형 45줄 순백지] 서식은 사용할 수 없습니다. 프로그램 상단 메뉴 [P/G관리]-[환경설정]으로 이동하여"
    " [거래명세서]-[1.서식] 항목을 [7) 신형 40줄 순백지(A4).]로 바꾸세요.");
inline const QString kNoDealClickedForSelection =
    QStringLiteral("거래 LIST에서 출력할 거래를 먼저 선택(클릭)하세요.");

enum class InvoiceSide { Sale, Purchase }; // cmb_gubun "매출" / "매입"

// One row of the line grid.
struct InvoiceLine {
    int no = 0;   // ch_no or su_no
    QString date; // "yyyy-mm-dd"
    QString kind; // DealKind or CashKind letter
    QString code, product, gukuk, danwi;
    double su = 0, dan = 0, gum = 0, vat = 0, sum = 0;
    int dno = 0; // the goods line's header; 0 for money and discount rows
    bool ticked = true;
};

bool isGoodsLine(const InvoiceLine &line);    // A–D
bool isMoneyLine(const InvoiceLine &line);    // E, F
bool isDiscountLine(const InvoiceLine &line); // G, H

// "구분": A "매출" … H "지할".
QString invoiceKindName(const QString &kind);

// The line query: the goods lines, money and discount rows of the period, by date, kind, key;
// every row ticked.
std::vector<InvoiceLine> readInvoiceLines(db::Database &db, int cuNo, const QDate &start, const QDate &end,
                                          InvoiceSide side);
// The customer's balance at the end of `end`: its present balance with every later header undone.
double readPresentBalance(db::Database &db, int cuNo, const QDate &end);

struct InvoiceTotals {
    int ticked = 0, rows = 0;
    double sum = 0, sumgum = 0, sumvat = 0, susum = 0; // ced_sum, ced_sumgum, ced_sumvat, ced_susum
    double balance = 0;                                 // edt_balance
    double lbalance = 0;                                // edt_lbalance
};
InvoiceTotals recalculate(const std::vector<InvoiceLine> &lines, double presentBalance, InvoiceSide side);
// edt_lbalance from a present balance and the ticked totals, each rounded half to even first
// (app::roundHalfEven) and summed in 64 bits.
double previousBalance(double balance, double sum, double susum, InvoiceSide side);

// The headers of the ticked goods lines, each once, ascending.
std::vector<int> invoiceHeaders(const std::vector<InvoiceLine> &lines);

// One record of the print's line table dxMemData1.
struct InvoiceMemRow {
    QString m_code, m_product, m_gukuk, m_danwi;
    double m_su = 0, m_dan = 0;
    QString m_wol, m_il;
    double m_salesum = 0, m_salegum = 0, m_salevat = 0;
    bool discount = false; // a ticked discount row, printed as "[할인]"
};
// The ticked goods lines in grid order, each ticked discount row where it stands.
std::vector<InvoiceMemRow> invoiceMemRows(const std::vector<InvoiceLine> &lines);

// What the statement prints of the window, as it stands when "발급" is pressed.
struct InvoiceSelection {
    std::vector<InvoiceMemRow> dxMemData1;
    QString edt_name, med_saupcode, edt_daepyo, edt_add1, edt_add2, edt_uptae, edt_jongmok, edt_tel1;
    QString edt_fax, edt_email, edt_email2, edt_cuno, edt_code, edt_cu;
    QString edt_employee, edt_memo, dte_date;
    double ced_sum = 0, ced_susum = 0, edt_lbalance = 0, edt_balance = 0;
    InvoiceSide side = InvoiceSide::Sale;
};

// The template statement of the selection: side "매출" kind A, "매입" B; one line per ticked
// goods or discount row, dated "mm/dd "; the receiver, totals and balances as the window shows them.
StatementPrint selectiveTemplateStatement(const app::Settings &settings, const InvoiceSelection &selection);

// "발급": refuses a selection without a goods line (kNothingTicked), the layout "3"
// (kSelectiveLayoutRefused) and a layout no window prints (kStatementLayoutUnknown), marking
// nothing; then makes Tmyungse5_2_f, or the template statement of layouts "4" to "7", marks
// every header once in one transaction and hands the statement over (deliverMarked); `marked`
// runs once the marks are committed, before a preview opens. Any failure throws
// UserError(kStatementIssueFailed); one before the commit leaves nothing marked. The headers
// marked.
std::vector<int> issueInvoiceSelection(db::Database &db, const app::Settings &settings,
                                       const InvoiceSelection &selection, const std::vector<int> &headers,
                                       QWidget *parent, const std::function<void()> &marked = {});

} // namespace kovantu::statements
