kovantu_test(test_mainmenu app/mainmenu_test.cpp)
