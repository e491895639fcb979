# The batch issue of tax invoices and bills: inquiry, saving and runs on the test database, the
# service documents against the tests' own service server, and the four windows.
kovantu_test(test_batchtax invoices/batch/batchrows_test.cpp invoices/batch/batchsave_test.cpp
  invoices/batch/batchsend_test.cpp invoices/batch/batchwindow_test.cpp)
target_link_libraries(test_batchtax PRIVATE kovantu_invoices_batch kovantu_tls_support PkgConfig::KOVANTU_PUGIXML)
