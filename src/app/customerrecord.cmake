list(APPEND KOVANTU_APP_SOURCES customerrecord.cpp customerbulkedit.cpp)
