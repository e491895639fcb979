# Money-book and title tests: one kovantu_test(...) line per program.
kovantu_test(test_bookspickers books/bookspickers_test.cpp)
kovantu_test(test_titlerecord books/titlerecord_test.cpp)
kovantu_test(test_accounttitle books/accounttitle_test.cpp)
kovantu_test(test_bookrecord books/bookrecord_test.cpp)
kovantu_test(test_books books/books_test.cpp)
kovantu_test(test_booksimport books/booksimport_test.cpp)
