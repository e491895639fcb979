# The period reports: return and discount lists, totals, 업무집계 and the twelve-month tables.
kovantu_test(test_periodtotals reports/periodtotals_test.cpp reports/periodwindows_test.cpp)
target_link_libraries(test_periodtotals PRIVATE kovantu_reports_summaries PkgConfig::KOVANTU_LIBZIP)
# The balance, stock and per-product reports and the moving-average cost.
kovantu_test(test_movingaverage reports/movingaverage_test.cpp)
target_link_libraries(test_movingaverage PRIVATE kovantu_reports_summaries)
kovantu_test(test_summaryreports reports/balances_test.cpp reports/inventory_test.cpp reports/productdetail_test.cpp
  reports/readplans_test.cpp)
target_link_libraries(test_summaryreports PRIVATE kovantu_reports_summaries kovantu_reports_details kovantu_reports_items
  kovantu_ledgers kovantu_quotes
  PkgConfig::KOVANTU_LIBZIP ${FBCLIENT_LIBRARY})
# The plan of a read, asked of the engine's client.
target_include_directories(test_summaryreports PRIVATE ${FBCLIENT_INCLUDE_DIR})
kovantu_test(test_keptcosts reports/keptcosts_test.cpp)
target_link_libraries(test_keptcosts PRIVATE kovantu_reports_summaries kovantu_ledgers)
kovantu_test(test_copysets reports/copysets_test.cpp)
target_link_libraries(test_copysets PRIVATE kovantu_reports_summaries kovantu_ledgers)
