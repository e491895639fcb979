# The estimate and purchase-order lists, their copies and exports, and their print windows,
# through the real database, deal entry, period ledger and templates.
kovantu_test(test_quotelists quotes/quotelist_test.cpp)
target_link_libraries(test_quotelists PRIVATE kovantu_quotes PkgConfig::KOVANTU_LIBZIP)
kovantu_test(test_quoteprint quotes/quoteprint_test.cpp)
target_link_libraries(test_quoteprint PRIVATE kovantu_quotes PkgConfig::KOVANTU_LIBZIP)
# Estimate and purchase-order tests: one kovantu_test(...) line per program.
kovantu_test(test_quotesave quotes/quotesave_test.cpp)
target_link_libraries(test_quotesave PRIVATE kovantu_quotes)
kovantu_test(test_quoteentry quotes/quoteentry_test.cpp)
target_link_libraries(test_quoteentry PRIVATE kovantu_quotes)
