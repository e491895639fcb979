# Money-book and title tests: one kovantu_test(...) line per program.
