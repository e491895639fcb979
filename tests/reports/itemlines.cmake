# The in/out line and unit-price change windows of one picked item.
kovantu_test(test_reportitemlines reports/itemlines_test.cpp)
target_link_libraries(test_reportitemlines PRIVATE kovantu_reports_items kovantu_dealentry PkgConfig::KOVANTU_LIBZIP)
