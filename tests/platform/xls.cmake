# The Excel 97-2003 writer and template copy, read back by freexl (the program's reader) and by
# python3 with xlrd.
kovantu_test(test_xls platform/xls_test.cpp)
target_link_libraries(test_xls PRIVATE kovantu_platform_xls)
target_compile_definitions(test_xls PRIVATE KOVANTU_XLS_READER="${CMAKE_CURRENT_SOURCE_DIR}/support/readxls.py")
