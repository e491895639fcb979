# The batch statement issue: its list and run, its window, and "일괄 발급" of both ledgers.
kovantu_test(test_batchinvoice documents/statements/batchinvoice_test.cpp)
target_link_libraries(test_batchinvoice PRIVATE kovantu_statements)
