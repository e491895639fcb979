# The nine ledger prints on the shipped templates.
kovantu_test(test_ledgertemplates documents/statements/ledgertemplates_test.cpp)
target_link_libraries(test_ledgertemplates PRIVATE kovantu_statements)
target_compile_definitions(test_ledgertemplates PRIVATE KOVANTU_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
