# The tax-type change wizard: its line rule, its run, its service and its window.
kovantu_test(test_taxchange deals/taxchange/recalctax_test.cpp)
target_link_libraries(test_taxchange PRIVATE kovantu_deals_taxchange)
