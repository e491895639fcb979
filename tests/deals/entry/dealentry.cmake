# Deal entry tests: one kovantu_test(...) line per program.
