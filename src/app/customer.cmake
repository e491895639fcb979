# The customer register window.
list(APPEND KOVANTU_APP_SOURCES customer.cpp)
