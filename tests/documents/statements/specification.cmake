# The template statement of layouts "4" to "7": its templates, layout, datasets and variables.
kovantu_test(test_specification documents/statements/specification_test.cpp)
target_link_libraries(test_specification PRIVATE kovantu_statements)
