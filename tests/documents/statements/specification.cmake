# The template statement of layouts "4" to "7": its templates, layout, datasets and variables.
kovantu_test(test_specification documents/statements/specification_test.cpp)
target_link_libraries(test_specification PRIVATE kovantu_statements)
# The statement window through its widgets, the dispatch and the selective issue through it.
kovantu_test(test_specificationwindow documents/statements/specificationwindow_test.cpp)
target_link_libraries(test_specificationwindow PRIVATE kovantu_statements)
