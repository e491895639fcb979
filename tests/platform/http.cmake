kovantu_test(test_http platform/http_test.cpp)
target_link_libraries(test_http PRIVATE kovantu_http kovantu_tls_support OpenSSL::Crypto)
