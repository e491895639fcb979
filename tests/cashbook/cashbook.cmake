# Cash book tests: one kovantu_test(...) line per program.
kovantu_test(test_cashrules cashbook/cashrules_test.cpp)
target_link_libraries(test_cashrules PRIVATE kovantu_cashbook kovantu_schema)
kovantu_test(test_cashbookwindow cashbook/expensemanagement_test.cpp)
target_link_libraries(test_cashbookwindow PRIVATE kovantu_cashbook)
