list(APPEND KOVANTU_APP_SOURCES customerfind.cpp employeefind.cpp)
