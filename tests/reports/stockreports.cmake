# The stock movement of a product and the expected orders, through their real windows.
kovantu_test(test_reportstock reports/stockmovement_test.cpp reports/expectedorder_test.cpp)
target_link_libraries(test_reportstock PRIVATE kovantu_reports_profit PkgConfig::KOVANTU_LIBZIP)
