# The ledger prints: the print rows and the print actions of both ledgers.
kovantu_test(test_ledgerprint deals/ledgers/ledgerprint_test.cpp)
target_link_libraries(test_ledgerprint PRIVATE kovantu_ledgers)
