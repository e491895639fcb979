# The template print window and the nine ledger print windows, through their widgets.
kovantu_test(test_printframe documents/statements/printframe_test.cpp)
target_link_libraries(test_printframe PRIVATE kovantu_statements kovantu_tls_support)
