# Estimate and purchase-order tests: one kovantu_test(...) line per program.
kovantu_test(test_quotesave quotes/quotesave_test.cpp)
target_link_libraries(test_quotesave PRIVATE kovantu_quotes)
kovantu_test(test_quoteentry quotes/quoteentry_test.cpp)
target_link_libraries(test_quoteentry PRIVATE kovantu_quotes)
