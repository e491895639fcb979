find_package(CURL REQUIRED)
kovantu_test(test_tlsserver platform/tlsserver_test.cpp)
target_link_libraries(test_tlsserver PRIVATE kovantu_tls_support CURL::libcurl)
