#pragma once

namespace kovantu::stock {

// Registers the stock and special-price windows with the menu's window registry.
void registerStockWindows();

} // namespace kovantu::stock
