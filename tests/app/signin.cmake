kovantu_test(test_signin app/signin_test.cpp)
