kovantu_test(test_report platform/report_test.cpp)
target_link_libraries(test_report PRIVATE kovantu_platform_report)
target_compile_definitions(test_report PRIVATE
  KOVANTU_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
