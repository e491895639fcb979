# Paper tax invoices and bills: the writer and the serial on the test database.
kovantu_test(test_invoicerecords invoices/paper/invoicerecords_test.cpp)
target_link_libraries(test_invoicerecords PRIVATE kovantu_invoices_paper)
# Both paper windows through their widgets, on the test database.
kovantu_test(test_paperforms invoices/paper/paperform_test.cpp)
target_link_libraries(test_paperforms PRIVATE kovantu_invoices_paper)
# The two printed pages: positions at 300 dpi, paper modes through a PDF printer, the adapters.
kovantu_test(test_invoicepages invoices/paper/invoicepage_test.cpp)
target_link_libraries(test_invoicepages PRIVATE kovantu_invoices_paper)
