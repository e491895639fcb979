kovantu_test(test_web web/postsearch_test.cpp web/updatewizard_test.cpp web/remotecontrol_test.cpp)
target_link_libraries(test_web PRIVATE kovantu_web kovantu_tls_support OpenSSL::Crypto)
