# The template statement of layouts "4" to "7": its templates, layout, datasets and variables.
kovantu_test(test_templatestatement documents/statements/templatestatement_test.cpp)
target_link_libraries(test_templatestatement PRIVATE kovantu_statements)
# The statement window through its widgets, the dispatch and the selective issue through it.
kovantu_test(test_templatestatementwindow documents/statements/templatestatementwindow_test.cpp)
target_link_libraries(test_templatestatementwindow PRIVATE kovantu_statements)
