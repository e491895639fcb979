#pragma once

namespace kovantu::reports {

// Registers 품목 재고 변동 내역 and 품목별 예상 발주량 for their menu items.
void registerStockReportWindows();

} // namespace kovantu::reports
