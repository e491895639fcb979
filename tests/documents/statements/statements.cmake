# Statement tests: the band layouts, the dispatch with the issue marking, "건별 발급" of the ledgers.
kovantu_test(test_bandstatements documents/statements/bandstatement_test.cpp)
target_link_libraries(test_bandstatements PRIVATE kovantu_statements)
kovantu_test(test_statementdispatch
  documents/statements/statementdispatch_test.cpp
  documents/statements/ledgerissue_test.cpp)
target_link_libraries(test_statementdispatch PRIVATE kovantu_statements)
