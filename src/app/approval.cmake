list(APPEND KOVANTU_APP_SOURCES rightspanel.cpp approval.cpp)
# The rights rules the panel and the approval window use; listed once, whoever adds it first.
if(NOT "rights.cpp" IN_LIST KOVANTU_APP_SOURCES)
  list(APPEND KOVANTU_APP_SOURCES rights.cpp)
endif()
