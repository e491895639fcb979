#pragma once

// 전체 입출고 거래 내역: every goods line of every deal kind in a period, its quantity and
// amounts in the band 입고 (매입, 반출) or 출고 (매출, 반입), so that the sums give net goods in
// and net goods out.

#include "reports/frame/reportframe.h"

namespace kovantu::reports {

ReportDescription goodsMovementDescription();
// The looks of the kind words in the column cxGrid1TV1gubun: 매출 BlueText, 반출 BlueGrid,
// 매입 RedText, 반입 RedGrid.
grid::CellStyleRule kindColours();

class TReportProduct3_f : public TReportFrame_f {
    Q_OBJECT
public:
    TReportProduct3_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                      QWidget *parent = nullptr);
};

} // namespace kovantu::reports
