kovantu_test(test_libmain app/libmain_test.cpp)
kovantu_test(test_controls app/controls_test.cpp)
