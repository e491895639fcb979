kovantu_test(test_rowreader platform/db/rowreader_test.cpp)
