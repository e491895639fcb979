kovantu_test(test_customer app/customer_test.cpp)
