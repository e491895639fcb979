kovantu_test(test_mainmenu app/mainmenu_test.cpp)
kovantu_test(test_menureach app/menureach_test.cpp)
target_link_libraries(test_menureach PRIVATE kovantu_allwindows)
