# The ledgers' Excel exports, their sheets read back by Debian's python3 with openpyxl.
kovantu_test(test_ledgerexport deals/ledgers/ledgerexport_test.cpp)
target_link_libraries(test_ledgerexport PRIVATE kovantu_ledgers)
target_compile_definitions(test_ledgerexport PRIVATE
  KOVANTU_SHEET_READER="${CMAKE_CURRENT_SOURCE_DIR}/deals/ledgers/ledgerexport_read.py")
