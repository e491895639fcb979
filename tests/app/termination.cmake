# The program ends on SIGTERM from any dialog: a probe of the main window is the child process.
add_executable(kovantu_termination_probe app/termination_probe.cpp)
target_link_libraries(kovantu_termination_probe PRIVATE kovantu_app)
kovantu_test(test_termination app/termination_test.cpp)
target_compile_definitions(test_termination PRIVATE
  KOVANTU_TERMINATION_PROBE="$<TARGET_FILE:kovantu_termination_probe>")
add_dependencies(test_termination kovantu_termination_probe)
