kovantu_test(test_xlsx platform/xlsx_test.cpp)
# libzip of its own: the test opens the written files without the library's reader.
target_link_libraries(test_xlsx PRIVATE kovantu_platform_xlsx PkgConfig::KOVANTU_LIBZIP)
