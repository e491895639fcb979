#pragma once

namespace kovantu::app {

// The bulk discount and the discount import, opened by the deal ledgers by class name.
void registerDiscountWindows();

} // namespace kovantu::app
