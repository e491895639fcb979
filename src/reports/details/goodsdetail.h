#pragma once

// 매출 내역 and 매입 내역: every goods line of one DealKind in a period, one row per line, with
// the export in the deal-line import layout.

#include "reports/frame/reportframe.h"

namespace kovantu::reports {

// The description of the goods-line detail report of kind "A" (매출 내역) or "B" (매입 내역).
ReportDescription goodsDetailDescription(const QString &kind);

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
