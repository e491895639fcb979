kovantu_test(test_pickers app/pickers_test.cpp)
