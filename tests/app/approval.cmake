kovantu_test(test_approval app/approval_test.cpp)
