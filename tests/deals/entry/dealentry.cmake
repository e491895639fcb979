# Deal entry tests: one kovantu_test(...) line per program.
kovantu_test(test_lineamount deals/entry/lineamount_test.cpp)
kovantu_test(test_payment deals/entry/payment_test.cpp)
kovantu_test(test_dealsave deals/entry/dealsave_test.cpp)
kovantu_test(test_dealstate deals/entry/dealstate_test.cpp)
kovantu_test(test_dealloaders deals/entry/dealloaders_test.cpp)
