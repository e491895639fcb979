kovantu_test(test_approval access/approval_test.cpp)
kovantu_test(test_login access/login_test.cpp)
kovantu_test(test_signin access/signin_test.cpp)
