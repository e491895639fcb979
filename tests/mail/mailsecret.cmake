# The sender password of the mail window on two computers of one business.
kovantu_test(test_mailsecret mail/mailsecret_test.cpp)
target_link_libraries(test_mailsecret PRIVATE kovantu_mailwindows)
