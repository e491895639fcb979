# Two-line records.
kovantu_test(test_grid_twoline platform/grid_twoline_test.cpp)
target_link_libraries(test_grid_twoline PRIVATE kovantu_platform_grid)
