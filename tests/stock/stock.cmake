# Stock and special-price tests: one kovantu_test(...) line per program.
kovantu_test(test_stockcount stock/stockcount_test.cpp)
target_link_libraries(test_stockcount PRIVATE kovantu_stock)
kovantu_test(test_specialprice stock/specialprice_test.cpp)
target_link_libraries(test_specialprice PRIVATE kovantu_stock)
