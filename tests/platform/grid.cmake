kovantu_test(test_grid platform/grid_test.cpp platform/grid_layout_test.cpp platform/grid_export_test.cpp
  platform/grid_ledger_test.cpp)
# libzip of its own: the export test opens the written workbook without the program's reader.
target_link_libraries(test_grid PRIVATE kovantu_platform_grid PkgConfig::KOVANTU_LIBZIP)
# The detail level: child records under master records, on screen, in print and in export.
kovantu_test(test_griddetail platform/grid_detail_test.cpp)
target_link_libraries(test_griddetail PRIVATE kovantu_platform_grid)
