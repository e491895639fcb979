#pragma once

// 수금 내역 and 지불 내역: every collection (E) or payment (F) money row of a period with its
// present book, and the export in the collection/payment import layout.

#include "reports/frame/reportframe.h"

namespace kovantu::reports {

// The description of the money-row detail report of kind "E" (수금 내역) or "F" (지불 내역).
ReportDescription cashDetailDescription(const QString &kind);

// The 11 headers of the collection/payment import layout.
QStringList cashImportHeaders();

class TReportCommon3_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon3_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                     QWidget *parent = nullptr);
};

class TReportCommon4_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportCommon4_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                     QWidget *parent = nullptr);
};

} // namespace kovantu::reports
