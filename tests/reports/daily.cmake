# The daily business report and its print, through the real database and template.
kovantu_test(test_dailyreport reports/dailyreport_test.cpp)
target_link_libraries(test_dailyreport PRIVATE kovantu_reports_daily PkgConfig::KOVANTU_LIBZIP)
