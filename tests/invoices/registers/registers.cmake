# The two registers through their widgets, with fake document windows under the real names.
kovantu_test(test_taxregisters invoices/registers/taxmanagement_test.cpp)
target_link_libraries(test_taxregisters PRIVATE kovantu_invoices_registers PkgConfig::KOVANTU_LIBZIP)
# The four tax reports on the report frame.
kovantu_test(test_taxreports invoices/registers/taxreports_test.cpp)
target_link_libraries(test_taxreports PRIVATE kovantu_invoices_registers PkgConfig::KOVANTU_LIBZIP)
