# The item totals and kind totals of one product, customer or employee.
kovantu_test(test_reportitemtotals reports/itemtotals_test.cpp)
target_link_libraries(test_reportitemtotals PRIVATE kovantu_reports_items PkgConfig::KOVANTU_LIBZIP)
