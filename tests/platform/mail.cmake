# The MIME message and SMTP delivery against a local TLS mail server.
kovantu_test(test_mail platform/mail_test.cpp)
target_link_libraries(test_mail PRIVATE kovantu_mail kovantu_tls_support)
