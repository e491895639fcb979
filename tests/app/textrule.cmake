# The control characters no saved text may hold.
kovantu_test(test_textrule app/textrule_test.cpp)
target_link_libraries(test_textrule PRIVATE kovantu_employees)
