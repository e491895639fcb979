#pragma once

namespace kovantu::reports {

// The menu's in/out line and unit-price change windows of one picked item.
void registerItemLineWindows();

} // namespace kovantu::reports
