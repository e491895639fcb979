# Customer delete with its deals, and the bulk delete.
list(APPEND KOVANTU_APP_SOURCES customerdelete.cpp customerbulkdelete.cpp)
