kovantu_test(test_libmain app/libmain_test.cpp)
