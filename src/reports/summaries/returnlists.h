#pragma once

// 반품 입고 내역 and 반품 출고 내역 (one row per return line, exported in the deal import layout)
// and 수금 할인 내역 and 지불 할인 내역 (one row per discount row, exported in the discount import
// layout).

#include "reports/frame/reportframe.h"

namespace kovantu::reports {

// Kind "D" (반품 입고 내역) or "C" (반품 출고 내역).
ReportDescription returnListDescription(const QString &kind);
// Kind "G" (수금 할인 내역) or "H" (지불 할인 내역).
ReportDescription discountListDescription(const QString &kind);

// The 10 headers of the discount import layout.
QStringList discountImportHeaders();

class TReportCommon10_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon10_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCommon11_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon11_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCommon12_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon12_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

class TReportCommon13_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon13_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent = nullptr);
};

} // namespace kovantu::reports
