kovantu_test(test_xlsx platform/xlsx_test.cpp)
# libzip of its own: the test opens the written files without the library's reader.
target_link_libraries(test_xlsx PRIVATE kovantu_platform_xlsx PkgConfig::KOVANTU_LIBZIP)
# zlib of its own: the test makes a crafted archive byte by byte.
find_package(ZLIB REQUIRED)
target_link_libraries(test_xlsx PRIVATE ZLIB::ZLIB)
