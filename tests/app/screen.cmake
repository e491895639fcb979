# The main window on a real X server (Xvfb) with a window manager.
add_executable(kovantu_screen_probe app/screen_probe.cpp)
target_link_libraries(kovantu_screen_probe PRIVATE kovantu_app)
kovantu_test(test_screen app/screen_test.cpp)
target_compile_definitions(test_screen PRIVATE KOVANTU_SCREEN_PROBE="$<TARGET_FILE:kovantu_screen_probe>")
add_dependencies(test_screen kovantu_screen_probe)

add_executable(kovantu_gauge_probe app/gauge_probe.cpp)
target_link_libraries(kovantu_gauge_probe PRIVATE kovantu_app)
target_compile_definitions(test_screen PRIVATE KOVANTU_GAUGE_PROBE="$<TARGET_FILE:kovantu_gauge_probe>")
add_dependencies(test_screen kovantu_gauge_probe)
