# The settings row: typed reading, the one update, stamps and protected credentials.
list(APPEND KOVANTU_APP_SOURCES settings.cpp credentials.cpp)
find_package(OpenSSL REQUIRED)
list(APPEND KOVANTU_APP_EXTRA_LIBS OpenSSL::Crypto)
