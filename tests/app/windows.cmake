kovantu_test(test_windows app/windows_test.cpp)
