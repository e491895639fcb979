# The latest unit price reports about one product or one customer, through their real windows.
kovantu_test(test_reportlatest reports/latestprice_test.cpp)
target_link_libraries(test_reportlatest PRIVATE kovantu_reports_items PkgConfig::KOVANTU_LIBZIP)
