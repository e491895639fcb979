kovantu_test(test_codeproposal app/codeproposal_test.cpp)
