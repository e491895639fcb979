#pragma once

namespace kovantu::app {

// Registers the transaction detail report windows for their menu items.
void registerDetailReportWindows();

} // namespace kovantu::app
