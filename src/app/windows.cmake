find_package(Qt6 REQUIRED COMPONENTS Network)
list(APPEND KOVANTU_APP_SOURCES smallwindows.cpp gridactions.cpp)
list(APPEND KOVANTU_APP_EXTRA_LIBS Qt6::Network)
