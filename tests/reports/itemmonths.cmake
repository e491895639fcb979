# The monthly tables of one customer or one product.
kovantu_test(test_itemmonths reports/itemmonths_test.cpp)
target_link_libraries(test_itemmonths PRIVATE kovantu_reports_summaries PkgConfig::KOVANTU_LIBZIP)
