kovantu_test(test_integrity platform/integrity_test.cpp)
