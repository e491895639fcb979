# Bulk discount entry and discount import tests.
kovantu_test(test_discount stock/discount_test.cpp)
target_link_libraries(test_discount PRIVATE kovantu_stock kovantu_ledgers)
kovantu_test(test_discountimport stock/discountimport_test.cpp)
target_link_libraries(test_discountimport PRIVATE kovantu_stock kovantu_ledgers)
