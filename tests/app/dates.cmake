kovantu_test(test_dates app/dates_test.cpp)
