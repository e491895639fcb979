# The period reports: return and discount lists, totals, 업무집계 and the twelve-month tables.
kovantu_test(test_periodtotals reports/periodtotals_test.cpp reports/periodwindows_test.cpp)
target_link_libraries(test_periodtotals PRIVATE kovantu_reports_summaries PkgConfig::KOVANTU_LIBZIP)
