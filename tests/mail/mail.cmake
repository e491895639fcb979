# The mail window, the rename dialog and the sent-mail list, against a local TLS mail server.
kovantu_test(test_mailwindows mail/mailsend_test.cpp mail/maillist_test.cpp)
target_link_libraries(test_mailwindows PRIVATE kovantu_mailwindows kovantu_tls_support)
