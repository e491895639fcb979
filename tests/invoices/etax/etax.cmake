# The electronic tax invoice documents, issue sequences, link dialogs, notices and console,
# against the tests' own service server.
kovantu_test(test_etaxservices invoices/etax/etaxdocuments_test.cpp invoices/etax/etaxissue_test.cpp
  invoices/etax/etaxwindows_test.cpp)
target_link_libraries(test_etaxservices PRIVATE kovantu_invoices_etax kovantu_tls_support PkgConfig::KOVANTU_PUGIXML)
# The electronic tax invoice and bill windows: their rules, and the windows through their widgets
# on the test database with the service server behind the issue.
kovantu_test(test_hiworksforms invoices/etax/hiworksrules_test.cpp invoices/etax/hiworksform_test.cpp)
target_link_libraries(test_hiworksforms PRIVATE kovantu_invoices_etax kovantu_tls_support PkgConfig::KOVANTU_PUGIXML)
