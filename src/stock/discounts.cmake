# The bulk discount entry and the discount import.
target_sources(kovantu_stock PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/discount.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discountwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discountimport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discountwindows.cpp)
