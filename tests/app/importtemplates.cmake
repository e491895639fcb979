# The writer of the import templates shipped in resources/exceldata (run by hand, not a test).
add_executable(kovantu_make_import_templates support/makeimporttemplates.cpp)
target_link_libraries(kovantu_make_import_templates PRIVATE kovantu_dealentry kovantu_customers kovantu_products)
