#pragma once

// 매출 내역 and 매입 내역: every goods line of one DealKind in a period, one row per line, with
// the export in the deal-line import layout.

#include "reports/frame/reportframe.h"

namespace kovantu::reports {

// The description of the goods-line detail report of kind "A" (매출 내역) or "B" (매입 내역).
ReportDescription goodsDetailDescription(const QString &kind);

// The subtotal menus over 년월, 거래처, 거래사원, 품목분류 and 품목, each with its own action and
// its four pairs; 매입 calls its 거래처 - 거래사원 pair "거래처 - 담당사원".
std::vector<SubtotalMenu> goodsSubtotals(bool purchase);

// The 18 headers of the deal-line import layout.
QStringList dealLineImportHeaders();

class TReportCommon1_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon1_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                     QWidget *parent = nullptr);
};

class TReportCommon2_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon2_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                     QWidget *parent = nullptr);
};

} // namespace kovantu::reports
