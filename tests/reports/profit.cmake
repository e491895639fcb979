# The sales profit reports.
kovantu_test(test_reportprofit reports/salesprofit_test.cpp)
target_link_libraries(test_reportprofit PRIVATE kovantu_reports_profit)
