# The program ends on SIGTERM from any dialog: a probe of the main window is the child process.
add_executable(kovantu_termination_probe app/termination_probe.cpp)
target_link_libraries(kovantu_termination_probe PRIVATE kovantu_app)
kovantu_test(test_termination app/termination_test.cpp)
target_compile_definitions(test_termination PRIVATE
  KOVANTU_TERMINATION_PROBE="$<TARGET_FILE:kovantu_termination_probe>")
add_dependencies(test_termination kovantu_termination_probe)
# An error no window caught: the application's error box, in the program's own application object.
add_executable(kovantu_errorbox_probe app/errorbox_probe.cpp)
target_link_libraries(kovantu_errorbox_probe PRIVATE kovantu_app Qt6::Test)
target_include_directories(kovantu_errorbox_probe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
kovantu_test(test_errorbox app/errorbox_test.cpp)
target_compile_definitions(test_errorbox PRIVATE KOVANTU_ERRORBOX_PROBE="$<TARGET_FILE:kovantu_errorbox_probe>")
add_dependencies(test_errorbox kovantu_errorbox_probe)
