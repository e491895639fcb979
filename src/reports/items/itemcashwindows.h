#pragma once

namespace kovantu::app {

// Registers 품목 거래처별 재거래 내역, 거래처 월별 잔액 변동 내역, 항목 장부별 입출금 내역 and
// 담당사원 장부별 입출금 내역 for their menu items.
void registerItemCashWindows();

} // namespace kovantu::app
