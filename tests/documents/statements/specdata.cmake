# The statement data builders, on a seeded database.
kovantu_test(test_specdata documents/statements/specdata_test.cpp)
target_link_libraries(test_specdata PRIVATE kovantu_statements)
