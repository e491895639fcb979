list(APPEND KOVANTU_APP_SOURCES datehelpers.cpp daterange.cpp)
