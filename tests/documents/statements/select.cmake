# The selective statement issue: its estimate, its layout and its window from the ledgers.
kovantu_test(test_invoiceselect
  documents/statements/invoiceselect_test.cpp
  documents/statements/invoiceselectwindow_test.cpp)
target_link_libraries(test_invoiceselect PRIVATE kovantu_statements)
