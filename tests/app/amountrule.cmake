# The one size rule every writer of an amount keeps.
kovantu_test(test_amountrule app/amountrule_test.cpp)
target_link_libraries(test_amountrule PRIVATE kovantu_stock kovantu_cashbook kovantu_quotes)
