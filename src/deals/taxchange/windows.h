#pragma once

namespace kovantu::taxchange {

// Registers the tax-type change wizard with the menu's window registry.
void registerTaxChangeWindows();

} // namespace kovantu::taxchange
