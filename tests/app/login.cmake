kovantu_test(test_login app/login_test.cpp)
