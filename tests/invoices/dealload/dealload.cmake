# The deal-line loader: its read and transfer rules on the test database, and the window
# between a real paper invoice window and a fake electronic one.
kovantu_test(test_dealloader invoices/dealload/dealloader_test.cpp)
target_link_libraries(test_dealloader PRIVATE kovantu_invoices_dealload)
kovantu_test(test_dealloaderwindow invoices/dealload/dealloaderwindow_test.cpp)
target_link_libraries(test_dealloaderwindow PRIVATE kovantu_invoices_dealload)
