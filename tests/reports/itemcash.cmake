# 재거래, 거래처 월별 잔액 and the cash-by-book reports of one item, through their real windows.
kovantu_test(test_reportitemcash reports/itemcash_test.cpp)
target_link_libraries(test_reportitemcash PRIVATE kovantu_reports_items PkgConfig::KOVANTU_LIBZIP)
