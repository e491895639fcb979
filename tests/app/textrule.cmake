# The control characters no saved text may hold.
kovantu_test(test_textrule app/textrule_test.cpp)
