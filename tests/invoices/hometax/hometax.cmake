# The HomeTax export: its rules and workbooks on the test database, read back by python3 with
# xlrd, and the two windows with a fake register.
kovantu_test(test_hometax invoices/hometax/uploadrecord_test.cpp invoices/hometax/exportwindow_test.cpp)
target_link_libraries(test_hometax PRIVATE kovantu_invoices_hometax)
target_compile_definitions(test_hometax PRIVATE
  KOVANTU_XLS_READER="${CMAKE_CURRENT_SOURCE_DIR}/support/readxls.py"
  KOVANTU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The writer of the two templates shipped in resources/ExcelTaxInvoice/Source (run by hand).
add_executable(kovantu_make_hometax_templates support/makehometaxtemplates.cpp)
target_link_libraries(kovantu_make_hometax_templates PRIVATE kovantu_invoices_hometax)
